// Test doubles of the device services: folders the test builds stand for mounted volumes
// (free space and write protection set by the test), a scripted volume scan, finders that
// hand out the devices the test gives, and readers and writers of user-data files that
// make and check small text files. Also a progress and a message box that record what
// they are told, and a unit description file with the answers the test sets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ADM_Exception.h"
#include "BASE_String.h"
#include "FIL_Exception.h"
#include "FIL_File.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDX_DeviceServices.h"
#include "GDX_Exception.h"
#include "GDX_Finder.h"
#include "GFI_Database.h"
#include "GLO_Exception.h"
#include "GLO_Time.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "WIN_FileOps.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"
#include "WIN_TempFile.h"

namespace gdx_fake {

namespace fs = std::filesystem;

// The two conversions between the wide strings of the device code and the narrow ones the standard
// streams and paths take here: W widens and N narrows.
inline std::wstring W(const std::string& text) { return base::string::WStringWithNSString(text); }
inline std::string N(const std::wstring& text) { return base::string::StringWithWString(text); }

// Reads byte for byte, with no change of line ends. A file that cannot be opened gives an empty
// string, the same as an empty file, so a test that cares about the difference must check for
// existence too.
inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Creates the missing folders above the file and replaces earlier contents. Test trees can
// therefore be written in any order, without preparing folders.
inline void WriteAll(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The default type 0 is a user waypoint; tests pass another number for a point that should not
// count as the user's own.
inline gdb::WaypointId_t WptKey(const std::wstring& name, int type = 0) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}
inline gdb::TrackId_t TrkKey(const std::wstring& name) {
  return gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t(0));
}
// Different steps give different positions: step 1 puts the first coordinate at 105000, step 2 at
// 110000, with the second one fixed.
inline gdb::Waypoint_t Wpt(int step) { return gdb::Waypoint_t(geo::Position_t(100000 + step * 5000, 200000)); }
// Three points, each 1000 units and one second after the last, so the track is not empty and its
// times rise.
inline gdb::Track_t Trk() {
  gdb::Track_t track;
  for (int i = 0; i < 3; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(static_cast<geo::Semicircle_t>(560000000 + i * 1000), 100000000);
    point.Time = glo::Time_t(1000000000 + i);
    track.push_back(point);
  }
  return track;
}
// The names come in the order of the database, not in the order of insertion by the test.
inline std::vector<std::wstring> TrackNames(const gdb::Database_t& database) {
  std::vector<std::wstring> names;
  for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end(); ++it) names.push_back(it->first.Name().Str());
  return names;
}

// What a volume's folder stands for beyond its files.
struct Volume_t {
  // Read at each question, so a test can change the room while a transfer over this volume already
  // exists.
  glo::Optional_t<uint64_t> freeSpace;  // unset: plenty
  bool writeProtected = false;
  // Filled after the final rename, so a send that throws leaves no entry.
  std::vector<std::wstring> sent;  // relative paths written, in order
};

// The file transfer over a folder standing for a mounted volume.
class FolderXfer_t : public gdx::DeviceXferIntf_t {
 public:
  // The root is expected without a closing slash, since the path functions add one. The volume
  // must not be null. The last argument may be null; otherwise it must outlive the transfer, which
  // writes to it.
  FolderXfer_t(std::wstring root, std::shared_ptr<Volume_t> volume, std::wstring* lastMedia)
      : mRoot(std::move(root)), mVolume(std::move(volume)), mLastMedia(lastMedia) {}

