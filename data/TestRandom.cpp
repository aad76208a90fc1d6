/*
 * Logs Randomizer's bottle counts on request; clearing the flag afterwards keeps later validation
 * passes quiet.
 */
#include "data/TestRandom.h"

#include "data/Randomizer.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <string>

void TestRandom::OnValidate()
{
    if (!m_test)
        return;
    // lvl counts from 0 but the label from 1: lvl 0 prints "Level 1 - Length 1".
    for (int lvl = 0; lvl < LEVELS; ++lvl)
        eng::Log::Info("Level " + std::to_string(lvl + 1) + " - Length " + std::to_string(Randomizer::GetBottleLenght(lvl)));
    m_test = false;
}

void TestRandom::Reflect(eng::Fields& f) { f.Field("m_test", m_test); }

ENG_REGISTER_COMPONENT(TestRandom)
