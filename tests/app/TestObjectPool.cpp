/*
 * Exercises pools that hand out copies of a template, in two modes. With auto return, the copies
 * stay listed and an inactive one counts as free; otherwise Get takes a copy off the list and
 * Return puts it back. On top of that come a pool of pools keyed by template name, a set-up hook
 * that runs at creation and on request, and a platform filter. Templates and scenes are written as
 * JSON assets first and loaded afterwards, and a frame is run wherever a delayed destruction or a
 * scene load has to take effect.
 */
#include "AppTestSupport.h"

#include "app/PzCategoryPool.h"
#include "app/PzObjectPool.h"
#include "app/PzPlatform.h"
#include "engine/core/ObjectFile.h"

namespace {

using Pz::PzCategoryPool;
using Pz::PzObjectPool;

class PoolTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        WriteAsset("Templates/Coin.json", R"({"name": "Coin"})");
        WriteAsset("Templates/Gem.json", R"({"name": "Gem"})");
        // The asset files must exist before this point, as the templates are read from them.
        m_coin = eng::LoadTemplate("Templates/Coin");
        m_gem = eng::LoadTemplate("Templates/Gem");
        ASSERT_NE(m_coin, nullptr);
    }
    void WriteAsset(const std::string& relative, const std::string& text)
    {
        const auto path = m_assets / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // Reads the live hierarchy rather than the pool's list, so tests can tell when a dropped copy
    // has really left its parent.
    static std::vector<std::string> ChildNames(const eng::GameObject& go)
    {
        std::vector<std::string> names;
        for (eng::Transform* child : go.transform().children())
            names.push_back(child->gameObject().name());
        return names;
    }
    // The pool is filled by CreatePool first and switched over afterwards, so the mode and step
    // given here govern only later calls, not the initial fill of count copies.
    static PzObjectPool* TakeOutPool(eng::GameObject* prefab, int count, int step)
    {
        PzObjectPool* pool = PzObjectPool::CreatePool(prefab, count, nullptr, false);
        pool->m_autoReturn = false;
        pool->m_step = step;
        return pool;
    }

    eng::GameObject* m_coin = nullptr;
    eng::GameObject* m_gem = nullptr;
};

TEST_F(PoolTest, CreatePoolMakesHiddenNumberedCopiesUnderItsOwnObject)
{
    PzObjectPool* pool = PzObjectPool::CreatePool(m_coin, 3, nullptr, false);
    EXPECT_EQ(pool->gameObject().name(), "CoinPool");
    EXPECT_EQ(ChildNames(pool->gameObject()), (std::vector<std::string>{"Coin-1", "Coin-2", "Coin-3"}));
    ASSERT_EQ(pool->m_list.size(), 3u);
    for (const auto& copy : pool->m_list)
        EXPECT_FALSE(copy->activeSelf());

    // Under a parent when given.
    PzObjectPool* nested = PzObjectPool::CreatePool(m_gem, 1, &pool->transform(), false);
    EXPECT_EQ(nested->transform().parent(), &pool->transform());
}

TEST_F(PoolTest, AutoReturnHandsOutFreeCopiesAndGrowsByStepWhenAllAreInUse)
{
    PzObjectPool* pool = PzObjectPool::CreatePool(m_coin, 2, nullptr, false);
    // In this mode Get does not mark the copy as taken. It gives the first inactive one, which is
    // why a second call without SetActive returns the same object.
    eng::GameObject* a = pool->Get();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->activeSelf()); // the caller shows it
    EXPECT_EQ(pool->Get(), a);     // still free until shown
    a->SetActive(true);
    eng::GameObject* b = pool->Get();
    ASSERT_NE(b, a);
    b->SetActive(true);

    eng::GameObject* c = pool->Get();
    ASSERT_NE(c, nullptr);
    // The default step is 5: with both copies shown, the third Get raises the capacity from 2 to 7
    // and hands out the first new copy, Coin-3.
    EXPECT_EQ(pool->m_count, 2 + 5);
    EXPECT_EQ(pool->m_list.size(), 7u);
    EXPECT_EQ(c->name(), "Coin-3");

    // Shown again after use: hidden means free once more.
    a->SetActive(false);
    c->SetActive(true);
    // Coin-4 to Coin-7 are free too, but the search starts at the front of the list, so the hidden
    // first copy wins.
    EXPECT_EQ(pool->Get(), a);
}

