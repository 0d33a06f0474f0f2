// The overlay browser under the offscreen platform against a local sharing service on
// 127.0.0.1: the service's order kept, the type, activity and size filters, the messages of
// each state with the side bar hidden, the preview's proportions before and after the
// thumbnail, queued downloads with their own button states, a failed download, a bundle
// without overlay files, and guids and thumbnail addresses that are refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_OverlayBrowserViewController.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "HUD_ShareRequests.h"
#include "HUD_ValueDataType.h"
#include "HUD_WidgetType.h"
#include "HUD_WidgetFolders.h"
#include "NETWORK_Http.h"
#include "TLX_AlertDriver.h"
#include "TLX_Application.h"
#include "TLX_HttpServer.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace cw_overlay_browser_test {

namespace fs = std::filesystem;
using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Takes the table as well as the key, because the browser's messages come from several tables, and
// returns a wide string as the page's own accessors do.
std::wstring Text(const char* table, const char* key) {
  return base::string::FromUtf8(base::string::Resource(table, key, __FILE__, __LINE__));
}

// Runs Qt's queue and the application's run loop until the condition holds, and returns false once
// the time is up. The condition is tested first, so one that already holds returns true without
// handling an event.
bool RunUntil(const std::function<bool()>& done, int seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents();
    // At most 5 ms are spent waiting here, so Qt events and the condition are looked at again soon
    // even if this loop has nothing to do.
    fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now() + std::chrono::milliseconds(5));
  }
  return true;
}

