// The video gallery page: a one-row list view in icon mode whose delegate draws each item's
// picture, its reflection under a near-black gradient, the hover image and the name.
#include "CW_VideoGalleryViewController.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "AK_Alert.h"
#include "AK_Qt.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_SharingServices.h"
#include "FND_RunLoop.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TY_NameCallbackDialogController.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_video_gallery {

// The file and line handed to the lookup are those of this helper, so they are the same for every
// key. Both overloads read the "Clipwright" table; the second also passes one parameter to put
// into the text, such as the project name in the delete question.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }
std::wstring Text(const wchar_t* key, const std::wstring& p0) {
  return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__, p0);
}

// Whether something that is no folder is at the path.
bool IsFile(const std::wstring& path) {
  // QFileInfo follows links, so a link whose target is gone counts as no file.
  // refreshContainsMissingRawMovies relies on this test to decide whether a movie is missing.
  const QFileInfo info(ak::ToQString(path));
  return info.exists() && !info.isDir();
}

// A premultiplied ARGB view of the image (no copy).
QImage ImageOf(const cg::Image_t& image) {
  // The QImage only borrows the pixels, so the cg image must outlive it. The delegate keeps to
  // this by holding the shared pointer in the if statement around the draw call. Stride is passed
  // because a row in memory may be longer than width times four bytes.
  return QImage(image.Data(), image.Width(), image.Height(), image.Stride(), QImage::Format_ARGB32_Premultiplied);
}

// A new image holding a copy of the QImage's pixels.
std::shared_ptr<const cg::Image_t> ImageFrom(const QImage& source) {
  const QImage converted = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  auto image = std::make_shared<cg::Image_t>(converted.width(), converted.height());
  // Only the bytes of the visible pixels are copied, row by row, since the two images may pad
  // their rows differently. A picture 56 pixels wide copies 224 bytes a row, whatever either
  // stride is; one copy of the whole block would need equal strides.
  const size_t rowBytes = static_cast<size_t>(converted.width()) * 4;
  for (int y = 0; y < converted.height(); ++y) std::memcpy(image->Row(y), converted.constScanLine(y), rowBytes);
  return image;
}

// The hover images: an orange circle with a play mark, and a red one with an exclamation
// mark for a project whose movie is missing.
QImage HoverImage(const std::wstring& name) {
  // Each picture is painted once, on first use, and then kept. QImage shares its pixels between
  // copies, so returning it by value from every paint call costs little.
  static const QImage play = [] {
    QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(244, 130, 32, 235));
    painter.drawEllipse(QRectF(2, 2, 52, 52));
    QPainterPath triangle;
    triangle.moveTo(22, 16);
    triangle.lineTo(41, 28);
    triangle.lineTo(22, 40);
    triangle.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(triangle);
    return image;
  }();
  static const QImage missing = [] {
    QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 40, 40, 235));
    painter.drawEllipse(QRectF(2, 2, 52, 52));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(25, 12, 6, 22), 3, 3);
    painter.drawEllipse(QRectF(25, 38, 6, 6));
    return image;
  }();
  // A name other than kHoverMissing falls back to the play mark, so there is no failure case for
  // callers to handle.
  return name == VideoGalleryItem::kHoverMissing ? missing : play;
}

// Same path text once both are made standard; empty paths never match.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  // The empty check comes first because two projects without a path would otherwise compare equal
  // and be taken for the same one.
  return !a.empty() && !b.empty() && app::StandardizePath(a) == app::StandardizePath(b);
}

}  // namespace cw_video_gallery

namespace cwvg = cw_video_gallery;

VideoGalleryHostIntf_t::~VideoGalleryHostIntf_t() = default;

// ---- Items ----

std::shared_ptr<const cg::Image_t> VideoGalleryItem::Mirrored(const cg::Image_t& image) {
  // Turns the picture upside down by copying whole rows in reverse order: with a height of 4, row
  // 0 lands in row 3 and row 1 in row 2. Null means there is nothing to reflect, and the delegate
  // then draws the gradient alone.
  if (image.Empty()) return nullptr;
  auto mirrored = std::make_shared<cg::Image_t>(image.Width(), image.Height());
  if (mirrored->Empty()) return nullptr;
  const size_t rowBytes = static_cast<size_t>(image.Width()) * 4;
  for (int y = 0; y < image.Height(); ++y) std::memcpy(mirrored->Row(image.Height() - 1 - y), image.Row(y), rowBytes);
  return mirrored;
}

// Takes what the gallery needs from the project and keeps no reference to it. The reflection is
// made here once, so painting never has to flip pixels. Clips without a raw movie record are
// neither listed nor counted as missing, so a project without clips starts out as playable.
VideoGalleryItem::VideoGalleryItem(ProjectInfo& project)
    : mTitle(project.name()), mThumbnail(project.thumbnail()), mProjectInfoURL(project.infoPath()) {
  if (mThumbnail) mMirroredThumbnail = Mirrored(*mThumbnail);
  for (const std::shared_ptr<ClipInfo>& clip : project.clips()) {
    const std::shared_ptr<RawMovieInfo> record = clip ? clip->rawMovieInfo() : nullptr;
    if (!record) continue;
    mRawMovieFileURLs.push_back(record->moviePath());
    if (!record->movieExists()) mContainsMissingRawMovies = true;
  }
}

std::shared_ptr<VideoGalleryItem> VideoGalleryItem::initWithProjectInfo(ProjectInfo& project) {
  return std::make_shared<VideoGalleryItem>(project);
}

// The name returned is a key for the delegate, which turns it into a picture through HoverImage.
// It is worked out from the flag on each call, so a changed flag needs a repaint and nothing more.
std::optional<std::wstring> VideoGalleryItem::hoverImage() const {
  return std::wstring(mContainsMissingRawMovies ? kHoverMissing : kHoverPlay);
}

