#pragma once
// TqBottleBehaviourInOut: the bottle waits off its spot (at m_inDir from it) until it is
// activated, slides in onto its resting position, and after its hit slides towards
// m_outDir and hides itself. Offsets are local.
#include "gameplay/objects/TqBottleBehaviour.h"

#include <glm/glm.hpp>

class TqBottleBehaviourInOut : public TqBottleBehaviour {
public:
    static constexpr float MIN_IN_OFFSET = 0.1f;   // shorter in-offsets do nothing
    static constexpr float ARRIVE_DISTANCE = 0.1f; // a slide ends this close to its goal
    static constexpr float IN_SMOOTH_TIME = 0.1f;
    static constexpr float OUT_SMOOTH_TIME = 0.5f;

    glm::vec3 m_inDir{0.0f};
    glm::vec3 m_outDir{0.0f};
    glm::vec3 m_orgPos{0.0f}; // resting local position, recorded when created

    void MovIn() override;
    void MovOut() override;

    eng::Routine OnMovIn();
    eng::Routine OnMovOut();

    void Awake() override;
    void Reflect(eng::Fields& f) override;
};