// Encodes a plain picture in memory. Its proportions are what matters: the service's 300 by 100
// thumbnail gives a preview ratio of 3.
std::string Png(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A zip archive of (name, contents) entries, written by python's zipfile module.
std::string Zip(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& entries) {
  // The script and the archive have fixed names, so two bundles of one test need different folders
  // or the second would overwrite the first.
  fs::create_directories(folder);
  std::string script = "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n";
  // Names and contents are pasted between single quotes as they are, so callers must pass text
  // without quotes, backslashes or line breaks.
  for (const auto& [name, data] : entries) script += "    z.writestr('" + name + "', '" + data + "')\n";
  // Python does not accept a with block without a statement, so an empty archive needs this line.
  if (entries.empty()) script += "    pass\n";
  // The temporary stream is destroyed at the end of the statement, which writes and closes the
  // script before python is started.
  std::ofstream(folder / "make.py") << script;
  const fs::path archive = folder / "bundle.zip";
  // An expectation and not an assertion, because a gtest assertion cannot be used in a function
  // that returns a value.
  EXPECT_EQ(0, tlx::test::Spawn({"/usr/bin/python3", (folder / "make.py").string(), archive.string()}));
  std::ifstream in(archive, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One search entry of the service.
std::string Gauge(int id, const std::string& guid, const std::string& name, const std::string& size,
                  const std::string& types, const std::string& thumbnail = "") {
  // The types argument goes into the array unchanged, so the caller supplies the quotes and
  // commas, as in "speed", "heartRate" with its quotes. The other strings are quoted here and must
  // not contain quotes or backslashes.
  return "{\"id\": " + std::to_string(id) + ", \"overlayId\": \"" + guid + "\", \"owner\": \"Ann\", \"name\": \"" +
         name + "\", \"description\": \"d\", \"thumbnail\": \"" + thumbnail + "\", \"size\": \"" + size +
         "\", \"valueTypes\": [" + types + "]}";
}
std::string Template(int id, const std::string& guid, const std::string& name, const std::string& activity) {
  // Carries an activity where a gauge has a size and value types, and its thumbnail address is
  // always empty.
  return "{\"id\": " + std::to_string(id) + ", \"overlayId\": \"" + guid + "\", \"owner\": \"Bo\", \"name\": \"" + name +
         "\", \"description\": \"d\", \"thumbnail\": \"\", \"activity\": \"" + activity + "\"}";
}

// Serves searches, download addresses, bundles and one thumbnail from memory, and points the
// client at itself through the user defaults for as long as it lives.
class Service_t {
 public:
  Service_t() : server([this](const HttpRequest_t& request) { return Answer(request); }) {
    // Has to be set before the page sends its first request, as the root address is what leads
    // that request to this server.
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(server.Url("/KavoServlet/")),
                                              hud::share::scNonReleaseRootUrlKey);
  }
  // The defaults are shared by the whole process, so the entry is taken out again; otherwise later
  // tests would be sent to a server that is gone.
  ~Service_t() { fnd::UserDefaults_t::Standard().RemoveObject(hud::share::scNonReleaseRootUrlKey); }

  HttpReply_t Answer(const HttpRequest_t& request) {
    // Held for the whole answer, so a request sees either the old or the new content of a test's
    // change and not a mixture.
    std::lock_guard<std::mutex> lock(mutex);
    // rfind with position 0 is a prefix test. The query behind it is ignored, so gauges, templates
    // and graphs all get whatever the test has stored.
    if (request.target.rfind("/KavoServlet/Search", 0) == 0) return search;
    const std::string download = "/KavoServlet/Download?guid=";
    if (request.target.rfind(download, 0) == 0) {
      // A download takes two steps: the request for guid g2 is answered with an address ending in
      // /b/g2, and the client then fetches the bundle from there.
      return HttpReply_t(200, R"({"payload": ")" + server.Url("/b/" + request.target.substr(download.size())) + "\"}");
    }
    if (request.target.rfind("/b/", 0) == 0) {
      // Cuts off the three characters of "/b/" to get the guid. A guid without a stored bundle is
      // answered with 404, which is how a test gets a failed download.
      const auto found = bundles.find(request.target.substr(3));
      return found == bundles.end() ? HttpReply_t(404) : found->second;
    }
    if (request.target == "/thumb.png") return HttpReply_t(200, thumbnail, {{"Content-Type", "image/png"}}, thumbnailHoldMs);
    return HttpReply_t(404);
  }
  // The paths requested so far, used to show that something was not asked for.
  std::vector<std::string> Targets() {
    std::vector<std::string> targets;
    for (const auto& request : server.Requests()) targets.push_back(request.target);
    return targets;
  }

  // Guards the answers below, which tests change while the server is already running. Do not hold
  // it while waiting for the page, because Answer needs it too.
  std::mutex mutex;
  HttpReply_t search{200, "[]"};
  std::map<std::string, HttpReply_t> bundles;
  std::string thumbnail = Png(300, 100);
  int thumbnailHoldMs = 0;
  // Declared last so that it is built after the answers its handler reads and is stopped before
  // they are destroyed.
  HttpServer_t server;
};

// Records the paths the page hands over and returns null in place of an item, so nothing is added
// to a real catalogue.
struct Catalogue_t : OverlayBrowserCatalogueIntf_t {
  std::shared_ptr<OverlayGaugeItem> addGaugeFileAtPath(const std::wstring& path) override {
    gauges.push_back(base::string::ToUtf8(path));
    return nullptr;
  }
  std::shared_ptr<OverlayTemplateItem> addTemplateAtPath(const std::wstring& path) override {
    templates.push_back(base::string::ToUtf8(path));
    return nullptr;
  }
  void changeCategorySelectionForGaugeItem(const std::shared_ptr<OverlayGaugeItem>&) override {}
  void changeCategorySelectionForTemplateItem(const std::shared_ptr<OverlayTemplateItem>&) override {}
  std::vector<std::string> gauges;
  std::vector<std::string> templates;
};

// Puts a fresh page in front of the local service for each test. The service and the catalogue are
// declared before the page and so outlive it.
struct OverlayBrowser : ::testing::Test {
  Service_t service;
  Catalogue_t catalogue;
  tlx::test::TempFolder_t scratch{"cw_overlay_browser_"};
  std::unique_ptr<OverlayBrowserViewController> page;
  std::vector<std::wstring> pushed;

  void SetUp() override {
    page = std::make_unique<OverlayBrowserViewController>();
    page->setCatalogue(&catalogue);
    // Takes the place of the navigation: the page's widget is not shown anywhere, and its title is
    // kept for comparison.
    page->setPresenter([this](QWidget*, const std::wstring& title) { pushed.push_back(title); });
    // A fixed size makes the layout repeatable; at this width the three items of the grid check
    // fit into one row.
    page->view()->resize(900, 600);
  }
  void TearDown() override {
    // The page goes first, while the service and catalogue it uses still exist. Events it left in
    // the queue are then handled here and not in the next test.
    page.reset();
    QApplication::processEvents();
  }
  // Stores the answer, starts the search of the given mode (0 gauges, 1 templates, 2 graphs),
  // checks the state while it runs and waits for its end. Later checks can therefore read the
  // finished state at once.
  void Search(const std::string& body, int mode, int status = 200) {
    {
      // The lock ends with this block. Kept any longer, it would block the server's answer and the
      // wait below would run out.
      std::lock_guard<std::mutex> lock(service.mutex);
      service.search = HttpReply_t(status, body);
    }
    if (mode == 0) page->showGauges();
    if (mode == 1) page->showTemplates();
    if (mode == 2) page->showGraphs();
    // The answer cannot have been taken in yet, as the main loop has not run since the start, so
    // the searching message must be up, with no title.
    EXPECT_TRUE(page->isSearchingOverlays());
    EXPECT_TRUE(page->showsMessage());
    EXPECT_TRUE(page->messageTitle().empty());
    EXPECT_EQ(page->messageBody(), *page->findingOverlayItemsString());
    // A failed assertion leaves this function but not the calling test, which goes on with its own
    // checks.
    ASSERT_TRUE(RunUntil([this] { return !page->isSearchingOverlays(); }));
  }
  std::vector<std::wstring> Names(const OverlayBrowserViewController::Items_t& items) {
    std::vector<std::wstring> names;
    for (const auto& item : items) names.push_back(item->name());
    return names;
  }
  std::vector<std::wstring> FilterNames(const OverlayBrowserViewController::Filters_t& filters) {
    std::vector<std::wstring> names;
    for (const auto& filter : filters) names.push_back(filter.name);
    return names;
  }
  // The page's pop-up that lists exactly the filters' names, or null.
  QComboBox* PopUpOf(const OverlayBrowserViewController::Filters_t& filters) {
    // Finds the pop-up by its entries, which must match in number, order and text, so the test
    // does not depend on widget names. Two pop-ups with equal lists would give the first one.
    for (QComboBox* popUp : page->view()->findChildren<QComboBox*>()) {
      std::vector<std::wstring> texts;
      for (int i = 0; i < popUp->count(); ++i) texts.push_back(popUp->itemText(i).toStdWString());
      if (texts == FilterNames(filters)) return popUp;
    }
    return nullptr;
  }
};

TEST_F(OverlayBrowser, ItemsKeepTheServiceOrderAndFiltersFollowThem) {
  // The service sends ids 9, 7 and 5. Sorting ascending by id or by name would put Five first, so
  // the expected order shows that the answer was not sorted that way.
  Search("[" + Gauge(9, "g9", "Nine", "large", "\"power\"") + "," + Gauge(7, "g7", "Seven", "small", "\"speed\"") +
             "," + Gauge(5, "g5", "Five", "small", "\"speed\", \"heartRate\"") + "]",
         0);
  EXPECT_EQ(pushed, std::vector<std::wstring>{Text("Kavo", "gauge_browser")});
  EXPECT_EQ(Names(page->overlayItems()), (std::vector<std::wstring>{L"Nine", L"Seven", L"Five"}));
  EXPECT_FALSE(page->showsMessage());
  EXPECT_FALSE(page->sidebarHidden());
  EXPECT_FALSE(page->sizesPopUpHidden());
  EXPECT_TRUE(page->filtersEnabled());
  // The items stand in a regular grid whatever the length of their names.
  {
    // Item rectangles mean something only after a layout, so the view is shown and its events
    // handled before they are read.
    page->view()->show();
    QApplication::processEvents();
    auto* collection = page->view()->findChild<QListWidget*>();
    ASSERT_NE(collection, nullptr);
    // Asserted because the lines below use items 0 to 2 and would otherwise work with null.
    ASSERT_EQ(collection->count(), 3);
    const QRect first = collection->visualItemRect(collection->item(0));
    const QRect second = collection->visualItemRect(collection->item(1));
    const QRect third = collection->visualItemRect(collection->item(2));
    EXPECT_EQ(second.size(), first.size());
    EXPECT_EQ(third.size(), first.size());
    EXPECT_EQ(second.top(), first.top());
    // Neighbours are exactly one grid cell apart, so the step comes from the grid and not from the
    // width of an item's name.
    EXPECT_EQ(second.left() - first.left(), collection->gridSize().width());
    EXPECT_EQ(third.left() - second.left(), collection->gridSize().width());
    page->view()->hide();
  }
  // Types: "all", then the kinds offered, ascending.
  const auto types = FilterNames(page->overlayTypeFilters());
  const auto title = [](hud::ValueDataType_t type) { return hud::TitleStringForWidgetType(hud::WidgetType_t(type)); };
  // The service names power first and speed twice; the list has speed before power and holds each
  // kind once.
  EXPECT_EQ(types, (std::vector<std::wstring>{Text("Clipwright", "all_data_types"), title(hud::ValueDataType_t::speed),
                                              title(hud::ValueDataType_t::power),
                                              title(hud::ValueDataType_t::heartRate)}));
  // Medium is missing because no item has that size, and small comes before large although the
  // large item was sent first.
  EXPECT_EQ(FilterNames(page->overlaySizeFilters()),
            (std::vector<std::wstring>{Text("Clipwright", "all_sizes"), Text("Common", "small"), Text("Common", "large")}));
  // The pop-ups list the filters, enabled, and follow a selection made by the page.
  QComboBox* const typesPopUp = PopUpOf(page->overlayTypeFilters());
  QComboBox* const sizesPopUp = PopUpOf(page->overlaySizeFilters());
  ASSERT_NE(typesPopUp, nullptr);
  ASSERT_NE(sizesPopUp, nullptr);
  EXPECT_TRUE(typesPopUp->isEnabled());
  EXPECT_TRUE(sizesPopUp->isEnabled());
  // The first item is selected; a size filter that drops it selects the first remaining one.
  EXPECT_EQ(page->selectedOverlayItem()->name(), L"Nine");
  // Index 0 is "all sizes", so 1 means small. That drops Nine, which was selected, and the
  // selection moves on to Seven.
  page->selectSizeFilter(1);
  EXPECT_EQ(sizesPopUp->currentIndex(), 1);
  EXPECT_EQ(Names(page->arrangedObjects()), (std::vector<std::wstring>{L"Seven", L"Five"}));
  EXPECT_EQ(page->selectedOverlayItem()->name(), L"Seven");
  // Index 3 is heart rate. Both filters apply together: of the small items Seven and Five, only
  // Five offers it.
  page->selectTypeFilter(3);
  EXPECT_EQ(typesPopUp->currentIndex(), 3);
  EXPECT_EQ(Names(page->arrangedObjects()), std::vector<std::wstring>{L"Five"});
  EXPECT_EQ(page->selectedOverlayItem()->name(), L"Five");
  // Small and power: nothing passes.
  page->selectTypeFilter(2);
  // Index 2 is power, which only Nine offers, and Nine is large, so the two filters exclude
  // everything between them.
  EXPECT_TRUE(page->arrangedObjects().empty());
  EXPECT_TRUE(page->showsMessage());
  EXPECT_TRUE(page->sidebarHidden());
  // Unlike an empty search result, an empty filter result has a title and advises another filter.
  EXPECT_EQ(page->messageTitle(), Text("Kavo", "no_gauges_found"));
  EXPECT_EQ(page->messageBody(), Text("Kavo", "select_different_filter_generic"));
  // Both back on "all": everything.
  page->selectTypeFilter(0);
  page->selectSizeFilter(0);
  EXPECT_EQ(page->arrangedObjects().size(), 3u);
  EXPECT_FALSE(page->sidebarHidden());
}

TEST_F(OverlayBrowser, TemplatesFilterByRawActivityAndHaveNoSizes) {
  // Two of the three activities are equal, so the type list gets two entries besides "all", and
  // the stored order Trail, Road, Fast can be told from a sorted one.
  Search("[" + Template(3, "t3", "Trail", "Running") + "," + Template(2, "t2", "Road", "Cycling") + "," +
             Template(1, "t1", "Fast", "Running") + "]",
         1);
  EXPECT_TRUE(page->sizesPopUpHidden());
  // Templates carry no size, so the list shrinks to its "all" entry and the pop-up is hidden.
  EXPECT_EQ(FilterNames(page->overlaySizeFilters()), std::vector<std::wstring>{Text("Clipwright", "all_sizes")});
  const auto types = FilterNames(page->overlayTypeFilters());
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0], Text("crl", "IDS_CRL_ALL_ACTIVITIES"));
  page->selectTypeFilter(2);  // "Running" after "Cycling" in code-unit order
  EXPECT_EQ(Names(page->arrangedObjects()), (std::vector<std::wstring>{L"Trail", L"Fast"}));
  // Minus one stands for an item without a size.
  EXPECT_EQ(page->overlayItems()[0]->sizeDescriptor(), -1);
  EXPECT_EQ(page->columnWidth(), 416);
}

