// A list of results in a borderless, shadowed child window hanging below a point of a parent
// window, like a completion list under a search field. The parent keeps the key focus; the
// list is driven by the keys its table view turns into calls. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "AK_Geometry.h"
#include "GUI_FadeWindowController.h"
#include "GUI_TextAttributes.h"

class GUIGlassWindow;
class QWidget;

// A result: a text with its attributes. A value that is not an attributed text (`attributed`
// false) is shown but not measured for the list's width.
struct GUIResultValue_t {
  std::wstring string;
  gui::TextAttributes_t attributes;
  bool attributed = true;
};

// What a row shows.
struct GUIResultCellValue_t {
  std::wstring text;
  gui::TextAttributes_t attributes;
  // The review-service row: the text right-aligned, followed by this picture.
  std::wstring imageName;
  bool rightAligned = false;
};

class GUIResultTableDelegateProtocol {
 public:
  virtual ~GUIResultTableDelegateProtocol() = default;
  // A value row was chosen; true closes the list.
  virtual bool rowSelected(size_t row) = 0;
  virtual void upPressedOnFirstRow() = 0;
  // Optional.
  virtual void moreSelected() {}
  virtual void userCanceled() {}
  virtual void rowHighlighted(size_t /*row*/) {}
};

class GUIResultTableViewController : public GUIGlassWindowDelegate {
 public:
  static constexpr double kRowHeight = 19;
  static constexpr size_t kMaxValueRows = 11;
  static constexpr const char* kReviewServiceAddress = "https://www.yelp.com/";

  explicit GUIResultTableViewController(GUIResultTableDelegateProtocol* delegate);
  ~GUIResultTableViewController() override;
  GUIResultTableViewController(const GUIResultTableViewController&) = delete;
  GUIResultTableViewController& operator=(const GUIResultTableViewController&) = delete;

  // The list's view (the window's content).
  QWidget* view() const;
  // The table view (the outlet).
  QWidget* table() const;
  // The window showing the list, or nullptr before the first showAtPoint.
  QWidget* window() const;

  // Shows the list in a new window hanging below `point` (screen coordinates, y up), a child
  // of `parent`.
  void showAtPoint(const ak::Point_t& point, QWidget* parent);
  void setValues(std::vector<GUIResultValue_t> values);
  const std::vector<GUIResultValue_t>& values() const { return mValues; }
  bool showMoreEnabled() const { return mShowMoreEnabled; }
  void setShowMoreEnabled(bool enabled);
  bool hasYelpResults() const { return mHasYelpResults; }
  void setHasYelpResults(bool has);

  // Hands the key focus to the list and selects row 0.
  void makeTableFirstResponder();
  void close();
  void cancel();
  // Acts on the selected row.
  void rowSelected();
  void upPressedOnFirstRow();
  bool canBecomeKeyWindow() override { return false; }

  // The data source.
  size_t numberOfRows() const;
  GUIResultCellValue_t objectValue(size_t row) const;
  void tableViewSelectionDidChange();

  // The selected row, or -1.
  long selectedRow() const;
  void selectRow(long row);

  // The window frame for a list of `valueCount` values whose widest text is `widestValue`
  // wide, keeping the top edge of `current` and ending at the visible screen's bottom.
  static ak::Rect_t FrameFor(const ak::Rect_t& current, size_t valueCount, bool showMore, bool yelp,
                             double widestValue, double visibleBottom);
  // The text width of a value as the list shows it.
  static double WidthOf(const GUIResultValue_t& value);

 protected:
  // Opens the review service's web site in the default browser.
  virtual void openReviewServiceSite();

 private:
  void RefreshFrame();
  void Reload();

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  GUIResultTableDelegateProtocol* mDelegate;
  std::vector<GUIResultValue_t> mValues;
  bool mShowMoreEnabled = true;
  bool mHasYelpResults = false;
};
