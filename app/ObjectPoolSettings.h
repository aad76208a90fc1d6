#pragma once
// ObjectPoolSettings: the sizing and mode of an object pool, as one record.
#include "engine/core/Reflect.h"

namespace Pz {

struct ObjectPoolSettings {
    int m_count = 0;          // capacity
    int m_step = 5;           // copies added when the pool runs dry
    bool m_autoReturn = true; // copies stay listed; hidden = free, shown = in use
    bool m_visual = false;    // auto-return and all in use: hand out the first copy again

    void Reflect(eng::Fields& f)
    {
        f.Field("m_count", m_count);
        f.Field("m_step", m_step);
        f.Field("m_autoReturn", m_autoReturn);
        f.Field("m_visual", m_visual);
    }
};

} // namespace Pz
