// The pop-up player: a dimmed layer over the main window's content with a player in its
// middle that plays a finished project or one library clip, and closes when the user clicks
// beside the picture, presses Escape or uses the navigation bar. The layer is a child widget
// of the main window, so it follows the window by construction and its translucency needs
// no compositor. Main thread only.
#pragma once

#include <memory>

#include "CW_PlaybackViewController.h"

class MovieInfo;
class PlaybackView;
class ProjectInfo;
class QWidget;
class RawMovieInfo;

class VideoOverlayWindowController {
 public:
  // Background of the dimmed layer: 15 % white at alpha 0.8.
  static constexpr double kBackgroundWhite = 0.15;
  static constexpr double kBackgroundAlpha = 0.8;
  // The player's share of the main window's frame, in each dimension.
  static constexpr double kPlayerScale = 0.9f;
  static constexpr int kShadowBlur = 10;
  static constexpr int kShadowOffset = 10;

  // `mainWindow` is the window the layer covers (it must outlive the controller);
  // `makePlayer` makes the pop-up player's players.
  VideoOverlayWindowController(QWidget* mainWindow, PlaybackViewController::PlayerFactory_t makePlayer);
  ~VideoOverlayWindowController();
  VideoOverlayWindowController(const VideoOverlayWindowController&) = delete;
  VideoOverlayWindowController& operator=(const VideoOverlayWindowController&) = delete;

  // The dimmed layer (the click-to-close view).
  QWidget* window() const;
  PlaybackView& popupPlaybackController() const;
  bool isVisible() const;

  void playProject(const std::shared_ptr<ProjectInfo>& project);
  void playRawMovie(const std::shared_ptr<RawMovieInfo>& clip);
  void playMovie(const std::shared_ptr<MovieInfo>& info);
  void close();
  void sizeVideoOverlayToWindow(QWidget* window, bool animate);
  void centerPlayer();
  void togglePlayback();

 private:
  class ClickToCloseView;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};
