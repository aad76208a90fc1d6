#pragma once
// The game in a browser page (Emscripten only; elsewhere Active() is false): the frame
// loop on the browser's animation frames, and the page script's window on the game
// (web/pre.js reads it for the end-to-end test).
#include <functional>

namespace WebPage {

bool Active();

// Calls step once per animation frame until it returns false, then finish, whose
// result the page is told. Never returns: main's stack is kept for the lambdas.
int RunFrameLoop(std::function<bool()> step, std::function<int()> finish);

} // namespace WebPage
