// The overlay panel of the edit mode: four tabs (templates, gauges, graphs, appearance), a
// source outline on the left and the selected tab's grid on the right. The user picks a
// template for the project, drags gauges and graphs onto the movie and recolours the
// project's gauges; the panel keeps the template grid's selection on the project's
// template and shows the Save Template button once the gauges were changed. There is one
// panel for the whole run. The catalogues behind it are OverlayCatalogue's (templates and
// colours) and GaugeManager's (gauges). Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CW_ApplicationTermination.h"
#include "CW_OverlayPanelLinks.h"

class ClipInfo;
class GUICollectionView;
class GUISegmentedControl;
class GUITextPopoverController;
class OverlayColorItem;
class OverlayGaugeGroupItem;
class OverlayGaugeItem;
class OverlayOptionsScrollView;
class OverlayTemplateItem;
class ProjectInfo;
class QAbstractButton;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace ak {
class Popover_t;
}
namespace hud {
class WidgetDock_t;
}

// The overlay-sharing browser's pages, as the panel's Get More rows open them.
class OverlayBrowserIntf_t {
 public:
  virtual ~OverlayBrowserIntf_t();
  virtual void showTemplates() = 0;
  virtual void showGauges() = 0;
  virtual void showGraphs() = 0;
};

// The track editor's way to link a GPS log to a clip (the Add GPS button).
class GpsLinkIntf_t {
 public:
  virtual ~GpsLinkIntf_t();
  virtual void linkTrackFileForClip(const std::shared_ptr<ProjectInfo>& project,
                                    const std::shared_ptr<ClipInfo>& clip) = 0;
};

// The video gallery's answer to which projects show a template unchanged.
class TemplateUsersIntf_t {
 public:
  virtual ~TemplateUsersIntf_t();
  virtual std::vector<std::shared_ptr<ProjectInfo>> getProjectInfosUsingTemplate(const std::wstring& filename) = 0;
};

// The questions of saving and deleting templates (the panel installs dialogs; tests fakes).
struct TemplateDialogs_t {
  // The name dialog: proposed name, message key's text, OK title; answers the name or none.
  std::function<void(const std::wstring& proposed, const std::wstring& message, const std::wstring& ok,
                     std::function<void(const std::optional<std::wstring>&)>)> askName;
  // The delete question; answers true for the default button.
  std::function<void(const std::wstring& message, const std::wstring& informative, std::function<void(bool)>)>
      confirmDelete;
  // An alert with one button.
  std::function<void(const std::wstring& message)> alert;
};

class OverlayOptionsViewController : public cw::OverlayPanelIntf_t, public ApplicationTerminationDelegate {
 public:
  using TemplateItems_t = std::vector<std::shared_ptr<OverlayTemplateItem>>;
  using GaugeItems_t = std::vector<std::shared_ptr<OverlayGaugeItem>>;
  using ColorItems_t = std::vector<std::shared_ptr<OverlayColorItem>>;

  // The outline item of the last row of tabs 0 to 2.
  static constexpr const char* cGetMoreMarker = "GetMoreOverlaysButtonId";
  enum Tab_t : int { kTemplatesTab = 0, kGaugesTab = 1, kGraphsTab = 2, kAppearanceTab = 3 };

  // The one panel, made on first use: it registers for quitting and for the overlay items'
  // links, and waits for the template catalogue.
  static OverlayOptionsViewController& sharedController();

  // The panel's view, built on first use.
  QWidget* view();

  // ---- Actions ----
  void segmentedControlClicked(int tab);
  void getMoreButtonClicked();
  void addGpsClicked();
  void saveTemplateClicked();
  void saveTemplateNoteAcknowledged();

