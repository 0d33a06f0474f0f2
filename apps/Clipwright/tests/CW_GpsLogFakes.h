// Test doubles for the GPS log panel's sources: log files written by the test (GPX from a
// description of its tracks, FIT from the project's fixture script), devices over
// test-built volumes (a described unit, a card, a link-protocol unit with a fitness
// history), finders that hand out a list the test changes, a window that records what it
// is asked to show, and a background queue the test runs by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "BASE_String.h"
#include "CW_ApplicationTermination.h"
#include "CW_SelectGpsLogViewController.h"
#include "FITEX_ReadFitFiles.h"
#include "FND_RunLoop.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDX_Exception.h"
#include "IOL_Link.h"
#include "GDX_Finder.h"
#include "GDX_Gps.h"
#include "GDX_RemovableMedia.h"
#include "GDX_TalvexXmlDevice.h"
#include "GFI_Database.h"
#include "PROJECT_ImportGpxFile.h"
#include "THR_Cancel.h"
#include "TLX_Spawn.h"
#include "TLX_TestPaths.h"

namespace cw_gps_log_fakes {

namespace fs = std::filesystem;

inline std::wstring Wide(const std::string& text) { return base::string::WStringWithNSString(text); }
inline std::string Narrow(const std::wstring& text) { return base::string::StringWithWString(text); }

// One track of a GPX file: `points` points a second apart from 10:00:00 on 1 May 2024;
// `timedFirst`/`timedLast` take the time away from the first or last point; a link and a
// movie offset make the track line up with a movie of that name.
struct GpxTrack_t {
  std::string name;
  int points = 3;
  bool timedFirst = true;
  bool timedLast = true;
  std::string link = std::string();
  std::string offset = std::string();
};

inline std::string Gpx(const std::vector<GpxTrack_t>& tracks) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
      "creator=\"test\">\n";
  for (const GpxTrack_t& track : tracks) {
    text += " <trk><name>" + track.name + "</name>";
    if (!track.link.empty()) text += "<link href=\"" + track.link + "\"/>";
    if (!track.offset.empty()) {
      text +=
          "<extensions><tmox1:TrackMovieOffsetExtension "
          "xmlns:tmox1=\"http://www.talvex.com/xmlschemas/TrackMovieOffsetExtension/v1\"><tmox1:StartOffsetSecs>" +
          track.offset + "</tmox1:StartOffsetSecs></tmox1:TrackMovieOffsetExtension></extensions>";
    }
    text += "<trkseg>\n";
    for (int i = 0; i < track.points; ++i) {
      const bool timed = !(i == 0 && !track.timedFirst) && !(i == track.points - 1 && !track.timedLast);
      char time[64];
      std::snprintf(time, sizeof time, "<time>2024-05-01T10:%02d:%02dZ</time>", i / 60 % 60, i % 60);
      text += "  <trkpt lat=\"47." + std::to_string(100000 + i) + "\" lon=\"8.5\"><ele>400</ele>" +
              (timed ? std::string(time) : std::string()) + "</trkpt>\n";
    }
    text += " </trkseg></trk>\n";
  }
  return text + "</gpx>\n";
}

inline std::wstring WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  return Wide(path.string());
}

// A FIT activity of the fixture script (twenty minutes of one-second records), copied to the
// path.
inline std::wstring WriteFit(const fs::path& scratch, const fs::path& path) {
  const std::string name = "activity_1201_1000036000";
  if (!fs::exists(scratch / (name + ".fit"))) {
    fs::create_directories(scratch);
    EXPECT_EQ(tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/tools/fit/make_fit_fixtures.py",
                                scratch.string(), name}),
              0);
  }
  fs::create_directories(path.parent_path());
  fs::copy_file(scratch / (name + ".fit"), path, fs::copy_options::overwrite_existing);
  return Wide(path.string());
}

inline std::vector<std::wstring> TrackNames(const gdb::Database_t* database) {
  std::vector<std::wstring> names;
  if (database == nullptr) return names;
  for (gdb::trk_iterator it = database->trk_begin(); it != database->trk_end(); ++it) {
    names.push_back(it->first.Name().Str());
  }
  return names;
}