  // Accepts a path below the root as it is and puts the root before any other. With the root
  // "/tmp/v", the paths "Talvex/a", "/Talvex/a" and "/tmp/v/Talvex/a" all become
  // "/tmp/v/Talvex/a". The normalising works on the text alone and does not look at the disk.
  std::wstring AbsolutePath(const std::wstring& path) const override {
    std::wstring joined = path.rfind(mRoot, 0) == 0 ? path : mRoot + (path.rfind(L"/", 0) == 0 ? L"" : L"/") + path;
    return W(fs::path(N(joined)).lexically_normal().string());
  }
  // Takes off the root and its slash; a path that does not lie below the root comes back
  // unchanged.
  std::wstring RelativePath(const std::wstring& path) const override {
    return path.rfind(mRoot + L"/", 0) == 0 ? path.substr(mRoot.size() + 1) : path;
  }
  std::wstring DisplayName() const override { return L"fake"; }
  bool FileExists(const std::wstring& path) const override { return fs::is_regular_file(Sys(path)); }
  bool DirectoryExists(const std::wstring& path) const override { return fs::is_directory(Sys(path)); }
  uint64_t FileSize(const std::wstring& path) const override { return fs::file_size(Sys(path)); }
  void FindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const override {
    Find(pattern, files, false);
  }
  void RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const override {
    Find(pattern, files, true);
  }
  // Checks that the volume is there before answering, so a folder the test deleted acts like a
  // unit that was unplugged.
  uint64_t FreeSpace() const override {
    Present();
    return mVolume->freeSpace.IsKnown() ? mVolume->freeSpace.Value() : 1000000000000ull;
  }
  // Counts the bytes of a file that would be replaced as free: with 500 bytes free and 100 in the
  // file the answer is 600.
  uint64_t FreeSpace(const std::wstring& path) const override {
    const uint64_t free = FreeSpace();
    return FileExists(path) ? free + FileSize(path) : free;
  }
  // Hands out no medium, just null, and notes the absolute path instead. ReceivePvnFile reads the
  // image through that note, so the two calls belong together.
  std::shared_ptr<dsk::Media_t> MediaPointer(const std::wstring& path, bool, const std::wstring&,
                                                  const thr::CancelRequested_t&) const override {
    if (!FileExists(path)) throw fil::FileNotFound_t(__FILE__, __LINE__, path);
    if (mLastMedia != nullptr) *mLastMedia = AbsolutePath(path);
    return nullptr;
  }
  glo::Time_t ModificationDate(const std::wstring& path) const override {
    if (!FileExists(path)) BASE_THROW(gdx::CommunicationsError_t, L"File did not exist");
    return win::FileModificationDate(AbsolutePath(path));
  }
  // Announces phase 13 with the size plus 2 and then copies in one go, without increments and
  // without looking at the cancel request. The local folder must exist already.
  void ReceiveFile(const std::wstring& path, const std::wstring& localPath, gdx::TransferProgress_t& progress,
                   const thr::CancelRequested_t&) const override {
    Present();
    if (!FileExists(path)) BASE_THROW(gdx::CommunicationsError_t, L"File did not exist");
    progress.Phase(13, static_cast<unsigned int>(FileSize(path) + 2));
    fs::copy_file(Sys(path), N(localPath), fs::copy_options::overwrite_existing);
  }
  // A missing file is no error, since the standard remove just reports that nothing was there.
  void RemoveFile(const std::wstring& path) const override { fs::remove(Sys(path)); }
  void SendFile(fil::File_t& file, const std::wstring& path, gdx::TransferProgress_t&,
                const thr::CancelRequested_t&) const override {
    Present();
    // Checked before the file is read or a folder made, so a refused send leaves the volume as it
    // was. The free space set by the test is not compared here; that stays with the caller.
    if (mVolume->writeProtected) BASE_THROW(gdx::CommunicationsError_t, L"write-protected");
    std::string bytes(file.Size(), '\0');
    // An empty file has no bytes to read, and the call is left out for it. The empty target is
    // still written.
    if (!bytes.empty()) file.ReadAt(0, bytes.data(), bytes.size());
    const fs::path target = Sys(path);
    fs::create_directories(target.parent_path());
    // Writes beside the target and renames, so the target holds either its old or its complete new
    // contents.
    WriteAll(target.string() + "_tmp", bytes);
    fs::rename(target.string() + "_tmp", target);
    mVolume->sent.push_back(RelativePath(AbsolutePath(path)));
  }