TEST_F(PoolTest, AutoReturnWithStepZeroStillGrowsByOne)
{
    PzObjectPool* pool = PzObjectPool::CreatePool(m_coin, 1, nullptr, false);
    // A step of 0 is treated as 1 in this mode, so the capacity goes from 1 to 2 and Get still has
    // a copy to give.
    pool->m_step = 0;
    pool->Get()->SetActive(true);
    ASSERT_NE(pool->Get(), nullptr);
    EXPECT_EQ(pool->m_count, 2);
}

TEST_F(PoolTest, VisualModeReusesTheFirstCopyInsteadOfGrowing)
{
    PzObjectPool* pool = PzObjectPool::CreatePool(m_coin, 2, nullptr, false);
    pool->m_visual = true;
    eng::GameObject* first = pool->Get();
    first->SetActive(true);
    pool->Get()->SetActive(true);
    // Both copies are still shown, so this one is taken over while in use. Callers in visual mode
    // must accept that an earlier effect can be cut short.
    EXPECT_EQ(pool->Get(), first);
    EXPECT_EQ(pool->m_count, 2);
    EXPECT_EQ(pool->m_list.size(), 2u);
}

TEST_F(PoolTest, TakeOutPoolKeepsOnlyFreeCopiesAndDestroysReturnsBeyondCapacity)
{
    PzObjectPool* pool = TakeOutPool(m_coin, 3, 5);
    eng::GameObject* taken = pool->Get();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(pool->m_list.size(), 2u);
    // Shown first, so that the inactive state checked below can only come from Return.
    taken->SetActive(true);
    pool->Return(taken);
    EXPECT_EQ(pool->m_list.size(), 3u);
    EXPECT_FALSE(taken->activeSelf());
    EXPECT_EQ(taken->transform().parent(), &pool->transform());

    // Returning what is already in the pool changes nothing.
    pool->Return(taken);
    EXPECT_EQ(pool->m_list.size(), 3u);

    // Full: a fourth copy is detached and destroyed, not kept.
    eng::GameObject* extra = eng::Instantiate(*m_coin, &pool->transform());
    eng::Ref<eng::GameObject> extraRef(extra);
    pool->Return(extra);
    EXPECT_EQ(pool->m_list.size(), 3u);
    EXPECT_EQ(extra->transform().parent(), nullptr);
    // Destruction waits for the frame to run, so the raw pointer can still be read above;
    // afterwards only the Ref may be asked.
    Frames(1);
    EXPECT_FALSE(extraRef);

    pool->Return(nullptr); // ignored
    EXPECT_EQ(pool->m_list.size(), 3u);
}

TEST_F(PoolTest, EmptyTakeOutPoolGrowsByStepOrReportsThatItCannot)
{
    // Starting from 0 with step 2, Get makes two copies and hands one out: capacity 2, but a list
    // of 1.
    PzObjectPool* growing = TakeOutPool(m_coin, 0, 2);
    ASSERT_NE(growing->Get(), nullptr);
    EXPECT_EQ(growing->m_count, 2);
    EXPECT_EQ(growing->m_list.size(), 1u);

    // Unlike auto return, this mode does not raise a step of 0 to 1. Get gives null and logs once,
    // so callers have to check the result.
    PzObjectPool* fixed = TakeOutPool(m_coin, 0, 0);
    EXPECT_EQ(fixed->Get(), nullptr);
    EXPECT_EQ(CountLogged("empty and not allowed to grow"), 1);
}

TEST_F(PoolTest, PoolWithoutTemplateReportsInsteadOfLooping)
{
    // The capacity of 2 cannot be met without a template. The list stays empty, and Get has to
    // give up with null instead of trying to grow for ever.
    PzObjectPool* pool = PzObjectPool::CreatePool(nullptr, 2, nullptr, false);
    EXPECT_TRUE(pool->m_list.empty());
    EXPECT_EQ(pool->Get(), nullptr);
    EXPECT_GE(CountLogged("no template to copy"), 1);
}