TEST_F(OverlayBrowser, NothingFoundAndServerErrorsShowTheirMessages) {
  // An empty list is a successful search: there is a message without a title, and nothing to
  // filter.
  Search("[]", 2);
  EXPECT_TRUE(page->showsMessage());
  EXPECT_TRUE(page->sidebarHidden());
  EXPECT_TRUE(page->messageTitle().empty());
  EXPECT_EQ(page->messageBody(), Text("Kavo", "no_graphs_found"));
  EXPECT_FALSE(page->filtersEnabled());

  // The body is well-formed JSON on purpose; the status 500 alone has to make the search fail, and
  // no item may come from the body.
  Search(R"([{"id": 1}])", 0, 500);
  EXPECT_TRUE(page->didErrorWithServer());
  EXPECT_TRUE(page->overlayItems().empty());
  EXPECT_TRUE(page->sidebarHidden());
  EXPECT_EQ(page->messageTitle(), Text("Kavo", "gauge_browser_requires_internet"));
  EXPECT_EQ(page->messageBody(), Text("crl", "check_internet_connection"));

  // An answer holding an item that cannot be read brings no list: the page shows the failed
  // search rather than its searching message for ever.
  struct Case_t {
    // A mode for Search and the key of the title that mode shows on failure; the body text is the
    // same for the three.
    int mode;
    const char* title;
  };
  for (const Case_t& c : {Case_t{0, "gauge_browser_requires_internet"}, Case_t{1, "template_browser_requires_internet"},
                          Case_t{2, "graph_browser_requires_internet"}}) {
    // The status is 200 here, but the id is a string. Search also checks that the previous round's
    // failure title has given way to the searching message, so each round starts from a clean
    // state.
    Search(R"([{"id": "x"}])", c.mode);
    EXPECT_TRUE(page->didErrorWithServer()) << c.mode;
    EXPECT_TRUE(page->overlayItems().empty()) << c.mode;
    EXPECT_TRUE(page->sidebarHidden()) << c.mode;
    EXPECT_EQ(page->messageTitle(), Text("Kavo", c.title)) << c.mode;
    EXPECT_EQ(page->messageBody(), Text("crl", "check_internet_connection")) << c.mode;
  }
}

