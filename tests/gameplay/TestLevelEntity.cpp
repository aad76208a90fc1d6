/*
 * These tests build small levels as JSON text, turn them into templates and copies, and check
 * which objects a TqLevelEntity hands out and in what order. The fixed-layout tests play the level
 * manager's part: they ask GetNextBottle for a batch, move it in with BringIn, mark it with
 * SetRemoved and pass the removed bottle to the next request. The random-layout tests read
 * m_bottles straight after a copy is made. Their results depend on two pieces of shared static
 * state, the eng::Random seed and the layout slots stored in UserData, so both have to be set or
 * reset before the copy.
 */
#include "LevelTestSupport.h"

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqDependBottles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using leveltest::LevelFixture;
using BottleList = TqLevelEntity::BottleList;

// One level object: a bottle (TqBottle) or a special object (TqSpecialObj).
std::string Obj(const std::string& name, const std::string& type, const std::string& fields = "",
                const std::string& extra = "")
{
    // The helper quotes name and type itself, but fields must be ready JSON members without a
    // leading comma, and extra a whole component object. Obj("A", "TqBottle", R"("m_id": 0)")
    // gives {"name": "A", "components": [{"type": "TqBottle", "m_id": 0}]}. Nothing is escaped, so
    // a quote inside a name would break the text.
    return R"({"name": ")" + name + R"(", "components": [{"type": ")" + type + "\"" +
           (fields.empty() ? "" : ", " + fields) + "}" + (extra.empty() ? "" : ", " + extra) + "]}";
}

std::string Level(const std::string& name, bool random, const std::vector<std::string>& children)
{
    // The children array stays open here and is closed by the return line. Since the marker is its
    // first element, each child can be appended with a leading comma, and a level without further
    // children is still valid JSON.
    std::string text = R"({"name": ")" + name + R"(", "components": [{"type": "TqLevelEntity", "m_isRandomMap": )" +
                       (random ? "true" : "false") + R"(}], "children": [{"name": "Marker", "components": [{"type": "TqLvlPlayerMarker"}]})";
    for (const std::string& c : children)
        text += ", " + c;
    return text + "]}";
}

// A missing list and an empty list both give an empty vector, so a test that must tell them apart
// has to check the optional itself.
std::vector<std::string> Names(const std::optional<BottleList>& list)
{
    std::vector<std::string> out;
    if (list)
        for (const TqBottle* b : *list)
            out.push_back(b->gameObject().name());
    return out;
}

// Overload for the lists the level stores itself. Each reference is dereferenced unchecked, so it
// must be set.
std::vector<std::string> Names(const std::vector<eng::Ref<TqBottle>>& list)
{
    std::vector<std::string> out;
    for (const auto& b : list)
        out.push_back(b->gameObject().name());
    return out;
}

class LevelEntityTest : public LevelFixture {
protected:
    // Takes a level through its start in order: template, copy, SetLevelUp without a player
    // holder, then OnGameStart. Returns null when the template could not be made, so callers
    // assert the result before using it.
    TqLevelEntity* Play(const std::string& json)
    {
        eng::GameObject* tpl = Template(json);
        if (!tpl)
            return nullptr;
        eng::GameObject* copy = eng::Instantiate(*tpl);
        TqLevelEntity* level = copy->GetComponent<TqLevelEntity>();
        level->SetLevelUp(static_cast<eng::Transform*>(nullptr));
        level->OnGameStart();
        return level;
    }
    // What the level manager does with the objects it is handed: they move in.
    static void BringIn(const std::optional<BottleList>& list)
    {
        // An empty optional means there is nothing to bring in and is simply skipped, so the
        // result of GetNextBottle can be passed on unchecked.
        if (list)
            for (TqBottle* b : *list)
                b->ActiveCap();
    }
};

