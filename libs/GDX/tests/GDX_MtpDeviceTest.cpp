// MTP storages as devices against the simulated unit: the manager's devices, the storage
// transfer with its mirror, the cached reader and the card medium.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "FIL_Exception.h"
#include "FIL_File.h"
#include "Card/GDX_CardImages.h"
#include "Card/GDX_CardMapsDatabase.h"
#include "GDX_CardTestSupport.h"
#include "GDX_Device.h"
#include "GDX_DeviceKinds.h"
#include "GDX_DescriptionFixtures.h"
#include "GDX_Exception.h"
#include "GDX_Finder.h"
#include "GDX_LibraryServicesFixture.h"
#include "GDX_MtpDeviceManager.h"
#include "GDX_MtpReaders.h"
#include "GDX_MtpXfer.h"
#include "MTP_Constants.h"
#include "MTP_Controller.h"
#include "MTP_Exception.h"
#include "MTP_SimUnit.h"
#include "THR_Cancel.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TUI_MessageBox.h"
#include "WIN_FileCopy.h"
#include "impl/GDX_DeviceFinder.h"
#include "WIN_Folders.h"

namespace gdx_mtp_device_test {

namespace fs = std::filesystem;
using gdx_library_services_fixture::LibraryServicesTest_t;

// The library takes paths and names as wide strings, while streams and std::filesystem get UTF-8
// here. N and W convert between the two, and N also makes wide names printable in failure
// messages.
std::string N(const std::wstring& w) { return base::string::ToUtf8(w); }
std::wstring W(const std::string& s) { return base::string::FromUtf8(s); }

// Reads in binary, so the bytes compare exactly. A path that cannot be opened gives an empty
// string rather than an exception, so a missing file shows up as a failed comparison with the
// expected text.
std::string ReadAll(const std::wstring& path) {
  std::ifstream in(N(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Built afresh on each call. The comparison with the unit's XML file relies on two calls giving
// the same text.
std::string Description() { return gdx_fixtures::FullUnit(2).Xml(); }

// Every entry below the folder, as paths.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  // With the error code passed, a folder that does not exist gives the end iterator at once and so
  // an empty set. The mirror test needs this, since the folder it lists before and after may be
  // absent both times.
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
    out.insert(it->path().string());
  }
  return out;
}

// The first device of the kind (the manager lists by storage key, as text).
template <class T>
T* First(const std::vector<glo::SmartPtr_t<gdx::Device_t>>& devices, int skip = 0) {
  for (const auto& device : devices) {
    // The && lets skip count down only on devices of the wanted kind. With two media and skip 1,
    // the first match sees 1 and lowers it to 0, and the second sees 0 and is returned. The
    // pointer is borrowed, so the vector must stay alive while it is used.
    if (auto* found = dynamic_cast<T*>(device.Get()); found && skip-- == 0) return found;
  }
  return nullptr;
}

class GdxMtp : public LibraryServicesTest_t {
 protected:
  void SetUp() override {
    LibraryServicesTest_t::SetUp();
    scope = std::make_unique<mtp::sim::HostScope_t>(host);
  }
  // The manager and the controller are reached through free functions and do not belong to the
  // fixture, so what they remember of this test's units is dropped here. Many tests reuse the path
  // "usb:1-1". This runs before the scope is reset, while the simulated host is still in place.
  void TearDown() override {
    gdx::MtpDeviceManager().EraseDevices();
    for (const auto& unit : host.units) mtp::Controller().DeviceRemoved(W(unit->path));
    scope.reset();
    LibraryServicesTest_t::TearDown();
  }
  std::vector<glo::SmartPtr_t<gdx::Device_t>> Search() { return gdx::MtpDeviceManager().SearchDevices(); }
  // Searches and answers the card storage's transfer interface (null without a card); the
  // devices found stay held by the fixture.
  gdx::MtpXfer_t* CardTransfer() {
    // Assigning replaces the devices of an earlier call, so a transfer pointer from that call must
    // not be used after this one unless something else holds its device.
    held = Search();
    auto* card = First<gdx::MtpRemovableMedia_t>(held);
    return card ? card->Transfer() : nullptr;
  }

  mtp::sim::Host_t host;
  // Declared after host, so it is destroyed first even if TearDown does not reach the reset:
  // members go in reverse order, and the scope was built on host.
  std::unique_ptr<mtp::sim::HostScope_t> scope;
  thr::PhasedProgress_t<thr::TransferPhase_t> progress{1u << 30};
  thr::CancelRequestedFunctor_t cancel;
  tui::DummyMessageBox_t box;
  std::vector<glo::SmartPtr_t<gdx::Device_t>> held;

  // A described unit with a card, then the file put in the card's "Talvex" folder; answers
  // the card's transfer interface (null without a card).
  gdx::MtpXfer_t* CardWithFile(std::shared_ptr<mtp::sim::Unit_t>& unit, const std::wstring& name,
                               std::vector<uint8_t> data) {
    unit = host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", Description()));
    gdx::MtpXfer_t* card = CardTransfer();
    // The file is added after the search, so the transfer has to find an object that was not there
    // when the devices were made. Find answers 0 for a path that does not exist, and 0 as a parent
    // means the storage's root.
    unit->AddFile(0x00020001, unit->Find(0x00020001, L"Talvex"), name, std::move(data));
    return card;
  }
};

TEST_F(GdxMtp, AUnitWithItsDescriptionAndACardGivesAUnitAndAMedium) {
  host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", Description()));
  const auto devices = Search();
  ASSERT_EQ(devices.size(), 2u);
  auto* unit = First<gdx::TalvexMtpDevice_t>(devices);
  auto* card = First<gdx::MtpRemovableMedia_t>(devices);
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(card, nullptr);
  // The id is the unit's path, a slash and the storage id in decimal: 0x00010001 is 65537 for the
  // internal storage, and 0x00020001 is 131073 for the card.
  EXPECT_EQ(unit->UniqueId(), L"usb:1-1/65537");
  EXPECT_EQ(card->UniqueId(), L"usb:1-1/131073");
  EXPECT_EQ(card->DisplayName(), L"Talvex Trail 5 SD Card");
  EXPECT_EQ(unit->DisplayName(), L"Hiking Unit");  // the description's display name, no unit id added
  EXPECT_EQ(unit->ReceiveUnitId(), 3456789012u);
  EXPECT_EQ(card->ParentDevicePath(), unit->MtpDeviceKey());
  EXPECT_TRUE(gdx::HasExactDevicePath(unit, card->ParentDevicePath()));
  // XmlFilePath names a local file, readable with an ordinary stream, so by now the search has
  // brought the description over from the unit unchanged.
  EXPECT_EQ(ReadAll(unit->XmlFilePath()), Description());
  const gdx::MtpXfer_t& xfer = unit->Transfer();
  // Paths are relative to the storage's root whether or not they begin with a slash, and the next
  // check shows that letter case does not matter in a lookup.
  EXPECT_EQ(xfer.AbsolutePath(L"Talvex/TalvexDevice.xml"), xfer.AbsolutePath(L"/Talvex/TalvexDevice.xml"));
  EXPECT_TRUE(xfer.FileExists(L"talvex/talvexdevice.xml"));
  std::wstring upper = xfer.VolumePrefix();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  // A path that already carries the volume prefix, even in capitals, must be recognised as
  // absolute and not get the prefix a second time. Keys are compared instead of the strings
  // because the two spellings may differ in case while naming the same object.
  EXPECT_EQ(mtp::PathToKey(xfer.AbsolutePath(upper + L"GPX")), mtp::PathToKey(xfer.VolumePrefix() + L"GPX"));
  // Nothing changed: the same objects again.
  const auto again = Search();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].Get(), devices[0].Get());
  EXPECT_EQ(again[1].Get(), devices[1].Get());
}