// The observer runs on every call, even when the value stays the same. setGalleryItems installs it
// to repaint the list, so a hovered cell swaps its mark at once.
void VideoGalleryItem::setContainsMissingRawMovies(bool missing) {
  mContainsMissingRawMovies = missing;
  if (mHoverImageObserver) mHoverImageObserver();
}

// Looks at the disk again, but only for the movie paths gathered when the item was built; clips
// added to the project since then are seen once a new item replaces this one. With no paths the
// answer is "nothing missing".
void VideoGalleryItem::refreshContainsMissingRawMovies() {
  setContainsMissingRawMovies(
      std::any_of(mRawMovieFileURLs.begin(), mRawMovieFileURLs.end(), [](const std::wstring& url) { return !cwvg::IsFile(url); }));
}

CreateVideoGalleryItem::CreateVideoGalleryItem() : mThumbnail(CreateVideoImage()) {}

std::wstring CreateVideoGalleryItem::title() const { return cwvg::Text(L"create_video"); }

// Painted on the first call and shared by all items of this type afterwards. The size is that of
// the gallery's picture rectangle, so the delegate draws it without scaling.
std::shared_ptr<const cg::Image_t> CreateVideoGalleryItem::CreateVideoImage() {
  // The image "CreateVideo": a dark frame with a large plus sign.
  static const std::shared_ptr<const cg::Image_t> image = [] {
    QImage picture(VideoGalleryViewController::kPictureWidth, VideoGalleryViewController::kPictureHeight,
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(38, 38, 40));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 94), 2));
    // The pen is 2 wide and centred on the rectangle's edge, so an edge at 1 covers the pixels
    // from 0 to 2. Starting at 0 instead would push half of the frame outside the image.
    painter.drawRect(QRectF(1, 1, picture.width() - 2, picture.height() - 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 158, 153));
    const QPointF centre(picture.width() / 2.0, picture.height() / 2.0);
    painter.drawEllipse(centre, 30, 30);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(centre.x() - 3, centre.y() - 16, 6, 32));
    painter.drawRect(QRectF(centre.x() - 16, centre.y() - 3, 32, 6));
    // Painting has to be finished before the pixels are read, as ImageFrom does on the next line.
    painter.end();
    return cwvg::ImageFrom(picture);
  }();
  return image;
}

// ---- The page ----

namespace cw_video_gallery {

constexpr int kTitleHeight = 24;
constexpr int kEditButtonWidth = 44;
constexpr int kEditButtonHeight = 20;

// The picture's rectangle inside a cell.
QRect PictureRect(const QRect& cell) {
  // Centred across the cell and 40 below its top. That band holds the title: the delegate puts a
  // box of 24 with a gap of 6 above the picture, so the title runs from 10 to 34. Changing the 40
  // or kTitleHeight moves one against the other.
  return QRect(cell.x() + (cell.width() - VideoGalleryViewController::kPictureWidth) / 2, cell.y() + 40,
               VideoGalleryViewController::kPictureWidth, VideoGalleryViewController::kPictureHeight);
}
// The edit button over the picture's top right corner.
QRect EditButtonRect(const QRect& cell) {
  // Both the delegate and the list's click handling call this, so the button drawn and the area
  // that reacts stay the same. QRect::right() is left plus width minus 1: for a picture 200 wide
  // at x 0 it gives 199, and the button starts at 149.
  const QRect picture = PictureRect(cell);
  return QRect(picture.right() - kEditButtonWidth - 6, picture.top() + 6, kEditButtonWidth, kEditButtonHeight);
}

}  // namespace cw_video_gallery

// The widgets are held through QPointer, which turns null when Qt deletes them, for instance along
// with a parent window. That is why methods test d->list before use instead of counting on the
// page being there.
struct VideoGalleryViewController::Impl_t {
  class List_t;
  class Delegate_t;
  // The page: the gallery box holding the scroll view (the list), and the note.
  QPointer<QWidget> page;
  QPointer<QWidget> galleryBox;
  QPointer<QListWidget> list;
  QPointer<QLabel> createVideoNote;
  // -1 stands for no cell. It is also the row of an invalid QModelIndex, so the result of indexAt
  // can be stored here without a special case.
  int hoveredRow = -1;
};

