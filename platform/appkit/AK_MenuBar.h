// The application's menu bar as one thing that can be hidden and shown (full-screen
// playback hides it). The menu bars here live inside each main window: hiding the menu bar
// hides the menu bar of every top-level main window, and a main window made while it is
// hidden is not touched until the next call. Main thread only.
#pragma once

namespace ak {

void SetMenuBarVisible(bool visible);
// The last state set (true at start).
bool MenuBarVisible();
// How often SetMenuBarVisible was called with true (tests check that a close shows it).
unsigned long MenuBarShowCount();

}  // namespace ak
