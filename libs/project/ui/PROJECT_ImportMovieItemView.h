// The view of one entry in the import page's list of new movies on a camera: the movie's
// thumbnail, its name and length, and a check box that ticks it for import. The view shows
// the item it represents and writes the tick back to it; when the user changes the tick,
// the import page's controller is told so that it can re-read the ticks. Main thread only.
#pragma once

#include <memory>

class QWidget;
class QLabel;
class QCheckBox;
class ImportMovieItem;

class ImportMovieItemView {
 public:
  // Makes the item's view (a child of `parent`, or a top-level one).
  explicit ImportMovieItemView(QWidget* parent = nullptr);
  ~ImportMovieItemView();
  ImportMovieItemView(const ImportMovieItemView&) = delete;
  ImportMovieItemView& operator=(const ImportMovieItemView&) = delete;

  // The view; deleted with this object unless its parent deleted it first.
  QWidget* view() const;
  // The image view showing the thumbnail and the check box holding the tick.
  QLabel* imageView() const;
  QCheckBox* checkbox() const;

  // The item shown; nullptr empties the view.
  void setRepresentedObject(std::shared_ptr<ImportMovieItem> item);
  const std::shared_ptr<ImportMovieItem>& representedObject() const;
  // Shows the item's thumbnail, name, length and tick again (after the item changed, for
  // example when its thumbnail arrived).
  void refresh();

  // Sent when the user changed the tick (after it was written to the item): tells the
  // import page's controller, or logs that none is installed.
  void videoClicked();

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};
