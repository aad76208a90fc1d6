#pragma once
// GameLoader: the game's start-up loader, placed in the loading scene. Single-touch
// input, the shared start-up step, then the game's own persistent managers.
#include "app/PzGameLoader.h"

class GameLoader : public Pz::PzGameLoader {
public:
    void Awake() override;
};