TEST_F(OverlayBrowser, ThePreviewTakesTheModeRatioThenTheThumbnails) {
  {
    std::lock_guard<std::mutex> lock(service.mutex);
    // Holding the picture back for 300 ms leaves time to look at the preview before it arrives.
    service.thumbnailHoldMs = 300;
  }
  Search("[" + Gauge(2, "g2", "Wide", "medium", "\"speed\"", service.server.Url("/thumb.png")) + "," +
             Gauge(1, "g1", "Local", "medium", "\"speed\"", "file:///etc/passwd") + "]",
         2);
  // Still without a picture, so the ratio is the one that belongs to the graph mode.
  EXPECT_DOUBLE_EQ(page->previewAspectRatio(), 2.0);
  EXPECT_EQ(page->previewWidthPriority(), 900);
  ASSERT_TRUE(RunUntil([this] { return page->selectedOverlayItem()->thumbnail() != nullptr; }));
  // The picture is 300 by 100, hence 3; the width priority drops from 900 to 1 together with the
  // change.
  EXPECT_DOUBLE_EQ(page->previewAspectRatio(), 3.0);
  EXPECT_EQ(page->previewWidthPriority(), 1);
  // The other item's picture is not fetched from a file address: it keeps the default.
  page->selectOverlayItem(1);
  EXPECT_DOUBLE_EQ(page->previewAspectRatio(), 2.0);
  // Nor was the file address turned into a request to the service.
  for (const std::string& target : service.Targets()) EXPECT_EQ(target.find("passwd"), std::string::npos);
  EXPECT_FALSE(page->overlayItems()[1]->thumbnail());
}

