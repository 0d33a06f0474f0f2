// The transition between two neighbouring clips of a project: for its duration the
// outgoing (fade-out) clip and the incoming (fade-in) clip overlap, and the kind decides how
// their pictures combine: 0 none, 1 cross-fade, 2 to 5 slides left, right, up and down. The
// first transition of a project has no fade-out clip, the last no fade-in clip. Clips hold
// their transitions; a transition refers to its clips weakly.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "AV_Time.h"
#include "AV_TimeRange.h"
#include "AV_VideoComposition.h"
#include "CG_Geometry.h"
#include "FND_PropertyList.h"

class ClipInfo;
class TransitionInfo;

class AbstractTransitionInfo {
 public:
  virtual ~AbstractTransitionInfo();

  // The effective duration in seconds: 0 without a transition, else the user's duration
  // limited to 45 % of the trimmed duration of each clip it touches (single precision).
  float duration() const;
  // The same as a time of timescale 1,000,000,000.
  av::Time_t durationTime() const;
  float userSpecifiedDuration() const { return mUserSpecifiedDuration; }
  void setUserSpecifiedDuration(float duration) { mUserSpecifiedDuration = duration; }
  std::shared_ptr<ClipInfo> fadeOutClip() const { return mFadeOutClip.lock(); }
  std::shared_ptr<ClipInfo> fadeInClip() const { return mFadeInClip.lock(); }
  // A concrete transition of a kind other than 0.
  bool hasTransition() const;
  bool isFirstTransition() const { return !fadeOutClip(); }
  bool isLastTransition() const { return !fadeInClip(); }
  // {"duration": user duration, "type": kind}.
  fnd::PlistDictionary_t serializableInfo() const;
  // This object when it is of a concrete kind; otherwise null, logged.
  const TransitionInfo* concreteObj() const;

  // The instruction of the overlap range: the kind's layers, ramped over the range less
  // one frame of the clips' video.
  av::VideoCompositionInstruction_t videoCompositionInstructionForTimeRange(av::TimeRange_t range,
                                                                            cg::Size_t renderSize) const;
  // The layers of the kind over the range; nothing (logged) for a transition of no kind.
  virtual std::optional<std::vector<av::VideoCompositionLayerInstruction_t>> transitionLayerArrayForTimeRange(
      av::TimeRange_t range, cg::Size_t renderSize) const;
  // The clip's picture placed in the render size (turned when its record says so).
  std::optional<av::VideoCompositionLayerInstruction_t> layerInstructionForClip(const std::shared_ptr<ClipInfo>& clip,
                                                                               cg::Size_t renderSize) const;

 protected:
  AbstractTransitionInfo(const std::shared_ptr<ClipInfo>& fadeOutClip, const std::shared_ptr<ClipInfo>& fadeInClip,
                         float duration);

 private:
  float mUserSpecifiedDuration = 0;
  std::weak_ptr<ClipInfo> mFadeInClip;
  std::weak_ptr<ClipInfo> mFadeOutClip;
};

// The kind of a concrete transition.
class TransitionInfo {
 public:
  virtual ~TransitionInfo();
  virtual int type() const = 0;
};

class TransitionInfoNone : public AbstractTransitionInfo, public TransitionInfo {
 public:
  TransitionInfoNone(const std::shared_ptr<ClipInfo>& out, const std::shared_ptr<ClipInfo>& in, float duration)
      : AbstractTransitionInfo(out, in, duration) {}
  int type() const override { return 0; }
  // No layers of its own.
  std::optional<std::vector<av::VideoCompositionLayerInstruction_t>> transitionLayerArrayForTimeRange(
      av::TimeRange_t range, cg::Size_t renderSize) const override;
};

class TransitionInfoCrossFade : public AbstractTransitionInfo, public TransitionInfo {
 public:
  TransitionInfoCrossFade(const std::shared_ptr<ClipInfo>& out, const std::shared_ptr<ClipInfo>& in, float duration)
      : AbstractTransitionInfo(out, in, duration) {}
  int type() const override { return 1; }
  // The incoming clip from opacity 0 to 1 on top, the outgoing one from 1 to 0 below.
  std::optional<std::vector<av::VideoCompositionLayerInstruction_t>> transitionLayerArrayForTimeRange(
      av::TimeRange_t range, cg::Size_t renderSize) const override;
};

