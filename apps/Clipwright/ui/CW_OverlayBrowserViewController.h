// The overlay browser: the page on which the user looks through the gauges, graphs and
// templates of the overlay-sharing service, narrows them by type (or activity) and size,
// sees the selected one large, and downloads it into the downloaded-overlays folders, from
// where it goes straight into the overlay panel's catalogues. All talk with the service goes
// through the sharing client; thumbnails are fetched a few at a time over http or https.
// Main thread only, apart from the thumbnail fetches.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CW_OverlayOptionsViewController.h"

class QImage;
class QWidget;
class QLabel;
class QComboBox;
class QListWidget;
class QPushButton;
class QStackedWidget;
class OverlayGaugeItem;
class OverlayTemplateItem;
namespace hud::share {
class Manager_t;
class MetadataIntf_t;
class GaugeBundleMetadata_t;
class TemplateBundleMetadata_t;
}  // namespace hud::share
namespace network {
class FactoryIntf_t;
}
namespace zip {
class FactoryIntf_t;
}

// One offered gauge, graph or template.
class OverlayItem : public std::enable_shared_from_this<OverlayItem> {
 public:
  explicit OverlayItem(const hud::share::GaugeBundleMetadata_t& metadata);
  explicit OverlayItem(const hud::share::TemplateBundleMetadata_t& metadata);
  ~OverlayItem();
  OverlayItem(const OverlayItem&) = delete;
  OverlayItem& operator=(const OverlayItem&) = delete;

  const hud::share::MetadataIntf_t* metadata() const { return mMetadata.get(); }
  const hud::share::GaugeBundleMetadata_t* gaugeMetadata() const;
  const hud::share::TemplateBundleMetadata_t* templateMetadata() const;

  std::wstring name() const;
  std::wstring description() const;
  std::wstring author() const;
  // Gauges: the key strings of the widget types offered; templates: the activity.
  std::set<std::wstring> types() const;
  // Gauges: the size descriptor; templates: -1.
  int sizeDescriptor() const;
  std::wstring sizeString() const;
  std::wstring activityString() const;
  bool downloadButtonEnabled() const { return !mIsDownloading && !mIsDownloaded; }
  std::wstring downloadButtonTitle() const;

  bool isDownloading() const { return mIsDownloading; }
  bool isDownloaded() const { return mIsDownloaded; }
  void setIsDownloading(bool value);
  void setIsDownloaded(bool value);
  const std::shared_ptr<QImage>& thumbnail() const { return mThumbnail; }
  void setThumbnail(std::shared_ptr<QImage> image);
  // Told whenever the download state or the thumbnail changes.
  void setChangeHandler(std::function<void()> handler) { mChanged = std::move(handler); }
  // Whether the thumbnail is being fetched (set once, when the fetch is queued).
  bool isDownloadingImage() const { return mIsDownloadingImage; }
  bool markDownloadingImage();
  void endDownloadingImage() { mIsDownloadingImage = false; }

 private:
  std::unique_ptr<hud::share::MetadataIntf_t> mMetadata;
  bool mIsTemplate = false;
  bool mIsDownloading = false;
  bool mIsDownloaded = false;
  bool mIsDownloadingImage = false;
  std::shared_ptr<QImage> mThumbnail;
  std::function<void()> mChanged;
};

// A choice of a filter pop-up: a name and a test (none: every item passes).
struct OverlayFilter {
  std::wstring name;
  std::function<bool(const OverlayItem&)> filterPredicate;
};

// What a finished download is handed to: the catalogues and the overlay panel.
class OverlayBrowserCatalogueIntf_t {
 public:
  virtual ~OverlayBrowserCatalogueIntf_t();
  // Adds (or refreshes) a gauge file in the gauge catalogue; its first item or null.
  virtual std::shared_ptr<OverlayGaugeItem> addGaugeFileAtPath(const std::wstring& path) = 0;
  virtual std::shared_ptr<OverlayTemplateItem> addTemplateAtPath(const std::wstring& path) = 0;
  virtual void changeCategorySelectionForGaugeItem(const std::shared_ptr<OverlayGaugeItem>& item) = 0;
  virtual void changeCategorySelectionForTemplateItem(const std::shared_ptr<OverlayTemplateItem>& item) = 0;
};

class OverlayBrowserViewController : public OverlayBrowserIntf_t {
 public:
  enum Mode_t : int { kGauges = 0, kTemplates = 1, kGraphs = 2 };
  using Items_t = std::vector<std::shared_ptr<OverlayItem>>;
  using Filters_t = std::vector<OverlayFilter>;
  using SearchCompletion_t = std::function<void(Items_t, int serverResult)>;
  // Pushes the page's view onto the main window's navigation with the title.
  using Presenter_t = std::function<void(QWidget* view, const std::wstring& title)>;
  // How many thumbnails are fetched at once, and the largest thumbnail taken.
  static constexpr int cThumbnailFetches = 3;
  static constexpr size_t cThumbnailBytes = size_t{4} << 20;

