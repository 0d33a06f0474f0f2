/*
 * Stacks a picture label above a check box and keeps both in step with one shared item. Setting an
 * item or calling refresh copies its state into the widgets, while a click runs the other way,
 * into the item first and then on to the import controller. The outer widget is held by a weak Qt
 * pointer because a Qt parent may delete it before this object goes.
 */
#include "PROJECT_ImportMovieItemView.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "AK_Qt.h"
#include "CG_Image.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_ImportMovieItem.h"
#include "WIN_SystemInfo.h"

namespace project_import_movie_item_view {

// The thumbnail as a pixmap: both sides hold premultiplied ARGB in native-endian words.
QPixmap PixmapOf(const cg::Image_t& image) {
  if (image.Empty()) return {};
  // This wrapper only borrows the thumbnail's pixels, so the deep copy below gives Qt memory that
  // does not depend on the image staying alive.
  QImage wrapped(image.Data(), image.Width(), image.Height(), image.Stride(), QImage::Format_ARGB32_Premultiplied);
  return QPixmap::fromImage(wrapped.copy());
}

// The label under the thumbnail: the name, and the length after it when known.
QString TitleOf(const ImportMovieItem& item) {
  QString title = ak::ToQString(item.name());
  // A 75-second movie named GOPR0042 reads "GOPR0042  1:15"; without a duration the name stands
  // alone.
  if (const auto duration = item.duration()) title += QStringLiteral("  ") + ak::ToQString(*duration);
  return title;
}

}  // namespace project_import_movie_item_view

struct ImportMovieItemView::Impl_t {
  QPointer<QWidget> view;
  // Both widgets are children of `view` and die with it, but only `view` turns null then.
  QLabel* imageView = nullptr;
  QCheckBox* checkbox = nullptr;
  std::shared_ptr<ImportMovieItem> item;
};

ImportMovieItemView::ImportMovieItemView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  auto* view = new QWidget(parent);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(4, 4, 4, 4);
  mImpl->imageView = new QLabel(view);
  mImpl->imageView->setAlignment(Qt::AlignCenter);
  mImpl->checkbox = new QCheckBox(view);
  layout->addWidget(mImpl->imageView, 1);
  layout->addWidget(mImpl->checkbox, 0);
  mImpl->view = view;
  // Only the user's clicks count as a change of tick; setting it from the item does not.
  QObject::connect(mImpl->checkbox, &QCheckBox::clicked, view, [this](bool checked) {
    if (mImpl->item) mImpl->item->setSelected(checked);
    videoClicked();
  });
  refresh();
}

ImportMovieItemView::~ImportMovieItemView() {
  if (mImpl->view && !mImpl->view->parent()) delete mImpl->view.data();
}

QWidget* ImportMovieItemView::view() const { return mImpl->view; }
QLabel* ImportMovieItemView::imageView() const { return mImpl->imageView; }
QCheckBox* ImportMovieItemView::checkbox() const { return mImpl->checkbox; }

void ImportMovieItemView::setRepresentedObject(std::shared_ptr<ImportMovieItem> item) {
  mImpl->item = std::move(item);
  refresh();
}

const std::shared_ptr<ImportMovieItem>& ImportMovieItemView::representedObject() const { return mImpl->item; }

void ImportMovieItemView::refresh() {
  const ImportMovieItem* item = mImpl->item.get();
  const auto thumbnail = item ? item->thumbnail() : nullptr;
  if (thumbnail) {
    mImpl->imageView->setPixmap(project_import_movie_item_view::PixmapOf(*thumbnail));
  } else {
    // Without this the previous item's picture would stay on show.
    mImpl->imageView->clear();
  }
  mImpl->checkbox->setText(item ? project_import_movie_item_view::TitleOf(*item) : QString());
  mImpl->checkbox->setChecked(item && item->selected());
  mImpl->checkbox->setEnabled(item != nullptr);
}

void ImportMovieItemView::videoClicked() {
  // With no controller the tick is still on the item; only the notification is lost.
  if (app::ImportControllerIntf_t* controller = app::ImportController()) {
    controller->updateForSelectionChange();
  } else {
    win::Log(L"WARNING: no import controller: a changed tick was not followed");
  }
}
