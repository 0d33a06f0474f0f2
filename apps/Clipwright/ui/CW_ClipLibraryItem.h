// What the clip library's grid shows of one clip: the item made from a clip record (copies
// taken when it is made, only the movie file flag is refreshed later; the picture is read
// from the record when it is first asked for, so a grid of thousands of clips reads only
// the pictures of the cells it draws), the grid itself,
// which turns a plain click into playback, and the picture of one grid cell. Main thread
// only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AK_Geometry.h"
#include "GUI_CollectionView.h"

class RawMovieInfo;
class QMimeData;
class QWidget;
namespace cg {
class Image_t;
}

class ClipLibraryItem : public GUIRepresentedObject {
 public:
  explicit ClipLibraryItem(RawMovieInfo& info);
  static std::shared_ptr<ClipLibraryItem> initWithRawMovieInfo(RawMovieInfo& info);

  const std::wstring& title() const { return mTitle; }
  void setTitle(const std::wstring& title) { mTitle = title; }
  // The clip's length as "m:ss" or "h:mm:ss".
  const std::wstring& durationStr() const { return mDurationStr; }
  // The clip's picture, read from its record on the first call (null when it has none or
  // the record is gone).
  const std::shared_ptr<const cg::Image_t>& thumbnail() const;
  // Whether the picture has been read.
  bool thumbnailRead() const { return mThumbnailRead; }
  // The record file of the clip.
  const std::wstring& rawMovieInfoURL() const { return mRawMovieInfoURL; }
  const std::optional<double>& rawMovieCreationDate() const { return mRawMovieCreationDate; }
  bool hasGpsTrack() const { return mHasGpsTrack; }
  const std::wstring& rawMovieFileURL() const { return mRawMovieFileURL; }

  bool rawMovieFileExists() const { return mRawMovieFileExists; }
  // Tells the observers of the hover image.
  void setRawMovieFileExists(bool exists);
  // The flag becomes true exactly when the movie file is an existing file and no folder.
  void refreshRawMovieFileExists();

  // "PlayClip_OragneCircle.pdf" while the movie file is there, else "PlayClip_ClipNotFound.pdf".
  std::wstring hoverImage() const;
  // Called whenever the movie file flag is set, which the hover image depends on.
  void setHoverImageObserver(std::function<void()> observer) { mHoverImageObserver = std::move(observer); }

 private:
  std::wstring mTitle;
  std::wstring mDurationStr;
  std::weak_ptr<RawMovieInfo> mRawMovieInfo;
  mutable std::shared_ptr<const cg::Image_t> mThumbnail;
  mutable bool mThumbnailRead = false;
  std::wstring mRawMovieInfoURL;
  std::optional<double> mRawMovieCreationDate;
  bool mHasGpsTrack = false;
  bool mRawMovieFileExists = false;
  std::wstring mRawMovieFileURL;
  std::function<void()> mHoverImageObserver;
};

// The view of one grid cell: the clip's picture, its title and length, a mark when it has
// a GPS log, and the hover image while the pointer is over it. The grid reuses a cell for
// the clips that scroll into view: setItem shows another clip (nullptr: none).
class ClipLibraryItemView {
 public:
  ClipLibraryItemView(std::shared_ptr<ClipLibraryItem> item, QWidget* parent);
  ~ClipLibraryItemView();
  ClipLibraryItemView(const ClipLibraryItemView&) = delete;
  ClipLibraryItemView& operator=(const ClipLibraryItemView&) = delete;

  // The cell's widget; the grid owns it once the cell is added.
  QWidget* view() const;
  const std::shared_ptr<ClipLibraryItem>& item() const { return mItem; }
  void setItem(std::shared_ptr<ClipLibraryItem> item);

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::shared_ptr<ClipLibraryItem> mItem;
};

// The grid of clips; items appear and move at once (the grid does not animate), and only
// the clips in view have cell widgets, reused as the grid scrolls. A click that neither moved the pointer nor ended 5 points or more away
// from where it started plays the clip under the pointer (the click handler gets the screen
// location where the button came up); a drag plays nothing.
class ClipLibraryCollectionView : public GUICollectionView {
 public:
  // The size of a cell.
  static constexpr int kCellWidth = 176;
  static constexpr int kCellHeight = 136;

  explicit ClipLibraryCollectionView(QWidget* parent = nullptr);
  ~ClipLibraryCollectionView() override;

  // Replaces every item by one cell per clip item, in list order: cell i shows items[i].
  void setClipItems(const std::vector<std::shared_ptr<ClipLibraryItem>>& items);

  void setClickHandler(std::function<void(const ak::Point_t& screenPoint)> handler) {
    mClickHandler = std::move(handler);
  }
  // Writes the dragged items (the selection) to a drag's data; false: no drag. The grid
  // starts a copy drag when the pointer moves the system's drag distance with the button down.
  using DragWriter_t = std::function<bool(const GUICollectionView& view, const std::set<size_t>& indexes, QMimeData& data)>;
  void setDragWriter(DragWriter_t writer) { mDragWriter = std::move(writer); }
  // Starts the drag of the selected items, when the writer writes them; true when a drag ran.
  bool startDrag();
  using GUICollectionView::mouseDown;
  // The mouse-down handling: `pressAt` and `releaseAt` are screen locations (y up), `moved`
  // whether mouse-moved or dragged events came between them.
  void mouseDown(const ak::Point_t& pressAt, const ak::Point_t& releaseAt, bool moved);
  // The click rule of mouseDown: no movement events and a squared distance below 25.
  static bool IsPlayClick(const ak::Point_t& pressAt, const ak::Point_t& releaseAt, bool moved);

 private:
  std::function<void(const ak::Point_t&)> mClickHandler;
  DragWriter_t mDragWriter;
  // The cells made so far, each shown or kept for reuse.
  std::vector<std::unique_ptr<ClipLibraryItemView>> mCells;
};
