// One SQLite map data file with the metadata row of its table "talvex_metadata", and a
// statement prepared on such a file. The file owns its connection; everyone else borrows it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "MDB_Sql.h"

namespace mdb {

class SqlFile_t {
 public:
  static char const* const talvex_metadata_table_name;
  static char const* const talvex_metadata_database_class_column_name;
  static char const* const talvex_metadata_version_column_name;
  static char const* const talvex_metadata_schema_version_column_name;
  static char const* const talvex_metadata_part_number_column_name;
  static char const* const talvex_metadata_file_description_column_name;
  static char const* const talvex_metadata_copyright_column_name;
  static char const* const talvex_metadata_timestamp_column_name;

  explicit SqlFile_t(char const* path);
  ~SqlFile_t();
  SqlFile_t(SqlFile_t const&) = delete;
  SqlFile_t& operator=(SqlFile_t const&) = delete;

  // Opens with SQL_open_utf8_real's mode bits: false when SQLite cannot open the file. Then
  // reads the metadata; a missing table or column leaves its value 0 or empty. Opening an
  // open file throws glo::Exception_t.
  bool Open(uint8_t mode);
  bool IsOpen() const { return is_open; }
  void Close();

  // Each throws glo::Exception_t ("SQL file is not open!") on a closed file.
  uint32_t DatabaseClass() const;
  SQL_dbhndl_struct* DatabaseHandle() const;
  std::string const& FilePath() const;
  std::string const& Copyright() const;
  std::string const& FileDescription() const;
  std::string const& PartNumber() const;
  uint32_t SchemaVersion() const;
  uint32_t DataVersion() const;
  std::string const& TimestampStr() const;

 private:
  void check_open() const;
  void read_database_class();
  void read_data_version();
  void read_schema_version();
  void read_part_number();
  void read_file_description();
  void read_copyright();
  void read_timestamp_str();
  bool table_exists(char const* name) const;
  bool column_exists(char const* table, char const* column) const;
  bool read_uint32_field(char const* table, char const* column, uint32_t* out) const;
  bool read_text_field(char const* table, char const* column, std::string* out) const;
  // Runs the column's select and hands the first row to take: whether a value was taken.
  bool read_single(char const* table, char const* column, std::function<bool(SQL_stmt_struct*)> const& take) const;
  static void build_single_column_select_query(char const* table, char const* column, std::string* out);
  static void build_single_column_select_query(char const* table, char const* column, char const* condition,
                                               std::string* out);

  std::string path;
  SQL_dbhndl_struct* handle = nullptr;
  uint32_t database_class = 0;
  std::string copyright, description, part_number;
  uint32_t data_version = 0, schema_version = 0;
  std::string timestamp;
  bool is_open = false;
};

class SqlStatement_t {
 public:
  // Throws as the file's getters on a closed file, base::except::Assert_t when the text
  // does not prepare.
  SqlStatement_t(SqlFile_t const& file, char const* sql);
  ~SqlStatement_t();
  SqlStatement_t(SqlStatement_t const&) = delete;
  SqlStatement_t& operator=(SqlStatement_t const&) = delete;
  SQL_stmt_struct* Statement() const { return statement; }
  operator SQL_stmt_struct*() const { return statement; }  // NOLINT: stands for the statement

 private:
  SQL_stmt_struct* statement = nullptr;
};

}  // namespace mdb
