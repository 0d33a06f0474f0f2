#include "GDB_RecordFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "FND_AtomicFile.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "WIN_SystemInfo.h"

namespace gdb {

namespace gdb_record_file {

// The folder of the path, ending in "/"; empty for a bare file name.
std::wstring FolderOf(std::wstring const& path) {
  std::size_t const slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace gdb_record_file

void SaveRecordFile(Database_t const& database, std::wstring const& path, doc::Info_t const& info) {
  fnd::AtomicFileWriter_t writer(base::string::ToUtf8(path));
  std::string error;
  if (!writer.Open(&error)) throw base::file::Exception_t(__FILE__, __LINE__, base::string::FromUtf8(error), path);
  writer.CloseFd();
  {
    bin::ofstream stream(base::string::FromUtf8(writer.TempPath()));
    stream << info;
    doc::Output_t out(stream, info, gdb_record_file::FolderOf(path));
    database.write(out);
    bool const written = stream.good();
    stream.close();
    if (!written || !stream.good()) {
      writer.Abort();
      throw base::file::Exception_t(__FILE__, __LINE__, L"cannot write the record file", path);
    }
  }
  if (!writer.Commit(&error)) throw base::file::Exception_t(__FILE__, __LINE__, base::string::FromUtf8(error), path);
  // The new file names the new side files only now: the ones it replaced can go, except
  // one that a record of the new file names. The save itself has succeeded; a side file
  // that cannot be deleted stays listed and goes with the next save.
  std::vector<std::wstring> named;
  for (auto it = database.trk_begin(); it != database.trk_end(); ++it) {
    if (!(*it).second.SegmentsPath().empty()) named.push_back((*it).second.SegmentsPath());
  }
  std::sort(named.begin(), named.end());
  for (auto it = database.trk_begin(); it != database.trk_end(); ++it) {
    try {
      (*it).second.DropSupersededSegments(named);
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
