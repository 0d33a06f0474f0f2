#include "CW_EditorPlayer.h"

#include "AK_AudioSink.h"
#include "AV_AudioOutput.h"
#include "AV_Player.h"

std::shared_ptr<av::Player_t> MakeEditorPlayer() { return av::MakePlayerWithAudioOutput(ak::MakeEditorAudioOutput()); }
