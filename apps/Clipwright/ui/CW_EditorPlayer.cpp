/*
 * Makes players for the editor and plays single sounds through one player that is made at the
 * first sound and then reused. That player sits in a holder object parented to the application,
 * which ties its life to the application's. A sound name is resolved in the bundle and opened as
 * an asset before the player is touched, so a failure leaves a sound in progress alone.
 */
#include "CW_EditorPlayer.h"

#include <QCoreApplication>
#include <QObject>

#include <exception>

#include "AK_AudioSink.h"
#include "AV_Asset.h"
#include "AV_AudioOutput.h"
#include "AV_Player.h"
#include "FND_Bundle.h"
#include "WIN_SystemInfo.h"

namespace cw_editor_player {

// Holds the sound player; a child of the application, so it goes before the application
// (and its sound system) does.
class SoundHolder_t : public QObject {
 public:
  using QObject::QObject;
  ~SoundHolder_t() override {
    if (player) player->pause();
  }
  std::shared_ptr<av::Player_t> player;
};

// Finds the holder by name among the application's direct children and makes it if absent; returns
// null without an application.
SoundHolder_t* Holder() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return nullptr;
  auto* holder = application->findChild<SoundHolder_t*>(QStringLiteral("cwEditorSoundHolder"), Qt::FindDirectChildrenOnly);
  if (!holder) {
    holder = new SoundHolder_t(application);
    holder->setObjectName(QStringLiteral("cwEditorSoundHolder"));
  }
  return holder;
}

}  // namespace cw_editor_player

std::shared_ptr<av::Player_t> MakeEditorPlayer() { return av::MakePlayerWithAudioOutput(ak::MakeEditorAudioOutput()); }

void PlayEditorSound(const std::string& fileName) {
  // Splits at the last dot: "a.b.m4a" gives name "a.b" and type "m4a". Without a dot the type is
  // empty.
  const auto dot = fileName.rfind('.');
  const std::string name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  const std::string type = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
  const std::optional<std::string> path = fnd::Bundle_t::Main().PathForResource(name, type);
  cw_editor_player::SoundHolder_t* holder = cw_editor_player::Holder();
  if (!path || !holder) {
    win::Log("WARNING: the sound " + fileName + " cannot be played");
    return;
  }
  std::shared_ptr<av::Asset_t> asset;
  try {
    asset = std::make_shared<av::Asset_t>(*path);
  } catch (const std::exception& error) {
    win::Log("WARNING: the sound " + fileName + " cannot be read: " + error.what());
    return;
  }
  if (!holder->player) holder->player = MakeEditorPlayer();
  av::PlayerSource_t source;
  source.asset = std::move(asset);
  // The old sound is paused before its item is replaced.
  holder->player->pause();
  holder->player->replaceCurrentItemWithPlayerItem(holder->player->makePlayerItem(source));
  holder->player->play();
}

std::function<void(const std::string&)> EditorSoundPlayer() {
  return [](const std::string& fileName) { PlayEditorSound(fileName); };
}