// Draws one cell: the picture, its reflection under the gradient, the hover image, the
// edit button (projects only) and the title.
class VideoGalleryViewController::Impl_t::Delegate_t : public QStyledItemDelegate {
 public:
  // Created without a parent; the page's constructor parents it to the list afterwards. The
  // reference to the owner stays valid because the owner's destructor deletes the page, and the
  // list and this delegate with it.
  explicit Delegate_t(VideoGalleryViewController& owner) : QStyledItemDelegate(nullptr), mOwner(owner) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(kCellWidth, kCellHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& items = mOwner.galleryItems();
    // List rows and gallery items are matched by position alone, so a row beyond the items is left
    // undrawn rather than read out of range.
    if (index.row() < 0 || static_cast<size_t>(index.row()) >= items.size()) return;
    const VideoGalleryItemIntf_t& item = *items[static_cast<size_t>(index.row())];
    const QRect cell = option.rect;
    const QRect picture = cwvg::PictureRect(cell);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The shared pointer lives until the draw call returns, which matters because ImageOf hands
    // out a view of its pixels. An item without a thumbnail just leaves this area empty.
    if (auto thumbnail = item.thumbnail()) painter->drawImage(picture, cwvg::ImageOf(*thumbnail));
    // The reflection right under the picture, darkened by the near-black gradient.
    const QRect reflection(picture.left(), picture.bottom() + 1, picture.width(), picture.height());
    if (auto mirrored = item.mirroredThumbnail()) painter->drawImage(reflection, cwvg::ImageOf(*mirrored));
    // The colour 0.0784 is 20 out of 255, the same grey as the page's background. The alpha goes
    // from 0.7 to 1.0, so 30 percent of the reflection shows at the top and none at the bottom,
    // where it melts into the page. Changing the background means changing this colour too.
    QLinearGradient gradient(reflection.topLeft(), reflection.bottomLeft());
    gradient.setColorAt(0.0, QColor::fromRgbF(0.0784f, 0.0784f, 0.0784f, 0.7f));
    gradient.setColorAt(1.0, QColor::fromRgbF(0.0784f, 0.0784f, 0.0784f, 1.0f));
    painter->fillRect(reflection, gradient);
    // The whole cell counts as hovered, not just the picture, so the marks also show while the
    // mouse is over the title or the reflection.
    const bool hovered = mOwner.d->hoveredRow == index.row();
    if (hovered) {
      if (const auto hover = item.hoverImage()) {
        const QImage image = cwvg::HoverImage(*hover);
        painter->drawImage(QPoint(picture.center().x() - image.width() / 2, picture.center().y() - image.height() / 2),
                           image);
      }
      // Only an item with a project file gets the button. The list's release handler makes the
      // same test before treating a click as an edit; the two conditions have to change together.
      if (item.projectInfoURL()) {
        const QRect edit = cwvg::EditButtonRect(cell);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 170));
        painter->drawRoundedRect(edit, 4, 4);
        painter->setPen(Qt::white);
        painter->drawText(edit, Qt::AlignCenter, ak::ToQString(cwvg::Text(L"edit")));
      }
    }
    painter->setPen(QColor(225, 225, 225));
    // The text is shortened with dots on the right to fit the cell less 4 pixels on each side. The
    // full name stays readable in the tooltip that setGalleryItems sets.
    const QRect titleRect(cell.left() + 4, picture.top() - cwvg::kTitleHeight - 6, cell.width() - 8, cwvg::kTitleHeight);
    painter->drawText(titleRect, Qt::AlignHCenter | Qt::AlignBottom,
                      painter->fontMetrics().elidedText(ak::ToQString(item.title()), Qt::ElideRight, titleRect.width()));
    painter->restore();
  }

 private:
  VideoGalleryViewController& mOwner;
};

// The scroll view with the collection: tracks the hovered cell, turns a click into the
// item's main or edit button, and shows the item's context menu.
class VideoGalleryViewController::Impl_t::List_t : public QListWidget {
 public:
  // Sets the list up as a plain strip of pictures. Icon mode would let cells be dragged about,
  // which static movement prevents, and selection is off because clicks are worked out in the
  // mouse handlers. Without mouse tracking, moves would arrive only while a button is held and the
  // hover image would not appear.
  List_t(VideoGalleryViewController& owner, QWidget* parent) : QListWidget(parent), mOwner(owner) {
    setObjectName(QStringLiteral("videoCollectionView"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);  // at most one row
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListWidget { background: rgb(20, 20, 20); }"));
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    const int row = indexAt(event->position().toPoint()).row();
    // Repaints only when the mouse enters another cell or leaves them all. Between cells indexAt
    // gives row -1, which clears the hover.
    if (row != mOwner.d->hoveredRow) {
      mOwner.d->hoveredRow = row;
      viewport()->update();
    }
    QListWidget::mouseMoveEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    // No move event arrives once the mouse is outside, so the last cell would keep its hover image
    // without this.
    mOwner.d->hoveredRow = -1;
    viewport()->update();
    QListWidget::leaveEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Remembers where the press began. Pressing on empty space stores -1, so a release over a cell
    // after that does nothing.
    if (event->button() == Qt::LeftButton) mPressRow = indexAt(event->position().toPoint()).row();
    QListWidget::mousePressEvent(event);
  }
  // A click counts only when press and release hit the same cell: pressing on row 2 and letting go
  // on row 3 does nothing. The base class sees the event first, so its own state is settled before
  // a handler opens a dialog or rebuilds the list.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || index.row() != mPressRow) return;
    // The press is used up before any handler runs, so a further release without a new press on a
    // cell cannot start the action twice.
    mPressRow = -1;
    const auto& items = mOwner.galleryItems();
    if (static_cast<size_t>(index.row()) >= items.size()) return;
    // A copy of the shared pointer, not a reference into the items: a handler may end up replacing
    // the gallery's items, and this one has to last until the call returns.
    const std::shared_ptr<VideoGalleryItemIntf_t> item = items[static_cast<size_t>(index.row())];
    const QRect cell = visualRect(index);
    // The edit button lies on top of the picture, so it is tested first; the other way round, the
    // picture would take its clicks. Clicks on the title or the reflection match neither rectangle
    // and do nothing.
    if (item->projectInfoURL() && cwvg::EditButtonRect(cell).contains(at)) {
      mOwner.galleryItemEditButtonClicked(item);
    } else if (cwvg::PictureRect(cell).contains(at)) {
      mOwner.galleryItemMainButtonClicked(item);
    }
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    const QPoint global = event->globalPos();
    // Qt counts the screen's y downwards, while the gallery's screen points count it upwards from
    // the bottom of the primary screen. On a screen 1080 high, a click at y 200 is passed on as
    // 880.
    std::unique_ptr<QMenu> menu =
        mOwner.menuForContextClickAt({double(global.x()), ak::PrimaryScreenHeight() - global.y()});
    // An empty menu is the answer for the create cell and for empty space, and then nothing pops
    // up.
    if (menu && !menu->isEmpty()) menu->exec(global);
  }

 private:
  VideoGalleryViewController& mOwner;
  int mPressRow = -1;
};

