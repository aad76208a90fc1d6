#pragma once
// TqLvlPlayerMarker: marks where the character stands inside a level template.
#include "engine/core/Component.h"

class TqLvlPlayerMarker : public eng::Behaviour {};
