/*
 * Moves waypoints, routes, tracks and map lists between the databases and files: GPX, ACTX, FIT,
 * partitioned disk images and PVN record streams. The GPX and ACTX readers load the whole document
 * and then cut the database down with ApplyXferTypes, while the image functions pick the files to
 * read or write by type. The image file functions put a medium and a disk over a path and pass
 * them to ReadAdmImage or WriteAdmImage. The PVN reader decodes map names with a product encoding
 * that is cached in globals under one mutex.
 */
#include "GDX_UserDataFiles.h"

#include <fstream>
#include <mutex>
#include <vector>

#include "ADM_Exception.h"
#include "ADM_FileReader.h"
#include "ADM_FileWriter.h"
#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_Exception.h"
#include "DSK_File.h"
#include "DSK_Geometry.h"
#include "DSK_PartitionParams.h"
#include "FIL_Exception.h"
#include "FITEX_ReadFitFiles.h"
#include "FND_AtomicFile.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDB_Volume.h"
#include "GDX_Exception.h"
#include "GFI_Database.h"
#include "GFI_TripGpxExtension.h"
#include "GLO_Exception.h"
#include "GLO_XmlTransformer.h"
#include "JNL_Journal.h"
#include "MPL_FileMedia.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "WIN_Encoding.h"
#include "WIN_Error.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_TempFile.h"
#include "XML_Lib.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace gdx {

AdmImagePhaseChangeIntf_t::~AdmImagePhaseChangeIntf_t() = default;

namespace files {

namespace gdx_user_data_files {

// The image reader and writer find each kind of data by these names alone, so both sides must go
// on using the same constants.
const wchar_t* const gcWaypointFile = L"USERDATA.WPT";
const wchar_t* const gcProximityFile = L"USERDATA.PRX";
const wchar_t* const gcRouteFile = L"USERDATA.RTE";
const wchar_t* const gcTrackFile = L"USERDATA.TRK";
const wchar_t* const gcPvnFile = L"PLOTVANE.PVN";
const wchar_t* const gcUserDataPartition = L"USERDATA";
// A warning with one button.
constexpr unsigned int gcWarning = 48;

// The file entry points' own notifier: nothing to tell.
class AdmPhaseChange_t : public AdmImagePhaseChangeIntf_t {
 public:
  void TransferringWaypoints() override {}
  void TransferringProximityWaypoints() override {}
  void TransferringRoutes() override {}
  void TransferringTracks() override {}
};

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gdx", key, __FILE__, __LINE__); }
std::wstring Text(const wchar_t* key, const std::wstring& text0) {
  return win::ResourceString(L"gdx", key, __FILE__, __LINE__, text0);
}

// A first partition holding the older mapping product's file is a map partition; for
// writing, so is one holding a file whose name contains ".TMP" or ".TRE".
bool IsMapPartition(const dsk::Directory_t& root, bool forWriting) {
  if (root.FileExists(gcPvnFile)) return true;
  if (!forWriting) return false;
  for (dsk::DirIterator_t it = root.begin(); it != root.end(); ++it) {
    const std::wstring& name = it.Name();
    // The match is case-sensitive and may lie anywhere in the name: "A.TMP" and "A.TMP2" both
    // count, "a.tmp" does not.
    if (name.find(L".TMP") != std::wstring::npos || name.find(L".TRE") != std::wstring::npos) return true;
  }
  return false;
}

// Switches the database's undo journal off while it lives.
class JournalOff_t {
 public:
  // The journal in use is remembered before it is detached, so the destructor puts back exactly
  // that one, on early returns and exceptions too.
  explicit JournalOff_t(gdb::Database_t& database) : mDatabase(database), mPrevious(database.RecordJournal()) {
    mDatabase.record_to(nullptr);
  }
  ~JournalOff_t() { mDatabase.record_to(mPrevious); }
  JournalOff_t(const JournalOff_t&) = delete;
  JournalOff_t& operator=(const JournalOff_t&) = delete;

