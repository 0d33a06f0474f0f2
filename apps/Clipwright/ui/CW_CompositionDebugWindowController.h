// A composition debug window: a window holding a composition debug view, disabled when
// made; the debug menu toggles it. The application keeps two for its whole life, one for
// playback and one for export. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "CW_CompositionDebugWindowIntf.h"
#include "CW_MainWindowController.h"

class CompositionDebugView;
class QWidget;

class CompositionDebugWindowController : public cw::MainDebugWindowIntf_t, public cw::CompositionDebugWindowIntf_t {
 public:
  // The window's title for an export: "Exporting Project " and the name in double quotes.
  static std::wstring exportWindowTitle(const std::wstring& projectName);

  CompositionDebugWindowController();
  ~CompositionDebugWindowController() override;
  CompositionDebugWindowController(const CompositionDebugWindowController&) = delete;
  CompositionDebugWindowController& operator=(const CompositionDebugWindowController&) = delete;

  QWidget* window() const;
  CompositionDebugView* debugView() const;
  void awakeFromNib() {}

  // cw::MainDebugWindowIntf_t
  bool isEnabled() const override { return mIsEnabled; }
  void toggleEnabled() override { mIsEnabled = !mIsEnabled; }

  // cw::CompositionDebugWindowIntf_t
  void showWindow() override;
  void synchronizeToComposition(std::shared_ptr<const av::MutableComposition_t> composition,
                                std::shared_ptr<const av::VideoComposition_t> videoComposition,
                                std::shared_ptr<const av::AudioMix_t> audioMix) override;
  void setPlayer(const std::shared_ptr<av::Player_t>& player) override;
  int64_t idealViewHeight() const override;
  void setWindowHeight(double height) override;
  void setTitle(const std::wstring& title) override;

  // What an export shows at its start while the window is enabled (nothing otherwise): the
  // movie with the video composition and audio mix it is exported with, no time marker,
  // the window as high as the view's ideal height, moved 900 points to the right when its
  // left edge lies at the left edge of the main screen, titled after the project. True when
  // the window was shown.
  bool showForExport(const std::wstring& projectName, std::shared_ptr<const av::MutableComposition_t> movie,
                     std::shared_ptr<const av::VideoComposition_t> videoComposition,
                     std::shared_ptr<const av::AudioMix_t> audioMix);

 private:
  std::unique_ptr<QWidget> mWindow;
  std::unique_ptr<CompositionDebugView> mDebugView;
  bool mIsEnabled = false;
};
