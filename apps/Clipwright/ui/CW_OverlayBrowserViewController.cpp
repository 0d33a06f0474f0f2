/*
 * Fetches shared gauges, templates or graphs from a service, shows them in a filterable grid with
 * a preview sidebar, and downloads the selected one into a folder named by its guid. Choosing a
 * mode clears the page and starts a search; the answer fills mItems, the filter lists are rebuilt
 * from it, and arrangedObjects derives the rows that grid, selection and messages go by. Items
 * report changes through a handler, so a new thumbnail or download state is redrawn. Late answers
 * hold mAlive weakly and stop once it has expired, and mUpdatingFilters marks widget changes made
 * by the page itself.
 */
#include "CW_OverlayBrowserViewController.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <deque>
#include <iostream>
#include <mutex>

#include "BASE_File.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "FND_SerialQueue.h"
#include "HUD_ShareManager.h"
#include "HUD_ShareMetadata.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetFolders.h"
#include "HUD_WidgetType.h"
#include "NETWORK_Http.h"
#include "ZIP_UnzipFile.h"

namespace cw_overlay_browser {

std::wstring Text(const char* table, const char* key) {
  return base::string::FromUtf8(base::string::Resource(table, key, __FILE__, __LINE__));
}

// The service's size classes by name; any other value has none.
std::wstring SizeName(int descriptor) {
  switch (descriptor) {
    case 1: return Text("Common", "small");
    case 2: return Text("Common", "medium");
    case 3: return Text("Common", "large");
    default: return std::wstring();
  }
}

// What differs between the modes. The four strings are resource keys, looked up when a text is
// needed, not texts to show. The width is that of the sidebar, and the ratio is width over height,
// used for the preview until a thumbnail supplies its own.
struct ModeFacts_t {
  const char* title;
  const char* finding;
  const char* noneFound;
  const char* requiresInternet;
  double columnWidth;
  double aspectRatio;
};

// The mode is used directly as the row index, so the rows must stay in the order of the mode
// constants. Any other mode gives null, which each caller has to handle. The table is static, so
// the pointer stays valid.
const ModeFacts_t* Facts(int mode) {
  static const ModeFacts_t facts[] = {
      {"gauge_browser", "finding_gauges", "no_gauges_found", "gauge_browser_requires_internet", 295, 1.0},
      {"template_browser", "finding_templates", "no_templates_found", "template_browser_requires_internet", 416,
       16.0 / 9.0},
      {"graph_browser", "finding_graphs", "no_graphs_found", "graph_browser_requires_internet", 352, 2.0},
  };
  return mode >= 0 && mode <= 2 ? &facts[mode] : nullptr;
}

bool IsWebAddress(const std::string& address) {
  std::string scheme = address.substr(0, address.find(':'));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return (scheme == "http" || scheme == "https") && address.find("://") == scheme.size();
}

// Fills a filter pop-up with the filters' names (its own change signals held back while
// it is refilled).
void OverlayFillFilterPopUp(QComboBox* popUp, const OverlayBrowserViewController::Filters_t& filters, bool enabled,
                     bool& updating) {
  if (!popUp) return;
  // Clearing a combo box and adding its first entry both change the current index. Without the
  // flag the slots in loadView would apply a filter while the list is half filled. Afterwards the
  // first entry is current, which matches the selection of 0 that the callers set beforehand.
  updating = true;
  popUp->clear();
  for (const OverlayFilter& filter : filters) popUp->addItem(QString::fromStdWString(filter.name));
  popUp->setEnabled(enabled);
  updating = false;
}

// Selects the filter at the index, in the pop-up too; false for an index past the filters.
bool OverlaySelectFilter(QComboBox* popUp, size_t count, size_t index, size_t& selection) {
  // The selection is stored before the pop-up is moved, because setCurrentIndex signals at once
  // and comes back here through the page's slot. That nested call finds the pop-up already at the
  // index and goes no deeper.
  if (index >= count) return false;
  selection = index;
  if (popUp && popUp->currentIndex() != static_cast<int>(index)) popUp->setCurrentIndex(static_cast<int>(index));
  return true;
}

}  // namespace cw_overlay_browser

using namespace cw_overlay_browser;

// ---- OverlayItem ----

OverlayItem::OverlayItem(const hud::share::GaugeBundleMetadata_t& metadata)
    : mMetadata(std::make_unique<hud::share::GaugeBundleMetadata_t>(metadata)) {}

// mIsTemplate records which kind of metadata sits behind the common base pointer; the two
// accessors below go by it.
OverlayItem::OverlayItem(const hud::share::TemplateBundleMetadata_t& metadata)
    : mMetadata(std::make_unique<hud::share::TemplateBundleMetadata_t>(metadata)), mIsTemplate(true) {}

OverlayItem::~OverlayItem() = default;

// At most one of gaugeMetadata and templateMetadata gives a pointer, and the other methods tell
// the kinds apart by that. The pointer belongs to the item and must not be kept longer than it.
const hud::share::GaugeBundleMetadata_t* OverlayItem::gaugeMetadata() const {
  return mIsTemplate ? nullptr : dynamic_cast<const hud::share::GaugeBundleMetadata_t*>(mMetadata.get());
}

const hud::share::TemplateBundleMetadata_t* OverlayItem::templateMetadata() const {
  return mIsTemplate ? dynamic_cast<const hud::share::TemplateBundleMetadata_t*>(mMetadata.get()) : nullptr;
}