// The file-transfer interface over a folder standing for a volume.
class FolderXfer_t : public gdx::DeviceXferIntf_t {
 public:
  explicit FolderXfer_t(fs::path root) : mRoot(Wide(root.string())) {}
  std::wstring AbsolutePath(const std::wstring& path) const override {
    return path.rfind(mRoot, 0) == 0 ? path : mRoot + L"/" + path;
  }
  std::wstring RelativePath(const std::wstring& path) const override {
    return path.rfind(mRoot + L"/", 0) == 0 ? path.substr(mRoot.size() + 1) : path;
  }
  bool FileExists(const std::wstring& path) const override { return fs::is_regular_file(Narrow(AbsolutePath(path))); }

 private:
  std::wstring mRoot;
};

// The GPX files of a folder on the volume, in name order, as absolute paths.
inline std::vector<std::wstring> GpxFilesIn(const fs::path& folder) {
  std::vector<std::wstring> files;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    std::string extension = it->path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (it->is_regular_file() && extension == ".gpx") files.push_back(Wide(it->path().string()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// What the volume devices share: reading one of their files into the collections view,
// and a volume pulled out after a number of files.
struct VolumeReads_t {
  fs::path root;
  FolderXfer_t xfer{root};
  std::atomic<int> filesRead{0};
  int unplugAfter = -1;  // files read before the volume "goes"; -1: never

  void Read(gfi::Database_t& database, const thr::CancelRequested_t& cancel, const std::wstring& path) {
    if (unplugAfter >= 0 && filesRead.load() >= unplugAfter) {
      BASE_THROW(gdx::CommunicationsError_t, L"The device was disconnected.");
    }
    // A read that the cancel cut short (its panel destroyed meanwhile) answers false.
    const bool read = app::ImportGpxFileToDatabase(path, database.GeoDatabase(), cancel);
    EXPECT_TRUE(read || cancel()) << Narrow(path);
    ++filesRead;
  }
};

// A unit described by its description file: the data types it declares map to folders on
// the volume.
class DescribedUnit_t : public gdx::TalvexXmlDevice_t {
 public:
  DescribedUnit_t(fs::path root, std::wstring description, std::map<std::wstring, std::string> dataTypes,
                  gdx::Capabilities_t capabilities = {})
      : mDescription(std::move(description)), mDataTypes(std::move(dataTypes)), mCapabilities(std::move(capabilities)) {
    reads.root = std::move(root);
    reads.xfer = FolderXfer_t(reads.root);
  }
  std::wstring DisplayName() const override { return mDescription; }
  gdx::Capabilities_t Capabilities() const override { return mCapabilities; }
  glo::Optional_t<win::UniqueDeviceId_t> UniqueDeviceId() const override {
    return win::UniqueDeviceId_t({}, Wide(reads.root.string()), {});
  }
  std::wstring DevicePath() const override { return L"usb:" + Wide(reads.root.filename().string()); }
  gdx::DeviceXferIntf_t* GetFileXferIntf() override { return &reads.xfer; }
  std::wstring ModelDescription() const override { return mDescription; }
  std::vector<std::wstring> LocationsForXfer(const std::wstring& dataType, const std::wstring& format,
                                             const std::wstring&, const std::wstring& defaultName,
                                             int direction) const override {
    std::lock_guard<std::mutex> lock(mLock);
    askedDataTypes.push_back(dataType);
    EXPECT_EQ(format, gdx::gcGPX);
    EXPECT_EQ(direction, 1);
    auto it = mDataTypes.find(dataType);
    if (it == mDataTypes.end()) return {};
    std::vector<std::wstring> files = GpxFilesIn(reads.root / it->second);
    if (files.empty()) files.push_back(Wide((reads.root / it->second).string()) + L"/" + defaultName + L".gpx");
    return files;
  }
  void ReceiveDatabase(gfi::Database_t& database, const gdx::XferTypes_t& types, const thr::CancelRequested_t& cancel,
                       gdx::TransferProgress_t&, tui::MessageBoxIntf_t&, const std::wstring& path) override {
    EXPECT_TRUE(types.Tracks());
    reads.Read(database, cancel, path);
  }

  VolumeReads_t reads;
  mutable std::mutex mLock;
  mutable std::vector<std::wstring> askedDataTypes;

 private:
  std::wstring mDescription;
  std::map<std::wstring, std::string> mDataTypes;
  gdx::Capabilities_t mCapabilities;
};

// A removable volume, inside a unit when it has a parent path.
class Card_t : public gdx::RemovableMedia_t {
 public:
  Card_t(fs::path root, std::wstring parent) : gdx::RemovableMedia_t(L"card"), mParent(std::move(parent)) {
    reads.root = std::move(root);
    reads.xfer = FolderXfer_t(reads.root);
  }
  std::wstring DisplayName() const override { return Wide(reads.root.filename().string()); }
  gdx::Capabilities_t Capabilities() const override { return {}; }
  glo::Optional_t<win::UniqueDeviceId_t> UniqueDeviceId() const override {
    return win::UniqueDeviceId_t({}, Wide(reads.root.string()), {});
  }
  std::wstring DevicePath() const override { return Wide(reads.root.string()); }
  std::wstring ParentDevicePath() const override { return mParent; }
  gdx::DeviceXferIntf_t* GetFileXferIntf() override { return &reads.xfer; }
  std::vector<std::wstring> LocationsForXfer(const std::wstring& extension, const std::wstring& folder,
                                             const std::wstring& defaultName) const override {
    EXPECT_EQ(extension, L"gpx");
    std::vector<std::wstring> files = GpxFilesIn(reads.root / Narrow(folder));
    if (files.empty()) files.push_back(Wide((reads.root / Narrow(folder)).string()) + L"/" + defaultName + L".gpx");
    return files;
  }
  void ReceiveDatabase(gfi::Database_t& database, const gdx::XferTypes_t&, const thr::CancelRequested_t& cancel,
                       gdx::TransferProgress_t&, tui::MessageBoxIntf_t&, const std::wstring& path) override {
    reads.Read(database, cancel, path);
  }

  VolumeReads_t reads;

 private:
  std::wstring mParent;
};

// A link-protocol unit: it sends one track of its own; with a fitness history it also has
// FIT activity files.
class LinkUnit_t : public gdx::Gps_t {
 public:
  LinkUnit_t(std::wstring description, unsigned int unitId, std::vector<std::wstring> fitFiles = {})
      : mDescription(std::move(description)), mUnitId(unitId), mFitFiles(std::move(fitFiles)) {}
  std::wstring DisplayName() const override { return mDescription; }
  gdx::Capabilities_t Capabilities() const override {
    if (mFitFiles.empty()) return {};
    return {gdx::Capability_t::ReceiveFitnessData};
  }
  glo::Optional_t<win::UniqueDeviceId_t> UniqueDeviceId() const override {
    return win::UniqueDeviceId_t(mUnitId, {}, {});
  }
  std::wstring ModelDescription() const override { return mDescription; }
  std::unique_ptr<iol::Link_t> GetLink(const thr::CancelRequested_t&) const override { return nullptr; }
  uint32_t UnitId() const override { return mUnitId; }
  void ReceiveDatabase(gdb::Database_t& database, const gdx::XferTypes_t& types, const thr::CancelRequested_t&,
                       gdx::TransferProgress_t&, tui::MessageBoxIntf_t&) override {
    EXPECT_TRUE(types.Tracks());
    gdb::Track_t track;
    for (int i = 0; i < 3; ++i) {
      gdb::Trackpoint_t point;
      point.Position = geo::Position_t(static_cast<geo::Semicircle_t>(560000000 + i * 1000), 100000000);
      point.Time = glo::Time_t(1000000000 + i);
      track.push_back(point);
    }
    database.trk_insert(gdb::TrackId_t(gdb::Name_t(L"Unit track"), gdb::TrackType_t::Type_t(0)), track);
  }
  void ReceiveFitnessDatabase(gdb::Database_t& database, gdx::TrackFileMap_t& files, const gdx::XferTypes_t&,
                              const thr::CancelRequested_t&, gdx::TransferProgress_t&,
                              tui::MessageBoxIntf_t&) override {
    fitex::ReadFitFiles_t reader;
    for (const std::wstring& file : mFitFiles) {
      std::unique_ptr<gdb::Track_t> track = reader.ReadTrackFromRecordFitFile(file);
      ASSERT_TRUE(track) << Narrow(file);
      gdb::TrackId_t key(gdb::Name_t(L"Activity"), gdb::TrackType_t::Type_t(0));
      database.trk_unique_key(key);
      database.trk_insert(key, std::move(*track));
      files.emplace(key, file);
    }
  }

 private:
  std::wstring mDescription;
  unsigned int mUnitId;
  std::vector<std::wstring> mFitFiles;
};

// A finder that appends the devices the test put in its list (or throws).
struct FinderState_t {
  // The searches so far, read while the finders may run.
  int Searches() {
    std::lock_guard<std::mutex> guard(lock);
    return searches;
  }
  std::mutex lock;
  std::vector<glo::SmartPtr_t<gdx::Device_t>> devices;
  bool throws = false;
  int searches = 0;
};

class ListFinder_t : public gdx::FinderIntf_t {
 public:
  explicit ListFinder_t(std::shared_ptr<FinderState_t> state) : mState(std::move(state)) {}
  void ResetFindState() override {}
  void AppendSmartDevices(gdx::SmartDevices_t& devices, tui::MessageBoxIntf_t&) override {
    std::lock_guard<std::mutex> lock(mState->lock);
    ++mState->searches;
    if (mState->throws) BASE_THROW(gdx::CommunicationsError_t, L"The bus went away.");
    devices.insert(devices.end(), mState->devices.begin(), mState->devices.end());
  }

 private:
  std::shared_ptr<FinderState_t> mState;
};

// The finder list made of the states, asked in order.
inline std::function<glo::SmartPtr_t<gdx::Finders_t>(const std::set<std::wstring>&)> FindersOf(
    std::vector<std::shared_ptr<FinderState_t>> states) {
  return [states](const std::set<std::wstring>&) {
    glo::SmartPtr_t<gdx::Finders_t> finders(new gdx::Finders_t());
    for (const std::shared_ptr<FinderState_t>& state : states) finders->push_back(std::make_unique<ListFinder_t>(state));
    return finders;
  };
}

struct FakeAppDelegate_t : AppDelegateTermination {
  void addApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) override { delegates.push_back(delegate); }
  void removeApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) override {
    delegates.erase(std::remove(delegates.begin(), delegates.end(), delegate), delegates.end());
  }
  void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate* delegate) override {
    EXPECT_TRUE(fnd::RunLoop_t::Main().IsCurrent());
    ready.push_back(delegate);
  }
  std::vector<ApplicationTerminationDelegate*> delegates;
  std::vector<ApplicationTerminationDelegate*> ready;
};