TEST_F(GdxMtp, WithoutTheDescriptionTheInternalStorageIsAMediumToo) {
  host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", ""));
  const auto devices = Search();
  ASSERT_EQ(devices.size(), 2u);
  std::set<std::wstring> names;
  for (int i = 0; i < 2; ++i) {
    // The index serves as the skip count, so 0 and 1 pick the first and second medium. The names
    // go into a set to keep the check free of the order in which the manager lists the storages.
    auto* medium = First<gdx::MtpRemovableMedia_t>(devices, i);
    ASSERT_NE(medium, nullptr);
    names.insert(medium->DisplayName());
  }
  EXPECT_EQ(names, (std::set<std::wstring>{L"Talvex Trail 5 Internal Storage", L"Talvex Trail 5 SD Card"}));
}

TEST_F(GdxMtp, ABrokenDescriptionWithAPartNumberGivesAnInvalidUnit) {
  // The broken element is never closed, so the text is not well-formed XML, but the part number
  // stands complete before that point and can still be reported.
  host.Add(mtp::sim::MakeTalvexUnit("usb:1-1",
                                    "<Device><Model><PartNumber>006-B9999-00</PartNumber></Model><broken></Device>"));
  const auto devices = Search();
  ASSERT_EQ(devices.size(), 2u);
  auto* invalid = First<gdx::InvalidTalvexMtpDevice_t>(devices);
  ASSERT_NE(invalid, nullptr);
  EXPECT_EQ(invalid->PartNumber(), L"006-B9999-00");
  // The finder's owned copies leave it out.
  gdx::Devices_t owned;
  gdx::MtpDeviceFinder_t(false).AppendDevices(owned, box);
  // The search gave two devices, the invalid unit and the card; only the card is left here.
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_NE(dynamic_cast<gdx::MtpRemovableMedia_t*>(owned[0]), nullptr);
}