// Builds the widgets first, then subscribes and loads, since loading fills the list and may hide
// the note. mAlive is the sign of life for callbacks: they keep a weak pointer to it and check it
// before touching this object, which may be gone by the time they run.
VideoGalleryViewController::VideoGalleryViewController(VideoGalleryHostIntf_t* host)
    : d(std::make_unique<Impl_t>()), mHost(host), mAlive(std::make_shared<bool>(true)) {
  // The page "VideoGalleryView": the gallery box with the collection, and the note.
  d->page = new QWidget();
  d->page->setObjectName(QStringLiteral("VideoGalleryView"));
  d->page->setAutoFillBackground(true);
  d->page->setStyleSheet(QStringLiteral("QWidget#VideoGalleryView { background: rgb(20, 20, 20); }"));
  auto* layout = new QVBoxLayout(d->page);
  layout->setContentsMargins(0, 0, 0, 0);
  d->galleryBox = new QWidget(d->page);
  d->galleryBox->setObjectName(QStringLiteral("galleryBox"));
  auto* boxLayout = new QVBoxLayout(d->galleryBox);
  boxLayout->setContentsMargins(20, 20, 20, 0);
  d->list = new Impl_t::List_t(*this, d->galleryBox);
  d->list->setItemDelegate(new Impl_t::Delegate_t(*this));
  // setItemDelegate does not take ownership, so the list is made the parent and deletes the
  // delegate with itself.
  d->list->itemDelegate()->setParent(d->list);
  boxLayout->addWidget(d->list);
  layout->addWidget(d->galleryBox, 1);
  d->createVideoNote = new QLabel(ak::ToQString(cwvg::Text(L"create_video_note")), d->page);
  d->createVideoNote->setObjectName(QStringLiteral("createVideoNote"));
  d->createVideoNote->setAlignment(Qt::AlignCenter);
  d->createVideoNote->setWordWrap(true);
  d->createVideoNote->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170);"));
  layout->addWidget(d->createVideoNote);

  notification::DefaultCenter().AddObserver(
      ClipLibraryViewController::cRawMovieChanged, this, [this](const notification::Center_t::InfoPtr_t& info) {
        // The cast gives null for a notification that carries nothing or another kind of info, and
        // such a one is ignored.
        const auto* changed = dynamic_cast<const RawMovieChangedInfo_t*>(info.get());
        if (changed) rawMovieChanged(changed->rawMovieInfoPath());
      });

  // awakeFromNib: one row, then the projects, then back to the start once shown.
  loadMovieInfosFromDisk();
  std::weak_ptr<bool> alive = mAlive;
  // Posted to the main run loop rather than called here, so it runs after the constructor has
  // returned. The page may have been destroyed in the meantime, hence the check of the flag.
  fnd::RunLoop_t::Main().Post([this, alive] {
    if (auto living = alive.lock(); living && *living) scrollToGalleryStart();
  });
}

VideoGalleryViewController::~VideoGalleryViewController() {
  *mAlive = false;
  // The subscription was made under this pointer and has to end before the object does, or a later
  // change of a raw movie would call into freed memory.
  notification::DefaultCenter().RemoveObserver(this);
  // The page may already have been deleted by a Qt parent, and then the QPointer is null. Deleting
  // it here, in the body, means the list and the delegate go while d still exists, which they
  // reach through their owner reference.
  if (d->page) delete d->page.data();
}

QWidget* VideoGalleryViewController::view() { return d->page; }

bool VideoGalleryViewController::createVideoNoteHidden() const {
  // isHidden asks whether the note itself was hidden, so a page that is not on screen yet does not
  // count. A note that no longer exists is reported as hidden.
  return !d->createVideoNote || d->createVideoNote->isHidden();
}

// Rebuilds the gallery from the projects folder. The create cell is put in front of the sorted
// projects, and that place is a rule other methods build on: isFirstVideo looks at index 1, and
// refreshItemsContainingRawMovieInfo sets the front item aside. Projects that come back null are
// left out.
void VideoGalleryViewController::loadMovieInfosFromDisk() {
  std::vector<std::shared_ptr<VideoGalleryItem>> projects;
  for (const std::shared_ptr<ProjectInfo>& project : app::ProjectInfosAtPath(app::AppProjectInfosPath())) {
    if (project) projects.push_back(VideoGalleryItem::initWithProjectInfo(*project));
  }
  if (!projects.empty()) {
    // The first load that finds a project hides the note for good.
    if (d->createVideoNote) d->createVideoNote->hide();
    // Sorts by name without regard to case, so "Alps" comes before "beach" and "beach" before
    // "Coast". The sort is stable: projects with equal names keep the order in which they were
    // read.
    std::stable_sort(projects.begin(), projects.end(), [](const auto& a, const auto& b) {
      return QString::compare(ak::ToQString(a->title()), ak::ToQString(b->title()), Qt::CaseInsensitive) < 0;
    });
  }
  Items_t items;
  items.push_back(std::make_shared<CreateVideoGalleryItem>());
  items.insert(items.end(), projects.begin(), projects.end());
  setGalleryItems(std::move(items));
}

// The one place where the items change, so the list entries always match them by index. The item
// objects may be shared with an open menu or dialog and outlive the page, which is why their
// observer checks the alive flag and the list before repainting.
void VideoGalleryViewController::setGalleryItems(Items_t items) {
  mGalleryItems = std::move(items);
  std::weak_ptr<bool> alive = mAlive;
  for (const auto& item : mGalleryItems) {
    if (auto* project = dynamic_cast<VideoGalleryItem*>(item.get())) {
      // The hover image follows the missing flag without a reload.
      project->setHoverImageObserver([this, alive] {
        if (auto living = alive.lock(); living && *living && d->list) d->list->viewport()->update();
      });
    }
  }
  if (!d->list) return;
  d->list->clear();
  for (size_t i = 0; i < mGalleryItems.size(); ++i) {
    // Passing the list to the constructor appends the entry and makes the list its owner; clear()
    // deleted the previous ones. Entries carry no text, as the delegate takes everything it draws
    // from mGalleryItems.
    auto* entry = new QListWidgetItem(d->list);
    entry->setSizeHint(QSize(kCellWidth, kCellHeight));
    entry->setToolTip(ak::ToQString(mGalleryItems[i]->title()));
  }
  d->list->viewport()->update();
}

void VideoGalleryViewController::scrollToGalleryStart() {
  if (!d->list) return;
  d->list->horizontalScrollBar()->setValue(0);
}

// ---- Buttons and commands ----

