// The sound device's audio output for the player: Qt Multimedia's audio sink on the default
// device (PulseAudio underneath). Only the editor links it; the rest of the tree plays into
// the null output.
#pragma once

#include <memory>

namespace av {
class AudioOutput_t;
}

namespace ak {

// An output on the default sound device; it fails to start (and the player times itself by
// the steady clock) when there is none. Needs a QCoreApplication.
std::unique_ptr<av::AudioOutput_t> MakeDeviceAudioOutput();

// True when the sound system names a default output device. Needs a QCoreApplication.
bool HasAudioOutputDevice();

// The output the editor plays into: the device's when there is a sound device, the null
// output (timed by the steady clock) otherwise. Needs a QCoreApplication.
std::unique_ptr<av::AudioOutput_t> MakeEditorAudioOutput();

}  // namespace ak