// Walks a group of three and two single objects to the end of the level, checking after each
// removal what may come next.
TEST_F(LevelEntityTest, GroupComesInTogetherAndTheNextObjectOnlyAfterAllAreRemoved)
{
    TqLevelEntity* level = Play(Level("Level9", false,
                                      {Obj("A", "TqBottle", R"("m_id": 0, "m_groupID": 4)"),
                                       Obj("B", "TqBottle", R"("m_id": 1, "m_groupID": 4)"),
                                       Obj("C", "TqBottle", R"("m_id": 2, "m_groupID": 4)"),
                                       Obj("Chest", "TqSpecialObj", R"("m_id": 3)"),
                                       Obj("D", "TqBottle", R"("m_id": 4)")}));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Names(level->m_bottles), (std::vector<std::string>{"A", "B", "C", "Chest", "D"}));
    EXPECT_EQ(level->GetFirstBottle()->gameObject().name(), "A");
    EXPECT_EQ(level->GetLastBottle()->gameObject().name(), "D");

    // Null stands for "no bottle yet" and asks for the first batch, here the whole of group 4.
    std::optional<BottleList> next = level->GetNextBottle(nullptr);
    ASSERT_EQ(Names(next), (std::vector<std::string>{"A", "B", "C"}));
    BringIn(next);
    // The bottles are kept in their own pointers because next is overwritten further down, while c
    // is still needed for the request after the group.
    TqBottle* a = (*next)[0];
    TqBottle* b = (*next)[1];
    TqBottle* c = (*next)[2];
    EXPECT_FALSE(level->IsGroupRemoved(4));
    for (TqBottle* removed : {a, b}) {
        removed->SetRemoved();
        EXPECT_FALSE(level->GetNextBottle(removed)) << "the group still has a bottle standing";
    }
    // Only bottles still standing are listed: A and B have gone, so C is left and keeps the group
    // from counting as removed.
    EXPECT_EQ(Names(level->GetBottlesByGroupID(4)), (std::vector<std::string>{"C"}));
    c->SetRemoved();
    EXPECT_TRUE(level->IsGroupRemoved(4));

    // Then one object at a time, special objects included.
    next = level->GetNextBottle(c);
    ASSERT_EQ(Names(next), (std::vector<std::string>{"Chest"}));
    BringIn(next);
    // Chest is in, but D has still to come.
    EXPECT_FALSE(level->IsEmpty());
    (*next)[0]->SetRemoved();
    // The argument is read from the old list before the assignment replaces that list.
    next = level->GetNextBottle((*next)[0]);
    ASSERT_EQ(Names(next), (std::vector<std::string>{"D"}));
    BringIn(next);
    // D is in and not yet removed, yet the level already counts as empty: IsEmpty is about objects
    // still to be brought in, not about those standing.
    EXPECT_TRUE(level->IsEmpty());
    (*next)[0]->SetRemoved();
    // Removing the last object yields an empty optional, which is the end signal that the loop in
    // the next test relies on.
    EXPECT_FALSE(level->GetNextBottle((*next)[0]));
    EXPECT_FALSE(level->GetBottlesByGroupID(-1));
    // With no bottle to list for id -1, the group query gives no list and the group counts as
    // removed.
    EXPECT_TRUE(level->IsGroupRemoved(-1));
}

// Covers an inactive object, which must not appear, and a bottle nested under a shelf, which must
// take its place between its neighbours.
TEST_F(LevelEntityTest, UngroupedLevelComesInOneObjectAtATimeInHierarchyOrderSkippingHiddenOnes)
{
    TqLevelEntity* level = Play(Level("Level3", false,
                                      {Obj("First", "TqBottle", R"("m_id": 0)"),
                                       R"({"name": "Off", "active": false, "components": [{"type": "TqBottle", "m_id": 9}]})",
                                       R"({"name": "Shelf", "children": [)" + Obj("Second", "TqBottle", R"("m_id": 1)") + "]}",
                                       Obj("Third", "TqBottle", R"("m_id": 2)")}));
    ASSERT_NE(level, nullptr);
    std::vector<std::string> seen;
    const TqBottle* current = nullptr;
    // Each pass removes the bottle it was given before asking again. next lives for one pass only,
    // but current points at the bottle itself and so stays usable in the following request.
    while (std::optional<BottleList> next = level->GetNextBottle(current)) {
        ASSERT_EQ(next->size(), 1u);
        BringIn(next);
        current = next->front();
        seen.push_back(current->gameObject().name());
        next->front()->SetRemoved();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"First", "Second", "Third"}));
    // The id counts from zero, so level 3 gives 2, and the suffix added by Instantiate must not
    // disturb the number.
    EXPECT_EQ(level->GetLvlIDByName(), 2); // "Level3(Clone)"
}

