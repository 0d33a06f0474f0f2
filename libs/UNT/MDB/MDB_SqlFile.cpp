/*
 * Owns a SQLite connection and caches the metadata stored in the file. Open makes the connection
 * and then fills the cache through one shared path: check that the table and column exist, build a
 * select, step once and hand the row to a small reader. The getters answer from that cache and
 * throw on a closed file; Close drops both connection and cache. SqlStatement_t prepares a
 * statement on the file's connection and finalizes it when it goes out of scope, which must happen
 * before the file is closed.
 */
#include "MDB_SqlFile.h"

#include <functional>

#include "BASE_Exception.h"
#include "GLO_Exception.h"

namespace mdb {

char const* const SqlFile_t::talvex_metadata_table_name = "talvex_metadata";
char const* const SqlFile_t::talvex_metadata_database_class_column_name = "database_class";
char const* const SqlFile_t::talvex_metadata_version_column_name = "version";
char const* const SqlFile_t::talvex_metadata_schema_version_column_name = "schema_version";
char const* const SqlFile_t::talvex_metadata_part_number_column_name = "part_number";
char const* const SqlFile_t::talvex_metadata_file_description_column_name = "description";
char const* const SqlFile_t::talvex_metadata_copyright_column_name = "copyright";
char const* const SqlFile_t::talvex_metadata_timestamp_column_name = "create_timestamp";

// A null path becomes an empty one, since a std::string can't be built from null.
SqlFile_t::SqlFile_t(char const* path) : path(path != nullptr ? path : "") {}

SqlFile_t::~SqlFile_t() { Close(); }

bool SqlFile_t::Open(uint8_t mode) {
  if (is_open) {
    BASE_THROW(glo::Exception_t, "SQL file " + path + " is already open. Please call close() first. \n");
  }
  if (SQL_open_utf8_real(path.c_str(), &handle, mode) != SQL_OK) return false;
  // Set before the reads below, because each of them passes through check_open and would throw
  // otherwise.
  is_open = true;
  // The results of these reads are ignored: a value that can't be read keeps the 0 or empty text
  // it had before.
  read_database_class();
  read_data_version();
  read_schema_version();
  read_part_number();
  read_file_description();
  read_copyright();
  read_timestamp_str();
  return true;
}

// Harmless on a file that isn't open, as SQL_close_real accepts a null handle. Clearing the values
// matters when the object is opened again: a column missing then would otherwise show the previous
// content.
void SqlFile_t::Close() {
  SQL_close_real(&handle);
  is_open = false;
  database_class = 0, data_version = 0, schema_version = 0;
  copyright.clear(), description.clear(), part_number.clear(), timestamp.clear();
}

void SqlFile_t::check_open() const {
  if (!is_open) BASE_THROW(glo::Exception_t, std::string("SQL file is not open!"));
}

// The comma operator runs the check first and then yields the member. The getters returning a
// string give a reference into this object, so its text is emptied by Close; copy it if it must
// last longer.
uint32_t SqlFile_t::DatabaseClass() const { return check_open(), database_class; }
SQL_dbhndl_struct* SqlFile_t::DatabaseHandle() const { return check_open(), handle; }
std::string const& SqlFile_t::FilePath() const { return check_open(), path; }
std::string const& SqlFile_t::Copyright() const { return check_open(), copyright; }
std::string const& SqlFile_t::FileDescription() const { return check_open(), description; }
std::string const& SqlFile_t::PartNumber() const { return check_open(), part_number; }
uint32_t SqlFile_t::SchemaVersion() const { return check_open(), schema_version; }
uint32_t SqlFile_t::DataVersion() const { return check_open(), data_version; }
std::string const& SqlFile_t::TimestampStr() const { return check_open(), timestamp; }

void SqlFile_t::read_database_class() {
  read_uint32_field(talvex_metadata_table_name, talvex_metadata_database_class_column_name, &database_class);
}
void SqlFile_t::read_data_version() {
  read_uint32_field(talvex_metadata_table_name, talvex_metadata_version_column_name, &data_version);
}
void SqlFile_t::read_schema_version() {
  read_uint32_field(talvex_metadata_table_name, talvex_metadata_schema_version_column_name, &schema_version);
}
void SqlFile_t::read_part_number() {
  read_text_field(talvex_metadata_table_name, talvex_metadata_part_number_column_name, &part_number);
}
void SqlFile_t::read_file_description() {
  read_text_field(talvex_metadata_table_name, talvex_metadata_file_description_column_name, &description);
}
void SqlFile_t::read_copyright() {
  read_text_field(talvex_metadata_table_name, talvex_metadata_copyright_column_name, &copyright);
}
void SqlFile_t::read_timestamp_str() {
  read_text_field(talvex_metadata_table_name, talvex_metadata_timestamp_column_name, &timestamp);
}

bool SqlFile_t::table_exists(char const* name) const {
  check_open();
  return SQL_table_exists_utf8(handle, name);
}

bool SqlFile_t::column_exists(char const* table, char const* column) const {
  check_open();
  return SQL_column_exists_utf8(handle, table, column);
}

// A NULL column reads as 0 and still counts as read, unlike in read_text_field.
bool SqlFile_t::read_uint32_field(char const* table, char const* column, uint32_t* out) const {
  return read_single(table, column, [out](SQL_stmt_struct* stmt) {
    *out = SQL_read_uint32(stmt, 0);
    return true;
  });
}

bool SqlFile_t::read_text_field(char const* table, char const* column, std::string* out) const {
  return read_single(table, column, [out](SQL_stmt_struct* stmt) {
    // Leaves *out untouched for NULL and reports that nothing was taken.
    if (SQL_is_null(stmt, 0)) return false;
    char const* text = SQL_read_text_utf8(stmt, 0);
    *out = text != nullptr ? text : "";
    return true;
  });
}

// Shared by both field readers. A table with several rows gives whichever SQLite returns first, as
// the query sets no order.
bool SqlFile_t::read_single(char const* table, char const* column,
                            std::function<bool(SQL_stmt_struct*)> const& take) const {
  check_open();
  // An absent table or column is an ordinary case and ends here, before a statement that could not
  // be prepared is built.
  if (!table_exists(table) || !column_exists(table, column)) return false;
  std::string sql;
  build_single_column_select_query(table, column, &sql);
  SQL_stmt_struct* stmt = nullptr;
  // The chain stops at the first failure, so take runs only with a current row. It must copy what
  // it needs, because the finalize below frees the column's memory.
  bool const read = SQL_prepare_utf8(handle, sql.c_str(), &stmt) == SQL_OK && SQL_step(stmt) == SQL_ROW && take(stmt);
  SQL_finalize(&stmt);
  return read;
}

// The table and column names are this class's own constants, never outside text.
void SqlFile_t::build_single_column_select_query(char const* table, char const* column, std::string* out) {
  build_single_column_select_query(table, column, nullptr, out);
}

// Names can't be bound as parameters, so they are joined into the text: table "talvex_metadata"
// and column "version" give "SELECT version FROM talvex_metadata". A null or empty condition adds
// no WHERE.
void SqlFile_t::build_single_column_select_query(char const* table, char const* column, char const* condition,
                                                 std::string* out) {
  *out = std::string("SELECT ") + column + " FROM " + table;
  if (condition != nullptr && *condition != '\0') *out += std::string(" WHERE ") + condition;
}

// If this throws, the destructor does not run, but nothing is left to free: a failed prepare
// leaves statement null.
SqlStatement_t::SqlStatement_t(SqlFile_t const& file, char const* sql) {
  if (SQL_prepare_utf8(file.DatabaseHandle(), sql, &statement) != SQL_OK) {
    BASE_THROW(base::except::Assert_t);
  }
}

SqlStatement_t::~SqlStatement_t() { SQL_finalize(&statement); }

}  // namespace mdb