 private:
  fs::path Sys(const std::wstring& path) const { return fs::path(N(AbsolutePath(path))); }
  // Stands for the check that the unit is still connected: once the root folder is gone, the
  // operations that call this throw.
  void Present() const {
    if (!fs::is_directory(N(mRoot))) BASE_THROW(gdx::CommunicationsError_t, L"The volume has gone.");
  }
  void Find(const std::wstring& pattern, std::vector<std::wstring>& files, bool recursive) const {
    const std::size_t slash = pattern.rfind(L'/');
    const std::wstring folder = pattern.substr(0, slash);
    std::wstring extension = pattern.substr(pattern.rfind(L'.'));
    auto lower = [](std::string text) {
      std::transform(text.begin(), text.end(), text.begin(), ::tolower);
      return text;
    };
    // Both sides are put in small letters before comparing, so "*.gpx" also finds B.GPX.
    const std::string wanted = lower(N(extension));
    std::vector<std::string> found;
    const fs::path base = Sys(folder);
    // Lets the recursive walk go on without exceptions when a folder cannot be read.
    std::error_code ignored;
    // A missing folder simply has no files, as in a search on a real volume.
    if (!fs::is_directory(base)) return;
    if (recursive) {
      for (auto it = fs::recursive_directory_iterator(base, ignored); it != fs::recursive_directory_iterator();
           it.increment(ignored)) {
        if (it->is_regular_file() && lower(it->path().extension().string()) == wanted) {
          // Results are relative to the volume's root and not to the searched folder, so they can
          // be passed straight back to the other methods.
          found.push_back(it->path().lexically_relative(N(mRoot)).string());
        }
      }
    } else {
      for (const auto& entry : fs::directory_iterator(base)) {
        if (entry.is_regular_file() && lower(entry.path().extension().string()) == wanted) {
          found.push_back(entry.path().lexically_relative(N(mRoot)).string());
        }
      }
    }
    // The file system lists in no fixed order. Sorting gives tests a stable sequence, and only
    // this search's results are sorted, not what the caller's list already held.
    std::sort(found.begin(), found.end());
    for (const std::string& file : found) files.push_back(W(file));
  }

  std::wstring mRoot;
  std::shared_ptr<Volume_t> mVolume;
  std::wstring* mLastMedia;
};

// Reads the lines of a fake user-data file into the database: "trk NAME", "wpt NAME TYPE";
// "BAD" fails to parse, "COMM" is a device communication error, "OTHERCOMM" another one,
// "VERSION" an ADM file of an unknown version (after the lines before it).
inline void ReadFakeFile(const std::wstring& path, gdb::Database_t& database) {
  // A missing file reads as empty text and so adds nothing, without an error.
  std::istringstream lines(ReadAll(N(path)));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, name;
    // Stays 0, a user waypoint, when a line has no number: "wpt Camp" and "wpt Camp 0" mean the
    // same. Names end at the first blank, so they cannot hold one.
    int type = 0;
    words >> kind >> name >> type;
    // The failing words throw at once, but lines above them have already gone into the database. A
    // file of "trk A" and then "BAD" leaves track A behind, which lets a test look at partly read
    // data.
    if (kind == "BAD") BASE_THROW(glo::Exception_t, std::wstring(L"unexpected element"));
    if (kind == "COMM") BASE_THROW(gdx::CommunicationsError_t, L"The card went away.");
    if (kind == "OTHERCOMM") BASE_THROW(glo::CommunicationsError_t, L"The bus failed.");
    if (kind == "VERSION") BASE_THROW(adm::VersionMismatch_t);
    // All tracks read this way have the same three points; they differ in their names alone.
    if (kind == "trk") database.trk_insert(TrkKey(W(name)), Trk());
    if (kind == "wpt") database.wpt_insert(WptKey(W(name), type), Wpt(1));
  }
}

// A temporary map image file holding the text, made `size` bytes long (sparse beyond the
// text) when a size is given.
inline std::unique_ptr<win::SmartTempFile_t> ImageFile(const std::string& text, uint64_t size = 0) {
  auto image = std::make_unique<win::SmartTempFile_t>(L"img", 0);
  WriteAll(N(image->Path()), text);
  // A size of 0 means the length of the text. A size below that length would cut the text short.
  if (size != 0) fs::resize_file(N(image->Path()), size);
  return image;
}

// Answers for the whole device side from plain public fields. A test fills in what the code should
// find, runs it, and reads the logs to see which calls came and in what order.
class FakeDeviceServices_t : public gdx::DeviceServicesIntf_t {
 public:
  // Installs itself for the whole program, so it has to be created before the code that asks for
  // services. Use one at a time: a second one takes the place of the first, and its end leaves
  // none installed.
  FakeDeviceServices_t() { gdx::InstallDeviceServices(this); }
  ~FakeDeviceServices_t() override { gdx::InstallDeviceServices(nullptr); }

  // Makes the entry on first use. The reference stays good while the map keeps the entry, so a
  // test can hold it and change free space or protection later.
  Volume_t& VolumeAt(const std::wstring& root) {
    std::shared_ptr<Volume_t>& volume = volumes[root];
    if (!volume) volume = std::make_shared<Volume_t>();
    return *volume;
  }