// What the log picker does with its finder list: the MTP finder lists the unit, and its
// GPX logs are read through the storage's transfer.
TEST_F(GdxMtp, TheLogPickersFinderListReadsTheUnitsLogs) {
  auto unit = host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", Description()));
  glo::SmartPtr_t<gdx::Finders_t> finders = gdx::GetAllFinders();
  gdx::Devices_t devices;
  gdx::AppendAvailableDevices(devices, *finders, box, true, false);
  gdx::Device_t* found = nullptr;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (dynamic_cast<gdx::TalvexMtpDevice_t*>(devices[i])) found = devices[i];
  }
  ASSERT_NE(found, nullptr);
  gdx::DeviceXferIntf_t* xfer = found->GetFileXferIntf();
  ASSERT_NE(xfer, nullptr);
  std::vector<std::wstring> logs;
  // The pattern is relative to the storage's root, and the names found can be handed back to
  // ReceiveFile as they are.
  xfer->FindFiles(L"GPX/*.gpx", logs);
  ASSERT_EQ(logs.size(), 2u);
  tlx::test::TempFolder_t local;
  for (const std::wstring& log : logs) {
    // Both logs are received to the same local name, so the second transfer also has to replace
    // the first copy completely for its comparison to hold.
    const std::wstring to = W((local.Path() / "copy.gpx").string());
    xfer->ReceiveFile(log, to, progress, cancel);
    // The expected bytes are looked up in the simulated unit itself, on the internal storage, by
    // the log's file name, so the check does not depend on the transfer under test.
    const uint32_t handle = unit->Find(0x00010001, L"GPX/" + base::file::Path_t(log).BaseExtension());
    const auto& data = *unit->Get(handle)->data;
    EXPECT_EQ(ReadAll(to), std::string(data.begin(), data.end()));
  }
}

