#include "AK_ViewController.h"

#include <QPointer>
#include <QWidget>

namespace ak {

struct ViewController_t::Impl_t {
  QPointer<QWidget> view;
  bool loading = false;
};

ViewController_t::ViewController_t() : mImpl(std::make_unique<Impl_t>()) {}

ViewController_t::~ViewController_t() { delete mImpl->view.data(); }

QWidget* ViewController_t::view() {
  if (!mImpl->view && !mImpl->loading) {
    mImpl->loading = true;
    mImpl->view = loadView();
    mImpl->loading = false;
  }
  return mImpl->view.data();
}

bool ViewController_t::isViewLoaded() const { return !mImpl->view.isNull(); }

QWidget* ViewController_t::loadView() { return new QWidget; }

}  // namespace ak