void VideoGalleryViewController::galleryItemMainButtonClicked(const std::shared_ptr<VideoGalleryItemIntf_t>& item) {
  if (!item) return;
  // An item that is no project is the create cell, so the failed cast selects the action. For a
  // project the movies are looked up on disk again first, since files may have been moved since
  // the gallery was loaded.
  auto* project = dynamic_cast<VideoGalleryItem*>(item.get());
  if (!project) {
    createVideo();
    return;
  }
  project->refreshContainsMissingRawMovies();
  if (project->containsMissingRawMovies()) {
    promptForMissingClip(*project);
  } else {
    playProjectForItem(*project);
  }
}

void VideoGalleryViewController::galleryItemEditButtonClicked(const std::shared_ptr<VideoGalleryItemIntf_t>& item) {
  // The cast also gives null for an empty pointer, so no separate check is needed, and the create
  // cell has nothing to edit.
  auto* project = dynamic_cast<VideoGalleryItem*>(item.get());
  if (!project) return;
  project->refreshContainsMissingRawMovies();
  if (project->containsMissingRawMovies()) {
    promptForMissingClip(*project);
  } else {
    editProjectForItem(*project);
  }
}

namespace cw_video_gallery {

// The project of the item, read afresh from its file (with its media); logs a failure.
std::shared_ptr<ProjectInfo> LoadProject(const VideoGalleryItem& item, bool loadMedia, const wchar_t* operation) {
  // Returns null when the item has no path or the file cannot be read, and callers stop there.
  // Commands that show or render the video ask for the media too; renaming and deleting need only
  // the record and pass false.
  const std::optional<std::wstring> url = item.projectInfoURL();
  std::shared_ptr<ProjectInfo> project = url ? ProjectInfo::initWithInfoFile(*url, loadMedia) : nullptr;
  if (!project) {
    win::Log(std::wstring(L"WARNING ") + operation + L" cannot read the project " + url.value_or(std::wstring()));
  }
  return project;
}

}  // namespace cw_video_gallery

void VideoGalleryViewController::playProjectForItem(const VideoGalleryItem& item) {
  if (auto project = cwvg::LoadProject(item, true, L"playProjectForItem"); project && mHost) mHost->playProject(project);
}

void VideoGalleryViewController::editProjectForItem(const VideoGalleryItem& item) {
  if (auto project = cwvg::LoadProject(item, true, L"editProjectForItem"); project && mHost) mHost->editProject(project);
}

void VideoGalleryViewController::exportProjectForItem(const VideoGalleryItem& item) {
  auto project = cwvg::LoadProject(item, true, L"exportProjectForItem");
  if (!project || !mHost) return;
  // The project must be selected before the export starts: exportToComputer takes no argument, so
  // the selection is what names the project. The upload commands follow the same order.
  mHost->setSelectedProjectInfo(project);
  mHost->exportToComputer();
}

void VideoGalleryViewController::uploadProjectVideoForItem(const VideoGalleryItem& item, SharingServiceType type) {
  auto project = cwvg::LoadProject(item, true, L"uploadProjectVideoForItem");
  if (!project || !mHost) return;
  mHost->setSelectedProjectInfo(project);
  switch (type) {
    case app::kSharingServiceYouTube: mHost->uploadToYouTube(); break;
    case app::kSharingServiceYouku: mHost->uploadToYouku(); break;
    case app::kSharingServiceFacebook: mHost->uploadToFacebook(); break;
    case app::kSharingServiceVimeo: mHost->uploadToVimeo(); break;
    // By now the project is already selected, and stays so; for a service outside the list only
    // the upload is left out.
    default:
      win::Log(L"WARNING uploadProjectVideoForItem:sharingService: Trying to upload to a sharing service not supported");
      break;
  }
}

void VideoGalleryViewController::renameProjectForItem(const std::shared_ptr<VideoGalleryItem>& item) {
  if (!item) return;
  TYNameCallbackDialogController dialog(mHost ? mHost->mainWindow() : nullptr);
  std::weak_ptr<bool> alive = mAlive;
  // The item travels through the dialog as an untyped pointer and comes back as the first callback
  // argument. The static cast is right only because a VideoGalleryItem is what was passed in here,
  // so the two must be changed together.
  dialog.modalPromptForName(item->title(), cwvg::Text(L"new_name"), cwvg::Text(L"rename_video"), item,
                            [this, alive](const std::shared_ptr<void>& named, const std::optional<std::wstring>& name) {
                              auto living = alive.lock();
                              if (!living || !*living) return;
                              renameProjectForItem(std::static_pointer_cast<VideoGalleryItem>(named), name);
                            });
}

void VideoGalleryViewController::renameProjectForItem(const std::shared_ptr<VideoGalleryItem>& item,
                                                      const std::optional<std::wstring>& name) {
  // No name means the prompt gave none, and nothing is changed. The checks come before any write,
  // so a project that cannot be read also keeps its old title in the gallery.
  if (!item || !name) return;
  auto project = cwvg::LoadProject(*item, false, L"renameProjectForItem:name:");
  if (!project) return;
  project->setName(*name);
  // With an action manager the new name goes through it, along with texts for undo and redo.
  // Without one the project is written directly, so the name is kept but cannot be undone.
  if (ActionManager* manager = mHost ? mHost->actionManager() : nullptr) {
    manager->didUpdateProjectInfo(project, cwvg::Text(L"action_video_rename_undo"),
                                  cwvg::Text(L"action_video_rename_redo"));
  } else {
    win::Log(L"WARNING renameProjectForItem:name: no action manager; the project is saved without an undo step");
    project->serialize();
  }
  // The project last edited is still selected in memory, and is handed out as the project of
  // its path (getAllProjectInfos): it takes the name too, so that its next save keeps it.
  if (const std::shared_ptr<ProjectInfo> selected = mHost ? mHost->selectedProjectInfo() : nullptr;
      selected && selected != project && cwvg::SamePath(selected->infoPath(), project->infoPath())) {
    selected->setName(*name);
  }
  // The item keeps its place until the next load.
  item->setTitle(*name);
  if (d->list) {
    for (size_t i = 0; i < mGalleryItems.size(); ++i) {
      if (mGalleryItems[i] == item) {
        if (QListWidgetItem* entry = d->list->item(static_cast<int>(i))) entry->setToolTip(ak::ToQString(*name));
      }
    }
    d->list->viewport()->update();
  }
}