TEST_F(GdxMtp, TheCachedReaderLoadsPagesOnce) {
  auto unit = host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", Description()));
  // The size is 13 full pages of 4096 bytes and a tail of 100, one page more than the reader keeps
  // plus a partial one.
  std::vector<uint8_t> big(13 * 4096 + 100);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31 + 7);
  unit->AddFile(0x00010001, 0, L"big.bin", big);
  unit->AddFile(0x00010001, 0, L"small.bin", std::vector<uint8_t>(5000, 9));
  const auto devices = Search();
  auto* device = First<gdx::TalvexMtpDevice_t>(devices);
  ASSERT_NE(device, nullptr);
  std::unique_ptr<fil::FileIntf_t> small = device->Transfer().OpenReadOnlyFile(L"small.bin");
  ASSERT_TRUE(small);
  std::vector<uint8_t> buffer(8192);
  // Only 500 of the 5000 bytes lie past offset 4500, so the read is cut short without an
  // exception. ReadAt also moves the position, here to the end of the file.
  EXPECT_EQ(small->ReadAt(4500, buffer.data(), 1000), 500u);
  EXPECT_EQ(small->CurrentPosition(), 5000u);
  // The end itself is a valid position; one byte beyond it is not.
  small->AbsoluteSeek(5000);
  EXPECT_THROW(small->AbsoluteSeek(5001), fil::BadFilePosition_t);
  std::unique_ptr<fil::FileIntf_t> file = device->Transfer().OpenReadOnlyFile(L"big.bin");
  ASSERT_TRUE(file);
  // Reset after both files are opened and the small one is read, so the counts below belong to the
  // big file's page loads alone.
  unit->ResetCounters();
  ASSERT_EQ(file->Read(buffer.data(), 8192), 8192u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), big.begin()));
  // 8192 bytes from offset 0 cover pages 0 and 1, one call each. Reading the same range again is
  // answered from memory, so the count stays at 2.
  EXPECT_EQ(unit->operations[mtp::gcMtpOpGetPartialObject], 2);
  file->AbsoluteSeek(0);
  ASSERT_EQ(file->Read(buffer.data(), 8192), 8192u);
  EXPECT_EQ(unit->operations[mtp::gcMtpOpGetPartialObject], 2);
  // Twelve pages kept: the thirteenth pushes out the first.
  for (unsigned long page = 2; page < 13; ++page) file->ReadAt(page * 4096, buffer.data(), 1);
  // Pages 2 to 12 are eleven new loads on top of the first two, 13 in all. Pages 1 to 12 now fill
  // the twelve places and page 0 is gone.
  EXPECT_EQ(unit->operations[mtp::gcMtpOpGetPartialObject], 13);
  // Page 1 is still kept and costs no call, while page 0 below has to be loaded again and brings
  // the count to 14.
  file->ReadAt(4096, buffer.data(), 1);
  EXPECT_EQ(unit->operations[mtp::gcMtpOpGetPartialObject], 13);
  file->ReadAt(0, buffer.data(), 1);
  EXPECT_EQ(unit->operations[mtp::gcMtpOpGetPartialObject], 14);
  const unsigned char* at = nullptr;
  unsigned int back = 0;
  file->AbsoluteSeek(10);
  // From position 10 the rest of page 0 is available, 4086 bytes. The count backwards includes the
  // byte at the position itself, hence 11 and not 10. That byte is 10 * 31 + 7 = 317, which is 61
  // in eight bits.
  EXPECT_EQ(file->GetBuffer(&at, &back), 4096u - 10);
  EXPECT_EQ(back, 11u);
  EXPECT_EQ(*at, big[10]);
  std::unique_ptr<fil::FileIntf_t> clone(file->CloneForRead());
  // A clone starts at the beginning instead of taking over the original's position, which was set
  // to 10 above. The caller owns the raw pointer that CloneForRead returns.
  EXPECT_EQ(clone->CurrentPosition(), 0u);
  EXPECT_EQ(clone->Size(), big.size());
}

TEST_F(GdxMtp, ADiskImageOnTheUnitOpensThroughTheCardMedium) {
  tlx::test::TempFolder_t fixtures("mtp_dsk_");
  ASSERT_EQ(tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/tools/dsk/make_dsk_fixtures.py",
                              fixtures.Path().string()}),
            0);
  std::ifstream in(fixtures.Path() / "two.img", std::ios::binary);
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
  // A stream that failed to open would also leave the vector empty, so this stops the test before
  // it opens a disk on nothing.
  ASSERT_FALSE(image.empty());
  auto unit = host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", Description(), image));
  const auto devices = Search();
  auto* device = First<gdx::TalvexMtpDevice_t>(devices);
  ASSERT_NE(device, nullptr);
  const std::wstring path = device->Transfer().AbsolutePath(L"Map/gmapsupp.img");
  unit->ResetCounters();
  glo::SmartPtr_t<dsk::Media_t> media(new mtp::CardMedia_t(path));
  EXPECT_EQ(media->Size(), image.size());
  dsk::DiskPtr_t disk(new dsk::Disk_t(media, 64));
  ASSERT_GT(disk->PartitionCount(), 0u);
  EXPECT_EQ(disk->PartNumber(), L"010-12345-00");
  EXPECT_GT(disk->GetPartition(0)->RootDirectory().NumFiles(), 1u);
  const int reads = unit->operations[mtp::gcMtpOpGetPartialObject];
  EXPECT_GT(reads, 0);
  // Opening must not cost one call for each 512-byte sector: an image of 1 MiB, for instance,
  // would have to stay below 2048 calls. The exact number is printed and not checked, so a change
  // in the reading pattern below that bound passes.
  EXPECT_LT(reads, static_cast<int>(image.size() / 512));
  std::cout << "GetPartialObject calls to open the image and list its root: " << reads << " (image "
            << image.size() << " bytes)\n";
  // A path that belongs to no unit is refused in the constructor, so a CardMedia_t that exists has
  // found its object.
  EXPECT_THROW(mtp::CardMedia_t(W("/nowhere/x.img")), fil::MediaUnavailable_t);
  auto pointer = device->Transfer().MediaPointer(L"Map/gmapsupp.img", true, L"", cancel);
  EXPECT_NE(dynamic_cast<mtp::CardMedia_t*>(pointer.get()), nullptr);
}

