#include "gameplay/level/TqLevelEntity.h"

#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/level/TqLevelManager.h"
#include "gameplay/level/TqLvlPlayerMarker.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqBottleBehaviourShowOnOut.h"
#include "gameplay/objects/TqDependBottles.h"

#include <algorithm>
#include <cctype>

namespace {

// A velocity shorter than this has no usable direction; dividing by its length could divide by
// zero.
constexpr float MIN_DIRECTION = 0.00001f;
constexpr float RELEASE_SPIN = 360.0f;
const glm::vec3 RELEASE_PUSH_POINT(0.0f, 2.0f, 0.0f);

// The bottle on the object that b's show-on-out behaviour shows, or none.
TqBottle* CompanionOf(const TqBottle& b)
{
    const auto* link = b.GetComponent<TqBottleBehaviourShowOnOut>();
    if (!link || !link->m_obj)
        return nullptr;
    return link->m_obj->GetComponent<TqBottle>();
}

bool Contains(const std::vector<TqBottle*>& list, const TqBottle* b)
{
    return std::find(list.begin(), list.end(), b) != list.end();
}

// Adds b (when not yet chosen) and then its companion.
void AddWithCompanion(std::vector<TqBottle*>& chosen, TqBottle* b, TqBottle* companion)
{
    // The owner goes in before its companion, which gives the companion the later turn. Null and
    // already chosen objects are skipped, so the list stays free of duplicates.
    if (b && !Contains(chosen, b))
        chosen.push_back(b);
    if (companion && !Contains(chosen, companion))
        chosen.push_back(companion);
}

// The result is not an index yet: callers reduce it modulo the size of their list, so a draw of 17
// over 5 objects means index 2.
int DrawSpread(size_t others) { return eng::Random::Range(0, static_cast<int>(others) * TqLevelEntity::PICK_SPREAD); }

bool AllChosen(const TqLevelEntity::RandomPool& pool, const std::vector<TqBottle*>& chosen)
{
    // Also true for an empty pool, which callers rely on to stop before taking a remainder by
    // zero.
    return std::all_of(pool.others.begin(), pool.others.end(), [&](TqBottle* o) { return Contains(chosen, o); });
}

// Draws other objects until one not yet chosen comes up; -1 when every one is chosen.
int PickOther(const TqLevelEntity::RandomPool& pool, const std::vector<TqBottle*>& chosen)
{
    const size_t count = pool.others.size();
    // Without this the loop below would never end once every object is chosen.
    if (AllChosen(pool, chosen))
        return -1;
    while (true) {
        const int index = DrawSpread(count) % static_cast<int>(count);
        if (!Contains(chosen, pool.others[static_cast<size_t>(index)]))
            return index;
    }
}

// A slot holding -1 is free. The result -1 means that all slots are taken.
int FirstFreeSlot()
{
    for (int slot = 0; slot < UserData::MAX_RANDOM_OBJECTS; ++slot)
        if (UserData::GetRandomObj(slot) == -1)
            return slot;
    return -1;
}

} // namespace

void BottleGroup::Reflect(eng::Fields& f)
{
    f.Field("m_id", m_id);
    f.Field("m_list", m_list);
}

// ---- collecting the objects ----

TqLevelEntity::RandomPool TqLevelEntity::MakeRandomPool(const std::vector<TqBottle*>& collected)
{
    RandomPool pool;
    std::vector<TqBottle*> others;
    // Filled completely before the second loop, since a companion may come earlier in the
    // collected list than its owner.
    std::vector<const eng::GameObject*> companionObjects;
    for (TqBottle* b : collected) {
        if (b->IsBottle()) {
            pool.bottles.push_back(b);
            // Bottles go to their own list and never into others, so they are not drawn as
            // ordinary objects.
            continue;
        }
        others.push_back(b);
        if (const auto* link = b->GetComponent<TqBottleBehaviourShowOnOut>(); link && link->m_obj)
            companionObjects.push_back(link->m_obj.Get());
    }
    // A companion enters only together with its owner, so it is never drawn itself.
    for (TqBottle* o : others) {
        if (std::find(companionObjects.begin(), companionObjects.end(), &o->gameObject()) != companionObjects.end())
            continue;
        pool.others.push_back(o);
        // companions runs parallel to others: the same index gives an object and its companion, or
        // null when it has none. UserData stores these indexes, so the order of others has to stay
        // the same for a stored layout to be replayed.
        pool.companions.push_back(CompanionOf(*o));
    }
    return pool;
}