  // Ignores its argument and gives the same groups each time until the test changes them. The
  // counter shows whether a result was reused without a new scan.
  gdx::VolumeGroups_t ScanVolumes(const std::set<std::wstring>&) override {
    ++scans;
    events.push_back(L"scan");
    return groups;
  }
  std::wstring UsbDevicePathOfVolume(const std::wstring& volumePath) override {
    auto it = usbParents.find(volumePath);
    // An empty path means that the volume has no unit behind it, as for a loose stick.
    return it == usbParents.end() ? std::wstring() : it->second;
  }
  bool IsWritableVolume(const std::wstring& volumePath) override {
    auto it = writable.find(volumePath);
    // A volume the test says nothing about gets the interface's own answer, not a fixed yes or no.
    return it == writable.end() ? gdx::DeviceServicesIntf_t::IsWritableVolume(volumePath) : it->second;
  }
  void AppendDevices(const gdx::FinderIntf_t& finder, gdx::SmartDevices_t& devices, tui::MessageBoxIntf_t&) override {
    // Noted before the function is looked at, so the event is logged even when the test gave no
    // devices.
    events.push_back(L"append");
    if (findDevices) findDevices(finder, devices);
  }
  void ResetFindState(const gdx::FinderIntf_t&) override { events.push_back(L"reset"); }
  std::wstring ProxyDevicePath() override { return L"/proxy/Devices"; }
  std::unique_ptr<gdx::DeviceXferIntf_t> VolumeXfer(const std::wstring& volumePath, const std::wstring&) override {
    // Makes sure the entry exists, since the transfer below reads its volume without a null check.
    // Transfers for the same path share one volume and write to one list of sent files.
    VolumeAt(volumePath);
    // The transfer keeps the address of lastMedia, so it must not be used after these services are
    // gone.
    return std::make_unique<FolderXfer_t>(volumePath, volumes[volumePath], &lastMedia);
  }
  std::wstring CacheDataFolder(const gdx::Device_t&, const std::wstring& kind) override { return L"/cache/" + kind; }

