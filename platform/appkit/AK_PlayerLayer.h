// The picture of a player: a widget that shows the newest frame the player handed over
// (a one-slot hand-over filled from the player's thread, shown on the main thread), letter-
// or pillar-boxed in black inside its bounds. It reports when it first shows a frame of the
// current item (readyForDisplay) and the rectangle the picture takes (videoRect), over
// which the movie view lays its gauges. Main thread only, except presentFrame.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "AV_Player.h"
#include "BASE_Geometry.h"

class QWidget;

namespace ak {

class PlayerLayer_t : public av::PlayerFrameSink_t {
 public:
  explicit PlayerLayer_t(QWidget* parent = nullptr);
  ~PlayerLayer_t() override;
  PlayerLayer_t(const PlayerLayer_t&) = delete;
  PlayerLayer_t& operator=(const PlayerLayer_t&) = delete;

  // Deleted with this object unless its parent deleted it first.
  QWidget* view() const;

  // The player whose picture this shows; it gets this layer as its frame sink (null:
  // none). The player must outlive its use here or be replaced first.
  void setPlayer(av::Player_t* player);
  av::Player_t* player() const { return mPlayer; }

  // Any thread: keeps the frame as the newest and asks the main thread to show it.
  void presentFrame(cg::Image_t&& frame, av::Time_t time) override;
  // Any thread: drops the picture; readyForDisplay turns false.
  void clearFrames() override;
  // Any thread: the view's size in device pixels.
  cg::Size_t preferredFrameSize() const override;
  // Any thread: the frame the view showed before the current one, once it is replaced.
  bool takeSpentFrame(cg::Image_t& frame) override;

  bool readyForDisplay() const { return mReadyForDisplay; }
  // Told on the main thread whenever readyForDisplay changes.
  void setReadyForDisplayHandler(std::function<void()> handler) { mReadyHandler = std::move(handler); }
  // Told on the main thread whenever the picture's rectangle may have changed (a new
  // frame size, a resize).
  void setVideoRectHandler(std::function<void()> handler) { mVideoRectHandler = std::move(handler); }
  // Told on the main thread after each new frame was taken for display (its paint is then
  // pending).
  void setFrameShownHandler(std::function<void()> handler) { mFrameShownHandler = std::move(handler); }

  // The rectangle of the shown picture inside the view (top-left origin, y down): the
  // frame's aspect fitted into the bounds and centred; the whole bounds before the first
  // frame.
  base::graphics::Rect_t videoRect() const;
  // Frames shown on screen and frames replaced in the hand-over before they were shown.
  int64_t framesShown() const { return mFramesShown; }
  int64_t framesReplaced() const;
  av::Time_t shownTime() const { return mShownTime; }

 private:
  class View_t;
  struct Slot_t;
  friend class View_t;
  void takeFrame();

  View_t* mView;
  std::shared_ptr<Slot_t> mSlot;
  // The view's size in device pixels, kept for the player's thread.
  std::atomic<int> mShownWidth{0};
  std::atomic<int> mShownHeight{0};
  av::Player_t* mPlayer = nullptr;
  bool mReadyForDisplay = false;
  int64_t mFramesShown = 0;
  av::Time_t mShownTime = av::gcTimeZero;
  std::function<void()> mReadyHandler;
  std::function<void()> mVideoRectHandler;
  std::function<void()> mFrameShownHandler;
};

}  // namespace ak