  // ---- For other parts ----
  void updateForDisplay() override;
  void didEditWidgetDock() override;
  void updateSaveTemplateButton() override;
  std::shared_ptr<OverlayTemplateItem> templateItemForView(const QWidget* view) const;
  std::shared_ptr<OverlayGaugeItem> gaugeItemForView(const QWidget* view) const;
  void displayGaugeDragPopoverForItemView(QWidget* itemView);
  void changeCategorySelectionForTemplateItem(const std::shared_ptr<OverlayTemplateItem>& item);
  void changeCategorySelectionForGaugeItem(const std::shared_ptr<OverlayGaugeItem>& item);
  // Adds a template file to the catalogue and shows the panel again; the new item or null.
  std::shared_ptr<OverlayTemplateItem> addTemplateAtPath(const std::optional<std::wstring>& path);
  // The grid that shows the gauge item and its index there; null and nothing when none.
  std::pair<GUICollectionView*, std::optional<size_t>> collectionViewForGaugeItem(
      const std::shared_ptr<OverlayGaugeItem>& item) const;
  // A drag out of a gauge grid: the first dragged gauge as the pasteboard's gauge item.
  bool writeItemsAtIndexes(GUICollectionView* collectionView, const std::set<size_t>& indexes,
                           cw::PasteboardIntf_t& pasteboard);

  // ---- Saving and deleting templates ----
  std::wstring defaultCustomTemplateName() const;
  // The name, else the name with " 2", " 3", ... : the first that no catalogue item has.
  std::wstring uniqueVersionOfTemplateName(const std::wstring& name) const;
  void saveTemplateForProjectInfo(const std::shared_ptr<ProjectInfo>& project, const std::optional<std::wstring>& name);
  // Draws a copy of the dock over the demonstration track into a 220 by 160 PNG.
  static bool writeThumbnailForWidgetDock(const hud::WidgetDock_t* dock, const std::wstring& path);
  void deleteCustomTemplate(const std::shared_ptr<OverlayTemplateItem>& item);
  void deleteTemplate(const std::shared_ptr<OverlayTemplateItem>& item, const std::wstring& fullPath);
  void setTemplateUsers(TemplateUsersIntf_t* users) { mTemplateUsers = users; }
  void setTemplateDialogs(TemplateDialogs_t dialogs);
  // The installed dialogs (tests); null: the panel's own.
  const TemplateDialogs_t* dialogs() const { return mTemplateDialogs.get(); }

  // ---- Quitting ----
  bool applicationCanTerminate() override { return true; }
  bool readyForApplicationTerminate() override;

  // ---- Collaborators installed at start-up (tests install fakes) ----
  void setOverlayBrowser(OverlayBrowserIntf_t* browser) { mOverlayBrowser = browser; }
  void setGpsLink(GpsLinkIntf_t* link) { mGpsLink = link; }

  // ---- Content and views (the grids show these lists) ----
  const TemplateItems_t& displayedTemplates() const { return mDisplayedTemplates; }
  const GaugeItems_t& largeGauges() const { return mLargeGauges; }
  const GaugeItems_t& mediumGauges() const { return mMediumGauges; }
  const GaugeItems_t& smallGauges() const { return mSmallGauges; }
  const GaugeItems_t& graphGauges() const { return mGraphGauges; }
  const ColorItems_t* colors() const { return mColors ? &*mColors : nullptr; }
  int selectedTab() const { return mTab; }
  QTreeWidget* outlineView() const { return mOutlineView; }
  QWidget* contentView() const;  // the view in the container
  QWidget* noGpsView() const { return mNoGPSView; }
  QWidget* templatesView() const { return mTemplatesView; }
  QWidget* gaugesView() const { return mGaugesView; }
  QWidget* graphsView() const { return mGraphsContainerView; }
  QWidget* appearanceView() const { return mAppearanceView; }
  QAbstractButton* saveTemplateButton() const { return mSaveTemplateButton; }
  GUICollectionView* templatesCollectionView() const { return mTemplatesCollectionView.get(); }
  GUICollectionView* colorsCollectionView() const { return mColorsCollectionView.get(); }
  GUICollectionView* largeGaugesView() const { return mLargeGaugesView.get(); }
  GUICollectionView* mediumGaugesView() const { return mMediumGaugesView.get(); }
  GUICollectionView* smallGaugesView() const { return mSmallGaugesView.get(); }
  GUICollectionView* graphsCollectionView() const { return mGraphsCollectionView.get(); }
  bool isSaveTemplateNoteShown() const;
  bool isGaugeDragNoteShown() const;
  // The outline's row of the item (counting expanded children); -1 for none.
  int selectedRow() const;
  void selectRow(int row);
  int numberOfRows() const;
  // Whether the outline row holds the Get More marker.
  bool isGetMoreRow(int row) const;

