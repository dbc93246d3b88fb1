#pragma once

#include <thread>

namespace corvanta {

// Starts reading the system's font configuration on a thread of its own and returns that
// thread; destroying it waits for the reading to end. Called before the application object
// exists, so that the reading runs while Qt connects to the display.
//
// On Linux Qt takes its fonts from fontconfig, whose set-up (parsing some seventy
// configuration files) is the longest single step before a window with text can map; the
// first font the window measures finds it done. Elsewhere the returned thread is empty.
std::jthread warmUpFontConfiguration();

} // namespace corvanta
