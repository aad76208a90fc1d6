#pragma once
// TqFloor: a tag on floor objects; nothing reads it.
#include "engine/core/Component.h"

class TqFloor : public eng::Behaviour {};