  // With the program's network factory (tests pass one whose limits they choose).
  OverlayBrowserViewController();
  OverlayBrowserViewController(std::unique_ptr<network::FactoryIntf_t> network);
  ~OverlayBrowserViewController() override;
  OverlayBrowserViewController(const OverlayBrowserViewController&) = delete;
  OverlayBrowserViewController& operator=(const OverlayBrowserViewController&) = delete;

  void setCatalogue(OverlayBrowserCatalogueIntf_t* catalogue) { mCatalogue = catalogue; }
  void setPresenter(Presenter_t presenter) { mPresenter = std::move(presenter); }

  QWidget* view();
  hud::share::Manager_t& sharingManager();

  // ---- OverlayBrowserIntf_t ----
  void showGauges() override;
  void showTemplates() override;
  void showGraphs() override;

  void showOverlayItems();
  void findOverlayItemsWithCompletionHandler(SearchCompletion_t completion);
  void downloadButtonClicked();
  void addGaugesInFolder(const std::wstring& folder);
  void addTemplatesInFolder(const std::wstring& folder);
  std::shared_ptr<OverlayItem> selectedOverlayItem() const;
  void selectOverlayItem(size_t arrangedIndex);

  // ---- The mode's facts (nothing for a mode outside 0 to 2) ----
  int overlayBrowserMode() const { return mMode; }
  void setOverlayBrowserMode(int mode) { mMode = mode; }
  std::optional<std::wstring> overlayBrowserTitleString() const;
  std::optional<std::wstring> findingOverlayItemsString() const;
  std::optional<std::wstring> noOverlayItemsFoundString() const;
  std::optional<std::wstring> overlayBrowserRequiresInternetString() const;
  double columnWidth() const;
  double defaultSelectedItemAspectRatio() const;

  // ---- State ----
  const Items_t& overlayItems() const { return mItems; }
  // The items that pass the filters, in the service's order.
  Items_t arrangedObjects() const;
  const Filters_t& overlayTypeFilters() const { return mTypeFilters; }
  const Filters_t& overlaySizeFilters() const { return mSizeFilters; }
  void selectTypeFilter(size_t index);
  void selectSizeFilter(size_t index);
  bool isSearchingOverlays() const { return mIsSearching; }
  bool didErrorWithServer() const { return mDidError; }
  bool filtersEnabled() const { return !mItems.empty(); }
  // What the container shows: the message (with its title and body) or the collection.
  bool showsMessage() const;
  std::wstring messageTitle() const;
  std::wstring messageBody() const;
  bool sidebarHidden() const;
  bool sizesPopUpHidden() const;
  // The preview's width-to-height ratio and the priority of its width.
  double previewAspectRatio() const { return mPreviewRatio; }
  int previewWidthPriority() const { return mPreviewPriority; }
  QPushButton* downloadButton() const { return mDownloadButton; }

  void updateOverlayContainerView();
  void updateConstraints();
  void updateOverlayFilters();
  void updateOverlayTypeFilters();
  void updateOverlaySizeFilters();
  void updateOverlayItemFilterPredicate();
  void updatePreview();
  void updateDownloadButton();

  // A bundle guid that names one folder inside the downloaded folders.
  static bool isPlainFolderName(const std::wstring& guid);

 private:
  class ThumbnailLoader_t;
  void loadView();
  void reloadCollection();
  void updateItemView(const std::shared_ptr<OverlayItem>& item);
  void selectionChanged();
  void downloadThumbnail(const std::shared_ptr<OverlayItem>& item);

  std::unique_ptr<network::FactoryIntf_t> mNetworkFactory;
  std::unique_ptr<zip::FactoryIntf_t> mZipFactory;
  std::unique_ptr<hud::share::Manager_t> mSharingManager;
  std::unique_ptr<ThumbnailLoader_t> mThumbnails;
  std::shared_ptr<bool> mAlive;
  OverlayBrowserCatalogueIntf_t* mCatalogue = nullptr;
  Presenter_t mPresenter;

  int mMode = kGauges;
  Items_t mItems;
  Filters_t mTypeFilters;
  Filters_t mSizeFilters;
  size_t mTypeSelection = 0;
  size_t mSizeSelection = 0;
  std::shared_ptr<OverlayItem> mSelected;
  bool mIsSearching = false;
  bool mDidError = false;
  double mPreviewRatio = 1.0;
  int mPreviewPriority = 900;
  bool mUpdatingFilters = false;

  QWidget* mView = nullptr;
  QStackedWidget* mContainer = nullptr;
  QWidget* mMessageView = nullptr;
  QLabel* mMessageTitle = nullptr;
  QLabel* mMessageBody = nullptr;
  QListWidget* mCollection = nullptr;
  QWidget* mSidebar = nullptr;
  QLabel* mFiltersTitle = nullptr;
  QComboBox* mTypesPopUp = nullptr;
  QComboBox* mSizesPopUp = nullptr;
  QLabel* mPreview = nullptr;
  QLabel* mNameLabel = nullptr;
  QLabel* mAuthorLabel = nullptr;
  QLabel* mDescriptionLabel = nullptr;
  QPushButton* mDownloadButton = nullptr;
};