std::wstring OverlayItem::name() const { return mMetadata->Name(); }
std::wstring OverlayItem::description() const { return mMetadata->Description(); }

std::wstring OverlayItem::author() const {
  if (const auto* gauge = gaugeMetadata()) return gauge->Owner();
  if (const auto* templ = templateMetadata()) return templ->Owner();
  return std::wstring();
}

// The keys the type filters compare with: the key string of each supported widget type for a
// gauge, the one activity for a template. They are raw strings, not localized titles, so a filter
// matches whatever the language.
std::set<std::wstring> OverlayItem::types() const {
  std::set<std::wstring> keys;
  if (const auto* gauge = gaugeMetadata()) {
    for (const hud::WidgetType_t& type : hud::share::SupportedWidgetTypes(*gauge)) keys.insert(type.KeyString());
  } else if (const auto* templ = templateMetadata()) {
    keys.insert(templ->Activity());
  }
  return keys;
}

// Templates have no size and give -1, for which SizeName returns an empty text.
int OverlayItem::sizeDescriptor() const {
  const auto* gauge = gaugeMetadata();
  return gauge ? static_cast<int>(gauge->SizeDescriptor()) : -1;
}

std::wstring OverlayItem::sizeString() const { return gaugeMetadata() ? SizeName(sizeDescriptor()) : std::wstring(); }

// Translated for display; the filters work with the raw activity from types() instead.
std::wstring OverlayItem::activityString() const {
  const auto* templ = templateMetadata();
  return templ ? hud::LocalizedCategory(templ->Activity()) : std::wstring();
}

// A running download is asked for first, so an item that was downloaded before and is being
// fetched again shows the running state.
std::wstring OverlayItem::downloadButtonTitle() const {
  if (mIsDownloading) return Text("Clipwright", "downloading_status");
  if (mIsDownloaded) return Text("Clipwright", "downloaded_status");
  return Text("Clipwright", "download_command");
}

// The setters call the handler after storing the value, so the page reads the new state when it
// redraws. The handler is empty for an item that no page listens to, and the change is then just
// stored.
void OverlayItem::setIsDownloading(bool value) {
  mIsDownloading = value;
  if (mChanged) mChanged();
}

void OverlayItem::setIsDownloaded(bool value) {
  mIsDownloaded = value;
  if (mChanged) mChanged();
}

void OverlayItem::setThumbnail(std::shared_ptr<QImage> image) {
  mThumbnail = std::move(image);
  if (mChanged) mChanged();
}

// Tests and sets in one step: true goes to the caller that may start the fetch, false to one that
// asks while the mark is still set.
bool OverlayItem::markDownloadingImage() {
  if (mIsDownloadingImage) return false;
  mIsDownloadingImage = true;
  return true;
}

OverlayBrowserCatalogueIntf_t::~OverlayBrowserCatalogueIntf_t() = default;

// ---- Thumbnails ----

// A few worker queues fetch the thumbnails one after the other, so that a long list never
// holds a thread per item; the pictures are decoded and handed over on the main thread.
class OverlayBrowserViewController::ThumbnailLoader_t {
 public:
  // The loader keeps a reference to the network factory, so it has to be destroyed before the
  // factory. It also owns a share of the alive token: the token expires when both the page and the
  // loader have let go of it, which is after the queues are gone.
  ThumbnailLoader_t(const network::FactoryIntf_t& network, std::shared_ptr<bool> alive)
      : mNetwork(network), mAlive(std::move(alive)) {
    for (int i = 0; i < cThumbnailFetches; ++i) {
      mQueues.push_back(std::make_unique<fnd::SerialQueue_t>("overlay-browser-thumbnails"));
    }
  }
  // The queues finish their current fetch and stop; answers after that reach nothing.
  ~ThumbnailLoader_t() { mQueues.clear(); }

  void load(const std::shared_ptr<OverlayItem>& item) {
    const std::string address = base::string::ToUtf8(item->metadata()->ThumbnailUrl());
    if (!IsWebAddress(address)) {
      // Only pictures on the web are fetched (no local files or other schemes).
      item->endDownloadingImage();
      return;
    }
    // The job holds the item weakly, so a new search that drops its items does not keep them alive
    // for the sake of a picture. The address is copied beforehand, and the worker thread never
    // touches the item itself.
    std::weak_ptr<OverlayItem> weak = item;
    std::weak_ptr<bool> alive = mAlive;
    const network::FactoryIntf_t* network = &mNetwork;
    // The queues are served in turn: with three of them, items 0, 3 and 6 would share the first
    // and wait for each other, while 1 and 2 run beside them.
    mQueues[mNext++ % mQueues.size()]->post([address, weak, alive, network] {
      if (alive.expired()) return;
      std::string bytes;
      // A request that can't be made, a missing response and any status but 200 all leave the
      // bytes empty. The answer is posted even then, because the item's fetching mark still has to
      // be cleared.
      if (auto request = network->CreateHttpRequest(address, network::HttpMethod_t::Get, std::string())) {
        if (auto response = request->SendSynchronously(20)) {
          if (response->StatusCode() == 200) bytes = response->Data();
        }
      }
      // The item is locked and changed in the main run loop, so its fields and the widgets redrawn
      // by its handler need no mutex.
      fnd::RunLoop_t::Main().Post([bytes = std::move(bytes), weak, alive] {
        if (alive.expired()) return;
        std::shared_ptr<OverlayItem> item = weak.lock();
        if (!item) return;
        std::shared_ptr<QImage> image;
        // Empty answers and those above the size limit are not decoded; they end like a picture
        // that can't be read, with the item keeping no thumbnail.
        if (!bytes.empty() && bytes.size() <= cThumbnailBytes) {
          auto decoded = std::make_shared<QImage>();
          if (decoded->loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())) &&
              !decoded->isNull()) {
            image = std::move(decoded);
          }
        }
        // The mark is cleared with or without a picture, and before setThumbnail, whose change
        // handler then sees the item with its fetch finished.
        item->endDownloadingImage();
        if (image) item->setThumbnail(std::move(image));
      });
    });
  }

 private:
  const network::FactoryIntf_t& mNetwork;
  std::shared_ptr<bool> mAlive;
  std::vector<std::unique_ptr<fnd::SerialQueue_t>> mQueues;
  size_t mNext = 0;
};

