// A picture shown like a photo print in an album: cropped to fill its box, optionally with a
// drop shadow and a white border, with a grey hint while it holds no picture; the items of an
// image browser; and the view controller that shows such items and reports the chosen one.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AK_Geometry.h"

class QImage;
class QListWidget;
class QWidget;

class GUIPhotoBox {
 public:
  // A box as loaded from a layout: with a shadow, without a border.
  explicit GUIPhotoBox(QWidget* parent = nullptr);
  ~GUIPhotoBox();
  GUIPhotoBox(const GUIPhotoBox&) = delete;
  GUIPhotoBox& operator=(const GUIPhotoBox&) = delete;

  QWidget* view() const;
  bool hasShadow() const { return mHasShadow; }
  void setHasShadow(bool shadow);
  bool drawsBorder() const { return mDrawsBorder; }
  void setDrawsBorder(bool border);
  const std::wstring& hint() const { return mHint; }
  void setHint(const std::wstring& hint);
  // The hint's label (shown while there is no picture).
  QWidget* hintField() const;
  void setImage(std::shared_ptr<const QImage> image);
  const std::shared_ptr<const QImage>& image() const { return mImage; }
  // Sent on a double click.
  void setAction(std::function<void(GUIPhotoBox&)> action) { mAction = std::move(action); }

  // Where the picture goes in the box (top-down): the bounds, inset by 4 with a border or
  // shadow.
  ak::Rect_t pictureRect() const;
  // The part of a W × H picture (y up from its bottom edge) that fills a rectangle: the
  // centred square cut to the rectangle's proportions.
  static ak::Rect_t SourceRect(const ak::Size_t& image, const ak::Size_t& target);
  // A click: double clicks send the action, every other one is swallowed.
  void mouseDown(int clickCount);

 private:
  friend class GUIPhotoBoxWidget;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  bool mHasShadow = true;
  bool mDrawsBorder = false;
  std::wstring mHint;
  std::shared_ptr<const QImage> mImage;
  std::function<void(GUIPhotoBox&)> mAction;
};

// One item of an image browser: a picture by file path or by image, with a title, subtitle
// and the caller's key; its identity changes with the picture.
class GUIIKPhoto {
 public:
  GUIIKPhoto(const std::wstring& imagePath, const std::wstring& key, const std::wstring& title,
             const std::wstring& subtitle);

  void setImage(std::shared_ptr<const QImage> image);
  void setImagePath(const std::wstring& path);
  const std::wstring& imagePath() const { return mImagePath; }
  const std::shared_ptr<const QImage>& image() const { return mImage; }
  const std::wstring& key() const { return mKey; }
  const std::wstring& imageTitle() const { return mTitle; }
  const std::wstring& imageSubtitle() const { return mSubtitle; }
  const std::wstring& imageUID() const { return mGuid; }
  // Whether the browser gets the path (true) or the image.
  bool representedByPath() const { return !mImagePath.empty(); }
  bool isSelectable() const { return true; }

 private:
  std::wstring mImagePath;
  std::wstring mKey;
  std::wstring mTitle;
  std::wstring mSubtitle;
  std::shared_ptr<const QImage> mImage;
  std::wstring mGuid;
};

class GUIMediaSelectionProtocol {
 public:
  virtual ~GUIMediaSelectionProtocol() = default;
  virtual void mediaSelected(const GUIIKPhoto& item) = 0;
};

class GUIMediaSelectionViewController {
 public:
  GUIMediaSelectionViewController(std::vector<std::shared_ptr<GUIIKPhoto>> items, GUIMediaSelectionProtocol* delegate);
  ~GUIMediaSelectionViewController();
  GUIMediaSelectionViewController(const GUIMediaSelectionViewController&) = delete;
  GUIMediaSelectionViewController& operator=(const GUIMediaSelectionViewController&) = delete;

  QWidget* view() const;
  QListWidget* browser() const;
  size_t numberOfItems() const { return mItems.size(); }
  // The item, or nullptr at or beyond the count.
  const GUIIKPhoto* itemAtIndex(size_t index) const;
  // Items cannot be dragged out of the browser.
  size_t writeItemsToPasteboard() const { return 0; }
  // Tells the delegate about the first selected item when there is one.
  void imageBrowserSelectionDidChange();

 private:
  void Reload();
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::vector<std::shared_ptr<GUIIKPhoto>> mItems;
  GUIMediaSelectionProtocol* mDelegate;
};
