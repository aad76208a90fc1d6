#pragma once
// TqGrabHand: marks the grab hand's model. No behaviour.
#include "engine/core/Component.h"

class TqGrabHand : public eng::Behaviour {};