// ---- The page ----

OverlayBrowserViewController::OverlayBrowserViewController()
    : OverlayBrowserViewController(std::make_unique<network::Factory_t>(
          network::TlsOptions_t(), network::TransferLimits_t{cThumbnailBytes * 4, 512ull << 20})) {}

// Members are initialised in the order of their declaration, not of this list. Both factories
// therefore have to be declared before the sharing manager, which is built from them. The
// thumbnail loader is made in the body, when factory and token are both there.
OverlayBrowserViewController::OverlayBrowserViewController(std::unique_ptr<network::FactoryIntf_t> network)
    : mNetworkFactory(std::move(network)),
      mZipFactory(std::make_unique<zip::Factory_t>()),
      mSharingManager(std::make_unique<hud::share::Manager_t>(*mNetworkFactory, *mZipFactory)),
      mAlive(std::make_shared<bool>(true)) {
  mThumbnails = std::make_unique<ThumbnailLoader_t>(*mNetworkFactory, mAlive);
}

OverlayBrowserViewController::~OverlayBrowserViewController() {
  // The page gives up its share of the token first; the loader's share goes with the next line,
  // once its queues have ended. Answers still waiting in the main run loop then find the token
  // expired and don't touch the page.
  mAlive.reset();
  mThumbnails.reset();
  // An item can outlive the page, for instance in the completion of a running download. Its
  // handler holds a plain pointer to the page and has to be taken away.
  for (const auto& item : mItems) item->setChangeHandler(nullptr);
  // The client goes before the factories it works with.
  mSharingManager.reset();
  // A view that was put into a window belongs to its Qt parent and is deleted by it; one without a
  // parent is still the page's own.
  if (mView && !mView->parent()) delete mView;
}

hud::share::Manager_t& OverlayBrowserViewController::sharingManager() {
  if (!mSharingManager) throw std::logic_error("the overlay browser has no sharing client");
  return *mSharingManager;
}

// The widgets are built on first use. The update methods therefore test for a missing widget and
// return, so filters and selection can be worked with before there is a view.
QWidget* OverlayBrowserViewController::view() {
  if (!mView) loadView();
  return mView;
}