// A card product image on the unit opens as on a mounted card, with the same answers.
TEST_F(GdxMtp, ACardImageOnTheUnitOpensAsOnACard) {
  tlx::test::TempFolder_t images("mtp_card_");
  const std::string local = (images.Path() / "gmapsupp.img").string();
  gdx_card_test::WriteCardImage(local, {"map1.tre", "MAP1.RGN", "MDRNAME.MDR", "12345678.SRT"});
  std::ifstream in(local, std::ios::binary);
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
  auto unit = host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", Description(), image));
  const auto devices = Search();
  auto* device = First<gdx::TalvexMtpDevice_t>(devices);
  ASSERT_NE(device, nullptr);
  const std::wstring path = device->Transfer().AbsolutePath(L"Map/gmapsupp.img");
  thr::CancelRequestedFunctor_t never;
  // The same image is opened twice, from the unit and from the local folder, with only the file
  // system argument telling the two apart. The local one serves as the reference for the answers
  // below.
  const gdx::Card::CardDisk_t onUnit = gdx::Card::CardDisk(path, tdb::eMtpFileSystem, never);
  const gdx::Card::CardDisk_t onCard = gdx::Card::CardDisk(W(local), tdb::eLocalFileSystem, never);
  ASSERT_NE(onUnit.disk.Get(), nullptr);
  ASSERT_NE(onCard.disk.Get(), nullptr);
  EXPECT_NE(dynamic_cast<mtp::CardMedia_t*>(onUnit.disk->Media().Get()), nullptr);
  EXPECT_EQ(gdx::Card::CardProductId(*onUnit.disk), gdx::Card::CardProductId(*onCard.disk));
  // This form takes the path and does its own opening, so it must reach the same id as the one
  // given an open disk.
  EXPECT_EQ(gdx::Card::CardProductId(path, tdb::eMtpFileSystem).Value(), gdx::Card::CardProductId(*onCard.disk));
  for (const glo::SmartPtr_t<dsk::Disk_t>& disk : {onUnit.disk, onCard.disk}) {
    const gdx::Card::MapsDatabase_t map1(disk, L"MAP1");
    // The base name is matched without regard to letter case, but the names come back as the image
    // spells them, so "MAP1.RGN" and "map1.tre" both belong to MAP1.
    EXPECT_EQ(map1.FindAllFiles(), (std::vector<std::wstring>{L"MAP1.RGN", L"map1.tre"}));
    const gdx::Card::MapsDatabase_t mdr(disk, L"MDRNAME", {L".MDR"});
    // The sort file is reported without its extension: "12345678.SRT" gives "12345678".
    EXPECT_EQ(mdr.FindAllSort(), (std::vector<std::wstring>{L"12345678"}));
    glo::AutoPtr<fil::FileIntf_t> file = map1.OpenFile(L"map1.tre");
    char text[8] = {};
    // The fixture's file begins with its own name, so the eight bytes read show that the right
    // entry was opened.
    ASSERT_EQ(file->Read(text, 8), 8u);
    EXPECT_EQ(std::string(text, 8), "map1.tre");
  }
}