// Top lists Base in its TqDependBottles, so Base is the locked one while Top stands. Removing Base
// is what releases Top.
TEST_F(LevelEntityTest, DependencyLocksABottleUntilItsDependentIsRemovedAndReleasesItOnce)
{
    TqLevelEntity* level = Play(Level(
        "Level20", false,
        {R"({"name": "Base", "components": [{"type": "TqBottle", "m_id": 0, "m_groupID": 1}]})",
         R"({"name": "Top", "components": [{"type": "TqBottle", "m_id": 1, "m_groupID": 1, "m_bodyRgBody": "Level20/Top"},
             {"type": "Rigidbody"}, {"type": "TqDependBottles", "m_list": ["Level20/Base"]}]})"}));
    ASSERT_NE(level, nullptr);
    TqBottle* base = level->m_bottles[0].Get();
    TqBottle* top = level->m_bottles[1].Get();
    ASSERT_TRUE(top->m_dependBottles); // SetUp found the record

    // The lock works in one direction: Top holds Base, nothing holds Top, and null is answered
    // with false.
    EXPECT_TRUE(level->CheckDepend(base));
    EXPECT_FALSE(level->CheckDepend(top));
    EXPECT_FALSE(level->CheckDepend(nullptr));
    top->SetRemoved();
    EXPECT_FALSE(level->CheckDepend(base)) << "a removed bottle locks nothing";

    const glm::vec3 kick(0.0f, 0.0f, 3.0f);
    base->SetRemoved();
    // Top is still released here although it was marked as removed above: its dependency record is
    // cleared and its body is left to physics.
    level->OnDependRemoved(base, kick);
    EXPECT_FALSE(top->m_dependBottles) << "released once only";
    EXPECT_FALSE(top->m_bodyRgBody->isKinematic());
    // The kick points along z only, so the spin must be positive around z and practically zero
    // around x.
    const glm::vec3 spin = top->m_bodyRgBody->angularVelocity();
    EXPECT_GT(spin.z, 0.0f);
    EXPECT_NEAR(spin.x, 0.0f, 1e-4f);
    // Nothing left to release.
    level->OnDependRemoved(base, kick);
    EXPECT_FALSE(top->m_dependBottles);
}

// The children are listed with id 2 before id 0. m_bottles keeps that hierarchy order, so index 0
// is X2 and index 1 is X0, while the group's own list is sorted by id.
TEST_F(LevelEntityTest, GroupRegistryKeepsGroupsSortedAndHandsTheirFirstObjectsOut)
{
    TqLevelEntity* level = Play(Level("Level5", false,
                                      {Obj("X2", "TqBottle", R"("m_id": 2, "m_groupID": 7)"),
                                       Obj("X0", "TqBottle", R"("m_id": 0, "m_groupID": 7)"),
                                       Obj("Solo", "TqBottle", R"("m_id": 5)")}));
    ASSERT_NE(level, nullptr);
    // Solo has no group, so it is refused and no group is created for it.
    EXPECT_FALSE(level->AddBottleToGroup(level->m_bottles[2].Get()));
    EXPECT_TRUE(level->AddBottleToGroup(level->m_bottles[0].Get()));
    EXPECT_TRUE(level->AddBottleToGroup(level->m_bottles[1].Get()));
    ASSERT_EQ(level->m_groups.size(), 1u);
    EXPECT_EQ(Names(level->GetGroup(7)->m_list), (std::vector<std::string>{"X0", "X2"}));
    // A registered object is inactive until its group hands it out.
    EXPECT_FALSE(level->m_bottles[0]->gameObject().activeSelf());
    EXPECT_EQ(level->GetGroup(3), nullptr);
    // Asking for an existing group must return that same group, not a second one with the same id.
    EXPECT_EQ(&level->GetOrCreateGroup(7), level->GetGroup(7));

    // Play already made this call, but before the groups were filled. Now the first object of
    // group 7 moves from the group's list to the active list and is switched on, leaving X2
    // behind.
    level->SetLevelUp(static_cast<eng::Transform*>(nullptr));
    EXPECT_EQ(Names(level->m_activeList), (std::vector<std::string>{"X0"}));
    EXPECT_TRUE(level->m_bottles[1]->gameObject().activeSelf());
    EXPECT_EQ(Names(level->GetGroup(7)->m_list), (std::vector<std::string>{"X2"}));
}