 private:
  gdb::Database_t& mDatabase;
  journal::Journal_t* mPrevious;
};

// The payload of one PVN record, read field by field; a field that does not fit leaves
// the reader failed.
class Payload_t {
 public:
  explicit Payload_t(const std::vector<unsigned char>& bytes) : mBytes(bytes) {}
  bool Ok() const { return mOk; }
  bool AtEnd() const { return mAt >= mBytes.size(); }
  uint8_t U8() {
    if (mAt + 1 > mBytes.size()) return Fail();
    return mBytes[mAt++];
  }
  uint32_t U32() {
    if (mAt + 4 > mBytes.size()) return Fail();
    uint32_t v = 0;
    // The lowest byte comes first, so the loop runs from the last byte down: 01 02 00 00 gives
    // 0x0201, which is 513.
    for (int i = 3; i >= 0; --i) v = (v << 8) | mBytes[mAt + static_cast<std::size_t>(i)];
    mAt += 4;
    return v;
  }
  // The bytes up to the next NUL, the NUL passed.
  std::string Text() {
    for (std::size_t end = mAt; end < mBytes.size(); ++end) {
      if (mBytes[end] == 0) {
        std::string text(mBytes.begin() + static_cast<std::ptrdiff_t>(mAt), mBytes.begin() + static_cast<std::ptrdiff_t>(end));
        mAt = end + 1;
        return text;
      }
    }
    // A text whose NUL is missing is a failure, not a text that runs to the end of the payload.
    Fail();
    return std::string();
  }

