// The opacity state a component's manipulations change while it is drawn: each drawing
// pass starts again from the base opacity, manipulations multiply it down, and the
// component applies the result to its colours.
#pragma once

#include <memory>
#include <mutex>

#include "BASE_Geometry.h"

namespace hud {

// What a manipulation may change of a component's drawing.
class DrawingModifiersIntf_t {
 public:
  virtual ~DrawingModifiersIntf_t() = default;
  // Multiplies the current opacity by the factor (the result kept within 0 ... 1).
  virtual void OpacityMultiplier(double factor) = 0;
};

// Every operation takes the object's own lock. Copies of a component may share one object
// (they fade together) and be drawn on several threads at once; such drawing runs each
// pass on modifiers of its own (BeginPass) and records the result here (EndPass), so that
// no thread's opacity reaches another thread's drawing.
class DrawingModifiers_t : public DrawingModifiersIntf_t {
 public:
  DrawingModifiers_t() = default;
  DrawingModifiers_t(const DrawingModifiers_t& other);
  DrawingModifiers_t& operator=(const DrawingModifiers_t& other);

  // Starts a pass: the current opacity becomes the previous one and goes back to the base.
  void BeginManipulation();
  void OpacityMultiplier(double factor) override;
  // Whether this pass ended at another opacity than the one before.
  bool ModifiersChanged() const;
  // The colour with its alpha scaled by the current opacity (truncated).
  base::graphics::Color_t ModifyColor(const base::graphics::Color_t& color) const;
  double CurrentOpacity() const;

  // Modifiers for one drawing pass: the current opacity starts at this object's base
  // opacity and the previous one is this object's current opacity. Nothing of the pass
  // is shared.
  std::shared_ptr<DrawingModifiers_t> BeginPass() const;
  // Takes the finished pass's opacity as the current one, the current one becoming the
  // previous: what BeginManipulation and the pass's multipliers would have left here.
  void EndPass(const DrawingModifiers_t& pass);

 private:
  mutable std::mutex mMutex;
  double mBaseOpacity = 1.0;
  double mCurrentOpacity = 1.0;
  double mPreviousOpacity = 1.0;
};

}  // namespace hud