// The child widgets are created without a parent; adding them to layouts that end up in mView
// makes them its descendants. The member pointers own nothing and are valid as long as mView is.
void OverlayBrowserViewController::loadView() {
  mView = new QWidget();
  mView->setObjectName(QStringLiteral("OverlayBrowserView"));
  auto* outer = new QVBoxLayout(mView);

  auto* bar = new QHBoxLayout();
  mFiltersTitle = new QLabel(QString::fromStdWString(Text("Clipwright", "show_filter")));
  mTypesPopUp = new QComboBox();
  mSizesPopUp = new QComboBox();
  bar->addWidget(mFiltersTitle);
  bar->addWidget(mTypesPopUp);
  bar->addSpacing(8);
  bar->addWidget(mSizesPopUp);
  bar->addStretch(1);
  outer->addLayout(bar);

  auto* body = new QHBoxLayout();
  // Message and grid are two pages of one stack, so exactly one of them shows at a time;
  // updateOverlayContainerView chooses which.
  mContainer = new QStackedWidget();
  mMessageView = new QWidget();
  auto* messageLayout = new QVBoxLayout(mMessageView);
  mMessageTitle = new QLabel();
  mMessageTitle->setAlignment(Qt::AlignCenter);
  // This enlarged bold font is used again for the item's name in the sidebar.
  QFont bold = mMessageTitle->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  mMessageTitle->setFont(bold);
  mMessageBody = new QLabel();
  mMessageBody->setAlignment(Qt::AlignCenter);
  mMessageBody->setWordWrap(true);
  messageLayout->addStretch(1);
  messageLayout->addWidget(mMessageTitle);
  messageLayout->addWidget(mMessageBody);
  messageLayout->addStretch(1);
  mCollection = new QListWidget();
  mCollection->setViewMode(QListView::IconMode);
  mCollection->setResizeMode(QListView::Adjust);
  mCollection->setIconSize(QSize(140, 94));
  mCollection->setGridSize(QSize(160, 130));
  mCollection->setWordWrap(true);
  mCollection->setSpacing(8);
  mContainer->addWidget(mMessageView);
  mContainer->addWidget(mCollection);
  body->addWidget(mContainer, 1);

  mSidebar = new QWidget();
  auto* side = new QVBoxLayout(mSidebar);
  mPreview = new QLabel();
  mPreview->setAlignment(Qt::AlignCenter);
  mPreview->setStyleSheet(QStringLiteral("background: #202020;"));
  mNameLabel = new QLabel();
  mNameLabel->setFont(bold);
  mAuthorLabel = new QLabel();
  mDescriptionLabel = new QLabel();
  mDescriptionLabel->setWordWrap(true);
  mDownloadButton = new QPushButton();
  side->addWidget(mPreview);
  side->addWidget(mNameLabel);
  side->addWidget(mAuthorLabel);
  side->addWidget(mDescriptionLabel);
  side->addWidget(mDownloadButton);
  side->addStretch(1);
  body->addWidget(mSidebar);
  outer->addLayout(body, 1);

  // An emptied combo box signals index -1, which as a size_t would become a huge number, hence the
  // test. With mView as the context object, the connection ends together with the view.
  QObject::connect(mTypesPopUp, qOverload<int>(&QComboBox::currentIndexChanged), mView, [this](int index) {
    if (!mUpdatingFilters && index >= 0) selectTypeFilter(static_cast<size_t>(index));
  });
  QObject::connect(mSizesPopUp, qOverload<int>(&QComboBox::currentIndexChanged), mView, [this](int index) {
    if (!mUpdatingFilters && index >= 0) selectSizeFilter(static_cast<size_t>(index));
  });
  // A row counts within the filtered list, not within mItems: if just items 2 and 5 pass the
  // filters, row 1 is item 5. The comparison with mSelected spares a redraw when the item is
  // already selected.
  QObject::connect(mCollection, &QListWidget::currentRowChanged, mView, [this](int row) {
    if (mUpdatingFilters || row < 0) return;
    const Items_t arranged = arrangedObjects();
    if (static_cast<size_t>(row) < arranged.size() && arranged[row] != mSelected) {
      mSelected = arranged[row];
      selectionChanged();
    }
  });
  QObject::connect(mDownloadButton, &QPushButton::clicked, mView, [this] { downloadButtonClicked(); });
  updateConstraints();
  updateOverlayContainerView();
}

// ---- Modes ----

void OverlayBrowserViewController::showGauges() {
  // The mode must be set before showOverlayItems, which reads it for the messages, the layout, the
  // filters and the kind of search.
  mMode = kGauges;
  showOverlayItems();
}
void OverlayBrowserViewController::showTemplates() {
  mMode = kTemplates;
  showOverlayItems();
}
void OverlayBrowserViewController::showGraphs() {
  mMode = kGraphs;
  showOverlayItems();
}

// This and the three texts after it are empty optionals for a mode outside the table; callers that
// need a string turn that into an empty one.
std::optional<std::wstring> OverlayBrowserViewController::overlayBrowserTitleString() const {
  const ModeFacts_t* facts = Facts(mMode);
  return facts ? std::optional<std::wstring>(Text("Kavo", facts->title)) : std::nullopt;
}
std::optional<std::wstring> OverlayBrowserViewController::findingOverlayItemsString() const {
  const ModeFacts_t* facts = Facts(mMode);
  return facts ? std::optional<std::wstring>(Text("Kavo", facts->finding)) : std::nullopt;
}
std::optional<std::wstring> OverlayBrowserViewController::noOverlayItemsFoundString() const {
  const ModeFacts_t* facts = Facts(mMode);
  return facts ? std::optional<std::wstring>(Text("Kavo", facts->noneFound)) : std::nullopt;
}
std::optional<std::wstring> OverlayBrowserViewController::overlayBrowserRequiresInternetString() const {
  const ModeFacts_t* facts = Facts(mMode);
  return facts ? std::optional<std::wstring>(Text("Kavo", facts->requiresInternet)) : std::nullopt;
}
// 0 means that the mode has no facts; updateConstraints and updatePreview then take a width of
// 295.
double OverlayBrowserViewController::columnWidth() const {
  const ModeFacts_t* facts = Facts(mMode);
  return facts ? facts->columnWidth : 0;
}
double OverlayBrowserViewController::defaultSelectedItemAspectRatio() const {
  const ModeFacts_t* facts = Facts(mMode);
  return facts ? facts->aspectRatio : 0;
}

