/*
 * Counts play ids up from 1, leaving 0 for none.
 */
#include "engine/audio/AudioBackend.h"

namespace eng {

PlayId AudioBackend::NextPlayId()
{
    static PlayId next = 0;
    return ++next;
}

} // namespace eng