// The slides: the incoming clip moves in from an edge; the outgoing one stays and fades
// (to 0.3 when the two pictures have the same aspect ratio, else to 0), or on the last
// transition slides out.
class TransitionInfoSlide : public AbstractTransitionInfo {
 public:
  std::optional<std::vector<av::VideoCompositionLayerInstruction_t>> transitionLayerArrayForTimeRange(
      av::TimeRange_t range, cg::Size_t renderSize) const override;
  std::vector<av::VideoCompositionLayerInstruction_t> transitionLayerArrayForTimeRange(av::TimeRange_t range,
                                                                                     double fadeInStartTx,
                                                                                     double fadeInStartTy,
                                                                                     cg::Size_t renderSize) const;
  // The clip's picture ramped between its place and its place moved by (tx, ty): from the
  // moved place when sliding in, to it when sliding out.
  std::optional<av::VideoCompositionLayerInstruction_t> slidingLayerInstructionForClip(
      const std::shared_ptr<ClipInfo>& clip, av::TimeRange_t range, double slidingTransformTx,
      double slidingTransformTy, bool slidingIn, cg::Size_t renderSize) const;

 protected:
  using AbstractTransitionInfo::AbstractTransitionInfo;
  // The direction of the slide: the sign of the offset of the incoming picture in x and y.
  virtual void slideDirection(int& x, int& y) const = 0;
};

class TransitionInfoSlideLeft : public TransitionInfoSlide, public TransitionInfo {
 public:
  TransitionInfoSlideLeft(const std::shared_ptr<ClipInfo>& out, const std::shared_ptr<ClipInfo>& in, float duration)
      : TransitionInfoSlide(out, in, duration) {}
  int type() const override { return 2; }

 protected:
  void slideDirection(int& x, int& y) const override { x = 1, y = 0; }
};

class TransitionInfoSlideRight : public TransitionInfoSlide, public TransitionInfo {
 public:
  TransitionInfoSlideRight(const std::shared_ptr<ClipInfo>& out, const std::shared_ptr<ClipInfo>& in, float duration)
      : TransitionInfoSlide(out, in, duration) {}
  int type() const override { return 3; }

 protected:
  void slideDirection(int& x, int& y) const override { x = -1, y = 0; }
};

class TransitionInfoSlideUp : public TransitionInfoSlide, public TransitionInfo {
 public:
  TransitionInfoSlideUp(const std::shared_ptr<ClipInfo>& out, const std::shared_ptr<ClipInfo>& in, float duration)
      : TransitionInfoSlide(out, in, duration) {}
  int type() const override { return 4; }

 protected:
  void slideDirection(int& x, int& y) const override { x = 0, y = 1; }
};

class TransitionInfoSlideDown : public TransitionInfoSlide, public TransitionInfo {
 public:
  TransitionInfoSlideDown(const std::shared_ptr<ClipInfo>& out, const std::shared_ptr<ClipInfo>& in, float duration)
      : TransitionInfoSlide(out, in, duration) {}
  int type() const override { return 5; }

 protected:
  void slideDirection(int& x, int& y) const override { x = 0, y = -1; }
};

class TransitionInfoFactory {
 public:
  static TransitionInfoFactory& sharedFactory();
  // A transition of the kind (0 to 5); null for another kind or when both clips are the
  // same (logged unless both are none).
  std::shared_ptr<AbstractTransitionInfo> createWithFadeOutClip(const std::shared_ptr<ClipInfo>& out,
                                                                const std::shared_ptr<ClipInfo>& in, int type,
                                                                float duration) const;
  // From the stored dictionary ("type" and "duration", each 0 when missing).
  std::shared_ptr<AbstractTransitionInfo> createWithFadeOutClip(const std::shared_ptr<ClipInfo>& out,
                                                                const std::shared_ptr<ClipInfo>& in,
                                                                const fnd::PlistDictionary_t* serializedInfo) const;

 private:
  TransitionInfoFactory() = default;
};