// The panel's window as far as the controller sees it.
struct FakeView_t : SelectGpsLogViewIntf_t {
  void sourcesDidChange() override { ++sourceChanges; }
  void showContentView(int view) override { contentViews.push_back(view); }
  void showAlertWithMessageText(const std::wstring& text) override { alerts.push_back(text); }
  bool isViewInWindow() const override { return inWindow; }
  void showPanel(const std::wstring& title) override {
    shownTitle = title;
    current = true;
  }
  bool popPanelIfCurrent() override {
    const bool was = current;
    current = false;
    return was;
  }
  void showAlertSheet(const std::wstring& title, const std::wstring& message, const std::wstring& defaultButton,
                      const std::wstring& alternateButton, std::function<void(int)> handler) override {
    sheets.push_back({title, message, defaultButton, alternateButton});
    handler(sheetAnswer);
  }
  void showOpenPanelSheet(const OpenPanelOptions_t& options,
                          std::function<void(int, const std::vector<std::wstring>&)> handler) override {
    openPanels.push_back(options);
    handler(openPanelAnswer, openPanelPaths);
  }

  struct Sheet_t {
    std::wstring title, message, defaultButton, alternateButton;
  };
  int sourceChanges = 0;
  std::vector<int> contentViews;
  std::vector<std::wstring> alerts;
  bool inWindow = true;
  std::wstring shownTitle;
  bool current = false;
  std::vector<Sheet_t> sheets;
  int sheetAnswer = 0;
  std::vector<OpenPanelOptions_t> openPanels;
  int openPanelAnswer = 0;
  std::vector<std::wstring> openPanelPaths;
};

// The panel's map: the tracks it was told to show.
struct FakeMap_t : SelectGpsLogMapIntf_t {
  void updateForTrack(const gdb::Track_t& track) override { shownPoints.push_back(static_cast<int>(gdb::Track_t::distance(track.begin(), track.end()))); }
  void hideMarker() override { ++markerHidden; }
  // The map stands for its own page.
  const void* mapWebView() const override { return this; }
  std::vector<int> shownPoints;
  int markerHidden = 0;
};

// A background queue that keeps the blocks until the test runs them.
struct HeldQueue_t {
  std::deque<std::function<void()>> blocks;
  SelectGpsLogViewController::BackgroundQueue_t Queue() {
    return [this](std::function<void()> block) { blocks.push_back(std::move(block)); };
  }
  void RunOne(std::size_t index = 0) {
    std::function<void()> block = std::move(blocks.at(index));
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(index));
    block();
  }
  void RunAll() {
    while (!blocks.empty()) RunOne();
  }
};

}  // namespace cw_gps_log_fakes