// Empties the page, shows the searching message and starts a search for the current mode. The view
// is built first, so that the updates find their widgets and the presenter gets a real view.
void OverlayBrowserViewController::showOverlayItems() {
  view();
  // A running download may still hold an old item. Without its handler, the end of that download
  // no longer redraws a page that has moved on to other items.
  for (const auto& item : mItems) item->setChangeHandler(nullptr);
  mItems.clear();
  mSelected.reset();
  // mDidError may still be set from an earlier search. That does no harm to the display, because
  // showsMessage and both message texts ask for mIsSearching first, and the answer overwrites the
  // error.
  mIsSearching = true;
  updateOverlayContainerView();
  updateConstraints();
  updateOverlayFilters();
  std::weak_ptr<bool> alive = mAlive;
  findOverlayItemsWithCompletionHandler([this, alive](Items_t items, int result) {
    if (alive.expired()) return;
    mIsSearching = false;
    // 0 is the one result that counts as success. On any other the received items are dropped, and
    // the list stays empty as it was cleared above.
    mDidError = result != 0;
    if (!mDidError) {
      mItems = std::move(items);
      for (const auto& item : mItems) {
        // The item owns this handler, so a shared pointer to the item inside it would form a cycle
        // and neither would ever be freed.
        std::weak_ptr<OverlayItem> weak = item;
        item->setChangeHandler([this, weak] {
          const std::shared_ptr<OverlayItem> changed = weak.lock();
          if (changed) updateItemView(changed);
          // Preview and button show the selected item alone, so a change of another item touches
          // no more than its own icon.
          if (changed == mSelected) {
            updatePreview();
            updateDownloadButton();
          }
        });
      }
      updateOverlayFilters();
    }
    // Needed above all after a failed search: the filters are not rebuilt then, and this call is
    // what replaces the searching message by the error.
    updateOverlayContainerView();
  });
  // The presenter is called without waiting for the search's completion; the page can come up with
  // the searching message and fill later.
  if (mPresenter) {
    mPresenter(mView, overlayBrowserTitleString().value_or(std::wstring()));
  }
}

// Turns the service's answer into items and hands them to the completion with a result number. A
// mode outside the table starts no search, and the completion is then not called.
void OverlayBrowserViewController::findOverlayItemsWithCompletionHandler(SearchCompletion_t completion) {
  if (!Facts(mMode)) return;
  hud::share::Manager_t::TaskHandle_t task;
  std::weak_ptr<bool> alive = mAlive;
  // A search whose answer holds an unreadable item ends without a result: its end is then
  // told as a failed search, so that the page leaves its searching message.
  const auto answered = std::make_shared<bool>(false);
  // Shares the answered flag with the lambda below, so that an end reported after the list was
  // delivered does nothing. This relies on the list coming before the final state: a success
  // reported without a list counts as a failure here. Intermediate states are ignored.
  const auto ended = [alive, answered, completion](hud::share::Task_t::State_t state) {
    using State_t = hud::share::Task_t::State_t;
    if (state != State_t::Failed && state != State_t::Cancelled && state != State_t::Succeeded) return;
    if (alive.expired() || *answered) return;
    *answered = true;
    completion({}, static_cast<int>(hud::share::ServerResult_t::BadStatus));
  };
  // The templates' and the gauges' lists alike: an item each, in the service's order, its
  // thumbnail asked for at once.
  const auto found = [this, alive, answered, completion](auto list, hud::share::ServerResult_t result) {
    if (alive.expired()) return;
    *answered = true;
    Items_t items;
    for (const auto& metadata : list) {
      items.push_back(std::make_shared<OverlayItem>(metadata));
      // The fetch starts before the page has set its change handler. Nothing is lost by that: a
      // picture already there is picked up by reloadCollection, and a later one comes in through
      // the handler.
      downloadThumbnail(items.back());
    }
    completion(std::move(items), static_cast<int>(result));
  };
  if (mMode == kTemplates) {
    sharingManager().FindTemplates(task, found, ended);
  } else {
    // Graphs are searched for as a type of gauge. Their items carry gauge metadata, so the data
    // type and size filters work for them as well.
    const auto type = mMode == kGraphs ? hud::share::Manager_t::GaugeType_t::Graph
                                       : hud::share::Manager_t::GaugeType_t::Gauge;
    sharingManager().FindGauges(task, type, found, ended);
  }
}

// The mark keeps a second request for the same picture from being queued while one is under way.
void OverlayBrowserViewController::downloadThumbnail(const std::shared_ptr<OverlayItem>& item) {
  if (!item->markDownloadingImage()) return;
  mThumbnails->load(item);
}

// ---- Filters ----

void OverlayBrowserViewController::updateOverlayFilters() {
  updateOverlayTypeFilters();
  updateOverlaySizeFilters();
}

// Builds the filters from the items at hand, so each one after the first matches at least one
// item. The first has no predicate and lets everything through. Positions in mTypeFilters and in
// the pop-up are the same, which is what lets an index stand for a filter.
void OverlayBrowserViewController::updateOverlayTypeFilters() {
  mTypeFilters.clear();
  if (mMode == kTemplates) {
    mTypeFilters.push_back({Text("crl", "IDS_CRL_ALL_ACTIVITIES"), nullptr});
    std::set<std::wstring> activities;  // code-unit order of the raw strings
    for (const auto& item : mItems) {
      if (const auto* templ = item->templateMetadata()) activities.insert(templ->Activity());
    }
    // Templates with the activities "b", "a" and "b" give three entries: all, "a" and "b". Their
    // order is that of the raw strings, so the translated names can appear unsorted. The predicate
    // copies the string because the set is gone when it runs.
    for (const std::wstring& activity : activities) {
      mTypeFilters.push_back({hud::LocalizedCategory(activity),
                              [activity](const OverlayItem& item) { return item.types().count(activity) != 0; }});
    }
  } else {
    mTypeFilters.push_back({Text("Clipwright", "all_data_types"), nullptr});
    // The set merges types that several gauges support, giving one entry for each, in the order
    // defined by the type's own comparison rather than by title.
    std::set<hud::WidgetType_t> types;
    for (const auto& item : mItems) {
      if (const auto* gauge = item->gaugeMetadata()) {
        for (const hud::WidgetType_t& type : hud::share::SupportedWidgetTypes(*gauge)) types.insert(type);
      }
    }
    for (const hud::WidgetType_t& type : types) {
      const std::wstring key = type.KeyString();
      mTypeFilters.push_back({hud::TitleStringForWidgetType(type),
                              [key](const OverlayItem& item) { return item.types().count(key) != 0; }});
    }
  }
  // Rebuilding puts the choice back to the entry for everything, since an old index could now mean
  // another filter or lie past the end.
  mTypeSelection = 0;
  OverlayFillFilterPopUp(mTypesPopUp, mTypeFilters, filtersEnabled(), mUpdatingFilters);
  updateOverlayItemFilterPredicate();
}