  std::wstring ReadCardIdFile(gdx::DeviceXferIntf_t& transfer, const std::wstring& path) override {
    ++cardIdReads;
    const std::string bytes = ReadAll(N(transfer.AbsolutePath(path)));
    // The id ends at the first zero byte: "ABC" followed by a zero gives ABC. Without a zero byte
    // the whole text is the id, and a missing file gives an empty one.
    return W(bytes.substr(0, bytes.find('\0')));
  }
  void SendCardIdFile(gdx::DeviceXferIntf_t& transfer, const std::wstring& id, const std::wstring& path) override {
    // Noted before the attempt, so an id that could not be written, as on a write-protected
    // volume, is still in the list.
    cardIdWrites.push_back(id);
    try {
      // The number of writes so far makes the name, Id1 and then Id2, so one write does not meet
      // the file of the one before.
      const fs::path local = fs::temp_directory_path() / ("Id" + std::to_string(cardIdWrites.size()));
      // The closing zero byte is where ReadCardIdFile stops, so an id that was sent reads back
      // unchanged.
      WriteAll(local, N(id) + std::string(1, '\0'));
      fil::File_t file(W(local.string()), fil::FileIntf_t::eOpenForRead);
      gdx::TransferProgress_t progress;
      thr::CancelRequestedFunctor_t never;
      transfer.SendFile(file, path, progress, never);
      fs::remove(local);
    } catch (const base::except::Exception_t&) {
      // The card id writer swallows its errors.
    }
  }
  void WriteGpxFile(const gdb::Database_t&, const gdx::XferTypes_t&, int mode, const std::wstring& path,
                    const thr::CancelRequested_t&) override {
    written.push_back(L"gpx mode " + std::to_wstring(mode));
    // Fills the file with one letter for each writer, g here, c for a collection and a for ADM.
    // The bytes that arrive on the volume then show which writer made them.
    WriteAll(N(path), std::string(fileSize, 'g'));
  }
  void WriteGpxFile(const gfi::Database_t&, int mode, const std::wstring& path, const thr::CancelRequested_t&) override {
    written.push_back(L"collection gpx mode " + std::to_wstring(mode));
    WriteAll(N(path), std::string(fileSize, 'c'));
  }
  void WriteAdmFile(tui::MessageBoxIntf_t&, const thr::CancelRequested_t&, const gdb::Database_t&,
                    const gdx::XferTypes_t&, const std::wstring& deviceName,
                    const glo::Optional_t<unsigned long long>& freeSpace, const std::wstring& path) override {
    // A free space that was not given appears as a question mark, which keeps "not known" apart
    // from 0 in the log.
    written.push_back(L"adm " + deviceName + L" " + (freeSpace.IsKnown() ? std::to_wstring(freeSpace.Value()) : L"?"));
    WriteAll(N(path), std::string(fileSize, 'a'));
    // Comes after the text is written and makes the file look huge without using disk space, for
    // tests of size limits.
    if (sparseSize != 0) fs::resize_file(N(path), sparseSize);
  }
  void ReadGpxFile(gdx::TransferProgress_t&, const std::wstring& path, const gdx::XferTypes_t&,
                   gdb::Database_t& database, const thr::CancelRequested_t&) override {
    reads.push_back(L"gpx");
    ReadFakeFile(path, database);
  }
  void ReadGpxFile(gdx::TransferProgress_t&, const std::wstring& path, const gdx::XferTypes_t&,
                   gfi::Database_t& database, const thr::CancelRequested_t&) override {
    reads.push_back(L"collection gpx");
    // Reads the same small format as the plain form, into the geographic database inside the
    // collection. The log entry tells the two apart.
    ReadFakeFile(path, database.GeoDatabase());
  }
  void ReadAdmFile(tui::MessageBoxIntf_t&, gdx::TransferProgress_t&, const thr::CancelRequested_t&,
                   const std::wstring& path, const gdx::XferTypes_t&, gdb::Database_t& database) override {
    reads.push_back(L"adm");
    ReadFakeFile(path, database);
  }
  // Does not open the file: each call logs the path and adds the one waypoint "Location".
  void ReadFitLocations(const thr::CancelRequested_t&, gdx::TransferProgress_t&, const std::wstring& path,
                        gdb::Database_t& database) override {
    reads.push_back(L"locations " + path);
    database.wpt_insert(WptKey(L"Location"), Wpt(2));
  }
  void ReadFitActivities(const thr::CancelRequested_t&, gdx::TransferProgress_t&, const std::wstring& path,
                         gdb::Database_t& database) override {
    reads.push_back(L"activity " + path);
    // The test's function decides what an activity holds and may also throw to stand for a damaged
    // file. Without one, the activity adds nothing. The ACTX reader shares the same function.
    if (onActivity) onActivity(path, database);
  }
  void ReadActxFile(gdx::TransferProgress_t&, const std::wstring& path, const gdx::XferTypes_t&,
                    gdb::Database_t& database, const thr::CancelRequested_t&) override {
    reads.push_back(L"actx " + path);
    if (onActivity) onActivity(path, database);
  }
  void ReadFitCourses(const thr::CancelRequested_t&, gdx::TransferProgress_t&, const std::wstring& path,
                      gdb::Database_t& database) override {
    reads.push_back(L"course " + path);
    // The key is the same for each course file, so tests tell several courses apart by the logged
    // paths and not by track names.
    database.trk_insert(TrkKey(L"Course"), Trk());
  }
  void AddDeviceInfoToTracksInDb(gdb::Database_t&, const thr::CancelRequested_t&,
                                 const glo::Optional_t<std::wstring>& model,
                                 const glo::Optional_t<std::wstring>& partNumber) override {
    // Joined as model/part number, with a question mark for a part that was not given, such as
    // "Trail Unit/?".
    stamps.push_back((model.IsKnown() ? model.Value() : L"?") + L"/" + (partNumber.IsKnown() ? partNumber.Value() : L"?"));
  }
  void SendKmlOverlayFile(gdx::DeviceXferIntf_t&, const gdb::KmlOverlayDataId_t&, const gdb::KmlOverlayData_t&,
                          const std::wstring& path, const thr::CancelRequested_t&, gdx::TransferProgress_t&,
                          tui::MessageBoxIntf_t&) override {
    // The send methods of this group log what they are asked and write nothing to the volume, so
    // the list of sent files stays empty for them.
    files.push_back(L"kml " + path);
  }
  void SendJnxOverlayFile(gdx::DeviceXferIntf_t&, const gdb::JnxOverlayData_t&, const std::wstring& path,
                          const thr::CancelRequested_t&, gdx::TransferProgress_t&, tui::MessageBoxIntf_t&) override {
    files.push_back(L"jnx " + path);
  }
  void SendPhotoFile(gdx::DeviceXferIntf_t&, const std::wstring& photoPath, const std::wstring& path,
                     const thr::CancelRequested_t&, gdx::TransferProgress_t&, tui::MessageBoxIntf_t&) override {
    files.push_back(L"photo " + photoPath + L" " + path);
  }
  void SendAdvFile(gdx::DeviceXferIntf_t&, adv::Adventure_t& adventure, const std::wstring& path,
                   const thr::CancelRequested_t&, gdx::TransferProgress_t&, tui::MessageBoxIntf_t&) override {
    // Keeps the address, not a copy, so that a test can check that its own object was passed on.
    // Compare these pointers; do not follow them after the adventure is gone.
    adventures.push_back(&adventure);
    files.push_back(L"adventure " + path);
  }
  void ReceiveOverlayFile(const std::wstring& kind, gdx::DeviceXferIntf_t&, gdb::Database_t&,
                          const thr::CancelRequested_t&, gdx::TransferProgress_t& progress, const std::wstring& path,
                          const std::wstring& folder) override {
    // Notes the progress at the moment of the call, so a test can see that the caller had set its
    // phase and moved on before handing over, for example "at 2/5".
    files.push_back(L"receive " + kind + L" " + path + L" " + folder + L" at " +
                    std::to_wstring(progress.Completed()) + L"/" + std::to_wstring(progress.Total()));
  }
  void ReceiveMapJnxOverlayFile(gdx::DeviceXferIntf_t&, gdb::Database_t&, const thr::CancelRequested_t&,
                                const std::wstring& path) override {
    files.push_back(L"receive map jnx " + path);
  }
  // The image "DAMAGED" cannot be read; otherwise its text is the Pvn file.
  void ReceivePvnFile(const std::shared_ptr<dsk::Media_t>&, const std::wstring& localPath) override {
    // The medium passed in is the null from MediaPointer, so the image is found by the path noted
    // there. Another MediaPointer call in between would change which image is read.
    const std::string image = ReadAll(N(lastMedia));
    if (image.rfind("DAMAGED", 0) == 0) BASE_THROW(gdx::BadStream_t, L"damaged image");
    WriteAll(N(localPath), image);
  }
  // Lines "map ID PRODUCT [SERIES]"; a file starting "UNREADABLE" cannot be read.
  bool ReadPvnFile(const std::wstring& localPath, gdb::Database_t& database) override {
    // The local file is normally the one ReceivePvnFile has just written, so the text of a test's
    // image decides which maps are reported.
    const std::string content = ReadAll(N(localPath));
    // As the real reader: an empty file is a failed read.
    if (content.empty()) return false;
    std::istringstream lines(content);
    std::string kind;
    uint32_t id = 0, product = 0;
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      words >> kind;
      // Stops at once, but maps from the lines above are already in the database.
      if (kind == "UNREADABLE") return false;
      // A map line without both numbers is passed over. "map 7 1234 S1" gives map 7 of product
      // 1234 with the series S1, and without the last word the series is empty.
      if (kind == "map" && (words >> id >> product)) {
        std::string series;  // optional: the map's series text
        words >> series;
        database.map_insert(gdb::Map_t(id, gdb::Name_t(L"Map"), product, W(series), L""));
      }
    }
    // True says that the file could be read, even when it lists no map at all.
    return true;
  }

  std::map<std::wstring, std::shared_ptr<Volume_t>> volumes;
  gdx::VolumeGroups_t groups;
  std::map<std::wstring, std::wstring> usbParents;
  std::map<std::wstring, bool> writable;
  std::function<void(const gdx::FinderIntf_t&, gdx::SmartDevices_t&)> findDevices;
  std::function<void(const std::wstring&, gdb::Database_t&)> onActivity;
  std::wstring lastMedia;
  std::size_t fileSize = 100;
  uint64_t sparseSize = 0;  // set: the written ADM file has this size
  int scans = 0;
  int cardIdReads = 0;
  // Each log keeps the order of its calls, and none is cleared here, so a test that looks at a
  // second run must clear them itself.
  std::vector<std::wstring> events, cardIdWrites, written, reads, stamps, files;
  std::vector<adv::Adventure_t*> adventures;
};

