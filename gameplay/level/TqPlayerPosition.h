#pragma once
// TqPlayerPosition: a tag on scene objects; nothing reads it.
#include "engine/core/Component.h"

class TqPlayerPosition : public eng::Behaviour {};