void OverlayBrowserViewController::updateOverlaySizeFilters() {
  mSizeFilters.clear();
  mSizeFilters.push_back({Text("Clipwright", "all_sizes"), nullptr});
  // The set drops repeats and sorts by number: gauges of sizes 3, 1 and 3 give the entries all,
  // small and large. Templates add no size, so their list holds the first entry alone.
  std::set<int> sizes;
  for (const auto& item : mItems) {
    if (item->gaugeMetadata()) sizes.insert(item->sizeDescriptor());
  }
  for (int size : sizes) {
    mSizeFilters.push_back({SizeName(size), [size](const OverlayItem& item) { return item.sizeDescriptor() == size; }});
  }
  mSizeSelection = 0;
  OverlayFillFilterPopUp(mSizesPopUp, mSizeFilters, filtersEnabled(), mUpdatingFilters);
  updateOverlayItemFilterPredicate();
}

void OverlayBrowserViewController::selectTypeFilter(size_t index) {
  if (OverlaySelectFilter(mTypesPopUp, mTypeFilters.size(), index, mTypeSelection)) updateOverlayItemFilterPredicate();
}

void OverlayBrowserViewController::selectSizeFilter(size_t index) {
  if (OverlaySelectFilter(mSizesPopUp, mSizeFilters.size(), index, mSizeSelection)) updateOverlayItemFilterPredicate();
}

// Works out the visible items anew at each call: those of mItems that pass both filters, in
// unchanged order. Grid rows are positions in this list, so anything that turns a row into an item
// must go through it.
OverlayBrowserViewController::Items_t OverlayBrowserViewController::arrangedObjects() const {
  Items_t arranged;
  // A selection past the end, as before the filters are built, means no filtering. Mixing the
  // predicate with nullptr makes the conditional yield a temporary, which the reference keeps
  // alive to the end of the method.
  const auto& type = mTypeSelection < mTypeFilters.size() ? mTypeFilters[mTypeSelection].filterPredicate : nullptr;
  const auto& size = mSizeSelection < mSizeFilters.size() ? mSizeFilters[mSizeSelection].filterPredicate : nullptr;
  for (const auto& item : mItems) {
    if (type && !type(*item)) continue;
    if (size && !size(*item)) continue;
    arranged.push_back(item);
  }
  return arranged;
}

// The order matters: reloading clears the grid and with it the current row, so selectionChanged
// has to come last to set the row again.
void OverlayBrowserViewController::updateOverlayItemFilterPredicate() {
  reloadCollection();
  const Items_t arranged = arrangedObjects();
  // The selection stays when it still passes; else the first remaining item is selected.
  if (!mSelected || std::find(arranged.begin(), arranged.end(), mSelected) == arranged.end()) {
    // With nothing left to select the pointer becomes null, which empties the preview and disables
    // the download button.
    mSelected = arranged.empty() ? nullptr : arranged.front();
  }
  selectionChanged();
}

void OverlayBrowserViewController::reloadCollection() {
  if (!mCollection) return;
  // Clearing and filling the list can move its current row. The flag keeps the row slot from
  // taking that as a click and changing mSelected in the middle of the rebuild.
  mUpdatingFilters = true;
  mCollection->clear();
  for (const auto& item : arrangedObjects()) {
    auto* entry = new QListWidgetItem(QString::fromStdWString(item->name()));
    // An item whose picture hasn't arrived gets a bare entry; updateItemView adds the icon later.
    if (item->thumbnail()) entry->setIcon(QPixmap::fromImage(*item->thumbnail()));
    // Every cell gets the same size, so the thumbnails stand in a regular grid whatever
    // the length of their names.
    entry->setSizeHint(mCollection->gridSize() - QSize(8, 0));
    mCollection->addItem(entry);
  }
  mUpdatingFilters = false;
}

// Replaces the one icon instead of reloading the grid, so the other entries and the current row
// stay as they are. An item hidden by the filters has no entry; its picture appears with the next
// reload.
void OverlayBrowserViewController::updateItemView(const std::shared_ptr<OverlayItem>& item) {
  if (!mCollection || !item->thumbnail()) return;
  const Items_t arranged = arrangedObjects();
  const auto found = std::find(arranged.begin(), arranged.end(), item);
  if (found == arranged.end()) return;
  if (QListWidgetItem* entry = mCollection->item(static_cast<int>(found - arranged.begin()))) {
    entry->setIcon(QPixmap::fromImage(*item->thumbnail()));
  }
}

std::shared_ptr<OverlayItem> OverlayBrowserViewController::selectedOverlayItem() const { return mSelected; }