// Replays the layout stored in UserData when it still fits the pool; otherwise draws a new one and
// stores it as it goes. Either way the bottle is added last.
std::vector<TqBottle*> TqLevelEntity::ChooseRandomLayout(const RandomPool& pool) const
{
    std::vector<TqBottle*> chosen;
    const std::string owner = "TqLevelEntity on \"" + gameObject().name() + "\": ";
    if (pool.bottles.empty())
        eng::Log::Error(owner + "a random layout needs at least one bottle");
    auto addOther = [&](int index) {
        AddWithCompanion(chosen, pool.others[static_cast<size_t>(index)], pool.companions[static_cast<size_t>(index)]);
    };

    // A draw fills the slots from 0 upwards, so an empty slot 0 means that nothing is stored.
    bool stored = UserData::GetRandomObj(0) != -1;
    if (stored) {
        // A layout stored for another version of this template cannot be replayed.
        for (int slot = 0; slot < UserData::MAX_RANDOM_OBJECTS; ++slot) {
            const int index = UserData::GetRandomObj(slot);
            // With 6 objects the accepted values are -1, an empty slot, to 5. One bad index
            // discards the whole stored layout.
            if (index < -1 || index >= static_cast<int>(pool.others.size())) {
                eng::Log::Error(owner + "stored random object " + std::to_string(index) + " in slot " +
                                std::to_string(slot) + " does not fit the " + std::to_string(pool.others.size()) +
                                " objects of this layout; drawing a new layout");
                stored = false;
                break;
            }
        }
    }

    if (stored) {
        for (int slot = 0; slot < UserData::MAX_RANDOM_OBJECTS; ++slot)
            if (const int index = UserData::GetRandomObj(slot); index != -1)
                addOther(index);
        // Tops up a stored layout that is too short and saves each addition, so the next replay
        // has it as well. Companions count towards the size, and the loop gives up when objects or
        // slots run out.
        while (chosen.size() < static_cast<size_t>(UserData::MIN_RANDOM_OBJECTS)) {
            const int index = PickOther(pool, chosen);
            const int slot = FirstFreeSlot();
            if (index < 0 || slot < 0)
                break;
            addOther(index);
            UserData::SetRandomObj(slot, index);
        }
        if (!pool.bottles.empty()) {
            // A negative stored index falls back to the first bottle, and the modulo keeps an
            // index beyond the list valid: 7 with 3 bottles gives 1.
            const size_t bottle = static_cast<size_t>(std::max(UserData::GetLastBottleIndex(), 0)) % pool.bottles.size();
            AddWithCompanion(chosen, pool.bottles[bottle], nullptr);
        }
        return chosen;
    }

    // Old indexes must go first, or slots that the new draw does not reach would keep them.
    UserData::ResetRandomObj();
    const size_t n = static_cast<size_t>(UserData::GetRandomObjNumber());
    int slot = 0;
    while (true) {
        // Drawn before the test for the end, because the last draw picks the bottle instead of
        // another object.
        const int r = DrawSpread(pool.others.size());
        // Too few objects to draw n + 1 of them: end with the bottle rather than never.
        const bool full = chosen.size() > n || slot >= UserData::MAX_RANDOM_OBJECTS || AllChosen(pool, chosen);
        if (full) {
            // Reached once more than n objects are chosen, companions included: with n = 3 that
            // takes at least four. The index is saved so that a replay ends with the same bottle.
            if (!pool.bottles.empty()) {
                const int bottle = r % static_cast<int>(pool.bottles.size());
                AddWithCompanion(chosen, pool.bottles[static_cast<size_t>(bottle)], nullptr);
                UserData::SetLastBottleIndex(bottle);
            }
            return chosen;
        }
        const int index = r % static_cast<int>(pool.others.size());
        if (Contains(chosen, pool.others[static_cast<size_t>(index)]))
            continue; // drawn again
        addOther(index);
        // Only the drawn index takes a slot. Its companion is found again through the pool on
        // replay.
        UserData::SetRandomObj(slot++, index);
    }
}

// Collects only active objects, in the order the hierarchy gives them, which becomes the order of
// play.
void TqLevelEntity::CollectBottles()
{
    std::vector<TqBottle*> all = gameObject().GetComponentsInChildren<TqBottle>(false);
    std::vector<TqBottle*> list = all;
    if (m_isRandomMap) {
        // This has to follow the collecting above, which would miss objects already switched off.
        // Turning all off and then the chosen ones on leaves the rest of the template hidden.
        for (TqBottle* b : all)
            b->gameObject().SetActive(false);
        list = ChooseRandomLayout(MakeRandomPool(all));
        for (TqBottle* b : list)
            b->gameObject().SetActive(true);
    }
    // Stored before companions are hidden, so a companion that is in the list keeps its turn
    // although its object is inactive.
    m_bottles.assign(list.begin(), list.end());
    // A companion shows up only when its owner goes out.
    for (TqBottle* b : list)
        if (const auto* link = b->GetComponent<TqBottleBehaviourShowOnOut>(); link && link->m_obj)
            link->m_obj->SetActive(false);
}