  ~OverlayOptionsViewController() override;

 private:
  OverlayOptionsViewController();
  OverlayOptionsViewController(const OverlayOptionsViewController&) = delete;
  OverlayOptionsViewController& operator=(const OverlayOptionsViewController&) = delete;

  struct Rep_t;
  struct Outline_t;

  void loadView();
  void reloadOutline();
  void outlineSelectionChanged();
  void updateContainerViewContents();
  void updateTemplatesView();
  void updateTemplateSelectionChangeCategory(bool changeCategory);
  void clearTemplateSelection();
  void updateGaugesView();
  void updateGraphsView();
  void updateAppearanceView();
  void updateAppearanceSelection();
  void colorsSelectionChanged();
  void setDisplayedTemplates(TemplateItems_t items);
  void fillGaugeGrid(GUICollectionView& grid, const GaugeItems_t& items);
  void fillColorGrid();
  std::shared_ptr<OverlayGaugeGroupItem> groupForRow(int row) const;
  QTreeWidgetItem* itemForRow(int row) const;
  int rowForItem(const QTreeWidgetItem* item) const;

  int mTab = kTemplatesTab;
  bool mLoaded = false;
  bool mReloadingOutline = false;
  QWidget* mView = nullptr;
  std::unique_ptr<GUISegmentedControl> mSegmentedControl;
  QTreeWidget* mOutlineView = nullptr;
  QWidget* mContainerView = nullptr;
  QWidget* mTemplatesView = nullptr;
  QWidget* mGaugesView = nullptr;
  QWidget* mGraphsContainerView = nullptr;
  QWidget* mAppearanceView = nullptr;
  QWidget* mNoGPSView = nullptr;
  std::unique_ptr<GUICollectionView> mTemplatesCollectionView;
  std::unique_ptr<GUICollectionView> mColorsCollectionView;
  std::unique_ptr<GUICollectionView> mLargeGaugesView;
  std::unique_ptr<GUICollectionView> mMediumGaugesView;
  std::unique_ptr<GUICollectionView> mSmallGaugesView;
  std::unique_ptr<GUICollectionView> mGraphsCollectionView;
  QAbstractButton* mSaveTemplateButton = nullptr;
  QLabel* mLargeTitleTextField = nullptr;
  QLabel* mMediumTitleTextField = nullptr;
  QLabel* mSmallTitleTextField = nullptr;
  std::unique_ptr<ak::Popover_t> mSaveNewTemplateNotePopover;
  QLabel* mSaveNewTemplatePopoverTextField = nullptr;
  QAbstractButton* mSaveNewTemplatePopoverButton = nullptr;
  std::unique_ptr<GUITextPopoverController> mGaugeDragNotePopover;

  std::unique_ptr<Outline_t> mOutline;
  std::vector<std::unique_ptr<Rep_t>> mTemplateReps;
  std::vector<std::unique_ptr<Rep_t>> mGaugeReps;
  std::vector<std::unique_ptr<Rep_t>> mColorReps;

  TemplateItems_t mDisplayedTemplates;
  GaugeItems_t mLargeGauges;
  GaugeItems_t mMediumGauges;
  GaugeItems_t mSmallGauges;
  GaugeItems_t mGraphGauges;
  std::optional<ColorItems_t> mColors;

  // The items' questions, as sheets on the panel's window (installed when none is).
  std::unique_ptr<cw::OverlayPromptsIntf_t> mPrompts;
  OverlayBrowserIntf_t* mOverlayBrowser = nullptr;
  GpsLinkIntf_t* mGpsLink = nullptr;
  TemplateUsersIntf_t* mTemplateUsers = nullptr;
  std::unique_ptr<TemplateDialogs_t> mTemplateDialogs;
  std::vector<std::unique_ptr<OverlayOptionsScrollView>> mScrollViews;
};