// The map side: installed products and families, the overwrite question, the part numbers
// of named-trails databases and the image builder.
class FakeMapServices_t : public gdx::MapServicesIntf_t {
 public:
  // Installed apart from the device services, with the same rule: alive while the code under test
  // runs, and one at a time.
  FakeMapServices_t() { gdx::InstallMapServices(this); }
  ~FakeMapServices_t() override { gdx::InstallMapServices(nullptr); }

  // A product the test did not list has an unknown format, which stands for a product that is not
  // installed.
  glo::Optional_t<int> ProductDataFormat(uint32_t productId) override {
    auto it = dataFormats.find(productId);
    return it == dataFormats.end() ? glo::Optional_t<int>() : glo::Optional_t<int>(it->second);
  }
  // Has three answers: not installed gives false and leaves the output alone, installed without a
  // named-trails file gives true with an unset value, and installed with one gives true and the
  // path.
  bool FindFamily(uint16_t familyId, glo::Optional_t<std::wstring>& namedTrailsFile) override {
    auto it = families.find(familyId);
    if (it == families.end()) return false;
    namedTrailsFile = it->second;
    return true;
  }
  bool IsOkToOverwriteMapSet(gdx::DeviceXferIntf_t&, tui::MessageBoxIntf_t&, const std::wstring& path) override {
    // Logs the question even when the answer is yes, so a test can check both that it was asked
    // and for which path.
    overwriteAsked.push_back(path);
    return overwriteAnswer;
  }
  std::wstring NamedTrailDbPartNumber(const std::wstring& path) override {
    auto it = partNumbers.find(path);
    return it == partNumbers.end() ? std::wstring() : it->second;
  }
  // Builds no file. It keeps the arguments of the latest call, overwriting those of the call
  // before, while builds counts them all.
  void CreateMapImage(tui::MessageBoxIntf_t&, gdx::TransferProgress_t&, const thr::CancelRequested_t&,
                      mic::MapImagePhaseChangeIntf_t& phases, const std::wstring& outputPath, gdb::Database_t&,
                      const std::wstring& deviceName, const glo::Optional_t<unsigned long long>& freeSpace,
                      const glo::Optional_t<std::wstring>& partNumber, bool elevation, bool entireDisk,
                      bool third) override {
    ++builds;
    builtPath = outputPath;
    builtName = deviceName;
    builtFreeSpace = freeSpace;
    builtPartNumber = partNumber;
    // In the order of the parameters: elevation, entire disk, third.
    switches = {elevation, entireDisk, third};
    // Goes through the three phase changes in a fixed order, so a test can check how the caller
    // turns them into progress phases.
    phases.BuildingMdr();
    phases.BuildingTrf();
    phases.BuildingImg();
  }