TEST_F(OverlayBrowser, DownloadsQueueFollowTheirItemsAndReachTheCatalogue) {
  {
    std::lock_guard<std::mutex> lock(service.mutex);
    // The 200 ms keep the first download running while the second is requested. The gauge lies in
    // a subfolder so that the path inside the archive can be checked too; the other bundle holds
    // no gauge, and g3 has none stored at all.
    service.bundles["g2"] = HttpReply_t(200, Zip(scratch.Path() / "a", {{"Sub/Two.cwg", "{}"}}), {}, 200);
    service.bundles["g1"] = HttpReply_t(200, Zip(scratch.Path() / "b", {{"readme.txt", "no gauge"}}));
  }
  Search("[" + Gauge(3, "g3", "Broken", "small", "\"speed\"") + "," + Gauge(2, "g2", "Two", "small", "\"speed\"") +
             "," + Gauge(1, "g1", "Empty", "small", "\"speed\"") + "]",
         0);
  // A copy of the list, so the items can be followed by index whatever is selected later.
  const auto items = page->overlayItems();
  page->selectOverlayItem(1);
  page->downloadButtonClicked();
  page->selectOverlayItem(2);
  // Requested while the first is still under way; both items count as downloading from the moment
  // of the press, even if one of them has to wait.
  page->downloadButtonClicked();
  EXPECT_TRUE(items[1]->isDownloading());
  EXPECT_TRUE(items[2]->isDownloading());
  // The button reflects the selected item, here the one at index 2, and not the downloads as a
  // whole.
  EXPECT_FALSE(page->downloadButton()->isEnabled());
  EXPECT_EQ(page->downloadButton()->text().toStdWString(), Text("Clipwright", "downloading_status"));
  ASSERT_TRUE(RunUntil([&] { return !items[1]->isDownloading() && !items[2]->isDownloading(); }));
  EXPECT_TRUE(items[1]->isDownloaded());
  // A bundle without a gauge file still counts as downloaded; it just adds nothing to the
  // catalogue.
  EXPECT_TRUE(items[2]->isDownloaded());
  EXPECT_EQ(page->downloadButton()->text().toStdWString(), Text("Clipwright", "downloaded_status"));
  EXPECT_TRUE(page->downloadButton()->isFlat());
  // Only the gauge file went to the catalogue, from the bundle's own folder.
  ASSERT_EQ(catalogue.gauges.size(), 1u);
  // The path is the download folder, then the guid, then the path inside the archive. The
  // separator is added only if the folder does not already end in one.
  EXPECT_EQ(catalogue.gauges[0], base::string::ToUtf8(hud::DownloadedWidgetsPath()) +
                                     (base::string::ToUtf8(hud::DownloadedWidgetsPath()).back() == '/' ? "" : "/") +
                                     "g2/Sub/Two.cwg");
  // A bundle the service cannot give: the alert, the item can be downloaded again.
  page->selectOverlayItem(0);
  EXPECT_TRUE(page->downloadButton()->isEnabled());
  EXPECT_EQ(page->downloadButton()->text().toStdWString(), Text("Clipwright", "download_command"));
  // Guid g3 has no stored bundle, so the address is given out but fetching from it ends in 404.
  page->downloadButtonClicked();
  ASSERT_TRUE(RunUntil([&] { return !items[0]->isDownloading(); }));
  EXPECT_FALSE(items[0]->isDownloaded());
  // The alert is waited for separately, because the item may stop downloading before the box is
  // visible. Asserted since the box is used right after.
  ASSERT_TRUE(RunUntil([] { return tlx::test::VisibleMessageBox() != nullptr; }, 5));
  QMessageBox* box = tlx::test::VisibleMessageBox();
  EXPECT_NE(box->text().toStdWString().find(L"Broken"), std::wstring::npos);
  // Closed here so that it does not stay open over the following tests.
  box->close();
  EXPECT_TRUE(items[0]->downloadButtonEnabled());
}

