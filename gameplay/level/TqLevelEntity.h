#pragma once
// TqLevelEntity: the root of a level template. It collects the level's objects in play
// order (or draws a remembered random layout), answers which objects come next and which
// are blocked by dependencies, and releases objects to physics when a supporting bottle
// is removed or the level is lost. The level manager owns one instance per attempt.
#include "engine/core/Ref.h"
#include "gameplay/objects/PzOnValidate.h"
#include "gameplay/level/CameraView.h"
#include "gameplay/level/TqLvlPlayerMarker.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

namespace eng {
class Transform;
}
class TqBottle;
class TqLevelManager;

// Objects of one group, kept sorted by their m_id.
struct BottleGroup {
    int m_id = -1;
    std::vector<eng::Ref<TqBottle>> m_list;

    BottleGroup() = default;
    explicit BottleGroup(int id) : m_id(id) {}
    void Reflect(eng::Fields& f);
};

class TqLevelEntity : public Pz::PzOnValidate {
public:
    using BottleList = std::vector<TqBottle*>;

    static constexpr const char* NAME_PREFIX = "Level";
    // A pick draws r in [0, count x 1000) and takes r modulo count.
    static constexpr int PICK_SPREAD = 1000;

    CameraView m_homeView;
    CameraView m_winView;
    eng::Ref<TqLvlPlayerMarker> m_playerMarker;
    std::vector<eng::Ref<TqBottle>> m_bottles; // play order; set when the component is created
    std::vector<BottleGroup> m_groups;         // explicit group registry
    std::vector<eng::Ref<TqBottle>> m_activeList;
    bool m_isRandomMap = false;

    void SetLevelUp(TqLevelManager* lvlManager);
    // The set-up with the manager's player holder given directly.
    void SetLevelUp(eng::Transform* playerHolder);
    void OnGameStart();
    // Every object has come into play.
    bool IsEmpty() const;
    // Some standing object depends on b, so b may not be kicked yet.
    bool CheckDepend(const TqBottle* b) const;
    // Releases the removed objects that waited on b; vel is the kick velocity.
    void OnDependRemoved(const TqBottle* b, const glm::vec3& vel);
    // The objects that come into play next; none while b's group still stands or when
    // every object is in play.
    std::optional<BottleList> GetNextBottle(const TqBottle* b);
    std::optional<BottleList> GetBottlesByGroupID(int groupID) const;
    bool IsGroupRemoved(int groupID) const;
    // The object whose framing b's group is shown in: the group's first object in play
    // order, cleared or not (one knocked off before the group came in still frames it);
    // b itself outside a group.
    const TqBottle* FramingOf(const TqBottle& b) const;
    TqBottle* GetFirstBottle() const;
    TqBottle* GetLastBottle() const;
    void OnLose(const TqBottle* b);
    // "Level12" gives 11; -1 when the name carries no number.
    int GetLvlIDByName() const;

    // Group registry, filled only by tools or templates.
    bool AddBottleToGroup(TqBottle* bottle);
    BottleGroup& GetOrCreateGroup(int id);
    BottleGroup* GetGroup(int id);
    static int BottleIDSort(const TqBottle* b1, const TqBottle* b2);

    // The editor validation pass (once): finds the player marker among the children.
    bool Validate() override;

    // The parts of a random layout, from the active objects in hierarchy order: the
    // bottles, the other objects that may be drawn (companions taken out), and each
    // drawable object's companion (the object its show-on-out behaviour shows), or none.
    struct RandomPool {
        std::vector<TqBottle*> bottles;
        std::vector<TqBottle*> others;
        std::vector<TqBottle*> companions; // parallel to others
    };
    static RandomPool MakeRandomPool(const std::vector<TqBottle*>& collected);

    void Awake() override;
    void Reflect(eng::Fields& f) override;

private:
    void CollectBottles();
    // The chosen objects of a random layout, drawn or replayed from the stored slots.
    std::vector<TqBottle*> ChooseRandomLayout(const RandomPool& pool) const;
};