void OverlayBrowserViewController::selectOverlayItem(size_t arrangedIndex) {
  const Items_t arranged = arrangedObjects();
  if (arrangedIndex >= arranged.size()) return;
  mSelected = arranged[arrangedIndex];
  selectionChanged();
}

// Brings grid, preview, button and message in line with mSelected; whoever changes mSelected by a
// choice or a filter calls this afterwards.
void OverlayBrowserViewController::selectionChanged() {
  if (mCollection) {
    const Items_t arranged = arrangedObjects();
    const auto found = std::find(arranged.begin(), arranged.end(), mSelected);
    mUpdatingFilters = true;
    // Row -1 clears the grid's selection; it is used when nothing is selected, because the list
    // holds no null item to be found.
    mCollection->setCurrentRow(found == arranged.end() ? -1 : static_cast<int>(found - arranged.begin()));
    mUpdatingFilters = false;
  }
  updatePreview();
  updateDownloadButton();
  updateOverlayContainerView();
}

// ---- What the page shows ----

bool OverlayBrowserViewController::showsMessage() const {
  return mIsSearching || mDidError || arrangedObjects().empty();
}

// Title and body have to test their cases in the same order to fit together. While searching, and
// when the service has no items at all, the title stays empty and the body carries the message.
std::wstring OverlayBrowserViewController::messageTitle() const {
  if (mIsSearching) return std::wstring();
  if (mDidError) return overlayBrowserRequiresInternetString().value_or(std::wstring());
  // The filters can exclude everything only in combination: with one small item of type A and one
  // large item of type B, choosing A and large leaves nothing. The body then suggests another
  // filter.
  if (!mItems.empty() && arrangedObjects().empty()) return noOverlayItemsFoundString().value_or(std::wstring());
  return std::wstring();
}

std::wstring OverlayBrowserViewController::messageBody() const {
  if (mIsSearching) return findingOverlayItemsString().value_or(std::wstring());
  if (mDidError) return Text("crl", "check_internet_connection");
  if (!mItems.empty() && arrangedObjects().empty()) return Text("Kavo", "select_different_filter_generic");
  if (mItems.empty()) return noOverlayItemsFoundString().value_or(std::wstring());
  return std::wstring();
}

// Before the view exists, the answer is derived from the state that would decide it.
bool OverlayBrowserViewController::sidebarHidden() const { return mSidebar ? mSidebar->isHidden() : showsMessage(); }

bool OverlayBrowserViewController::sizesPopUpHidden() const { return mSizesPopUp && mSizesPopUp->isHidden(); }

void OverlayBrowserViewController::updateOverlayContainerView() {
  if (!mContainer) return;
  const bool message = showsMessage();
  mMessageTitle->setText(QString::fromStdWString(messageTitle()));
  mMessageBody->setText(QString::fromStdWString(messageBody()));
  QWidget* shown = message ? mMessageView : static_cast<QWidget*>(mCollection);
  if (mContainer->currentWidget() != shown) mContainer->setCurrentWidget(shown);
  // isHidden reports the widget's own setting, also while the window isn't on screen yet;
  // isVisible would be false then and couldn't be compared with the wanted state.
  if (mSidebar->isHidden() != message) mSidebar->setHidden(message);
}

// Applies what depends on the mode alone. Templates have no size, so their size pop-up is hidden.
// The preview is computed from the column width and has to follow it.
void OverlayBrowserViewController::updateConstraints() {
  if (!mSizesPopUp) return;
  mSizesPopUp->setHidden(mMode == kTemplates);
  mSidebar->setFixedWidth(static_cast<int>(columnWidth() > 0 ? columnWidth() : 295));
  updatePreview();
}

// Sizes the preview from the thumbnail's shape, or the mode's while there is none. A graph without
// a picture gets 352 - 16 = 336 wide and 336 / 2.0 = 168 high; a gauge with a 200 by 100 picture
// gets 279 wide and, cut to a whole number, 139 high.
void OverlayBrowserViewController::updatePreview() {
  mPreviewRatio = defaultSelectedItemAspectRatio();
  mPreviewPriority = 900;
  const std::shared_ptr<QImage> thumbnail = mSelected ? mSelected->thumbnail() : nullptr;
  // A picture without height would lead to a division by zero, so the mode's ratio is kept for it.
  if (thumbnail && thumbnail->height() > 0) {
    mPreviewRatio = static_cast<double>(thumbnail->width()) / thumbnail->height();
    mPreviewPriority = 1;
  }
  // Ratio and priority are already stored here, so they are up to date even without a view.
  if (!mPreview) return;
  const int width = static_cast<int>(columnWidth() > 0 ? columnWidth() : 295) - 16;
  const int height = mPreviewRatio > 0 ? static_cast<int>(width / mPreviewRatio) : width;
  mPreview->setFixedSize(width, height);
  mPreview->setPixmap(thumbnail ? QPixmap::fromImage(thumbnail->scaled(width, height, Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation))
                                : QPixmap());
  mNameLabel->setText(mSelected ? QString::fromStdWString(mSelected->name()) : QString());
  mAuthorLabel->setText(mSelected ? QString::fromStdWString(mSelected->author()) : QString());
  std::wstring details = mSelected ? mSelected->description() : std::wstring();
  // A gauge has no activity and a template no size, so at most one of these two lines is added; a
  // size without a name adds none.
  if (mSelected && !mSelected->sizeString().empty()) details += L"\n" + mSelected->sizeString();
  if (mSelected && !mSelected->activityString().empty()) details += L"\n" + mSelected->activityString();
  mDescriptionLabel->setText(QString::fromStdWString(details));
}