void TqLevelEntity::Awake() { CollectBottles(); }

bool TqLevelEntity::Validate()
{
    if (!PzOnValidate::Validate())
        return false;
    // Replaces whatever was assigned with the first marker found, inactive ones included.
    m_playerMarker = gameObject().GetComponentInChildren<TqLvlPlayerMarker>(true);
    return true;
}

// ---- play ----

void TqLevelEntity::SetLevelUp(TqLevelManager* lvlManager)
{
    // A null manager passes on a null holder, and the bottles and groups are still set up.
    SetLevelUp(lvlManager ? lvlManager->m_playerHolder.Get() : nullptr);
}

void TqLevelEntity::SetLevelUp(eng::Transform* playerHolder)
{
    for (const auto& b : m_bottles)
        if (b)
            b->SetUp();
    if (playerHolder && m_playerMarker) {
        // The local values below are relative to the parent, so the parenting has to come first.
        // Zero offset, identity rotation (glm::quat takes w first) and unit scale then put the
        // holder exactly on the marker.
        playerHolder->SetParent(&m_playerMarker->transform(), false);
        playerHolder->SetLocalPosition(glm::vec3(0.0f));
        playerHolder->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        playerHolder->SetLocalScale(glm::vec3(1.0f));
    } else if (playerHolder) {
        eng::Log::Error("TqLevelEntity on \"" + gameObject().name() + "\": no TqLvlPlayerMarker to stand the character on");
    }
    for (BottleGroup& g : m_groups) {
        if (g.m_list.empty())
            continue;
        if (TqBottle* first = g.m_list.front().Get()) {
            first->gameObject().SetActive(true);
            m_activeList.emplace_back(first);
        }
        // The first entry leaves its group even when its reference is dead. Each further call
        // would therefore take the next member, so this is meant to run once per level.
        g.m_list.erase(g.m_list.begin());
    }
}

void TqLevelEntity::OnGameStart()
{
    for (const auto& b : m_bottles)
        if (b)
            b->OnGameStart();
}

bool TqLevelEntity::IsEmpty() const
{
    // Dead references count as done, and so does a level without any objects.
    return std::all_of(m_bottles.begin(), m_bottles.end(), [](const eng::Ref<TqBottle>& b) { return !b || b->m_isActivate; });
}

// An object is held back as long as at least one object that lists it has not been removed.
bool TqLevelEntity::CheckDepend(const TqBottle* b) const
{
    if (!b)
        return false;
    for (const auto& x : m_bottles)
        if (x && !x->m_isRemoved && x->m_dependBottles && x->m_dependBottles->Contains(b))
            return true;
    return false;
}

// Releases the objects that list b and have themselves been removed; those still standing are left
// alone.
void TqLevelEntity::OnDependRemoved(const TqBottle* b, const glm::vec3& vel)
{
    if (!b)
        return;
    for (const auto& ref : m_bottles) {
        TqBottle* x = ref.Get();
        if (!x || !x->m_isRemoved || !x->m_dependBottles || !x->m_dependBottles->Contains(b))
            continue;
        x->Active(true);
        x->PushBottle(vel, RELEASE_PUSH_POINT, glm::vec3(0.0f));
        // Takes half of the velocity with one unit of lift added: (4, 0, 0) becomes (2, 0.5, 0).
        // This must run before m_dependBottles is cleared below.
        x->m_dependBottles->PushBridge((vel + glm::vec3(0.0f, 1.0f, 0.0f)) * 0.5f);
        if (x->m_bodyRgBody) {
            const float len = glm::length(vel);
            // The spin keeps the direction of the velocity but not its strength: (3, 0, 4) has
            // length 5 and gives (216, 0, 288).
            x->m_bodyRgBody->SetAngularVelocity(len < MIN_DIRECTION ? glm::vec3(0.0f) : vel / len * RELEASE_SPIN);
        }
        x->m_dependBottles = nullptr; // released once only
    }
}

std::optional<TqLevelEntity::BottleList> TqLevelEntity::GetNextBottle(const TqBottle* b)
{
    // The next object waits until the whole group of b is removed. A bottle without a group
    // passes, because IsGroupRemoved(-1) is true.
    if (b && b->IsBottle() && !IsGroupRemoved(b->m_groupID))
        return std::nullopt;
    for (const auto& ref : m_bottles) {
        TqBottle* next = ref.Get();
        if (!next || next->m_isActivate)
            continue;
        if (next->m_groupID != -1 && next->IsBottle()) {
            // The group id is known not to be -1 here, so the optional holds a list. All standing
            // members come in together, even those further down in m_bottles.
            std::optional<BottleList> group = GetBottlesByGroupID(next->m_groupID);
            for (TqBottle* member : *group)
                member->Active(false);
            return group;
        }
        next->Active(false);
        return BottleList{next};
    }
    return std::nullopt;
}

