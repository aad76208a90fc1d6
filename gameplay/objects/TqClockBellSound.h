#pragma once
// TqClockBellSound: marks the bell of a clock object. No behaviour.
#include "engine/core/Component.h"

class TqClockBellSound : public eng::Behaviour {};
