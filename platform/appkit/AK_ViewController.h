// A view controller: the object behind one view of a window, which it makes on first use
// (loadView) and owns. Subclasses make their own view; the default is an empty view.
// Main thread only.
#pragma once

#include <memory>

class QWidget;

namespace ak {

class ViewController_t {
 public:
  ViewController_t();
  virtual ~ViewController_t();
  ViewController_t(const ViewController_t&) = delete;
  ViewController_t& operator=(const ViewController_t&) = delete;

  // The view, made by loadView on first use. It stays owned by the controller wherever it
  // is shown, and goes with it (unless a window deleted it first).
  QWidget* view();
  bool isViewLoaded() const;

 protected:
  virtual QWidget* loadView();

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace ak
