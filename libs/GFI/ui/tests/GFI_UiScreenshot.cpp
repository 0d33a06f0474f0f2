// Shows the collection's outline or the smart-list rules window on a real X server (run
// under xvfb-run) over a data store of its own, and saves a screenshot for a person to
// look at.
//   outline  My Collection with a trip (hub, travel days, day lists), smart lists and
//            Unlisted Data, one folder expanded and a name being edited;
//   rules    the rules window with a date rule, a geocache rule with its comparison and a
//            symbol rule with its image.
// Usage: gfi_ui_screenshot outline|rules <output.png>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "GFI_AppDatabase.h"
#include "GFI_CocoaMyCollection.h"
#include "GFI_Identifiers.h"
#include "GFI_ListCriteria.h"
#include "GFI_OutlineModel.h"
#include "GFI_SmartListPropertiesController.h"
#include "TLX_ProgramArguments.h"
#include "WIN_ResourceString.h"

namespace gfi_ui_screenshot {

// There is no host to update here, so both notifications are ignored.
struct Listener_t : GFISmartListListener {
  void refreshListData() override {}
  void notifyListDataChange() override {}
};

// Adds the folder first and moves it under its parent afterwards; with gcAllData as parent it
// stays where AddFolder put it. The id returned serves as the parent of later calls.
int Folder(gfi::AppDatabase_t& store, const wchar_t* name, gfi::Folder_t::FolderType_t type, int parent) {
  const int id = store.AddFolder(gfi::Folder_t(gdb::Name_t(name), type));
  if (parent != gfi::gcAllData) store.MoveFolderToIndexInFolder(id, parent, -1);
  return id;
}

// Takes the list by reference, so a TripDayList_t reaches AddList as its own type.
int List(gfi::AppDatabase_t& store, const gfi::List_t& list, int parent) {
  const int id = store.AddList(list);
  if (parent != gfi::gcAllData) store.MoveListToIndexInFolder(id, parent, -1);
  return id;
}

// Saves a grab of the screen once the window is drawn (enough colours on the screen).
int Shoot(ak::Application_t& application, QWidget& window, const QString& output, std::function<void()> ready) {
  // The timer's handler writes to these locals by reference, which works because Run() does not
  // return before the handler has called Terminate().
  bool saved = false;
  int colours = 0;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ++tries;
    if (!window.isVisible()) return;
    // Ticks come every 100 ms: ready runs at about 0.3 s, and the first grab waits until about 0.6
    // s so that whatever ready opened can be drawn.
    if (tries == 3 && ready) ready();
    if (tries < 6) return;
    // Window 0 stands for the whole screen, so the shot shows what the X server really displays.
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    std::set<QRgb> seen;
    for (int y = 0; y < shot.height(); y += 2) {
      for (int x = 0; x < shot.width(); x += 2) seen.insert(shot.pixel(x, y));
    }
    colours = static_cast<int>(seen.size());
    // Fewer than 16 colours among the sampled pixels counts as not drawn yet, and the next tick
    // tries again. From tick 200, about 20 s, the shot is saved regardless: with 3 colours the
    // file is still written, but the result is 1.
    if (colours < 16 && tries < 200) return;
    poll.stop();
    // QImage::save does not create missing directories.
    QDir().mkpath(QFileInfo(output).absolutePath());
    saved = shot.save(output, "PNG");
    ak::Application_t::Terminate();
  });
  poll.start(100);
  application.Run();
  std::printf("screenshot %s (%d colours)\n", qPrintable(output), colours);
  return saved && colours >= 16 ? 0 : 1;
}

}  // namespace gfi_ui_screenshot