TEST_F(GdxMtp, RenamingKeepsTheContentAndFailedTransfersAreReported) {
  std::shared_ptr<mtp::sim::Unit_t> unit;
  gdx::MtpXfer_t* card = CardWithFile(unit, L"old.gpx", {'a', 'b', 'c'});
  ASSERT_NE(card, nullptr);
  gdx::MtpXfer_t& xfer = *card;
  ASSERT_TRUE(xfer.FileExists(L"Talvex/old.gpx"));
  xfer.RenameFile(L"Talvex/old.gpx", L"Talvex/new.gpx");
  // The object is looked up by its new path and its bytes are compared, because a rename may leave
  // a new object with another handle.
  const uint32_t renamed = unit->Find(0x00020001, L"Talvex/new.gpx");
  ASSERT_NE(renamed, 0u);
  EXPECT_EQ(*unit->Get(renamed)->data, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(unit->Find(0x00020001, L"Talvex/old.gpx"), 0u);
  tlx::test::TempFolder_t local;
  const std::wstring source = W((local.Path() / "up.gpx").string());
  // The unnamed stream is destroyed at the end of the statement, which writes and closes the file
  // before File_t opens it on the next line.
  std::ofstream(N(source)) << "up";
  fil::File_t file(source, fil::FileIntf_t::eOpenForRead);
  unit->refuseUploads = true;
  EXPECT_THROW(xfer.SendFile(file, L"Talvex/up.gpx", progress, cancel), gdx::CommunicationsError_t);
  // Uploads are allowed again before deletes are refused, so the second failure can come only from
  // the delete.
  unit->refuseUploads = false;
  unit->refuseDeletes = true;
  EXPECT_THROW(xfer.RemoveFile(L"Talvex/new.gpx"), gdx::CommunicationsError_t);
}

TEST_F(GdxMtp, AnUnpluggedUnitFailsMidTransferAndIsForgotten) {
  auto unit = host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", Description()));
  unit->AddFile(0x00010001, 0, L"large.bin", std::vector<uint8_t>(100000, 1));
  auto devices = Search();
  auto* device = First<gdx::TalvexMtpDevice_t>(devices);
  ASSERT_NE(device, nullptr);
  tlx::test::TempFolder_t local;
  // The file that was at the target is kept whole, and no cut copy or temporary is left.
  std::ofstream(local.Path() / "l.bin") << "earlier";
  // Set after the search, which itself reads from the unit to fetch the description. The limit has
  // to fall inside the transfer of the 100000 bytes, or nothing would be cut.
  unit->unplugAfterReads = 20;
  EXPECT_THROW(device->Transfer().ReceiveFile(L"large.bin", W((local.Path() / "l.bin").string()), progress, cancel),
               mtp::Exception_t);
  {
    std::ifstream kept(local.Path() / "l.bin");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), "earlier");
  }
  // One entry in the folder means that the earlier file is alone there, with no partial download
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(local.Path()), fs::directory_iterator()), 1);
  // The device pointer was borrowed from this vector and is not to be used from here on. The next
  // search must build its list without the unplugged unit.
  devices.clear();
  EXPECT_TRUE(Search().empty());
}

TEST_F(GdxMtp, NamesFromTheUnitStayInsideTheMirror) {
  const fs::path temp = N(win::AppTempPath());
  const fs::path outside = temp.parent_path().parent_path();
  // Each name would leave or confuse a plain path join. Appended to a folder F, "a/../../b" goes
  // into F/a, back to F, up to F's parent and ends at b beside F, which the checks for b look for.
  // The length 4 is needed for the name with the NUL: without it the string would end after "n".
  const std::wstring names[] = {L"..", L"a/../../b", L"/etc", std::wstring(L"n\0ul", 4), L"back\\slash", L"."};
  for (const std::wstring& name : names) {
    SCOPED_TRACE(N(name));
    const std::set<std::string> before = Listing(outside / "b");
    // A file in the temp folder that belongs to no storage; it must still be there after the
    // storages' mirrors are removed.
    const fs::path sentinel = temp / "sentinel";
    std::ofstream(sentinel) << "keep";
    auto unit = std::make_shared<mtp::sim::Unit_t>("usb:2-1");
    // The same name is used for the product, the storage, a folder and a file inside that folder,
    // so it is tried in each place where a mirror path could take it from the unit.
    unit->product = name;
    unit->AddStorage({0x00010001, 4, name});
    unit->AddStorage({0x00020001, 4, L"Card"});
    const uint32_t folder = unit->AddFolder(0x00010001, 0, name);
    unit->AddFile(0x00010001, folder, name, {1, 2});
    // A file, not a folder, stands where the description's folder would be, so no description can
    // be found and both storages come up as media.
    unit->AddFile(0x00010001, 0, L"Talvex", {3});
    host.units = {unit};
    const auto devices = Search();
    ASSERT_EQ(devices.size(), 2u);
    for (const auto& device : devices) {
      auto* medium = dynamic_cast<gdx::MtpRemovableMedia_t*>(device.Get());
      ASSERT_NE(medium, nullptr);
      const std::wstring prefix = medium->Transfer()->VolumePrefix();
      // A search from the back limited to position 0 matches only at the start, so this asks
      // whether the prefix begins with the temp folder.
      EXPECT_EQ(N(prefix).rfind(temp.string(), 0), 0u) << N(prefix);
      std::vector<std::wstring> entries;
      medium->Transfer()->GetFilesAndDirectories(L"", cancel, entries, true, true);
      for (const std::wstring& entry : entries) {
        EXPECT_TRUE(win::IsPathWithinFolder(medium->Transfer()->AbsolutePath(entry), W(temp.string())));
      }
    }
    EXPECT_EQ(Listing(outside / "b"), before);
    EXPECT_FALSE(fs::exists(temp.parent_path() / "b"));
    // Forgetting the storages removes their own mirrors only.
    gdx::MtpDeviceManager().EraseDevices();
    // The next round brings a new unit under the same path, so the controller must forget this one
    // first. TearDown sees only the units still in host, which are those of the last round.
    mtp::Controller().DeviceRemoved(L"usb:2-1");
    EXPECT_TRUE(fs::exists(sentinel));
    EXPECT_TRUE(fs::exists(temp));
  }
}

}  // namespace gdx_mtp_device_test