 private:
  uint8_t Fail() {
    mOk = false;
    // Standing at the end makes each later read fail as well, so a caller can read several fields
    // and test Ok once. AtEnd is then true too, so it proves nothing until Ok has been tested.
    mAt = mBytes.size();
    return 0;
  }
  // Only a reference is kept: the vector must outlive the reader and keep its size.
  const std::vector<unsigned char>& mBytes;
  std::size_t mAt = 0;
  bool mOk = true;
};

// Guards the cached product, its encoding and the lookup counter below. As a function-local static
// the mutex is built on the first call.
std::mutex& PvnCacheLock() {
  static std::mutex lock;
  return lock;
}
// A cache of one entry. Product 0 marks it as empty, which is why an id of 0 is not answered from
// it.
uint32_t gPvnCachedProduct = 0;
unsigned int gPvnCachedEncoding = 0;
unsigned long gPvnLookups = 0;

// The encoding of the installed product's Windows code page; the system encoding when the
// product is not installed, nothing is, or its code page has no encoding here.
unsigned int LookUpProductEncoding(uint32_t productId) {
  // A glo::Exception_t from the product lookup is not an error here: it leads to the system
  // encoding, as an invalid code page does. Exceptions of other types pass through.
  try {
    const unsigned int encoding =
        win::EncodingFromWindowsCodePage(static_cast<unsigned int>(tdb::ProductDir().FindProduct(productId).CodePage()));
    if (encoding != win::gcEncodingInvalid) return encoding;
  } catch (const glo::Exception_t&) {
  }
  return win::SystemEncoding();
}

void Tell(tui::MessageBoxIntf_t& messageBox, const std::wstring& text) { messageBox.Ask(text, gcWarning); }

}  // namespace gdx_user_data_files

namespace udf = gdx_user_data_files;

// At most one of the three route and waypoint branches runs. With waypoints off but routes on,
// only waypoints outside routes go, because the routes that stay still need theirs. Tracks are
// independent of both and are handled separately.
void ApplyXferTypes(gdb::Database_t& database, const XferTypes_t& types) {
  if (!types.Waypoints() && !types.Routes())
    database.ClearRoutesAndWaypoints();
  else if (!types.Waypoints())
    database.ClearNonRouteWaypoints();
  else if (!types.Routes())
    database.rte_clear();
  if (!types.Tracks()) database.trk_clear();
}

void WriteGpxFile(const gdb::Database_t& database, const XferTypes_t& types, int mode, const std::wstring& path,
                  const thr::CancelRequested_t& cancel) {
  // The types are applied by deleting, so this works on a copy and the caller's database keeps
  // everything.
  gdb::Database_t copy(database);
  ApplyXferTypes(copy, types);
  gpxex::WriteDocument(path, copy, cancel, static_cast<gpxex::WriteExtensionMode_t>(mode), true, true);
}

void WriteGpxFile(const gdb::Database_t& database, const XferTypes_t& types, int mode, const std::wstring& path) {
  files::WriteGpxFile(database, types, mode, path, thr::CancelRequestedFunctor_t());
}

void ReadGpxFile(thr::Progress_t& progress, const std::wstring& path, const XferTypes_t& types,
                 gdb::Database_t& database, const thr::CancelRequested_t& cancel) {
  gpxex::ReadDatabaseFromDocument(path, cancel, database);
  // Two steps in one go, the same total that ReadActxFile reports in two single steps.
  progress.Increment(2);
  // The cut applies to the whole database, not just to what was read: data of an unselected kind
  // that the caller already had in it goes too.
  ApplyXferTypes(database, types);
}

void WriteGpxFile(const gfi::Database_t& database, int mode, const std::wstring& path,
                  const thr::CancelRequested_t& cancel) {
  // The trip data goes with the routes; the documents pass to the writer.
  xml::Lib_t library;
  // Declared after the library object and so destroyed before it, since locals go in reverse
  // order.
  gfi::TripExtensions_t trips;
  gfi::GetTripExtensions(database.GeoDatabase(), trips);
  gpxex::WriteDocument(path, database.GeoDatabase(), cancel, gpxex::SuppliedWaypointDocuments_t(), trips,
                       gpxex::SuppliedTrackDocuments_t(), static_cast<gpxex::WriteExtensionMode_t>(mode), true, true);
}

void ReadGpxFile(thr::Progress_t& progress, const std::wstring& path, const XferTypes_t& types,
                 gfi::Database_t& database, const thr::CancelRequested_t& cancel) {
  // Only the geo database inside the gfi one is passed on, so this call reads no trip data into
  // the outer object.
  files::ReadGpxFile(progress, path, types, database.GeoDatabase(), cancel);
}

void ReadActxFile(thr::Progress_t& progress, const std::wstring& path, const XferTypes_t& types,
                  gdb::Database_t& database, const thr::CancelRequested_t& cancel, tui::MessageBoxIntf_t& messageBox) {
  // Holds the GPX made by the transform and must live until the second parse below has finished
  // with its path.
  win::SmartTempFile_t gpx(L"actx", L".gpx", 0);
  try {
    // A damaged file fails here rather than being read in part by the forgiving parser.
    glo::TransformWellFormedXmlFile(path, gpx.Path(), {L"gdx", L"XslTransforms/ACTX2toGPX11.xsl"});
  } catch (const glo::XsltException_t&) {
    // An information alert with one button.
    messageBox.Ask(udf::Text(L"IDS_GDX_FILE_ERROR", path), 0);
    // This is a normal return: the database is untouched and progress has not moved, and the
    // message box is the only sign that nothing was read.
    return;
  }
  progress.Increment(1);
  // The stylesheet produces GPX 1.1, hence the reader for that version rather than the one
  // ReadGpxFile uses.
  gpxex::ReadDatabaseFromDocument11(gpx.Path(), cancel, database);
  progress.Increment(1);
  ApplyXferTypes(database, types);
}

void ReadAdmImage(thr::Progress_t& progress, AdmImagePhaseChangeIntf_t& phases,
                  const glo::SmartPtr_t<dsk::Disk_t>& disk, const XferTypes_t& types, gdb::Database_t& database) {
  dsk::Partition_t* partition = nullptr;
  // With two partitions the second holds the user data. A single one is taken as user data unless
  // it is a map partition. With another count there is nothing to read, and the database stays as
  // it is.
  if (disk->PartitionCount() == 2) {
    partition = disk->GetPartition(1);
  } else if (disk->PartitionCount() == 1) {
    partition = disk->GetPartition(0);
    if (udf::IsMapPartition(partition->RootDirectory(), false)) return;
  } else {
    return;
  }
  const dsk::Directory_t root = partition->RootDirectory();
  adm::FileReader_t reader(database);
  // Takes the notifier's method as a member pointer, so that one body serves the four files. A
  // file that is absent is skipped before its phase is announced, so the notifier hears only of
  // files that are there.
  auto read = [&](const wchar_t* name, void (AdmImagePhaseChangeIntf_t::*phase)()) {
    if (!root.FileExists(name)) return;
    (phases.*phase)();
    dsk::File_t file(name, root, dsk::File_t::eRead, disk);
    reader.Read(file, progress);
  };
  if (types.Waypoints()) {
    read(udf::gcProximityFile, &AdmImagePhaseChangeIntf_t::TransferringProximityWaypoints);
    read(udf::gcWaypointFile, &AdmImagePhaseChangeIntf_t::TransferringWaypoints);
  }
  if (types.Routes()) read(udf::gcRouteFile, &AdmImagePhaseChangeIntf_t::TransferringRoutes);
  if (types.Tracks()) read(udf::gcTrackFile, &AdmImagePhaseChangeIntf_t::TransferringTracks);
}

void WriteAdmImage(thr::Progress_t& progress, AdmImagePhaseChangeIntf_t& phases, const gdb::Database_t& database,
                   const XferTypes_t& types, const glo::SmartPtr_t<dsk::Disk_t>& disk) {
  dsk::Partition_t* partition = nullptr;
  const unsigned long count = disk->PartitionCount();
  // An image without partitions gives all its unpartitioned sectors to a new user data partition.
  if (count == 0) {
    partition = disk->CreatePartition(udf::gcUserDataPartition, dsk::PartitionParams_t(disk->UnpartitionedSectors()),
                                      true);
  } else if (count == 1) {
    partition = disk->GetPartition(0);
    // The wider test is asked for because the chosen partition is formatted below: a map partition
    // that went unrecognised here would lose its contents.
    if (udf::IsMapPartition(partition->RootDirectory(), true)) {
      uint32_t sectors = disk->UnpartitionedSectors();
      // If the first partition leaves no sectors free, PartitionMagic is called and the count is
      // taken again, and the new partition gets its size from that second figure.
      if (sectors == 0) {
        disk->PartitionMagic();
        sectors = disk->UnpartitionedSectors();
      }
      partition = disk->CreatePartition(udf::gcUserDataPartition, dsk::PartitionParams_t(sectors),
                                        !disk->IsPreprogrammed());
    }
  } else if (count == 2) {
    partition = disk->GetPartition(1);
  } else {
    base::except::Assert_t("libs/GDX/impl/GDX_UserDataFiles", __LINE__);
  }
  // Formatting comes before the root directory is fetched, so the files go into the fresh layout.
  // Kinds that are not selected in types are not written again afterwards.
  partition->FormatForUserData();
  dsk::Directory_t root = partition->RootDirectory();
  adm::FileWriter_t writer(database);
  // Pairs a phase notification with the writer method for one list. The phase is announced before
  // the file is opened, so a failure to open it falls within that phase.
  auto write = [&](const wchar_t* name, void (AdmImagePhaseChangeIntf_t::*phase)(),
                   void (adm::FileWriter_t::*list)(fil::FileIntf_t&, thr::Progress_t&)) {
    (phases.*phase)();
    dsk::File_t file(name, root, dsk::File_t::eWrite, disk);
    (writer.*list)(file, progress);
    // Each file is closed before the next one is opened on the same disk.
    file.Close();
  };
  if (types.Waypoints()) {
    write(udf::gcWaypointFile, &AdmImagePhaseChangeIntf_t::TransferringWaypoints,
          &adm::FileWriter_t::WriteUserWaypoints);
    // The proximity file is left out when there are no proximity waypoints. The other selected
    // files are written even for an empty list.
    if (!database.prx_empty())
      write(udf::gcProximityFile, &AdmImagePhaseChangeIntf_t::TransferringProximityWaypoints,
            &adm::FileWriter_t::WriteProxWaypoints);
  }
  if (types.Routes())
    write(udf::gcRouteFile, &AdmImagePhaseChangeIntf_t::TransferringRoutes, &adm::FileWriter_t::WriteRoutes);
  if (types.Tracks())
    write(udf::gcTrackFile, &AdmImagePhaseChangeIntf_t::TransferringTracks, &adm::FileWriter_t::WriteTracks);
}

void ReadAdmFile(thr::Progress_t& progress, const thr::CancelRequested_t& cancel, const std::wstring& path,
                 const XferTypes_t& types, gdb::Database_t& database) {
  glo::SmartPtr_t<dsk::Media_t> media(new mpl::FileMedia_t(path, true, std::wstring(), cancel));
  glo::SmartPtr_t<dsk::Disk_t> disk(new dsk::Disk_t(media, 8));
  progress.Increment(1);
  // Progress inside the image goes to a local object with a silent notifier, so the caller's
  // progress gets just the one step above.
  thr::Progress_t own;
  udf::AdmPhaseChange_t phases;
  files::ReadAdmImage(own, phases, disk, types, database);
}

void ReadAdmFile(tui::MessageBoxIntf_t& messageBox, thr::Progress_t& progress, const thr::CancelRequested_t& cancel,
                 const std::wstring& path, const XferTypes_t& types, gdb::Database_t& database) {
  // Each handler tells the user and rethrows the same exception: the caller still has to handle it
  // but need not report these four again.
  try {
    files::ReadAdmFile(progress, cancel, path, types, database);
  } catch (const dsk::BadStream_t&) {
    udf::Tell(messageBox, udf::Text(L"IDS_GDX_72"));
    throw;
  } catch (const fil::BadFilePosition_t&) {
    udf::Tell(messageBox, udf::Text(L"IDS_GDX_72"));
    throw;
  } catch (const adm::InvalidFileFormat_t&) {
    udf::Tell(messageBox, udf::Text(L"IDS_GDX_72"));
    throw;
  } catch (const adm::VersionMismatch_t&) {
    // Only the version mismatch has a text of its own, which names the running program. The three
    // kinds of damaged image share one.
    udf::Tell(messageBox, udf::Text(L"IDS_GDX_74", base::system::AppMetaData().ProductName()));
    throw;
  }
}

void WriteAdmFile(tui::MessageBoxIntf_t& messageBox, const thr::CancelRequested_t& cancel,
                  const gdb::Database_t& database, const XferTypes_t& types, const std::wstring& targetName,
                  const glo::Optional_t<unsigned long long>& sizeLimit, const std::wstring& path) {
  // The image is written into a new file beside the target and takes its place only when
  // it is whole: a failed or cancelled write leaves the file that was there untouched.
  fnd::AtomicFileWriter_t writer(base::string::ToUtf8(path));
  std::string error;
  if (!writer.Open(&error)) BASE_THROW(base::except::Exception_t, error);
  // FileMedia_t opens the temporary file itself by its path, so the writer's own descriptor is
  // given up first.
  writer.CloseFd();
  // Brings the limit into 32 bits: 1000 stays 1000, while 0x100000000 or no limit at all becomes
  // 0xFFFFFFFF.
  const uint32_t limit =
      sizeLimit.IsKnown() && sizeLimit.Value() < 0xFFFFFFFFull ? static_cast<uint32_t>(sizeLimit.Value()) : 0xFFFFFFFFu;
  try {
    {
      // The inner block ends the disk and the medium before Commit, so neither still holds the
      // temporary file when it takes the target's place.
      glo::SmartPtr_t<dsk::Media_t> media(
          new mpl::FileMedia_t(base::string::FromUtf8(writer.TempPath()), false, std::wstring(), cancel));
      // The capacity is fixed from the limit before any data is written, so data that is too large
      // shows up as one of the errors caught below.
      const dsk::Geometry_t geometry = dsk::LargestGeometryFittingIn(limit);
      glo::SmartPtr_t<dsk::Disk_t> disk(new dsk::Disk_t(media, 32, geometry));
      thr::Progress_t own;
      udf::AdmPhaseChange_t phases;
      files::WriteAdmImage(own, phases, database, types, disk);
      // The last blocks reach the file here, with their errors: the disk's destructor
      // would swallow them and a cut-short image would take the target's place.
      disk->Flush();
    }
    if (!writer.Commit(&error)) BASE_THROW(base::except::Exception_t, error);
  } catch (const base::except::OutOfRange_t&) {
    udf::Tell(messageBox, udf::Text(L"IDS_GDX_48", targetName));
    // Once the user has been told, ExitThread_t replaces the original error. As Commit was not
    // reached, the target keeps its old content.
    throw glo::ExitThread_t();
  } catch (const dsk::DiskFull_t&) {
    udf::Tell(messageBox, udf::Text(L"IDS_GDX_48", targetName));
    throw glo::ExitThread_t();
  } catch (const dsk::RootDirFull_t&) {
    // On a small card the root folder cannot hold the image's files: it does not fit either.
    udf::Tell(messageBox, udf::Text(L"IDS_GDX_48", targetName));
    throw glo::ExitThread_t();
  }
}

void ReadFitLocations(const thr::CancelRequested_t&, thr::Progress_t&, const std::wstring& path,
                      gdb::Database_t& database) {
  // The three FIT functions differ only in the reader method they call, so the caller must know
  // which kind of file it has. Each call makes its own reader object.
  fitex::ReadFitFiles_t().ReadLocationFitFile(path, database);
}

void ReadFitActivities(const thr::CancelRequested_t&, thr::Progress_t&, const std::wstring& path,
                       gdb::Database_t& database) {
  fitex::ReadFitFiles_t().ReadRecordFitFile(path, database);
}

void ReadFitCourses(const thr::CancelRequested_t&, thr::Progress_t&, const std::wstring& path,
                    gdb::Database_t& database) {
  fitex::ReadFitFiles_t().ReadCourseFitFile(path, database);
}

namespace detail {

unsigned int PvnProductEncoding(uint32_t productId) {
  std::lock_guard<std::mutex> guard(udf::PvnCacheLock());
  // Only the last product is remembered: ids 5, 5, 7, 5 cost three lookups. The test for 0 matters
  // at the start, when the cached id is 0 and no encoding has been stored.
  if (productId != 0 && productId == udf::gPvnCachedProduct) return udf::gPvnCachedEncoding;
  ++udf::gPvnLookups;
  // The encoding is stored before the id, so if the lookup throws, the old pair still belongs
  // together.
  udf::gPvnCachedEncoding = udf::LookUpProductEncoding(productId);
  udf::gPvnCachedProduct = productId;
  return udf::gPvnCachedEncoding;
}

unsigned long PvnProductLookups() {
  // The counter is changed under this lock, so it is read under it too.
  std::lock_guard<std::mutex> guard(udf::PvnCacheLock());
  return udf::gPvnLookups;
}

}  // namespace detail

// Reads records made of a type byte, a two-byte length and a payload. Failure is reported through
// the stream's state, so a caller has to look at the stream afterwards.
void ReadPvnFile(bin::istream& in, gdb::Database_t& database) {
  udf::JournalOff_t journalOff(database);
  // Used for damaged content: it marks the stream as failed and clears the database's maps, so
  // those added by earlier records do not stay behind as half a list.
  auto fail = [&] {
    in.setstate(bin::ios::errorbit);
    database.map_clear();
  };
  bool any = false;
  while (in.good() && in.peek() != -1) {
    unsigned char header[3];
    in.BinInput(header, 3);
    if (!in.good()) return;  // a cut header ends the read; what came before stays
    // The length has its low byte first: header bytes 05 01 give 0x0105, a payload of 261 bytes.
    const unsigned length = static_cast<unsigned>(header[1] | (header[2] << 8));
    std::vector<unsigned char> bytes(length);
    // An empty payload skips the read, since data() of an empty vector need not point to anything.
    if (length) in.BinInput(bytes.data(), length);
    if (!in.good()) return;  // a cut payload ends the read the same way
    udf::Payload_t payload(bytes);
    // A record of another type has already been consumed by its length, so it is passed over
    // without error, but it does not count towards any.
    if (header[0] == 'V') {
      const std::string text = payload.Text();
      const bool flag = payload.U8() != 0;
      // One test covers both fields, because a failed text makes the flag's read fail too.
      if (!payload.Ok()) return fail();
      // A volume record carries no product id, so its name is decoded with the system encoding.
      gdb::Volume_t volume(win::ToWide(text, win::SystemEncoding()));
      volume.SetAutoLabel(flag);
      database.vol_update(volume);
      any = true;
    } else if (header[0] == 'L') {
      const uint32_t productId = payload.U32();
      const uint32_t mapId = payload.U32();
      // Tested before the encoding is looked up, so that a record too short for its two ids causes
      // no product lookup.
      if (!payload.Ok()) return fail();
      const unsigned int encoding = detail::PvnProductEncoding(productId);
      // The texts are stored as first, name, second, while the map's constructor takes the name
      // ahead of the other two. Swapping these reads would swap the fields without any error.
      const std::string first = payload.Text();
      const std::string name = payload.Text();
      const std::string second = payload.Text();
      std::vector<uint32_t> numbers;
      // The number list may be missing altogether, but once begun it needs a closing zero: 7, 9, 0
      // gives two numbers, whereas 7, 9 and then the end of the payload fails the read.
      bool ended = payload.AtEnd();
      while (payload.Ok() && !ended) {
        const uint32_t value = payload.U32();
        if (!payload.Ok()) break;
        if (value == 0)
          ended = true;
        else
          numbers.push_back(value);
      }
      // Ok has to be part of this test: after a failed text AtEnd is true, so ended alone would
      // let the record through.
      if (!payload.Ok() || !ended) return fail();
      gdb::Map_t map(mapId, gdb::Name_t(win::ToWide(name, encoding)), productId, win::ToWide(first, encoding),
                     win::ToWide(second, encoding));
      map.Numbers() = numbers;
      // A map listed twice, or one the database already holds, cannot be inserted: the read
      // fails as for a damaged record instead of letting the database's error escape.
      if (database.Maps().count(map) != 0) return fail();
      database.map_insert(map);
      any = true;
    }
  }
  // An empty stream, or one holding only records of other types, is a failure as well.
  if (!any) fail();
}

bool ReadPvnFile(const std::wstring& path, gdb::Database_t& database) {
  bin::ifstream in(path);
  // A file that cannot be opened answers false before the database is touched.
  if (!in.good()) return false;
  files::ReadPvnFile(in, database);
  // False does not mean that nothing was read: a cut record also leaves the stream failed, yet the
  // records before it stay in the database.
  return in.good();
}

void ReceivePvnFile(const glo::SmartPtr_t<dsk::Media_t>& media, const std::wstring& path) {
  try {
    glo::SmartPtr_t<dsk::Disk_t> disk(new dsk::Disk_t(media, 8));
    // An image with no partition, or whose first partition lacks the file, is not an error: the
    // function returns without writing to the path, so the caller has to check whether a file
    // arrived.
    if (disk->PartitionCount() == 0) return;
    const dsk::Directory_t root = disk->GetPartition(0)->RootDirectory();
    for (dsk::DirIterator_t it = root.begin(); it != root.end(); ++it) {
      // A directory of that name is passed over, and the name must match in case as well.
      if (it.IsDirectory() || it.Name() != udf::gcPvnFile) continue;
      dsk::File_t file(it.Name(), root, dsk::File_t::eRead, disk);
      dsk::CopyDskFile(file, path);
      return;
    }
  } catch (const dsk::BadStream_t&) {
    // Errors of the disk, file and Windows layers are turned into gdx exceptions here, so callers
    // need not know those layers. Types not listed pass unchanged.
    BASE_THROW(gdx::BadStream_t, std::wstring());
  } catch (const fil::FileNotFound_t&) {
    BASE_THROW(gdx::FileNotFound_t, std::wstring());
  } catch (const win::FileError_t&) {
    BASE_THROW(gdx::CommunicationsError_t, std::wstring(), 0);
  } catch (const win::Error_t&) {
    BASE_THROW(gdx::CommunicationsError_t, std::wstring(), 0);
  }
}

void ReceivePvnFile(const std::shared_ptr<dsk::Media_t>& media, const std::wstring& path) {
  BASE_ASSERT(media != nullptr);
  // The shared pointer owns the medium: a reference held for the call keeps the disk image
  // from deleting it with the last of its own references.
  media->AddRef();
  // Gives the extra reference back when the call ends, by an exception too. The result is ignored
  // because deleting the medium is the shared pointer's business.
  struct Held_t {
    dsk::Media_t& media;
    ~Held_t() { (void)media.ReleaseRef(); }
  } held{*media};
  // The temporary smart pointer ends with this statement, before held releases its reference, so
  // the count taken above outlasts the disk image's own.
  files::ReceivePvnFile(glo::SmartPtr_t<dsk::Media_t>(media.get()), path);
}

}  // namespace files
}  // namespace gdx