// Removes the folder that holds the project's record, with everything in it, and returns true only
// when that worked. With projects in /lib/Projects, the record /lib/Projects/Trip/info removes
// /lib/Projects/Trip. A record lying directly in /lib/Projects is refused, as its folder is the
// projects folder itself.
bool app::RemoveProjectFolder(const std::wstring& projectInfoPath, const std::wstring& projectsFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path record(base::string::ToUtf8(projectInfoPath));
  const fs::path folder = record.parent_path();
  if (folder.empty() || projectsFolder.empty()) return false;
  // The projects folder as written (the records were found under it, so their paths share
  // its text even when it lies behind a link, as a library on another disk may), else as
  // resolved.
  fs::path written = fs::path(base::string::ToUtf8(projectsFolder)).lexically_normal();
  // A trailing separator leaves the last element empty: "/lib/Projects/" has no filename. Going to
  // the parent path drops just the separator and gives "/lib/Projects".
  if (!written.has_filename()) written = written.parent_path();
  const fs::path resolved = fs::weakly_canonical(written, error);
  if (error) return false;
  // Every step from the projects folder down to the project's folder must be a real folder,
  // not a link, and the project's folder must lie strictly inside.
  const fs::path lexical = folder.lexically_normal();
  // Compares path text only, without looking at the disk. Against /lib/Projects, the folder
  // /lib/Projects/Trip gives "Trip" and passes; /lib/Other/Trip gives "../Other/Trip", the folder
  // itself gives ".", and paths with different roots give nothing, so all of these fail.
  const auto inside = [&lexical](const fs::path& base) {
    const fs::path relative = lexical.lexically_relative(base);
    return !(relative.empty() || relative == "." || *relative.begin() == "..");
  };
  // If the folder lies under neither form, the resolved one is chosen and the check two lines down
  // refuses it.
  const fs::path root = inside(written) ? written : resolved;
  const fs::path relative = lexical.lexically_relative(root);
  if (root.empty() || relative.empty() || relative == "." || *relative.begin() == "..") return false;
  fs::path walk = root;
  for (const fs::path& part : relative) {
    if (part == "." || part == ".." || part.empty()) return false;
    walk /= part;
    // symlink_status reports on the link itself, where status would report on its target and let a
    // link pass as a folder. The walk starts below the root, so the projects folder may be a link
    // but no step under it. A step that does not exist is refused as well.
    const fs::file_status status = fs::symlink_status(walk, error);
    if (error || fs::is_symlink(status) || !fs::is_directory(status)) return false;
  }
  // After the loop, walk is the project's folder, checked step by step. A failure here can come
  // halfway through, so false does not mean that everything is still in place.
  fs::remove_all(walk, error);
  return !error;
}

void VideoGalleryViewController::deleteProjectForItem(const std::shared_ptr<VideoGalleryItem>& item) {
  if (!item) return;
  auto project = cwvg::LoadProject(*item, false, L"deleteProjectForItem");
  if (!project) return;
  auto alert = ak::Alert_t::MakeLegacy(cwvg::Text(L"are_you_sure_you_want_to_delete_the_video_param", project->name()),
                                       cwvg::Text(L"delete_video"), cwvg::Text(L"cancel"), std::nullopt,
                                       cwvg::Text(L"this_cannot_be_undone"));
  std::weak_ptr<bool> alive = mAlive;
  // Only the path is kept for the answer, not the project, because the sheet may be answered after
  // this method has returned. The captured copy makes the callback independent of the item and the
  // project.
  const std::wstring infoPath = project->infoPath();
  QWidget* window = d->page ? d->page->window() : nullptr;
  alert->beginSheetModalForWidget(window, [this, alive, infoPath](long answer) {
    auto living = alive.lock();
    if (!living || !*living || answer != ak::kAlertDefaultReturn) return;
    if (!app::RemoveProjectFolder(infoPath, app::AppProjectInfosPath())) {
      win::Log(L"WARNING deleteProjectForItem: the project folder was not removed for " + infoPath);
    } else if (const std::shared_ptr<ProjectInfo> selected = mHost ? mHost->selectedProjectInfo() : nullptr;
               selected && cwvg::SamePath(selected->infoPath(), infoPath)) {
      // The deleted project is selected no more: saved again from memory (as the projects of
      // a clip are when the clip goes) it would come back.
      mHost->setSelectedProjectInfo(nullptr);
    }
    // Reached whether or not the removal worked, so the gallery shows what is on disk now. A
    // cancelled alert returns earlier and leaves the items alone.
    loadMovieInfosFromDisk();
  });
}

void VideoGalleryViewController::promptForMissingClip(VideoGalleryItem& item) {
  // The project still selected in memory is the one handed out for its path
  // (getAllProjectInfos): the recovery works on that object, so that a clip removed from the
  // project stays removed when that object is saved again.
  const std::shared_ptr<ProjectInfo> selected = mHost ? mHost->selectedProjectInfo() : nullptr;
  const std::optional<std::wstring> url = item.projectInfoURL();
  auto project = selected && url && cwvg::SamePath(selected->infoPath(), *url)
                     ? selected
                     : cwvg::LoadProject(item, true, L"promptForMissingClip");
  if (!project) return;
  // Stops at the first clip whose movie is gone, so one call raises at most one alert. With clips
  // A, B and C where B and C are missing, the user is asked about B; C comes up when the method is
  // called again.
  for (const std::shared_ptr<ClipInfo>& clip : project->clips()) {
    const std::shared_ptr<RawMovieInfo> record = clip ? clip->rawMovieInfo() : nullptr;
    if (record && !record->movieExists()) {
      if (mHost) mHost->alertForMissingClip(clip, project);
      return;
    }
  }
  // Every movie that the project uses was found, so the item's mark was out of date. Clearing it
  // repaints the cell with the play mark.
  item.setContainsMissingRawMovies(false);
}

