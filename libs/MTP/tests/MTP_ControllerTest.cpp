// Discovery, session, the controller's object trees and the transfers against the
// simulated unit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "BASE_Exception.h"
#include "MTP_Constants.h"
#include "MTP_Controller.h"
#include "MTP_Device.h"
#include "MTP_Exception.h"
#include "MTP_FileSystem.h"
#include "MTP_SimUnit.h"
#include "THR_Cancel.h"

namespace mtp {
namespace {

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

struct TempDir_t {
  TempDir_t() {
    char pattern[] = "/tmp/mtp-test-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir_t() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::wstring W() const { return std::wstring(path.begin(), path.end()); }
  std::string path;
};

std::string ReadAll(const std::wstring& path) {
  std::ifstream in(Narrow(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MtpDiscovery, FindsOnlyTheMakersMtpUnits) {
  sim::Host_t host;
  host.AddOtherDevice("usb:1-9", 0x1234);
  struct Case_t {
    const wchar_t* name;
    bool found;
  } cases[] = {{L"MTP", true}, {L"mtp", true}, {L"MT", false}, {L"MTP Device", false}};
  int port = 1;
  for (const Case_t& c : cases) {
    auto unit = host.Add(std::make_shared<sim::Unit_t>("usb:1-" + std::to_string(port++)));
    unit->interfaceName = c.name;
  }
  const auto drives = GetMtpDrives(host);
  EXPECT_EQ(host.OtherDeviceOpens(), 0);
  for (size_t i = 0; i < 4; ++i) {
    const std::wstring path = L"usb:1-" + std::to_wstring(i + 1);
    EXPECT_EQ(drives.count(path), cases[i].found ? 1u : 0u) << Narrow(cases[i].name);
  }
  EXPECT_EQ(drives.at(L"usb:1-1"), L"Talvex Trail 5");
}

TEST(MtpSession, AlreadyOpenSessionsContinueUnderTheUnitsId) {
  sim::Host_t host;
  auto five = host.Add(std::make_shared<sim::Unit_t>("usb:1-1"));
  five->alreadyOpenSession = 5;
  auto zero = host.Add(std::make_shared<sim::Unit_t>("usb:1-2"));
  zero->alreadyOpenSession = 0;
  CachedDevice_t a(L"usb:1-1", host);
  EXPECT_TRUE(a.IsOpen());
  EXPECT_EQ(a.SessionId(), 5u);
  CachedDevice_t b(L"usb:1-2", host);
  EXPECT_FALSE(b.IsOpen());
}

TEST(MtpSession, BusyAndPipelessUnitsStayClosedAndUntouched) {
  sim::Host_t host;
  auto busy = host.Add(std::make_shared<sim::Unit_t>("usb:1-1"));
  busy->busy = true;
  auto pipeless = host.Add(std::make_shared<sim::Unit_t>("usb:1-2"));
  pipeless->hasBulkOut = false;
  Controller_t controller(host);
  EXPECT_FALSE(controller.IsTalvexMtpDevice(L"usb:1-1"));
  EXPECT_TRUE(controller.IsInUseByAnotherProgram(L"usb:1-1"));
  EXPECT_EQ(busy->resets, 0);  // a unit another program holds is never reset
  EXPECT_FALSE(controller.IsTalvexMtpDevice(L"usb:1-2"));
  EXPECT_FALSE(controller.IsInUseByAnotherProgram(L"usb:1-2"));
  // A unit we opened is reset when closed.
  auto good = host.Add(std::make_shared<sim::Unit_t>("usb:1-3"));
  EXPECT_TRUE(controller.IsTalvexMtpDevice(L"usb:1-3"));
  controller.DeviceRemoved(L"usb:1-3");
  EXPECT_EQ(good->resets, 1);
}

TEST(MtpTree, KeysIgnoreAsciiCaseAndSpelling) {
  EXPECT_EQ(PathToKey(L"/Tmp/Mirror/GPX/Track.GPX"), PathToKey(L"/tmp/mirror/gpx/track.gpx"));
  EXPECT_EQ(PathToKey(L"\\tmp\\mirror/./gpx//track.gpx/"), L"/tmp/mirror/gpx/track.gpx");
  EXPECT_NE(PathToKey(L"/tmp/Ä"), PathToKey(L"/tmp/ä"));
  EXPECT_EQ(PathToKey(L""), L"");
}

TEST(MtpTree, NamesFromTheUnitAreSafePathComponents) {
  for (const wchar_t* name : {L"..", L".", L"", L"a/../../b", L"/etc", L"a\\b"}) {
    const std::wstring safe = SafePathComponent(name);
    EXPECT_EQ(safe.find_first_of(L"/\\"), std::wstring::npos);
    EXPECT_NE(safe, L"..");
    EXPECT_NE(safe, L".");
    EXPECT_FALSE(safe.empty());
  }
  EXPECT_EQ(SafePathComponent(std::wstring(L"a\0b", 3)), L"a_b");
  EXPECT_EQ(SafePathComponent(L"Track.gpx"), L"Track.gpx");
}

// A controller over a unit with the storages listed and a mirror folder.
struct Unit_t {
  Unit_t() : unit(host.Add(sim::MakeTalvexUnit("usb:1-1", "<Device/>"))), controller(host) {
    controller.GetStorages(L"usb:1-1", storages);
    for (Object_t& s : storages) s.parentPath = mirror.W();
  }
  sim::Host_t host;
  std::shared_ptr<sim::Unit_t> unit;
  Controller_t controller;
  std::vector<Object_t> storages;
  TempDir_t mirror;
  thr::PhasedProgress_t<thr::TransferPhase_t> progress{1u << 30};
  thr::CancelRequestedFunctor_t cancel;
};

TEST(MtpTree, StoragesAreListedByIdAndTheInternalOneIsScannedToItsDescription) {
  sim::Host_t host;
  auto unit = host.Add(sim::MakeTalvexUnit("usb:1-1", "<Device/>"));
  std::swap(unit->storages[0], unit->storages[1]);  // the unit lists 0x00020001 first
  Controller_t controller(host);
  std::vector<Object_t> storages;
  controller.GetStorages(L"usb:1-1", storages);
  ASSERT_EQ(storages.size(), 2u);
  EXPECT_EQ(storages[0].key, L"65537");
  EXPECT_EQ(storages[0].name, L"Internal Storage");
  EXPECT_TRUE(storages[0].IsInternalStorage());
  EXPECT_EQ(storages[1].key, L"131073");
  EXPECT_EQ(storages[1].parentKey, L"DEVICE");
  TempDir_t mirror;
  storages[0].parentPath = mirror.W();
  Tree_t tree;
  EXPECT_TRUE(controller.ScanFileSystem(L"usb:1-1", storages[0], tree));
  const std::wstring root = storages[0].FileSystemKey();
  ASSERT_TRUE(tree.count(root + L"/talvex/talvexdevice.xml"));
  EXPECT_TRUE(tree.count(root + L"/gpx"));
  EXPECT_EQ(ReadAll(tree.at(root + L"/talvex/talvexdevice.xml").Path()), "<Device/>");
  // The card gets no maker listing and no download.
  storages[1].parentPath = mirror.W();
  unit->ResetCounters();
  Tree_t card;
  EXPECT_TRUE(controller.ScanFileSystem(L"usb:1-1", storages[1], card));
  EXPECT_EQ(unit->operations[gcMtpOpTalvexGetObjectHandles], 0);
  EXPECT_EQ(unit->operations[gcMtpOpGetObject], 0);
}

TEST(MtpTree, ResolvingAPathListsOnlyTheFoldersOnIt) {
  Unit_t u;
  const uint32_t gpx = u.unit->Find(0x00010001, L"GPX");
  const uint32_t archive = u.unit->AddFolder(0x00010001, gpx, L"Archive");
  u.unit->AddFile(0x00010001, archive, L"Old.gpx", {1, 2, 3});
  u.unit->AddFolder(0x00010001, 0, L"Other");
  Tree_t tree;
  ASSERT_TRUE(u.controller.ScanFileSystem(L"usb:1-1", u.storages[0], tree));
  u.unit->ResetCounters();
  const std::wstring root = u.storages[0].Path();
  EXPECT_TRUE(u.controller.ScanFileSystemAt(L"usb:1-1", u.storages[0], root + L"/gpx/ARCHIVE/old.gpx", tree));
  // GPX and Archive were listed; Other was not.
  EXPECT_EQ(u.unit->operations[gcMtpOpGetObjectHandles], 2);
  EXPECT_TRUE(tree.count(PathToKey(root + L"/GPX/Archive/Old.gpx")));
  EXPECT_FALSE(tree.at(PathToKey(root + L"/Other")).scanned);
  // A folder listed once is not listed again, and a path outside the storage sends nothing.
  u.unit->ResetCounters();
  EXPECT_TRUE(u.controller.ScanFileSystemAt(L"usb:1-1", u.storages[0], root + L"/gpx/archive/old.gpx", tree));
  EXPECT_FALSE(u.controller.ScanFileSystemAt(L"usb:1-1", u.storages[0], L"/elsewhere/gpx", tree));
  EXPECT_FALSE(u.controller.ScanFileSystemAt(L"usb:1-1", u.storages[0], root + L"0/gpx", tree));
  EXPECT_TRUE(u.unit->operations.empty());
}

TEST(MtpTree, AnObjectGoneBeforeItsInfoIsSkipped) {
  Unit_t u;
  Tree_t tree;
  const uint32_t gpx = u.unit->Find(0x00010001, L"GPX");
  const uint32_t gone = u.unit->Find(0x00010001, L"GPX/Track_1.gpx");
  tree.emplace(u.storages[0].FileSystemKey(), u.storages[0]);
  Object_t folder;
  ASSERT_TRUE(GetMtpObject(u.controller.GetDevice(L"usb:1-1").Manager(), gpx, folder));
  folder.parentPath = u.storages[0].Path();
  tree.emplace(folder.FileSystemKey(), folder);
  u.unit->objects.erase(gone);
  EXPECT_TRUE(u.controller.ScanFileSystemAt(L"usb:1-1", u.storages[0], folder.Path() + L"/x", tree) == false);
  EXPECT_TRUE(tree.count(PathToKey(folder.Path() + L"/Track_2.gpx")));
  EXPECT_FALSE(tree.count(PathToKey(folder.Path() + L"/Track_1.gpx")));
}

TEST(MtpTransfer, UploadsMakeMissingFoldersAndReplaceFiles) {
  Unit_t u;
  Tree_t tree;
  ASSERT_TRUE(u.controller.ScanFileSystem(L"usb:1-1", u.storages[1], tree));
  TempDir_t local;
  const std::wstring file = local.W() + L"/up.gpx";
  std::ofstream(Narrow(file)) << "first";
  const std::wstring target = u.storages[1].Path() + L"/New/Deeper/up.gpx";
  u.unit->ResetCounters();
  ASSERT_TRUE(u.controller.SendFile(L"usb:1-1", tree, u.storages[1], file, target, u.progress, u.cancel));
  const uint32_t outer = u.unit->Find(0x00020001, L"New");
  const uint32_t inner = u.unit->Find(0x00020001, L"New/Deeper");
  ASSERT_NE(outer, 0u);
  ASSERT_NE(inner, 0u);
  EXPECT_LT(outer, inner);  // the outer folder first, the deepest last
  EXPECT_EQ(u.unit->Get(outer)->parent, 0u);
  EXPECT_EQ(u.unit->Get(inner)->parent, outer);
  const uint32_t first = u.unit->Find(0x00020001, L"New/Deeper/up.gpx");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(std::string(u.unit->Get(first)->data->begin(), u.unit->Get(first)->data->end()), "first");
  std::ofstream(Narrow(file)) << "second";
  ASSERT_TRUE(u.controller.SendFile(L"usb:1-1", tree, u.storages[1], file, target, u.progress, u.cancel));
  EXPECT_EQ(u.unit->Get(first), nullptr);  // deleted first
  const uint32_t second = u.unit->Find(0x00020001, L"New/Deeper/up.gpx");
  EXPECT_EQ(tree.at(PathToKey(target)).key, std::to_wstring(second));
  EXPECT_EQ(std::string(u.unit->Get(second)->data->begin(), u.unit->Get(second)->data->end()), "second");
}

TEST(MtpTransfer, FailedUploadsAndDeletesAreReported) {
  Unit_t u;
  Tree_t tree;
  ASSERT_TRUE(u.controller.ScanFileSystem(L"usb:1-1", u.storages[1], tree));
  TempDir_t local;
  const std::wstring file = local.W() + L"/up.gpx";
  std::ofstream(Narrow(file)) << "data";
  const std::wstring target = u.storages[1].Path() + L"/Talvex/up.gpx";
  u.unit->refuseUploads = true;
  EXPECT_FALSE(u.controller.SendFile(L"usb:1-1", tree, u.storages[1], file, target, u.progress, u.cancel));
  u.unit->refuseUploads = false;
  u.unit->refuseSendObject = true;
  EXPECT_FALSE(u.controller.SendFile(L"usb:1-1", tree, u.storages[1], file, target, u.progress, u.cancel));
  EXPECT_EQ(u.unit->Find(0x00020001, L"Talvex/up.gpx"), 0u);  // the announced object was taken back
  EXPECT_FALSE(tree.count(PathToKey(target)));
  u.unit->refuseSendObject = false;
  ASSERT_TRUE(u.controller.SendFile(L"usb:1-1", tree, u.storages[1], file, target, u.progress, u.cancel));
  u.unit->refuseDeletes = true;
  EXPECT_FALSE(u.controller.RemoveObject(L"usb:1-1", tree, target));
  EXPECT_TRUE(tree.count(PathToKey(target)));
  u.unit->refuseDeletes = false;
  EXPECT_TRUE(u.controller.RemoveObject(L"usb:1-1", tree, target));
  EXPECT_FALSE(tree.count(PathToKey(target)));
  EXPECT_FALSE(u.controller.RemoveObject(L"usb:1-1", tree, target));
}

TEST(MtpTransfer, FilesOf4GiBAreRefusedBeforeAnyTransfer) {
  Unit_t u;
  Tree_t tree;
  ASSERT_TRUE(u.controller.ScanFileSystem(L"usb:1-1", u.storages[1], tree));
  TempDir_t local;
  const std::string big = local.path + "/big.img";
  {
    std::ofstream(big).put('x');
  }
  ASSERT_EQ(truncate(big.c_str(), 4ll << 30), 0);  // sparse
  u.unit->ResetCounters();
  EXPECT_THROW(u.controller.SendFile(L"usb:1-1", tree, u.storages[1], std::wstring(big.begin(), big.end()),
                                     u.storages[1].Path() + L"/big.img", u.progress, u.cancel),
               base::except::OutOfRange_t);
  EXPECT_TRUE(u.unit->operations.empty());
}

TEST(MtpTransfer, ReadsDownloadsAndQueries) {
  Unit_t u;
  const uint32_t track = u.unit->Find(0x00010001, L"GPX/Track_1.gpx");
  const std::wstring key = std::to_wstring(track);
  const auto& content = *u.unit->Get(track)->data;
  char buffer[16] = {};
  EXPECT_EQ(u.controller.Read({L"usb:1-1", key}, 5, 10, buffer), 10u);
  EXPECT_EQ(std::string(buffer, 10), std::string(content.begin() + 5, content.begin() + 15));
  EXPECT_EQ(u.controller.Read({L"usb:1-1", L"999"}, 0, 10, buffer), 0u);  // an error response
  EXPECT_EQ(u.controller.Read({L"usb:1-1", L"x1"}, 0, 10, buffer), 0u);   // not a key: nothing sent
  EXPECT_EQ(u.controller.ObjectSize({L"usb:1-1", key}), content.size());
  EXPECT_EQ(u.controller.ModificationDate({L"usb:1-1", key}).Value().Seconds(),
            glo::Time_t(2014, 3, 15, 10, 20, 30).Seconds());
  EXPECT_TRUE(u.controller.ModificationDate({L"usb:1-1", key}, glo::Time_t(2020, 1, 2, 3, 4, 5)));
  EXPECT_EQ(u.unit->Get(track)->modified, L"20200102T030405Z");
  EXPECT_EQ(u.controller.CreationDate({L"usb:1-1", key}).Value().Seconds(), glo::Time_t(2014, 1, 1, 0, 0, 0).Seconds());
  const std::wstring local = u.mirror.W() + L"/copy.gpx";
  u.controller.ReceiveFile({L"usb:1-1", key}, local, u.progress, u.cancel);
  EXPECT_EQ(ReadAll(local), std::string(content.begin(), content.end()));
  EXPECT_THROW(u.controller.ReceiveFile({L"usb:1-1", L"999"}, local, u.progress, u.cancel), glo::CommunicationsError_t);
  u.unit->shortDataPhases = 1;  // half the object comes, then an OK response
  EXPECT_THROW(u.controller.ReceiveFile({L"usb:1-1", key}, local, u.progress, u.cancel), glo::CommunicationsError_t);
  EXPECT_EQ(u.controller.Read({L"usb:1-1", key}, 5, 10, buffer), 10u);  // the unit answers whole again
  EXPECT_EQ(u.controller.BytesAvailable(L"usb:1-1", L"65537"), 2ull << 30);
  EXPECT_EQ(u.controller.TotalDiskSpace(L"usb:1-1", L"65537"), 8ull << 30);
}

TEST(MtpController, AnUnpluggedUnitFailsAndIsForgotten) {
  Unit_t u;
  const uint32_t track = u.unit->Find(0x00010001, L"GPX/Track_1.gpx");
  u.unit->unplugAfterReads = 1;
  EXPECT_THROW(u.controller.ReceiveFile({L"usb:1-1", std::to_wstring(track)}, u.mirror.W() + L"/t.gpx", u.progress,
                                        u.cancel),
               Exception_t);
  EXPECT_TRUE(u.controller.GetMtpDrives().empty());
  u.controller.DeviceRemoved(L"usb:1-1");
  EXPECT_FALSE(u.controller.IsTalvexMtpDevice(L"usb:1-1"));
  EXPECT_THROW(u.controller.ObjectSize({L"usb:1-1", L"1"}), Exception_t);
  std::vector<Object_t> storages;
  u.controller.GetStorages(L"usb:1-1", storages);
  EXPECT_TRUE(storages.empty());
}

}  // namespace
}  // namespace mtp
