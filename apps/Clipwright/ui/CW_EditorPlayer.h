// The player the editor's playback pages play through: its sound goes to the sound device
// when there is one, and to the null output (timed by the steady clock) otherwise. Tests
// build their players over the null output themselves.
#pragma once

#include <memory>

namespace av {
class Player_t;
}

// Needs a QCoreApplication (the sound system's device list).
std::shared_ptr<av::Player_t> MakeEditorPlayer();