  std::map<uint32_t, int> dataFormats;
  std::map<uint16_t, glo::Optional_t<std::wstring>> families;
  std::map<std::wstring, std::wstring> partNumbers;
  bool overwriteAnswer = true;
  std::vector<std::wstring> overwriteAsked;
  int builds = 0;
  std::wstring builtPath, builtName;
  glo::Optional_t<unsigned long long> builtFreeSpace;
  glo::Optional_t<std::wstring> builtPartNumber;
  std::vector<bool> switches;
};

// Records every phase and step count it is told.
class RecordingProgress_t : public gdx::TransferProgress_t {
 public:
  using gdx::TransferProgress_t::Phase;
  // Overriding this one form would hide the base class's other forms of Phase; the using line
  // above keeps them callable on this type.
  void Phase(const thr::TransferPhase_t& phase, unsigned int total) override {
    phases.emplace_back(static_cast<int>(phase), total);
    // Passes the phase on after noting it, so the base class still keeps its own counts and the
    // caller sees normal progress.
    gdx::TransferProgress_t::Phase(phase, total);
  }
  // The phases without their totals, for tests that care about the sequence alone.
  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    for (const auto& phase : phases) numbers.push_back(phase.first);
    return numbers;
  }
  std::vector<std::pair<int, unsigned int>> phases;
};

class RecordingMessageBox_t : public tui::MessageBoxIntf_t {
 public:
  // Returns without waiting for anybody. The text and the flags are kept together, so a test can
  // check both the words and the kind of message.
  int Ask(const std::wstring& text, unsigned int flags) override {
    asked.emplace_back(text, flags);
    return answer;
  }
  std::vector<std::pair<std::wstring, unsigned int>> asked;
  // Given to every question until the test changes it, so one box cannot answer two questions of
  // the same run differently.
  int answer = 1;
};

