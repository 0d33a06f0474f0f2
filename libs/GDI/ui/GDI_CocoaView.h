// The drawing layer's hold on a widget: its client rectangle, invalidation, the drawing
// surface over it, its cursor, and shapes drawn for a moment over its content.
//
// A widget paints only in its paint event, so "drawing straight into the window" becomes
// drawing into a transparent surface that lies over the widget's content (a child widget
// of the same size, made on first use) and asking for a repaint: the shapes show at the
// next paint, over whatever the widget itself paints, until the view is invalidated.
// The main thread only.
#pragma once

#include <vector>

#include "GDI_Rect.h"
#include "GLO_SmartPtr.h"

class QWidget;

namespace cg {
class Context_t;
}

namespace gdi {

class CocoaCursor_t;
class ShapeIntf_t;

class CocoaView_t : public virtual glo::RefCounter_t {
 public:
  // Neither owns nor keeps the widget alive; it may be null.
  explicit CocoaView_t(QWidget* view);
  ~CocoaView_t() override;
  CocoaView_t(const CocoaView_t&) = delete;
  CocoaView_t& operator=(const CocoaView_t&) = delete;

  QWidget* View() const { return mView; }
  // (0, 0, width, height) of the widget; nothing without a widget or an out pointer.
  void GetClientRect(Rect_t* out) const;
  // Repaints the widget at the next paint, without the temporary shapes.
  virtual void Invalidate() const;
  // The drawing surface over the widget: y-up with the origin at its bottom-left corner,
  // the widget's size in drawing units at its device pixel ratio; a surface of no pixels
  // without a widget. Valid until the widget changes size or goes.
  cg::Context_t& getContext() const;
  // The cursor over the whole widget.
  void SetCursor(const CocoaCursor_t& cursor);
  // Draws the shapes in order over the widget's content, clipped to it, and asks for a
  // repaint (also for no shapes). The surface's state is restored whatever happens; an
  // error of a shape passes on after that.
  void DrawTemporaryShapes(const std::vector<ShapeIntf_t*>& shapes) const;

 private:
  QWidget* mView;
};

}  // namespace gdi
