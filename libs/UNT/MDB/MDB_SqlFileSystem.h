// The registry of open SQLite map data files: each registered file gets a database index
// (from 1, never handed out twice) and is kept under its path; collections registered by
// database class are fed with the files of their class. The SQL_get_ functions and
// MDB_open_db_idx answer from the registry installed for the calling thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MDB_SqlFile.h"

namespace mdb {

class SqlFileCollection_t {
 public:
  using Files_t = std::vector<std::shared_ptr<SqlFile_t>>;
  explicit SqlFileCollection_t(uint32_t database_class) : database_class(database_class) {}
  uint32_t DatabaseClass() const { return database_class; }
  Files_t::iterator begin() { return files.begin(); }
  Files_t::iterator end() { return files.end(); }
  Files_t::const_iterator begin() const { return files.begin(); }
  Files_t::const_iterator end() const { return files.end(); }
  std::size_t size() const { return files.size(); }
  // Throws glo::Exception_t for a file of another class.
  void add_file(std::shared_ptr<SqlFile_t> const& file);
  void remove_file(std::shared_ptr<SqlFile_t> const& file);
  void remove_all_files();
  void file_added_or_removed() {}

 private:
  uint32_t database_class;
  Files_t files;
};

class SqlFileSystem_t {
 public:
  using ByPath_t = std::map<std::string, std::shared_ptr<SqlFile_t>>;
  SqlFileSystem_t() = default;
  // The file must be open. A path equal to a registered one but for letter case is ignored.
  void AddFile(std::shared_ptr<SqlFile_t> const& file);
  void RemoveFile(std::shared_ptr<SqlFile_t> const& file);
  void RemoveAllFiles();
  void RegisterFileCollection(std::shared_ptr<SqlFileCollection_t> const& collection);
  std::shared_ptr<SqlFile_t> GetFileAtDbIndex(uint32_t index) const;
  ByPath_t::const_iterator begin() const { return files_by_path.begin(); }
  ByPath_t::const_iterator end() const { return files_by_path.end(); }
  std::size_t GetNumFiles() const { return files_by_index.size(); }
  // For the registry functions.
  std::map<uint32_t, std::shared_ptr<SqlFile_t>> const& FilesByIndex() const { return files_by_index; }
  std::shared_ptr<SqlFileCollection_t> Collection(uint32_t database_class) const;
  std::shared_ptr<SqlFile_t> FileAtPath(std::string const& path) const;

 private:
  uint32_t next_index = 1;
  std::map<uint32_t, std::shared_ptr<SqlFileCollection_t>> collections;
  std::map<uint32_t, std::shared_ptr<SqlFile_t>> files_by_index;
  ByPath_t files_by_path;
};

// The registry the SQL_get_ functions of the calling thread use; none (nullptr) by default.
// The map layer's named-trail database manager of the thread installs its own.
void SetThreadSqlFileSystem(SqlFileSystem_t* registry);
SqlFileSystem_t* ThreadSqlFileSystem();

}  // namespace mdb

namespace TMAP_Utils {
bool fileNamesEqual(std::string const& a, std::string const& b);
}

uint8_t SQL_get_db_class(uint32_t index, uint32_t* database_class);
uint8_t SQL_get_db_copyright_utf8(uint32_t index, char* buffer, uint32_t length);
uint8_t SQL_get_db_copyright_len_utf8(uint32_t index, uint32_t* length);
uint8_t SQL_get_db_description_utf8(uint32_t index, char* buffer, uint32_t length);
uint8_t SQL_get_db_description_len_utf8(uint32_t index, uint32_t* length);
uint8_t SQL_get_db_part_number_utf8(uint32_t index, char* buffer, uint32_t length);
uint8_t SQL_get_db_file_path_utf8(uint32_t index, char* buffer, uint32_t length);
uint8_t SQL_get_db_file_path_len_utf8(uint32_t index, uint32_t* length);
uint8_t SQL_get_next_db_by_class(uint32_t database_class, uint32_t* index);
uint8_t SQL_get_num_db_by_class(uint32_t database_class, uint32_t* count);
uint8_t SQL_get_next_db_idx(uint32_t* index);
uint8_t SQL_open_utf8(char const* path, SQL_dbhndl_struct** out, uint8_t ignored = 0);
bool MDB_open_db_idx(uint32_t index, SQL_dbhndl_struct** out);
uint8_t SQL_get_db_by_part_utf8(char const* part, uint32_t* index);
uint8_t SQL_get_db_version(uint32_t index, uint32_t* version);
uint8_t SQL_get_db_schema_version(uint32_t index, uint32_t* version);
bool MDB_sql_poi_is_enabled();
bool MDB_sql_is_poi_closed(uint32_t map, uint32_t point);