TEST_F(PoolTest, ResetPoolDropsFromTheFrontAndRefillsToTheNewCapacity)
{
    // Without clear, only the surplus goes: for count 2, 5 - 2 = 3 copies leave from the front, so
    // Coin-4 and Coin-5 stay. For count 7 all five stay and two are added. With clear, all five go
    // before the refill.
    struct Case {
        int count;
        bool clear;
        std::vector<std::string> kept; // of Coin-1..Coin-5, before the refill
        size_t size;
    };
    const Case cases[] = {
        {2, true, {}, 2},
        {2, false, {"Coin-4", "Coin-5"}, 2},
        {7, false, {"Coin-1", "Coin-2", "Coin-3", "Coin-4", "Coin-5"}, 7},
        {0, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + (c.clear ? " clear" : ""));
        PzObjectPool* pool = PzObjectPool::CreatePool(m_coin, 5, nullptr, false);
        // Taken before the reset because ResetPool changes m_list; these refs turn false once
        // their objects are destroyed.
        std::vector<eng::Ref<eng::GameObject>> before(pool->m_list);
        pool->ResetPool(c.count, c.clear);
        EXPECT_EQ(pool->m_count, c.count);
        ASSERT_EQ(pool->m_list.size(), c.size);
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(pool->m_list[i]->name(), c.kept[i]);
        Frames(1);
        size_t destroyed = 0;
        for (const auto& r : before)
            destroyed += r ? 0 : 1;
        // For count 2 without clear, three of the five refs must be dead, which shows that the
        // kept copies are the old objects and not new ones of the same name.
        EXPECT_EQ(destroyed, 5 - c.kept.size());
        EXPECT_EQ(pool->transform().childCount(), static_cast<int>(c.size));
    }
}

TEST_F(PoolTest, DisableAllHidesEveryCopy)
{
    PzObjectPool* pool = PzObjectPool::CreatePool(m_coin, 3, nullptr, false);
    for (const auto& copy : pool->m_list)
        copy->SetActive(true);
    pool->DisableAll();
    for (const auto& copy : pool->m_list)
        EXPECT_FALSE(copy->activeSelf());
}

TEST_F(PoolTest, PoolInASceneListsItsChildrenAndSetUpMatchesTheCapacity)
{
    // The scene has four children for a capacity of 2, one of them inactive. Loading lists them
    // all without trimming or adding.
    WriteScene("Pools", R"({"name": "Pool",
        "components": [{"type": "PzObjectPool", "m_prefab": {"template": "Templates/Coin"},
                        "m_count": 2, "m_autoReturn": false, "m_step": 3}],
        "children": [{"name": "a", "active": false}, {"name": "b"}, {"name": "c"}, {"name": "d"}]})");
    eng::SceneManager::LoadScene("Pools");
    Frames(1);
    PzObjectPool* pool = eng::FindObjectOfType<PzObjectPool>();
    ASSERT_NE(pool, nullptr);
    EXPECT_FALSE(pool->m_autoReturn);
    EXPECT_EQ(pool->m_step, 3);
    ASSERT_EQ(pool->m_list.size(), 4u); // every child, in child order
    EXPECT_EQ(pool->m_list[0]->name(), "a");

    // At run time the surplus goes from the front.
    pool->SetUpPool(false);
    // The surplus is 4 - 2 = 2, so a and b go. No frame has run since SetUpPool, so the removed
    // children must leave the parent within the call.
    EXPECT_EQ(ChildNames(pool->gameObject()), (std::vector<std::string>{"c", "d"}));
    ASSERT_EQ(pool->m_list.size(), 2u);

    // In the editor the children are rebuilt from scratch, at once.
    pool->m_count = 3;
    // The old children are not reused, although two of the three needed were there. Everything is
    // checked without running a frame, so deletion here cannot be put off.
    pool->CreatePool();
    EXPECT_EQ(ChildNames(pool->gameObject()), (std::vector<std::string>{"Coin-1", "Coin-2", "Coin-3"}));
    EXPECT_EQ(eng::FindGameObject("c"), nullptr);
}

TEST_F(PoolTest, CategoryPoolCreatesOnePoolPerTemplateAndRoutesByName)
{
    auto* go = eng::GameObject::Create("Effects");
    go->AddComponent<PzCategoryPool>();
    PzCategoryPool* pools = go->GetComponent<PzCategoryPool>();
    pools->m_prefabs = {m_coin, m_gem};
    // The order is count, step, auto return, visual, as the checks on coinPool show.
    pools->m_poolSettings = Pz::ObjectPoolSettings{2, 4, false, true};
    // A leftover child that CreatePools has to clear away before it adds its own.
    eng::GameObject::Create("Old", &go->transform());

    pools->CreatePools();
    EXPECT_EQ(ChildNames(*go), (std::vector<std::string>{"CoinPool", "GemPool"}));
    PzObjectPool* coinPool = go->transform().GetChild(0)->gameObject().GetComponent<PzObjectPool>();
    EXPECT_EQ(coinPool->m_count, 2);
    EXPECT_EQ(coinPool->m_step, 4);
    EXPECT_FALSE(coinPool->m_autoReturn);
    EXPECT_TRUE(coinPool->m_visual);

    eng::GameObject* gem = pools->Get("Gem");
    ASSERT_NE(gem, nullptr);
    // Comparing rfind at position 0 with 0 tests for a prefix, so any numbered copy of the gem
    // will do.
    EXPECT_EQ(gem->name().rfind("Gem-", 0), 0u);
    pools->Return("Gem", gem);
    EXPECT_EQ(go->transform().GetChild(1)->gameObject().GetComponent<PzObjectPool>()->m_list.size(), 2u);

    // An unknown name gives null and one log entry; no pool is made for it.
    EXPECT_EQ(pools->Get("Bottle"), nullptr);
    EXPECT_EQ(CountLogged("Get of unknown category 'Bottle'"), 1);
}

