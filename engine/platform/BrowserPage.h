#pragma once
// The browser build's page services (Emscripten only; elsewhere these do nothing):
// the data folder in IndexedDB, the canvas size, the back gesture.
//
// The page script (web/pre.js) mounts the data folder on IndexedDB and reads it back
// before main runs. Init then copies the folder back to IndexedDB after every
// preferences commit and when the page is hidden or closed, one copy at a time.
#include <string>

namespace eng::BrowserPage {

// True in the browser build.
bool Active();
// The data folder the page mounted ("/data"); empty outside a browser.
std::string DataDir();
// Installs the commit listener and the page's hide and back hooks.
void Init();
// Copies the data folder to IndexedDB now (asynchronous; coalesced while one runs).
void Flush();
// The canvas's size in CSS pixels: the window size to ask SDL for.
bool CanvasSize(int& width, int& height);

} // namespace eng::BrowserPage