int main(int argc, char** argv) {
  namespace shot = gfi_ui_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "gfi_ui_screenshot",
      "usage: gfi_ui_screenshot outline|rules OUTPUT.png\n"
      "Shows the collection outline or the smart-list rules window on the X server over a data\n"
      "store of its own and saves a screenshot of the screen as OUTPUT.png.\n"
      "Without a desktop: xvfb-run -a gfi_ui_screenshot ...\n",
      2, 2);
  const std::string mode = operands[0];
  // A wrong view name ends with 2 before the display is touched; the environment checks below end
  // with 1.
  if (mode != "outline" && mode != "rules") {
    std::fprintf(stderr, "gfi_ui_screenshot: unknown view \"%s\" (outline or rules)\n", mode.c_str());
    return 2;
  }
  // Checked before the application object exists, because Qt aborts the process when it cannot
  // reach a display.
  if (!tlx::program::XServerNamed("gfi_ui_screenshot")) return 1;
  if (tlx::program::PrivateHome("gfi_ui_screenshot").empty()) return 1;
  const QString output = QString::fromLocal8Bit(operands[1].c_str());
  ak::Application_t application(argc, argv);
  // An X server can be named while Qt is told to use another platform, for example through
  // QT_QPA_PLATFORM=offscreen; a grab would then not show the real screen.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
    return 1;
  }

  gfi::AppDatabase_t& store = gfi::AppDatabase();
  store.ResetListData();
  store.GetUnlistedDataList();
  using Folder_t = gfi::Folder_t;
  using List_t = gfi::List_t;

  if (mode == "outline") {
    // Parents come first, since each child needs its parent's id: trip, hub, travel day, then the
    // day's list.
    const int trip = shot::Folder(store, L"Alps Tour", Folder_t::TripFolder, gfi::gcAllData);
    const int hub = shot::Folder(store, L"Innsbruck", Folder_t::HubFolder, trip);
    const int day1 = shot::Folder(store, L"Day 1", Folder_t::TravelDayFolder, hub);
    shot::List(store, gfi::TripDayList_t(gdb::Name_t(L"Mon 3 June"), gdb::Name_t(L"Alps Tour"), 1, {}, 1), day1);
    const int day2 = shot::Folder(store, L"Day 2", Folder_t::TravelDayFolder, hub);
    shot::List(store, gfi::TripDayList_t(gdb::Name_t(L"Tue 4 June"), gdb::Name_t(L"Alps Tour"), 2, {}, 1), day2);
    const int rides = shot::Folder(store, L"Rides", Folder_t::PlainFolder, gfi::gcAllData);
    shot::List(store, List_t(gdb::Name_t(L"Morning loop"), List_t::PlainList), rides);
    shot::List(store, List_t(gdb::Name_t(L"Track from camera"), List_t::ImportedFileList), rides);
    shot::List(store, List_t(gdb::Name_t(L"Read from Kestrin"), List_t::ReadFromDeviceList), rides);
    const int archive = shot::Folder(store, L"Archive", Folder_t::PlainFolder, gfi::gcAllData);
    shot::List(store, List_t(gdb::Name_t(L"2023"), List_t::PlainList), archive);
    // Attaching the model expands the folders the store holds open, so closing this one leaves it
    // collapsed in the picture.
    store.CloseFolder(archive);
    const int smart = store.AddList(gfi::UserSmartList_t(gdb::Name_t(L"Last 2 weeks"), List_t::UserSmartList));
    // 14 * 86400 s is 1,209,600 s, the two weeks of the list's name.
    store.UpdateListCriterias(smart, {gfi::CreateListCriteriaForRelativeDate(
                                         gfi::CriteriaDate, gfi::DateRelative, store, gfi::ListCriteria_t::UnitWeeks,
                                         glo::TimeSpan_t(14 * 86400.0))});
    store.AddList(gfi::UserSmartList_t(gdb::Name_t(L"Geocaches"), List_t::UserSmartList));
    store.TransactionComplete();

    // Declared before the view, so the view is destroyed first and does not outlive its model.
    GFIOutlineModel outline(std::make_unique<GFICocoaMyCollection>(
        win::ResourceString(L"gfi", L"IDS_GFI_ALL_DATA"), &store));
    QTreeView view;
    view.setWindowTitle(QStringLiteral("Collection"));
    view.resize(340, 440);
    view.move(20, 20);
    outline.attach(view);
    view.show();
    return shot::Shoot(application, view, output, [&] {
      // The Rides folder's first list is being renamed.
      const QModelIndex top = outline.model()->index(0, 0, QModelIndex());
      // The folder is found by its name, not by a fixed row, so the text must match the one given
      // to Folder above; without a match no editor opens.
      for (int row = 0; row < outline.model()->rowCount(top); ++row) {
        const QModelIndex at = outline.model()->index(row, 0, top);
        if (at.data().toString() == QStringLiteral("Rides")) view.edit(outline.model()->index(0, 0, at));
      }
    });
  }

  const gfi::ListCriteriaPtr_t rules[] = {
      gfi::CreateListCriteriaForAbsoluteDate(gfi::CriteriaDate, gfi::DateBefore, store, {5, 3, 2014}),
      gfi::CreateListCriteriaForGeocache(gfi::CriteriaGeoTerrain, store, gfi::StatusFound, gfi::CompareGreaterEqual,
                                         gdb::GeocacheType_t(0), 2.5f, gdb::GeocacheSize_t(0), 1.0f, 1.0f),
      gfi::CreateListCriteriaForWptSymbolsUnlistedAndListedNames(gfi::CriteriaWptSymbol, store, gfi::CompareEqual,
                                                                 gdb::Symbol_t(25), gdb::Name_t()),
  };
  const int id = store.AddList(gfi::UserSmartList_t(gdb::Name_t(L"Old easy caches"), List_t::UserSmartList));
  // The true means that all rules must hold, which the window shows as mode 0; with three rules it
  // shows the match-mode control in place of the single-rule text.
  store.UpdateListCriterias(id, {rules[0], rules[1], rules[2]}, true);
  store.TransactionComplete();
  // Declared before the controller, which keeps a plain pointer to it.
  shot::Listener_t listener;
  GFISmartListPropertiesController window(id, &listener);
  window.window()->move(20, 20);
  // Shown with show(), not runModal(), because exec() would block here in its own event loop and
  // Shoot would not get to start its timer.
  window.window()->show();
  return shot::Shoot(application, *window.window(), output, nullptr);
}
