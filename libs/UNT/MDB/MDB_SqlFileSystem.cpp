/*
 * Keeps a registry of open map data files, found by number, by path or through a collection for
 * their database class. Adding or removing a file updates the two lookup maps and the matching
 * collection together, and a collection calls its file_added_or_removed hook after each change.
 * The free SQL_ functions reach the registry through a pointer held per thread, so a thread must
 * call SetThreadSqlFileSystem before they find anything. Handles given out this way are borrowed
 * from the registered files.
 */
#include "MDB_SqlFileSystem.h"

#include <algorithm>
#include <cstring>

#include "BASE_Exception.h"
#include "GLO_Exception.h"
#include "MDB_Frame.h"

namespace mdb_sql_file_system {

// Not owned: whoever sets it must keep the registry alive while this thread uses it, and each
// thread sets its own.
thread_local mdb::SqlFileSystem_t* tRegistry = nullptr;

// The shared pointer keeps the file object alive for the length of the caller's work, even if it
// is removed from the registry meanwhile.
std::shared_ptr<mdb::SqlFile_t> FileAt(uint32_t index) {
  return tRegistry == nullptr ? nullptr : tRegistry->GetFileAtDbIndex(index);
}

// Copies a text cut to fit with its terminator: 1, or 0 without file.
uint8_t CopyText(uint32_t index, std::string const& (mdb::SqlFile_t::*get)() const, char* buffer, uint32_t length) {
  auto const file = FileAt(index);
  if (!file || buffer == nullptr || length == 0) return 0;
  std::string const& text = ((*file).*get)();
  // One byte is held back for the terminator: a 12-byte text in an 8-byte buffer gives 7 bytes and
  // a 0. The length 0 refused above would make this subtraction wrap.
  std::size_t const n = std::min<std::size_t>(text.size(), length - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return 1;
}

// Gives the length without the terminator, so a buffer for the whole text needs one byte more.
// SQL_get_db_file_path_len_utf8 counts the terminator in.
uint8_t TextLength(uint32_t index, std::string const& (mdb::SqlFile_t::*get)() const, uint32_t* length) {
  auto const file = FileAt(index);
  if (!file || length == nullptr) return 0;
  *length = static_cast<uint32_t>(((*file).*get)().size());
  return 1;
}

}  // namespace mdb_sql_file_system

namespace msfs = mdb_sql_file_system;

namespace TMAP_Utils {
// Ignores case for A-Z only: "Map.DB" equals "map.db", while other bytes, including those of
// accented UTF-8 letters, must match exactly.
bool fileNamesEqual(std::string const& a, std::string const& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
}  // namespace TMAP_Utils

namespace mdb {

// The file must be open, as DatabaseClass throws otherwise. The class is checked before the list
// changes, so a refused file leaves the collection as it was and the hook uncalled.
void SqlFileCollection_t::add_file(std::shared_ptr<SqlFile_t> const& file) {
  if (file->DatabaseClass() != database_class) {
    BASE_THROW(glo::Exception_t,
               std::string("Tried to add database file to collection that was not the correct class type for the "
                           "collection"));
  }
  files.push_back(file);
  file_added_or_removed();
}

// Matches by object, not by path, and needs no open file. An unknown file is ignored without
// calling the hook, which lets RemoveFile offer a file to every collection.
void SqlFileCollection_t::remove_file(std::shared_ptr<SqlFile_t> const& file) {
  auto const it = std::find_if(files.begin(), files.end(), [&](auto const& f) { return f.get() == file.get(); });
  if (it == files.end()) return;
  files.erase(it);
  file_added_or_removed();
}

void SqlFileCollection_t::remove_all_files() {
  files.clear();
  file_added_or_removed();
}

// Takes an open file only, since FilePath and DatabaseClass throw on a closed one. A path already
// registered, ignoring ASCII case, makes the call a silent no-op, and the first file stays.
void SqlFileSystem_t::AddFile(std::shared_ptr<SqlFile_t> const& file) {
  std::string const& path = file->FilePath();
  for (auto const& [registered, f] : files_by_path) {
    if (TMAP_Utils::fileNamesEqual(registered, path)) return;
  }
  // Removing files does not turn the counter back, so the number of a removed file is not given to
  // the next one.
  uint32_t const index = next_index++;
  bool const by_index = files_by_index.emplace(index, file).second;
  bool const by_path = files_by_path.emplace(path, file).second;
  MDB_utl_assert_impl(by_index && by_path, __FILE__, __LINE__);
  // A class without a collection is fine; the file is picked up if one is registered later.
  if (auto const it = collections.find(file->DatabaseClass()); it != collections.end()) it->second->add_file(file);
}

void SqlFileSystem_t::RemoveFile(std::shared_ptr<SqlFile_t> const& file) {
  if (file->IsOpen()) {
    if (auto const it = collections.find(file->DatabaseClass()); it != collections.end()) it->second->remove_file(file);
  } else {
    // A closed file no longer knows its class, so each collection is asked; those that don't hold
    // it do nothing.
    for (auto& [cls, collection] : collections) collection->remove_file(file);
  }
  for (auto it = files_by_index.begin(); it != files_by_index.end(); ++it) {
    if (it->second.get() != file.get()) continue;
    files_by_index.erase(it);
    std::size_t erased = 0;
    // Searches by object because a closed file's FilePath would throw. Exactly one entry must go,
    // as AddFile puts each file into both maps.
    for (auto p = files_by_path.begin(); p != files_by_path.end();) {
      if (p->second.get() == file.get()) {
        p = files_by_path.erase(p);
        ++erased;
      } else {
        ++p;
      }
    }
    MDB_utl_assert_impl(erased == 1, __FILE__, __LINE__);
    // The erase above ended the validity of the outer iterator, so the loop must not go on.
    return;
  }
}

// The collections themselves stay registered, only emptied, and go on receiving files added later.
void SqlFileSystem_t::RemoveAllFiles() {
  for (auto& [cls, collection] : collections) collection->remove_all_files();
  files_by_index.clear();
  files_by_path.clear();
}

// One collection per class. It is emptied first and then filled with the files already registered,
// so it makes no difference whether files or collections come first. Registered files must still
// be open here.
void SqlFileSystem_t::RegisterFileCollection(std::shared_ptr<SqlFileCollection_t> const& collection) {
  bool const added = collections.emplace(collection->DatabaseClass(), collection).second;
  MDB_utl_assert_impl(added, __FILE__, __LINE__);
  collection->remove_all_files();
  for (auto const& [index, file] : files_by_index) {
    if (file->DatabaseClass() == collection->DatabaseClass()) collection->add_file(file);
  }
}

std::shared_ptr<SqlFile_t> SqlFileSystem_t::GetFileAtDbIndex(uint32_t index) const {
  auto const it = files_by_index.find(index);
  return it == files_by_index.end() ? nullptr : it->second;
}

std::shared_ptr<SqlFileCollection_t> SqlFileSystem_t::Collection(uint32_t database_class) const {
  auto const it = collections.find(database_class);
  return it == collections.end() ? nullptr : it->second;
}

std::shared_ptr<SqlFile_t> SqlFileSystem_t::FileAtPath(std::string const& path) const {
  auto const it = files_by_path.find(path);
  return it == files_by_path.end() ? nullptr : it->second;
}

void SetThreadSqlFileSystem(SqlFileSystem_t* registry) { msfs::tRegistry = registry; }
SqlFileSystem_t* ThreadSqlFileSystem() { return msfs::tRegistry; }

}  // namespace mdb

uint8_t SQL_get_db_class(uint32_t index, uint32_t* database_class) {
  auto const file = msfs::FileAt(index);
  if (!file || database_class == nullptr) return 0;
  *database_class = file->DatabaseClass();
  return 1;
}

uint8_t SQL_get_db_copyright_utf8(uint32_t index, char* buffer, uint32_t length) {
  return msfs::CopyText(index, &mdb::SqlFile_t::Copyright, buffer, length);
}
uint8_t SQL_get_db_copyright_len_utf8(uint32_t index, uint32_t* length) {
  return msfs::TextLength(index, &mdb::SqlFile_t::Copyright, length);
}
uint8_t SQL_get_db_description_utf8(uint32_t index, char* buffer, uint32_t length) {
  return msfs::CopyText(index, &mdb::SqlFile_t::FileDescription, buffer, length);
}
uint8_t SQL_get_db_description_len_utf8(uint32_t index, uint32_t* length) {
  return msfs::TextLength(index, &mdb::SqlFile_t::FileDescription, length);
}
uint8_t SQL_get_db_part_number_utf8(uint32_t index, char* buffer, uint32_t length) {
  return msfs::CopyText(index, &mdb::SqlFile_t::PartNumber, buffer, length);
}

// Unlike the other texts, a path is never cut: a shortened one would name another file. A 10-byte
// path needs length 11 and fails with 10.
uint8_t SQL_get_db_file_path_utf8(uint32_t index, char* buffer, uint32_t length) {
  auto const file = msfs::FileAt(index);
  if (!file || buffer == nullptr) return 0;
  std::string const& path = file->FilePath();
  if (path.size() >= length) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 1;
}

uint8_t SQL_get_db_file_path_len_utf8(uint32_t index, uint32_t* length) {
  auto const file = msfs::FileAt(index);
  if (!file || length == nullptr) return 0;
  *length = static_cast<uint32_t>(file->FilePath().size() + 1);
  return 1;
}

// Steps through the files of a class: pass the last number found to get the next higher one. At
// the end it returns 0 and leaves *index alone.
uint8_t SQL_get_next_db_by_class(uint32_t database_class, uint32_t* index) {
  if (msfs::tRegistry == nullptr || index == nullptr) return 0;
  auto const& files = msfs::tRegistry->FilesByIndex();
  for (auto it = files.upper_bound(*index); it != files.end(); ++it) {
    if (it->second->DatabaseClass() == database_class) {
      *index = it->first;
      return 1;
    }
  }
  return 0;
}

// Counts through the registered collection, so a class without one gives 0 even if
// SQL_get_next_db_by_class finds files of it. The return value is 1 in either case.
uint8_t SQL_get_num_db_by_class(uint32_t database_class, uint32_t* count) {
  auto const collection = msfs::tRegistry == nullptr ? nullptr : msfs::tRegistry->Collection(database_class);
  *count = collection ? static_cast<uint32_t>(collection->size()) : 0;
  return 1;
}

uint8_t SQL_get_next_db_idx(uint32_t* index) {
  if (msfs::tRegistry == nullptr || index == nullptr) return 0;
  auto const& files = msfs::tRegistry->FilesByIndex();
  auto const it = files.upper_bound(*index);
  if (it == files.end()) return 0;
  *index = it->first;
  return 1;
}

// Opens nothing: it lends the connection of a file already registered under this path and ignores
// the mode. Returns 0 for success and 1 for failure, as SQL_OK and SQL_FAILED do. Release the
// handle with SQL_close; SQL_close_real would close the connection under its owner.
uint8_t SQL_open_utf8(char const* path, SQL_dbhndl_struct** out, uint8_t) {
  if (msfs::tRegistry == nullptr || path == nullptr || out == nullptr) return 1;
  auto const file = msfs::tRegistry->FileAtPath(path);
  if (!file) return 1;
  *out = file->DatabaseHandle();
  return 0;
}

bool MDB_open_db_idx(uint32_t index, SQL_dbhndl_struct** out) {
  uint32_t length = 0;
  if (SQL_get_db_file_path_len_utf8(index, &length) != 1) return false;
  std::string path(length, '\0');
  if (SQL_get_db_file_path_utf8(index, path.data(), length) != 1) return false;
  // Drops the terminator that the reported length includes: a 10-byte path gives length 11 and is
  // cut back to 10. The length is at least 1 here, so the subtraction can't wrap.
  path.resize(length - 1);
  return SQL_open_utf8(path.c_str(), out) == 0;
}

uint8_t SQL_get_db_by_part_utf8(char const*, uint32_t*) { return 0; }
uint8_t SQL_get_db_version(uint32_t, uint32_t*) { return 0; }
uint8_t SQL_get_db_schema_version(uint32_t, uint32_t*) { return 0; }
bool MDB_sql_poi_is_enabled() { return false; }
bool MDB_sql_is_poi_closed(uint32_t, uint32_t) { return false; }