TEST_F(PoolTest, CategoryPoolRegistersItsChildPoolsWhenLoaded)
{
    // The category is the name of the pool's template, not of the pool's object. P3 has the same
    // template as P1, so P1 keeps the entry as the first in child order, and the child without a
    // pool is skipped.
    WriteScene("Pools", R"({"name": "Effects", "components": [{"type": "PzCategoryPool"}], "children": [
        {"name": "P1", "components": [{"type": "PzObjectPool", "m_prefab": {"template": "Templates/Coin"},
                                       "m_count": 1}]},
        {"name": "P2", "components": [{"type": "PzObjectPool", "m_prefab": {"template": "Templates/Gem"},
                                       "m_count": 1}]},
        {"name": "P3", "components": [{"type": "PzObjectPool", "m_prefab": {"template": "Templates/Coin"}}]},
        {"name": "Plain"}]})");
    eng::SceneManager::LoadScene("Pools");
    Frames(1);
    PzCategoryPool* pools = eng::FindObjectOfType<PzCategoryPool>();
    ASSERT_NE(pools, nullptr);
    EXPECT_EQ(pools->m_pools.size(), 2u);
    EXPECT_EQ(pools->m_pools.at("Coin")->gameObject().name(), "P1");
    EXPECT_EQ(CountLogged("two pools for category 'Coin'"), 1);
}

// Records the argument of each call in order, so one comparison checks how often SetUp ran and in
// which pass.
class CountingSetUp : public Pz::PreSet {
public:
    std::vector<bool> calls;
    void SetUp(bool editor) override { calls.push_back(editor); }
};

TEST_F(PoolTest, PreSetRunsItsSetUpWhenCreatedAndOnRequestInTheEditorPass)
{
    auto* root = eng::GameObject::Create("Root");
    auto* top = root->AddComponent<CountingSetUp>();
    auto* child = eng::GameObject::Create("Child", &root->transform());
    auto* inner = child->AddComponent<CountingSetUp>();
    // Hidden only after the component was added, so its creation call with false is already
    // recorded.
    child->SetActive(false);
    auto* elsewhere = eng::GameObject::Create("Elsewhere")->AddComponent<CountingSetUp>();
    EXPECT_EQ(top->calls, std::vector<bool>{false});
    EXPECT_EQ(elsewhere->calls, std::vector<bool>{false});

    Pz::PreSet::SetUpS(root);
    EXPECT_EQ(top->calls, (std::vector<bool>{false, true}));
    // Inactive ones take part, even before their first activation.
    EXPECT_EQ(inner->calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(elsewhere->calls, std::vector<bool>{false});

    // A null root means the whole scene: the object outside Root now gets its call, and top gets
    // its third.
    Pz::PreSet::SetUpS(nullptr);
    EXPECT_EQ(elsewhere->calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(top->calls.size(), 3u);
}

TEST_F(PoolTest, PlatformFilterKeepsObjectsForThisPlatformOnly)
{
    WriteScene("Platforms", R"({"name": "Any", "components": [{"type": "PzPlatform", "m_osType": 0}]},
                               {"name": "Apple", "components": [{"type": "PzPlatform", "m_osType": 1}]},
                               {"name": "Droid", "components": [{"type": "PzPlatform", "m_osType": 2}]})");
    eng::SceneManager::LoadScene("Platforms");
    Frames(1);
    const std::pair<const char*, bool> expected[] = {{"Any", true}, {"Apple", false}, {"Droid", true}};
    for (const auto& [name, shown] : expected) {
        SCOPED_TRACE(name);
        eng::GameObject* go = nullptr;
        // The final true includes inactive objects. Without it the filtered-out Apple object would
        // not be found and the ASSERT would stop the test.
        eng::ForEachGameObject([&](eng::GameObject& g) { if (g.name() == name) go = &g; }, true);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->activeSelf(), shown);
    }
}

} // namespace
