#include "GDB_RecordFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "FND_AtomicFile.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_GeocacheData.h"
#include "GDB_KeptSegmentFiles.h"
#include "GDB_Thumbnail.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_TrackSegmentsFile.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "WIN_SystemInfo.h"

namespace gdb {

namespace gdb_record_file {

// The folder of the path, ending in "/"; empty for a bare file name.
std::wstring FolderOf(std::wstring const& path) {
  std::size_t const slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace gdb_record_file

namespace gdb_record_file {

// Writes the body under the header to the file at `file` (replacing it); false when a
// write failed.
bool WriteBody(Database_t const& database, std::wstring const& path, std::wstring const& file,
               doc::Info_t const& info) {
  bin::ofstream stream(file);
  stream << info;
  doc::Output_t out(stream, info, FolderOf(path));
  database.write(out);
  bool const written = stream.good();
  stream.close();
  return written && stream.good();
}

}  // namespace gdb_record_file

void SaveRecordFile(Database_t const& database, std::wstring const& path, doc::Info_t const& info) {
  fnd::AtomicFileWriter_t writer(base::string::ToUtf8(path));
  std::string error;
  if (!writer.Open(&error)) throw base::file::Exception_t(__FILE__, __LINE__, base::string::FromUtf8(error), path);
  writer.CloseFd();
  if (!gdb_record_file::WriteBody(database, path, base::string::FromUtf8(writer.TempPath()), info)) {
    writer.Abort();
    throw base::file::Exception_t(__FILE__, __LINE__, L"cannot write the record file", path);
  }
  if (!writer.Commit(&error)) throw base::file::Exception_t(__FILE__, __LINE__, base::string::FromUtf8(error), path);
  ReleaseReplacedSideFiles(database, path);
}

void WriteRecordFileTemporary(Database_t const& database, std::wstring const& path, std::wstring const& temporary,
                              doc::Info_t const& info) {
  std::string const narrow = base::string::ToUtf8(temporary);
  bool written = false;
  try {
    written = gdb_record_file::WriteBody(database, path, temporary, info);
  } catch (...) {
    ::unlink(narrow.c_str());
    throw;
  }
  // The temporary must be on disk before anything is renamed over the old file.
  int const fd = written ? ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  bool const synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced) {
    ::unlink(narrow.c_str());
    throw base::file::Exception_t(__FILE__, __LINE__, L"cannot write the record file", temporary);
  }
}

std::vector<std::wstring> NamedSideFiles(Database_t const& database) {
  std::vector<std::wstring> named;
  // The end iterators are made once: each is an object of its own on the heap.
  auto const trkEnd = database.trk_end();
  for (auto it = database.trk_begin(); it != trkEnd; ++it) {
    if (!(*it).second.SegmentsPath().empty()) named.push_back((*it).second.SegmentsPath());
  }
  auto const wptEnd = database.wpt_end();
  for (auto it = database.wpt_begin(); it != wptEnd; ++it) {
    Waypoint_t const& waypoint = (*it).second;
    if (!waypoint.Thumbnail().SideFilePath().empty()) named.push_back(waypoint.Thumbnail().SideFilePath());
    if (waypoint.GeocacheData().IsKnown() && !waypoint.GeocacheData().Value().LogsPath().empty())
      named.push_back(waypoint.GeocacheData().Value().LogsPath());
  }
  SortUniquePaths(named);
  return named;
}

void ReleaseReplacedSideFiles(Database_t const& database, std::wstring const& path) {
  ReleaseReplacedSideFiles(database, path, NamedSideFiles(database));
}

void ReleaseReplacedSideFiles(Database_t const& database, std::wstring const& path,
                              std::vector<std::wstring> const& named) {
  // The new file names the new side files only now: the ones it replaced can go, except
  // one that a record of the new file or a record kept for undo names (that one goes once
  // no kept record names it), or one that a kept copy of the record file names (the
  // backup: that one stays while it is protected). The save itself has succeeded; a side
  // file that cannot be deleted stays listed and goes with the next save.
  std::wstring const folder = gdb_record_file::FolderOf(path);
  std::vector<std::wstring> folders;
  if (!folder.empty()) folders = {SegmentsFolder(folder), ThumbnailFolder(folder), LogsFolder(folder)};
  KeptSegmentFiles_t& files = *database.KeptSegmentFiles();
  auto const trkEnd = database.trk_end();
  // A replaced points file that the backup names is released rather than forgotten, so it
  // goes once no protection lists it.
  for (auto it = database.trk_begin(); it != trkEnd; ++it) {
    for (std::wstring const& superseded : (*it).second.SupersededSegments()) {
      if (files.IsProtected(superseded)) files.Release(superseded);
    }
  }
  std::vector<std::wstring> const keep = files.Saved(folders, named);
  for (auto it = database.trk_begin(); it != trkEnd; ++it) {
    try {
      (*it).second.DropSupersededSegments(keep);
    } catch (base::file::Exception_t const& e) {
      win::Log(L"cannot delete a replaced track side file: " + e.Path());
    }
  }
}

void LoadRecordFile(Database_t& database, std::wstring const& path) {
  // The whole file is read at once: the records are then decoded from memory rather than
  // through a file read for every field of every record header.
  std::vector<unsigned char> bytes;
  {
    bin::ifstream file(path);
    if (!file.good()) throw base::file::Exception_t(__FILE__, __LINE__, L"cannot open the record file", path);
    bytes.resize(file.size());
    if (!bytes.empty()) file.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    if (!file.good()) throw base::file::Exception_t(__FILE__, __LINE__, L"cannot read the record file", path);
  }
  bin::stringstream stream(std::move(bytes));
  doc::Info_t info(0, doc::ApplicationDataVersion_t(), doc::AppBuildInfo_t(), glo::Optional_t<doc::AppName_t>(),
                   doc::Version_t(doc::Info_t::mcHeaderVersion));
  stream >> info;
  if (!stream.good() || info.DocumentType() != gcGdbDocumentType)
    throw base::file::Exception_t(__FILE__, __LINE__, L"not a geodata record file", path);
  unsigned short const version = info.DataVersion().Version().Value();
  if (version > gcCurrentDataVersion)
    throw doc::InvalidVersionException_t(__FILE__, __LINE__, version, gcCurrentDataVersion, L"");
  doc::Input_t in(stream, info, false, gdb_record_file::FolderOf(path));
  database.read(in);
}

}  // namespace gdb