TEST_F(OverlayBrowser, GuidsThatAreNoPlainNameAreRefusedBeforeAnyRequest) {
  // The guid becomes a folder name under the download folder, as in g2/Sub/Two.cwg. An empty name,
  // the dot names and names with either kind of slash could point to another place, so none of
  // them may pass.
  for (const wchar_t* guid : {L"", L"..", L".", L"a/b", L"../x", L"a\\b"}) {
    EXPECT_FALSE(OverlayBrowserViewController::isPlainFolderName(guid)) << base::string::ToUtf8(guid);
  }
  EXPECT_TRUE(OverlayBrowserViewController::isPlainFolderName(L"6F1C-77A0"));
  // The item is still listed and, being the first, selected; the refusal comes at the press of the
  // download button.
  Search("[" + Gauge(1, "../../escape", "Escape", "small", "\"speed\"") + "]", 0);
  // Counted after the search has finished, so any increase would have to come from the download.
  const size_t requests = service.Targets().size();
  page->downloadButtonClicked();
  // The refused item does not enter the downloading state even for a moment, since no event has
  // been handled since the press.
  EXPECT_FALSE(page->overlayItems()[0]->isDownloading());
  RunUntil([] { return false; }, 0);
  EXPECT_EQ(service.Targets().size(), requests);
}

}  // namespace cw_overlay_browser_test