namespace gdx_mtp_device_test {

// A folder's listing holds what lies below it, not its siblings whose names begin with the
// folder's name ("GPX-old", "GPX.gpx", "GPX2" sort beside "GPX/..."), and removing the
// folder leaves them on the unit.
TEST_F(GdxMtp, AFolderListsAndRemovesOnlyWhatIsBelowIt) {
  auto unit = host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", Description()));
  const uint32_t kCard = 0x00020001;
  const uint32_t gpx = unit->AddFolder(kCard, 0, L"GPX");
  unit->AddFile(kCard, gpx, L"a.gpx", {'a'});
  // The characters after "GPX" put the siblings on both sides of the folder's own entries: '-'
  // (0x2D) and '.' (0x2E) sort before '/' (0x2F), and '2' (0x32) after it. A range or prefix taken
  // without the slash would therefore pick up too much.
  const uint32_t old = unit->AddFolder(kCard, 0, L"GPX-old");
  unit->AddFile(kCard, old, L"b.gpx", {'b'});
  const uint32_t two = unit->AddFolder(kCard, 0, L"GPX2");
  unit->AddFile(kCard, two, L"c.gpx", {'c'});
  unit->AddFile(kCard, 0, L"GPX.gpx", {'d'});
  gdx::MtpXfer_t* card = CardTransfer();
  ASSERT_NE(card, nullptr);
  gdx::MtpXfer_t& xfer = *card;
  const std::vector<std::wstring> expected = {L"GPX/a.gpx"};
  std::vector<std::wstring> found;
  xfer.FindFiles(L"GPX/*.gpx", found);
  EXPECT_EQ(found, expected);
  // Emptied before each call, so that every listing is compared on its own and not together with
  // the one before.
  found.clear();
  xfer.RecursiveFindFiles(L"GPX/*.gpx", found);
  EXPECT_EQ(found, expected);
  found.clear();
  xfer.GetFilesAndDirectories(L"GPX", cancel, found, true, true);
  EXPECT_EQ(found, expected);
  xfer.RemoveFolderAndContents(L"GPX");
  EXPECT_EQ(unit->Find(kCard, L"GPX"), 0u);
  EXPECT_NE(unit->Find(kCard, L"GPX-old/b.gpx"), 0u);
  EXPECT_NE(unit->Find(kCard, L"GPX2/c.gpx"), 0u);
  EXPECT_NE(unit->Find(kCard, L"GPX.gpx"), 0u);
}

// A rename that changes only the letter case names the same object: the file is replaced by
// its copy under the new name, and the removal of the old name does not delete that copy.
TEST_F(GdxMtp, RenamingToAnotherLetterCaseKeepsTheFile) {
  std::shared_ptr<mtp::sim::Unit_t> unit;
  gdx::MtpXfer_t* card = CardWithFile(unit, L"track.gpx", {'a', 'b', 'c'});
  ASSERT_NE(card, nullptr);
  gdx::MtpXfer_t& xfer = *card;
  // The target is the same in both rounds on purpose. The first changes the case of "track.gpx";
  // in the second the file already bears the new name, and the old spelling still finds it, so
  // source and target are one object.
  for (const wchar_t* to : {L"Talvex/Track.GPX", L"Talvex/Track.GPX"}) {
    SCOPED_TRACE(N(to));
    xfer.RenameFile(L"Talvex/track.gpx", to);
    const uint32_t renamed = unit->Find(0x00020001, to);
    ASSERT_NE(renamed, 0u);
    // "Talvex/" is 7 characters, so the rest is "Track.GPX". The stored name is compared because
    // finding the file by path does not show which spelling the unit holds.
    EXPECT_EQ(unit->Get(renamed)->name, std::wstring(to).substr(7));
    EXPECT_EQ(*unit->Get(renamed)->data, (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_TRUE(xfer.FileExists(L"Talvex/track.gpx"));
  }
}

// The mirror's copy of a file received earlier is not its content once the file was sent
// again: a rename carries the unit's content, not that copy.
TEST_F(GdxMtp, RenamingAfterTheFileWasReplacedCarriesItsNewContent) {
  std::shared_ptr<mtp::sim::Unit_t> unit;
  gdx::MtpXfer_t* card = CardWithFile(unit, L"a.gpx", {'o', 'l', 'd'});
  ASSERT_NE(card, nullptr);
  gdx::MtpXfer_t& xfer = *card;
  // Leaves a local copy with the content "old" in the mirror. The order receive, send, rename is
  // what matters: the rename runs while that copy could still be taken for the file's content.
  xfer.ReceiveFileIfNeeded(L"Talvex/a.gpx", progress, cancel);
  tlx::test::TempFolder_t local;
  const std::wstring source = W((local.Path() / "a.gpx").string());
  std::ofstream(N(source)) << "newer";
  {
    fil::File_t file(source, fil::FileIntf_t::eOpenForRead);
    xfer.SendFile(file, L"Talvex/a.gpx", progress, cancel);
  }
  xfer.RenameFile(L"Talvex/a.gpx", L"Talvex/b.gpx");
  const uint32_t renamed = unit->Find(0x00020001, L"Talvex/b.gpx");
  ASSERT_NE(renamed, 0u);
  EXPECT_EQ(*unit->Get(renamed)->data, (std::vector<uint8_t>{'n', 'e', 'w', 'e', 'r'}));
  EXPECT_EQ(unit->Find(0x00020001, L"Talvex/a.gpx"), 0u);
}

// An upload replaces a file of the same name; a folder of that name is not deleted for it.
TEST_F(GdxMtp, SendingAFileOntoAFolderKeepsTheFolder) {
  auto unit = host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", Description()));
  const uint32_t kCard = 0x00020001;
  const uint32_t tracks = unit->AddFolder(kCard, unit->Find(kCard, L"Talvex"), L"Tracks");
  unit->AddFile(kCard, tracks, L"t.gpx", {'t'});
  gdx::MtpXfer_t* card = CardTransfer();
  ASSERT_NE(card, nullptr);
  gdx::MtpXfer_t& xfer = *card;
  // Makes sure the transfer sees the folder before the upload is tried, so the exception below
  // concerns an existing folder.
  ASSERT_TRUE(xfer.DirectoryExists(L"Talvex/Tracks"));
  tlx::test::TempFolder_t local;
  const std::wstring source = W((local.Path() / "Tracks").string());
  std::ofstream(N(source)) << "file";
  fil::File_t file(source, fil::FileIntf_t::eOpenForRead);
  EXPECT_THROW(xfer.SendFile(file, L"Talvex/Tracks", progress, cancel), gdx::CommunicationsError_t);
  // The same handle as before, so the folder was never deleted and created anew; the track inside
  // it is checked as well.
  EXPECT_EQ(unit->Find(kCard, L"Talvex/Tracks"), tracks);
  EXPECT_NE(unit->Find(kCard, L"Talvex/Tracks/t.gpx"), 0u);
  EXPECT_TRUE(xfer.DirectoryExists(L"Talvex/Tracks"));
}

// A unit whose folders name themselves or a folder above them among their children: a
// search of every folder ends, each folder listed once.
TEST_F(GdxMtp, AFolderListedBelowItselfIsNotFollowed) {
  auto unit = host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", Description()));
  const uint32_t kCard = 0x00020001;
  const uint32_t loop = unit->AddFolder(kCard, 0, L"Loop");
  const uint32_t inner = unit->AddFolder(kCard, loop, L"Inner");
  unit->AddFile(kCard, inner, L"in.gpx", {'i'});
  // Adds handles to what the unit reports as children: Loop lists itself, and Inner lists both
  // Loop and itself, which gives cycles of one and of two folders.
  unit->alsoListed[loop] = {loop};
  unit->alsoListed[inner] = {loop, inner};
  gdx::MtpXfer_t* card = CardTransfer();
  ASSERT_NE(card, nullptr);
  unit->ResetCounters();
  // Bounds the walk when the cycle is followed: the unit goes after that many reads.
  unit->unplugAfterReads = 2000;
  std::vector<std::wstring> found;
  card->RecursiveFindFiles(L"*.gpx", found);
  // One listing each for the root, Talvex, Loop and Inner makes 4. Following any cycle even once
  // would go beyond that.
  EXPECT_LE(unit->operations[mtp::gcMtpOpGetObjectHandles], 4);
  EXPECT_FALSE(unit->unplugged);
  // The file appears once, under its shortest path, and not again as something like
  // "Loop/Loop/Inner/in.gpx".
  EXPECT_EQ(found, (std::vector<std::wstring>{L"Loop/Inner/in.gpx"}));
}

}  // namespace gdx_mtp_device_test