void OverlayBrowserViewController::updateDownloadButton() {
  if (!mDownloadButton) return;
  // Without a selection the button is disabled and shows the plain download text.
  mDownloadButton->setEnabled(mSelected && mSelected->downloadButtonEnabled());
  mDownloadButton->setText(QString::fromStdWString(mSelected ? mSelected->downloadButtonTitle()
                                                             : Text("Clipwright", "download_command")));
  // Drawn with a border while the item can still be downloaded.
  mDownloadButton->setFlat(mSelected && mSelected->isDownloaded());
}

// ---- Downloads ----

bool OverlayBrowserViewController::isPlainFolderName(const std::wstring& guid) {
  if (guid.empty() || guid == L"." || guid == L"..") return false;
  // The length 3 is given because the set ends in a null character: built from the literal alone,
  // the string would stop after the backslash. So "a/b" is refused, while "..a" passes as an
  // ordinary name.
  return guid.find_first_of(std::wstring(L"/\\\0", 3)) == std::wstring::npos;
}

// Downloads the selected item and adds the files it brings to the catalogue. The item is taken
// once at the start and captured by the completion, so the result goes to it even if the selection
// or the whole list has changed by then.
void OverlayBrowserViewController::downloadButtonClicked() {
  const std::shared_ptr<OverlayItem> item = mSelected;
  if (!item) return;
  const auto* gauge = item->gaugeMetadata();
  const auto* templ = item->templateMetadata();
  if (!gauge && !templ) return;
  const std::wstring guid = gauge ? gauge->Guid() : templ->Guid();
  if (!isPlainFolderName(guid)) {
    // The folder is named by the guid: one that is no plain name would land elsewhere.
    std::cerr << "WARNING the overlay \"" << base::string::ToUtf8(item->name())
              << "\" has a bundle id that is no plain folder name; it is not downloaded." << std::endl;
    return;
  }
  // Set before the task starts, so the change handler shows the running state first and the
  // completion's values come after it.
  item->setIsDownloading(true);
  const std::wstring base = gauge ? hud::DownloadedWidgetsPath() : hud::DownloadedTemplatesPath();
  // The separator is added only where it is missing: "/x" and "/x/" with the guid "g1" both give
  // "/x/g1", and an empty base gives just "g1".
  const std::wstring destination = base + (base.empty() || base.back() == L'/' ? L"" : L"/") + guid;
  std::weak_ptr<bool> alive = mAlive;
  const bool isGauge = gauge != nullptr;
  const auto completion = [this, alive, item, destination, isGauge](bool success) {
    if (alive.expired()) return;
    if (isGauge) {
      addGaugesInFolder(destination);
    } else {
      addTemplatesInFolder(destination);
    }
    item->setIsDownloading(false);
    // After a failure this is false, so the button's title returns to the download command.
    item->setIsDownloaded(success);
    if (!success) {
      const std::wstring text = base::string::FromUtf8(base::string::Resource(
          "Kavo", "failed_to_download", __FILE__, __LINE__, base::string::ToUtf8(item->name())));
      // The box is opened without waiting, so the completion can return while it is still on
      // screen. It therefore has to live on the heap, and it deletes itself when closed.
      auto* box = new QMessageBox(QMessageBox::Warning, QString(), QString::fromStdWString(text), QMessageBox::Ok,
                                  mView ? mView->window() : nullptr);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->setWindowModality(Qt::WindowModal);
      box->open();
    }
  };
  hud::share::Manager_t::TaskHandle_t task;
  const auto noState = [](hud::share::Task_t::State_t) {};
  const auto noProgress = [](float) {};
  if (gauge) {
    sharingManager().DownloadGauge(task, *gauge, destination, completion, noState, noProgress);
  } else {
    sharingManager().DownloadTemplate(task, *templ, destination, completion, noState, noProgress);
  }
}

// Adds each gauge file found below the folder and then moves the catalogue to the first one that
// was accepted. A null from the catalogue is passed over, and if no file was accepted its category
// stays. Without a catalogue, the files simply remain on disk.
void OverlayBrowserViewController::addGaugesInFolder(const std::wstring& folder) {
  if (!mCatalogue) return;
  std::shared_ptr<OverlayGaugeItem> first;
  for (const std::wstring& path : base::file::RecursiveFindFile(folder, std::wstring(L".cwg"), 50, {})) {
    std::shared_ptr<OverlayGaugeItem> item = mCatalogue->addGaugeFileAtPath(path);
    if (!first && item) first = item;
  }
  if (first) mCatalogue->changeCategorySelectionForGaugeItem(first);
}

// The same walk for template files, which differ in their ending and in the catalogue calls.
void OverlayBrowserViewController::addTemplatesInFolder(const std::wstring& folder) {
  if (!mCatalogue) return;
  std::shared_ptr<OverlayTemplateItem> first;
  for (const std::wstring& path : base::file::RecursiveFindFile(folder, std::wstring(L".cwt"), 50, {})) {
    std::shared_ptr<OverlayTemplateItem> item = mCatalogue->addTemplateAtPath(path);
    if (!first && item) first = item;
  }
  if (first) mCatalogue->changeCategorySelectionForTemplateItem(first);
}