void VideoGalleryViewController::createVideo() {
  TYNameCallbackDialogController dialog(mHost ? mHost->mainWindow() : nullptr);
  // The callback captures the host alone and nothing of this object, so unlike the rename callback
  // it needs no alive check. Without a host or a name no project is made.
  VideoGalleryHostIntf_t* host = mHost;
  dialog.modalPromptForName(cwvg::Text(L"new_video"), cwvg::Text(L"new_video_name"), cwvg::Text(L"create_video"),
                            nullptr, [host](const std::shared_ptr<void>&, const std::optional<std::wstring>& name) {
                              if (host && name) host->createAndEditNewProjectWithRawMovie(nullptr, *name);
                            });
}

// ---- Queries ----

ak::Rect_t VideoGalleryViewController::screenFrameForItemAtIndex(size_t index) const {
  // An index outside the list gives an empty rectangle, which videoGalleryItemAtPos skips.
  if (!d->list || index >= static_cast<size_t>(d->list->count())) return {};
  QWidget* viewport = d->list->viewport();
  const QRect rect = d->list->visualItemRect(d->list->item(static_cast<int>(index)));
  // Qt measures y down from the top of the viewport, while the conversions that follow expect it
  // to grow upwards. The rectangle is therefore flipped within the viewport first, then carried to
  // the window and from there to the screen.
  const ak::Rect_t up = ak::FlipRect(ak::MakeRect(rect.x(), rect.y(), rect.width(), rect.height()), viewport->height());
  return ak::ConvertWindowRectToScreen(viewport->window(), ak::ConvertRectToWindow(viewport, up));
}

std::shared_ptr<VideoGalleryItemIntf_t> VideoGalleryViewController::videoGalleryItemAtPos(
    const ak::Point_t& screenPoint) const {
  for (size_t i = 0; i < mGalleryItems.size(); ++i) {
    const ak::Rect_t frame = screenFrameForItemAtIndex(i);
    // All four edges count as inside, so a point on the border of two cells goes to the one with
    // the lower index. The whole cell is tested, and a right click on the title or the reflection
    // therefore opens the menu too.
    if (frame.size.width <= 0 || frame.size.height <= 0) continue;
    if (frame.MinX() <= screenPoint.x && screenPoint.x <= frame.MaxX() && frame.MinY() <= screenPoint.y &&
        screenPoint.y <= frame.MaxY()) {
      return mGalleryItems[i];
    }
  }
  return nullptr;
}

bool VideoGalleryViewController::isFirstVideo(MovieInfo* movie) {
  // Index 0 is the create cell, so fewer than two items means there is no project, and the first
  // project is at index 1. Paths are compared as written here, not standardized as in SamePath.
  if (!movie || mGalleryItems.size() < 2) return false;
  return mGalleryItems[1]->projectInfoURL().value_or(std::wstring()) == movie->infoPath();
}

bool VideoGalleryViewController::isLastVideo(MovieInfo* movie) {
  if (!movie || mGalleryItems.size() < 2) return false;
  return mGalleryItems.back()->projectInfoURL().value_or(std::wstring()) == movie->infoPath();
}

std::optional<std::wstring> VideoGalleryViewController::projectPathAfter(MovieInfo* movie) {
  if (!movie) return std::nullopt;
  // The loop stops before the last item, which has nothing after it. With the create cell, A and
  // B, the path after A is B's, and after B there is none. A path that is not in the gallery also
  // gives none.
  for (size_t i = 0; i + 1 < mGalleryItems.size(); ++i) {
    if (mGalleryItems[i]->projectInfoURL() == movie->infoPath()) return mGalleryItems[i + 1]->projectInfoURL();
  }
  return std::nullopt;
}

std::optional<std::wstring> VideoGalleryViewController::projectPathBefore(MovieInfo* movie) {
  if (!movie) return std::nullopt;
  // Starts at 1 because index 0 is the create cell. For the first project the item before it is
  // that cell, whose missing project path is returned as it is, so the answer is "none" without a
  // special case.
  for (size_t i = 1; i < mGalleryItems.size(); ++i) {
    if (mGalleryItems[i]->projectInfoURL() == movie->infoPath()) return mGalleryItems[i - 1]->projectInfoURL();
  }
  return std::nullopt;
}

VideoGalleryViewController::ProjectInfos_t VideoGalleryViewController::getAllProjectInfos() {
  const std::shared_ptr<ProjectInfo> selected = mHost ? mHost->selectedProjectInfo() : nullptr;
  ProjectInfos_t projects;
  for (const auto& item : mGalleryItems) {
    const std::optional<std::wstring> url = item->projectInfoURL();
    if (!url) continue;
    // The file of the selected project is passed over and the object in memory goes in at the end,
    // so a caller that changes and saves projects works on the same object as the editor. It is
    // added even when the gallery does not list it. Projects that cannot be read are left out.
    if (selected && cwvg::SamePath(*url, selected->infoPath())) continue;
    if (auto project = ProjectInfo::initWithInfoFile(*url, false)) projects.push_back(std::move(project));
  }
  if (selected) projects.push_back(selected);
  return projects;
}

void VideoGalleryViewController::getDependentMovieProjectInfos(ProjectInfos_t& projects, ClipInfos_t& clips,
                                                               const std::shared_ptr<RawMovieInfo>& info) {
  // Without a record nothing can depend on it; both lists are still cleared, so the caller never
  // sees results from an earlier call.
  if (!info) {
    projects.clear();
    clips.clear();
    return;
  }
  getDependentMovieProjectInfos(projects, clips, info->infoPath());
}