// None means that there is no group to ask about, while an empty list means a group with no
// standing member left. IsGroupRemoved treats both as removed.
std::optional<TqLevelEntity::BottleList> TqLevelEntity::GetBottlesByGroupID(int groupID) const
{
    if (groupID == -1)
        return std::nullopt;
    BottleList list;
    for (const auto& ref : m_bottles)
        if (TqBottle* b = ref.Get(); b && b->IsBottle() && !b->m_isRemoved && b->m_groupID == groupID)
            list.push_back(b);
    return list;
}

const TqBottle* TqLevelEntity::FramingOf(const TqBottle& b) const
{
    if (b.m_groupID != -1 && b.IsBottle())
        for (const auto& ref : m_bottles)
            if (const TqBottle* first = ref.Get(); first && first->IsBottle() && first->m_groupID == b.m_groupID)
                return first;
    return &b;
}

bool TqLevelEntity::IsGroupRemoved(int groupID) const
{
    // The group's list holds only standing members.
    const std::optional<BottleList> list = GetBottlesByGroupID(groupID);
    return !list || list->empty();
}

TqBottle* TqLevelEntity::GetFirstBottle() const { return m_bottles.empty() ? nullptr : m_bottles.front().Get(); }

TqBottle* TqLevelEntity::GetLastBottle() const { return m_bottles.empty() ? nullptr : m_bottles.back().Get(); }

void TqLevelEntity::OnLose(const TqBottle* /*b*/)
{
    for (const auto& ref : m_bottles)
        if (ref)
            ref->Active(true);
}

// Turns the name into an index from 0: "Level12(Clone)" loses the prefix, yields the digits "12"
// and returns 11. Without digits the result is -1.
int TqLevelEntity::GetLvlIDByName() const
{
    std::string name = gameObject().name();
    if (const size_t at = name.find(NAME_PREFIX); at != std::string::npos)
        name.erase(at, std::char_traits<char>::length(NAME_PREFIX));
    // An instantiated copy carries a suffix ("Level12(Clone)"); the number comes first.
    size_t digits = 0;
    // Nine digits are at most 999999999, which fits a 32-bit int, so std::stoi cannot overflow.
    // The cast is needed because isdigit is undefined for negative char values.
    while (digits < name.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    if (digits == 0)
        return -1;
    return std::stoi(name.substr(0, digits)) - 1;
}

// ---- group registry ----

bool TqLevelEntity::AddBottleToGroup(TqBottle* bottle)
{
    if (!bottle || bottle->m_groupID == -1)
        return false;
    BottleGroup& g = GetOrCreateGroup(bottle->m_groupID);
    g.m_list.emplace_back(bottle);
    // Sorting after each addition keeps the lowest id in front, where SetLevelUp takes it. Being
    // stable, it leaves equal ids in the order they were added.
    std::stable_sort(g.m_list.begin(), g.m_list.end(), [](const eng::Ref<TqBottle>& a, const eng::Ref<TqBottle>& b) {
        return BottleIDSort(a.Get(), b.Get()) < 0;
    });
    // Members stay hidden from here on; SetLevelUp shows only the first one.
    bottle->gameObject().SetActive(false);
    return true;
}

BottleGroup& TqLevelEntity::GetOrCreateGroup(int id)
{
    if (BottleGroup* g = GetGroup(id))
        return *g;
    m_groups.emplace_back(id);
    return m_groups.back();
}

BottleGroup* TqLevelEntity::GetGroup(int id)
{
    for (BottleGroup& g : m_groups)
        if (g.m_id == id)
            return &g;
    return nullptr;
}

int TqLevelEntity::BottleIDSort(const TqBottle* b1, const TqBottle* b2)
{
    // A null bottle sorts as id -1, ahead of every id from 0 up.
    const int a = b1 ? b1->m_id : -1;
    const int b = b2 ? b2->m_id : -1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

void TqLevelEntity::Reflect(eng::Fields& f)
{
    PzOnValidate::Reflect(f);
    f.Field("m_homeView", m_homeView);
    f.Field("m_winView", m_winView);
    f.Field("m_playerMarker", m_playerMarker);
    f.Field("m_bottles", m_bottles);
    f.Field("m_groups", m_groups);
    f.Field("m_activeList", m_activeList);
    f.Field("m_isRandomMap", m_isRandomMap);
}

ENG_REGISTER_COMPONENT(TqLevelEntity)