TEST_F(LevelEntityTest, SetLevelUpStandsThePlayerHolderOnTheMarker)
{
    TqLevelEntity* level = Play(Level("Level2", false, {Obj("A", "TqBottle", R"("m_id": 0)")}));
    ASSERT_NE(level, nullptr);
    // The level is moved, and the holder below starts elsewhere with a scale of 2, so that the new
    // parent, the position and the reset scale each show up as a change.
    level->transform().SetPosition(glm::vec3(3.0f, 0.0f, 1.0f));
    eng::GameObject* holder = eng::GameObject::Create("PlayerHolder");
    holder->transform().SetLocalScale(glm::vec3(2.0f));
    holder->transform().SetPosition(glm::vec3(-5.0f, 1.0f, 0.0f));
    level->SetLevelUp(&holder->transform());
    EXPECT_EQ(holder->transform().parent(), &level->m_playerMarker->transform());
    EXPECT_TRUE(eng::Approximately(holder->transform().position(), glm::vec3(3.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(eng::Approximately(holder->transform().localScale(), glm::vec3(1.0f)));
}

// ---- random layouts ----

// Six drawable special objects (S0 brings its companion C0 along) and two bottles.
std::string RandomLevel()
{
    std::vector<std::string> children;
    // S0 is the only object with a companion. A layout containing S0 therefore has one entry more
    // than was drawn.
    children.push_back(Obj("S0", "TqSpecialObj", R"("m_id": 0)",
                           R"({"type": "TqBottleBehaviourShowOnOut", "m_obj": "Level17/C0"})"));
    for (int i = 1; i < 6; ++i)
        children.push_back(Obj("S" + std::to_string(i), "TqSpecialObj", "\"m_id\": " + std::to_string(i)));
    children.push_back(Obj("C0", "TqSpecialObj", R"("m_id": 6)"));
    children.push_back(Obj("B0", "TqBottle", R"("m_id": 7)"));
    children.push_back(Obj("B1", "TqBottle", R"("m_id": 8)"));
    return Level("Level17", true, children);
}

// All copies come from one template, so layouts can differ only through the random state and the
// data stored in UserData.
class RandomLayoutTest : public LevelEntityTest {
protected:
    void SetUp() override
    {
        LevelEntityTest::SetUp();
        m_template = Template(RandomLevel(), "Levels/Level17.json");
        ASSERT_NE(m_template, nullptr);
    }
    TqLevelEntity* Instance()
    {
        // Unlike Play, this neither sets the level up nor starts the game: the layout is already
        // complete when Instantiate returns.
        return eng::Instantiate(*m_template)->GetComponent<TqLevelEntity>();
    }
    // Collects the active direct children that carry a TqBottle, which leaves the marker out. The
    // names are sorted, so comparing two results compares which objects are shown, not their
    // order.
    static std::vector<std::string> Shown(const TqLevelEntity& level)
    {
        std::vector<std::string> out;
        for (eng::Transform* child : level.transform().children())
            if (child->gameObject().activeSelf() && child->gameObject().GetComponent<TqBottle>())
                out.push_back(child->gameObject().name());
        std::sort(out.begin(), out.end());
        return out;
    }
    eng::GameObject* m_template = nullptr;
};

TEST_F(RandomLayoutTest, DrawnLayoutsHoldTheirSizeEndWithABottleAndBringCompanionsHidden)
{
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        eng::Random::InitState(seed);
        // Without this, every seed after the first would replay the stored layout instead of
        // drawing one.
        UserData::ResetRandomObj();
        TqLevelEntity* level = Instance();
        const std::vector<std::string> names = Names(level->m_bottles);
        ASSERT_GE(names.size(), 4u); // at least 3 others and the bottle
        ASSERT_LE(names.size(), 7u); // at most 5 drawn, a companion and the bottle
        EXPECT_TRUE(level->GetLastBottle()->IsBottle());
        // Checks all entries but the last. Writing i + 1 < size avoids subtracting from an
        // unsigned size.
        for (size_t i = 0; i + 1 < names.size(); ++i)
            EXPECT_FALSE(level->m_bottles[i]->IsBottle()) << names[i];
        const auto s0 = std::find(names.begin(), names.end(), "S0");
        const auto c0 = std::find(names.begin(), names.end(), "C0");
        EXPECT_EQ(s0 != names.end(), c0 != names.end()) << "a companion comes exactly with its owner";
        if (c0 != names.end()) {
            EXPECT_EQ(c0, s0 + 1);
            EXPECT_FALSE(level->transform().Find("C0")->gameObject().activeSelf()) << "shown only when S0 goes out";
        }
        eng::DestroyImmediate(&level->gameObject());
    }
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

TEST_F(RandomLayoutTest, ReplayAfterALossShowsTheSameObjectsAndTheSameBottle)
{
    UserData::SetCurrLevel(47);
    TqLevelEntity* first = Instance();
    const std::vector<std::string> order = Names(first->m_bottles);
    const std::vector<std::string> shown = Shown(*first);
    eng::DestroyImmediate(&first->gameObject());

    // Different seeds would most likely produce another layout if one were drawn, so equal names
    // show that the stored one was used.
    for (uint64_t seed : {99u, 12345u, 3u}) {
        eng::Random::InitState(seed); // the layout is stored, not re-drawn
        UserData::ResetCaches();      // as after a restart of the game
        TqLevelEntity* again = Instance();
        EXPECT_EQ(Names(again->m_bottles), order);
        EXPECT_EQ(Shown(*again), shown);
        eng::DestroyImmediate(&again->gameObject());
    }

    // Passing the level forgets the layout.
    UserData::NextLevel();
    // -1 marks an unused slot.
    EXPECT_EQ(UserData::GetRandomObj(0), -1);
}

TEST_F(RandomLayoutTest, StoredLayoutWithTooFewObjectsIsCompletedAndReplayed)
{
    // Stored indexes count from zero, so 3 stands for S3, and the bottle index 1 below for B1.
    UserData::SetRandomObj(0, 3); // S4 (the list without the companion: S0..S5)
    UserData::SetLastBottleIndex(1);
    TqLevelEntity* level = Instance();
    const std::vector<std::string> names = Names(level->m_bottles);
    // The one stored object is topped up to the minimum of three, and the bottle makes four.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.front(), "S3");
    EXPECT_EQ(names.back(), "B1");
    // The stored index stays in its slot, and the newly drawn ones are saved in slots 1 and 2,
    // which lets the second copy below repeat the layout.
    EXPECT_EQ(UserData::GetRandomObj(0), 3);
    EXPECT_NE(UserData::GetRandomObj(1), -1);
    EXPECT_NE(UserData::GetRandomObj(2), -1);
    eng::DestroyImmediate(&level->gameObject());
    EXPECT_EQ(Names(Instance()->m_bottles), names);
}

TEST_F(RandomLayoutTest, StoredIndexThatNoLongerFitsClearsTheLayoutAndDrawsANewOne)
{
    // Six drawable objects allow indexes 0 to 5. 6 is the first beyond the end, 99 lies far
    // outside, and -4 is negative without being the -1 of an unused slot.
    for (const int bad : {99, 6, -4}) {
        SCOPED_TRACE(bad);
        // Drops the messages of the previous pass, so the check below sees only this one's.
        m_errors.clear();
        UserData::ResetRandomObj();
        UserData::SetRandomObj(0, 1);
        UserData::SetRandomObj(1, bad);
        TqLevelEntity* level = Instance();
        EXPECT_TRUE(Logged("TqLevelEntity on \"Level17(Clone)\": stored random object " + std::to_string(bad))) << Errors();
        EXPECT_GE(level->m_bottles.size(), 3u);
        EXPECT_TRUE(level->GetLastBottle()->IsBottle());
        // After the new draw, each slot is either unused or holds an index that fits the list, so
        // the bad value is gone.
        for (int slot = 0; slot < UserData::MAX_RANDOM_OBJECTS; ++slot) {
            const int index = UserData::GetRandomObj(slot);
            EXPECT_TRUE(index >= -1 && index < 6) << slot << ": " << index;
        }
        EXPECT_NE(UserData::GetRandomObj(0), -1);
        eng::DestroyImmediate(&level->gameObject());
    }
}

// One special object is fewer than the usual minimum of three, so the layout takes what there is,
// and for each seed the result is S0 followed by B0.
TEST_F(LevelEntityTest, RandomLayoutWithTooFewObjectsStillEndsWithItsBottle)
{
    eng::GameObject* tpl = Template(Level("Level30", true, {Obj("S0", "TqSpecialObj", R"("m_id": 0)"),
                                                            Obj("B0", "TqBottle", R"("m_id": 1)")}));
    ASSERT_NE(tpl, nullptr);
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        eng::Random::InitState(seed);
        UserData::ResetRandomObj();
        TqLevelEntity* level = eng::Instantiate(*tpl)->GetComponent<TqLevelEntity>();
        EXPECT_EQ(Names(level->m_bottles), (std::vector<std::string>{"S0", "B0"}));
        eng::DestroyImmediate(&level->gameObject());
    }
}

} // namespace