// A unit's description file with the answers the test sets.
class FakeDescription_t : public gdx::TalvexDeviceFileIntf_t {
 public:
  const gdx::Capabilities_t& Capabilities(const gdx::KnownIdentifiers_t&) const override { return capabilities; }
  uint16_t CurrentVersion(const std::wstring&) const override { return 0; }
  glo::Optional_t<std::wstring> DisplayName() const override { return {}; }
  void Rename(const std::wstring&) override {}
  std::wstring LocationForUpdate(const std::wstring&, const std::wstring&, const std::wstring&) const override {
    return {};
  }
  // Looks at the identifier alone; the second argument changes nothing.
  std::vector<std::wstring> AllFilesForIdentifier(const std::wstring& identifier, const std::wstring&) const override {
    auto entry = identifierFiles.find(identifier);
    return entry == identifierFiles.end() ? std::vector<std::wstring>() : entry->second;
  }
  // The location the test set for the data type in the format.
  std::vector<std::wstring> LocationForXfer(const std::wstring& dataType, const std::wstring& format,
                                            const std::wstring& defaultFolder, const std::wstring& defaultName,
                                            gdx::XferDirection_t direction) const override {
    // Goes through the form with a list, so the question is logged once and both forms give the
    // same location.
    return LocationForXfer(dataType, std::vector<std::wstring>{format}, defaultFolder, defaultName, direction);
  }
  // This form, without a default name, finds nothing and leaves no entry in the log.
  std::vector<std::wstring> LocationForXfer(const std::wstring&, const std::wstring&, const std::wstring&,
                                            gdx::XferDirection_t) const override {
    return {};
  }
  // The location of the first listed format that the data type has.
  std::vector<std::wstring> LocationForXfer(const std::wstring& dataType, const std::vector<std::wstring>& identifiers,
                                            const std::wstring&, const std::wstring&,
                                            gdx::XferDirection_t) const override {
    // Logged before the lookup, so types without a location appear too.
    asked.push_back(dataType);
    auto type = locations.find(dataType);
    if (type == locations.end()) return {};
    // The caller's order decides, not that of the map. If GPX and ADM both have a path and the
    // caller lists ADM first, the ADM path is the single result.
    for (const std::wstring& identifier : identifiers) {
      auto entry = type->second.find(identifier);
      if (entry != type->second.end()) return {entry->second};
    }
    return {};
  }
  // The same answer for each data type and format, unset until the test gives a path.
  glo::Optional_t<std::wstring> ExternalLocationForXfer(const std::wstring&, const glo::Optional_t<std::wstring>&,
                                                        gdx::XferDirection_t) const override {
    return externalPath;
  }
  std::set<std::wstring> AllLocationsForReceiving() const override { return {}; }
  glo::Optional_t<std::wstring> PartNumberForLocation(const std::wstring&, const std::wstring&) const override {
    return {};
  }
  glo::Optional_t<std::wstring> LocationForPartNumber(const std::wstring&) const override { return {}; }
  std::wstring ModelDescription() const override { return model; }
  uint16_t ModelVersion() const override { return 0; }
  std::wstring PartNumber() const override { return partNumber; }
  ioa::ProductInventory_t ProductInventory() const override { return {}; }
  uint32_t UnitId() const override { return 7; }
  std::vector<std::wstring> XferIdentifiers(const std::wstring& dataType, gdx::XferDirection_t) const override {
    // Formats are listed for the user data synchronisation alone; any other data type has none.
    return dataType == gdx::gcUserDataSync ? userDataSync : std::vector<std::wstring>();
  }
  // There is no document to return a reference to, so a call throws and shows up in the test at
  // once.
  const xml::Document_t& XmlDeviceDocument() const override { throw std::logic_error("no document"); }
  glo::Optional_t<std::wstring> PathForUpdateFilename(const std::wstring&) const override { return {}; }
  glo::Optional_t<std::wstring> PartNumberForUpdateFilename(const std::wstring&) const override { return {}; }
  glo::Optional_t<std::wstring> PathForDataType(const std::wstring&, const std::wstring&) const override { return {}; }
  std::vector<std::wstring> UpdateFilePartNumbers() const override { return {}; }
  bool SupportsFileFormat(const std::wstring&, gdx::XferDirection_t, const std::wstring&) const override {
    return false;
  }
  glo::Optional_t<mstorcm1::CustomMapsExtension_t> CustomMapsExtension() const override { return {}; }
  glo::Optional_t<mstordl1::LimitExtension_t> DeviceLimitsExtension() const override { return {}; }
  glo::Optional_t<mstordx2::DeviceExtension_t> DeviceExtension() const override { return {}; }

  gdx::Capabilities_t capabilities;
  std::wstring model = L"Trail Unit";
  std::wstring partNumber = L"006-B1234-00";
  std::vector<std::wstring> userDataSync;
  std::map<std::wstring, std::map<std::wstring, std::wstring>> locations;  // data type -> format -> path
  glo::Optional_t<std::wstring> externalPath;
  std::map<std::wstring, std::vector<std::wstring>> identifierFiles;  // format identifier -> unit paths
  // Mutable because the lookups that write to it are const in the interface.
  mutable std::vector<std::wstring> asked;
};

}  // namespace gdx_fake
