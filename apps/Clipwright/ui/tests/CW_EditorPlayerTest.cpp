// The editor's player without a sound device (the test program reaches no sound server):
// it plays into the null output, timed by the steady clock.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>

#include "AK_AudioSink.h"
#include "AV_Asset.h"
#include "AV_MovieFixtures.h"
#include "AV_Player.h"
#include "CW_EditorPlayer.h"
#include "FND_RunLoop.h"
#include "TLX_TestFolder.h"

namespace cw_editor_player_test {

bool RunFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + std::chrono::milliseconds(5),
                                        fnd::kCommonRunLoopModes)) {
      return true;
    }
  }
  return done();
}

TEST(EditorPlayer, PlaysIntoTheNullOutputWithoutASoundDevice) {
  ASSERT_FALSE(ak::HasAudioOutputDevice()) << "the test program is given no sound server";
  const tlx::test::TempFolder_t folder("cw_editor_player_");
  av_movie_fixtures::MovieSpec_t spec;
  spec.width = 160, spec.height = 120, spec.seconds = "3", spec.audio = true;
  const std::string path = (folder.Path() / "tone.mp4").string();
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(spec, path));

  std::shared_ptr<av::Player_t> player = MakeEditorPlayer();
  ASSERT_TRUE(player);
  ASSERT_TRUE(RunFor([&] { return player->status() == av::PlayerStatus_t::readyToPlay; }, 60));
  av::PlayerSource_t source;
  source.asset = std::make_shared<av::Asset_t>(path);
  player->replaceCurrentItemWithPlayerItem(player->makePlayerItem(source));
  ASSERT_TRUE(RunFor([&] { return player->currentItem()->status() != av::PlayerItemStatus_t::unknown; }, 60));
  ASSERT_EQ(player->currentItem()->status(), av::PlayerItemStatus_t::readyToPlay);
  // The steady clock carries the playhead on, no faster than the time passes (however late a
  // loaded machine starts it).
  const auto started = std::chrono::steady_clock::now();
  player->play();
  ASSERT_TRUE(RunFor([&] { return av::GetSeconds(player->currentTime()) >= 0.5; }, 60));
  const double played = av::GetSeconds(player->currentTime());
  const double passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  player->pause();
  EXPECT_GE(played, 0.5);
  EXPECT_LE(played, passed + 0.05);
}

}  // namespace cw_editor_player_test
