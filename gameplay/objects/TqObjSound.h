#pragma once
// TqObjSound: an optional sound that runs while its object is in play (a ticking
// clock, a fizz). Started once by the bottle's ActiveCap, stopped by its OnKick.
#include "engine/core/Component.h"

#include <string>

class TqObjSound : public eng::Behaviour {
public:
    std::string m_sound; // sound id
    bool m_isLoop = false;
    bool m_isStarted = false;

    // Once: plays m_sound (looped when m_isLoop).
    void StartSound();
    // Stops the looping sound; a one-shot plays to its end.
    void StopSound();

    void Reflect(eng::Fields& f) override;
};
