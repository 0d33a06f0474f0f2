// The player the editor's playback pages play through: its sound goes to the sound device
// when there is one, and to the null output (timed by the steady clock) otherwise. Tests
// build their players over the null output themselves.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace av {
class Player_t;
}

// Needs a QCoreApplication (the sound system's device list).
std::shared_ptr<av::Player_t> MakeEditorPlayer();

// Plays a sound of the bundle's resources by file name ("shutter.m4a") through one editor
// player kept for that purpose until the application goes; a new sound replaces one still
// playing. A missing or unreadable file is logged. Needs a QCoreApplication.
void PlayEditorSound(const std::string& fileName);
// PlayEditorSound as a function, for the playback controllers' sound hook.
std::function<void(const std::string&)> EditorSoundPlayer();
