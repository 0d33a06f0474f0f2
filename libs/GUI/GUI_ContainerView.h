// Views that show one child view at a time and switch to another with a cross-fade.
// Main thread only.
#pragma once

#include <memory>

class QWidget;

// A view whose first subview is the one shown. The container owns the view it shows; a
// replaced view goes back to the caller (hidden, without a parent).
class GUIContainerView {
 public:
  // Makes the container's view (a child of `parent`, or a top-level one).
  explicit GUIContainerView(QWidget* parent = nullptr);
  ~GUIContainerView();
  GUIContainerView(const GUIContainerView&) = delete;
  GUIContainerView& operator=(const GUIContainerView&) = delete;

  // The container's view; deleted with this object unless its parent deleted it first.
  QWidget* view() const;

  void switchToView(QWidget* view);
  // The new view fills the container. Without a current view it is added at once; with
  // one, the two cross-fade (with animation) or the old one is replaced at once. A nullptr
  // view is logged and changes nothing.
  void switchToView(QWidget* view, bool animates);
  // The first subview, or nullptr.
  QWidget* currentView() const;

  // The duration of the cross-fade, the platform's default for view animations.
  static constexpr int kFadeMs = 250;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

// A view controller that shows one child view in its view and switches with a cross-fade.
class GUIContainerViewController {
 public:
  explicit GUIContainerViewController(QWidget* parent = nullptr);
  ~GUIContainerViewController();
  GUIContainerViewController(const GUIContainerViewController&) = delete;
  GUIContainerViewController& operator=(const GUIContainerViewController&) = delete;

  QWidget* view() const;
  QWidget* subview() const;
  // The new view gets the controller's bounds and replaces the shown one (cross-fading),
  // or is added when none is shown.
  void switchToView(QWidget* view);

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

// Replaces `old` in its parent with `incoming` by a cross-fade of `ms`: the new view is
// added at once and fades in over the old one, which is taken out at the end. Used by the
// containers; public for the kit's other animated switches.
void GUICrossFadeReplace(QWidget* parent, QWidget* old, QWidget* incoming, int ms);