void VideoGalleryViewController::getDependentMovieProjectInfos(ProjectInfos_t& projects, ClipInfos_t& clips,
                                                               const std::wstring& record) {
  projects.clear();
  clips.clear();
  for (const std::shared_ptr<ProjectInfo>& project : getAllProjectInfos()) {
    for (const std::shared_ptr<ClipInfo>& clip : project->clips()) {
      const std::shared_ptr<RawMovieInfo> used = clip ? clip->rawMovieInfo() : nullptr;
      if (!used || !cwvg::SamePath(used->infoPath(), record)) continue;
      // The two lists run in step: projects[i] is the project that contains clips[i]. A project
      // that uses the movie twice is therefore listed twice, and code that filters one list has to
      // filter the other alike.
      clips.push_back(clip);
      projects.push_back(project);
    }
  }
}

VideoGalleryViewController::ProjectInfos_t VideoGalleryViewController::getProjectInfosUsingTemplate(
    const std::wstring& templateFileName) {
  ProjectInfos_t projects;
  for (const auto& item : mGalleryItems) {
    const std::optional<std::wstring> url = item->projectInfoURL();
    if (!url) continue;
    // Reads each listed project from its file, without its media, and keeps those that use the
    // template; one that cannot be read is passed over.
    auto project = ProjectInfo::initWithInfoFile(*url, false);
    if (project && project->isUsingTemplate(templateFileName)) projects.push_back(std::move(project));
  }
  return projects;
}

// ---- Updates ----

void VideoGalleryViewController::rawMovieChanged(const std::optional<std::wstring>& rawMovieInfoPath) {
  if (!rawMovieInfoPath) return;
  // A record that cannot be read leaves the gallery as it is.
  if (auto info = RawMovieInfo::initWithInfoFile(*rawMovieInfoPath)) refreshItemsContainingRawMovieInfo(info);
}

void VideoGalleryViewController::refreshItemsContainingRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) {
  ProjectInfos_t projects;
  ClipInfos_t clips;
  getDependentMovieProjectInfos(projects, clips, info);
  if (projects.empty() || mGalleryItems.empty()) return;
  // Works on a copy without the create cell, which is put back in front before the items are set.
  // Matching items are replaced where they stand, so the order is kept and nothing is sorted
  // again. A project listed twice is rebuilt twice, with the same result.
  Items_t items(mGalleryItems.begin() + 1, mGalleryItems.end());
  for (const std::shared_ptr<ProjectInfo>& project : projects) {
    for (auto& item : items) {
      if (item->projectInfoURL() == project->infoPath()) {
        // A fresh copy: its clips' records are read again from their files.
        auto fresh = ProjectInfo::initWithInfoFile(project->infoPath(), false);
        item = VideoGalleryItem::initWithProjectInfo(fresh ? *fresh : *project);
        break;
      }
    }
  }
  items.insert(items.begin(), mGalleryItems.front());
  // Going through setGalleryItems gives the new items their hover observers and rebuilds the list
  // entries; assigning mGalleryItems directly would leave both behind.
  setGalleryItems(std::move(items));
}

// ---- The item's context menu ----

std::unique_ptr<QMenu> VideoGalleryViewController::menuForContextClickAt(const ak::Point_t& screenPoint) {
  // Builds the menu for the project under the point. For the create cell or an empty spot the menu
  // comes back without entries, never null, and the list then does not show it.
  auto menu = std::make_unique<QMenu>();
  menu->setTitle(QStringLiteral("Contextual Menu"));
  auto item = std::dynamic_pointer_cast<VideoGalleryItem>(videoGalleryItemAtPos(screenPoint));
  if (!item) return menu;
  std::weak_ptr<bool> alive = mAlive;
  // The menu is captured by reference, which is fine because this helper is used only while the
  // menu is being built. The action is stored in the connection behind a check of the alive flag,
  // so the commands below can capture this directly.
  auto add = [&menu, alive](const std::wstring& title, std::function<void()> action) {
    QAction* entry = menu->addAction(ak::ToQString(title));
    QObject::connect(entry, &QAction::triggered, [alive, action = std::move(action)] {
      if (auto living = alive.lock(); living && *living) action();
    });
  };
  // Play, edit, export and share first look at the clips' movies.
  auto checked = [this, item](std::function<void(VideoGalleryItem&)> command) {
    return [this, item, command = std::move(command)] {
      item->refreshContainsMissingRawMovies();
      if (item->containsMissingRawMovies()) {
        promptForMissingClip(*item);
      } else {
        command(*item);
      }
    };
  };
  add(cwvg::Text(L"play"), checked([this](VideoGalleryItem& i) { playProjectForItem(i); }));
  add(cwvg::Text(L"edit"), checked([this](VideoGalleryItem& i) { editProjectForItem(i); }));
  add(cwvg::Text(L"rename_orig"), [this, item] { renameProjectForItem(item); });
  add(cwvg::Text(L"delete"), [this, item] { deleteProjectForItem(item); });
  menu->addSeparator();
  std::unique_ptr<QMenu> share = app::MenuForSharingServices(
      app::SupportedSharingServices(), [this, alive, item](int64_t type) {
        auto living = alive.lock();
        if (!living || !*living) return;
        item->refreshContainsMissingRawMovies();
        if (item->containsMissingRawMovies()) {
          promptForMissingClip(*item);
        } else {
          uploadProjectVideoForItem(*item, type);
        }
      });
  share->setTitle(ak::ToQString(cwvg::Text(L"upload_share")));
  QMenu* submenu = share.release();
  // addMenu does not take ownership of a submenu, so the released pointer is given to the parent
  // menu, which deletes it. The window flags are passed along because setParent without them would
  // reset them and turn the popup into an ordinary child widget.
  submenu->setParent(menu.get(), submenu->windowFlags());
  menu->addMenu(submenu);
  add(cwvg::Text(L"export"), checked([this](VideoGalleryItem& i) { exportProjectForItem(i); }));
  return menu;
}
