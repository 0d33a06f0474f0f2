/*
 * Wraps SQLite's C calls behind opaque connection and statement pointers and a small set of status
 * codes. A caller opens a connection, prepares a statement, binds its parameters, steps it, reads
 * columns while a row is current, then resets or finalizes it before the connection is closed.
 * Null pointers are caught here and turned into a failure status or an empty value. No state is
 * kept between calls: it all lives in the SQLite objects behind the handles.
 */
#include "MDB_Sql.h"

#include <sqlite3.h>

namespace mdb_sql {

// The two opaque structs are never defined in the header; a handle is the SQLite pointer itself
// under another type, so these casts only undo those made on opening and preparing.
sqlite3* Db(SQL_dbhndl_struct* db) { return reinterpret_cast<sqlite3*>(db); }
sqlite3_stmt* St(SQL_stmt_struct* stmt) { return reinterpret_cast<sqlite3_stmt*>(stmt); }

// Folds SQLite's result codes into the layer's own. Anything not listed, such as SQLITE_LOCKED or
// SQLITE_MISUSE, becomes SQL_FAILED, so a caller can't tell those apart.
uint8_t Status(int result) {
  switch (result) {
    case SQLITE_OK: return SQL_OK;
    case SQLITE_BUSY: return SQL_BUSY;
    case SQLITE_CORRUPT: return SQL_CORRUPT;
    case SQLITE_CONSTRAINT: return SQL_CONSTRAINT;
    case SQLITE_ROW: return SQL_ROW;
    case SQLITE_DONE: return SQL_DONE;
    default: return SQL_FAILED;
  }
}

// Looks the name up in SQLite's schema table. The comparison is case-sensitive, although SQLite
// ignores case when a statement names a table. An error in preparing or binding also reads as "not
// there".
bool MasterHas(SQL_dbhndl_struct* db, char const* type, char const* name) {
  if (db == nullptr || name == nullptr) return false;
  SQL_stmt_struct* stmt = nullptr;
  bool found = false;
  if (SQL_prepare_utf8(db, "SELECT name FROM sqlite_master WHERE type = ? AND name = ?", &stmt) == SQL_OK &&
      SQL_bind_text_utf8(stmt, 0, type) == SQL_OK && SQL_bind_text_utf8(stmt, 1, name) == SQL_OK) {
    found = SQL_step(stmt) == SQL_ROW;
  }
  // Reached on every path after the prepare; a failed prepare leaves stmt null, which SQL_finalize
  // accepts.
  SQL_finalize(&stmt);
  return found;
}

}  // namespace mdb_sql

namespace msq = mdb_sql;

// SQL_OPEN_CREATE counts only together with SQL_OPEN_READ_WRITE: mode 0x06 may create the file,
// while 0x04 alone opens an existing one read-only.
uint8_t SQL_open_utf8_real(char const* path, SQL_dbhndl_struct** out, uint8_t mode) {
  if (out == nullptr) return SQL_FAILED;
  *out = nullptr;
  if (path == nullptr) return SQL_FAILED;
  int flags = (mode & SQL_OPEN_READ_WRITE) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  if ((mode & SQL_OPEN_READ_WRITE) && (mode & SQL_OPEN_CREATE)) flags |= SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  int const result = sqlite3_open_v2(path, &db, flags, nullptr);
  if (result != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and it has to be closed to
    // free it; closing null does nothing.
    sqlite3_close(db);
    return msq::Status(result);
  }
  *out = reinterpret_cast<SQL_dbhndl_struct*>(db);
  return SQL_OK;
}

// Ends the connection and clears the caller's pointer whatever the result. Finalize its statements
// first: sqlite3_close refuses with SQLITE_BUSY while any remain.
uint8_t SQL_close_real(SQL_dbhndl_struct** handle) {
  if (handle == nullptr || *handle == nullptr) return SQL_OK;
  int const result = sqlite3_close(msq::Db(*handle));
  *handle = nullptr;
  return msq::Status(result);
}

// Only forgets the pointer; the connection stays open. It suits a borrowed handle, whereas the
// owner uses SQL_close_real.
uint8_t SQL_close(SQL_dbhndl_struct** handle) {
  if (handle != nullptr) *handle = nullptr;
  return SQL_OK;
}

uint8_t SQL_prepare_utf8(SQL_dbhndl_struct* db, char const* sql, SQL_stmt_struct** out) {
  if (out == nullptr) return SQL_FAILED;
  *out = nullptr;
  if (db == nullptr || sql == nullptr) return SQL_FAILED;
  sqlite3_stmt* stmt = nullptr;
  int const result = sqlite3_prepare_v2(msq::Db(db), sql, -1, &stmt, nullptr);
  if (result != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return msq::Status(result);
  }
  if (stmt == nullptr) return SQL_FAILED;  // no statement in the text
  *out = reinterpret_cast<SQL_stmt_struct*>(stmt);
  return SQL_OK;
}

// The statement is gone and the pointer cleared in any case. The status may repeat the error of
// the last step, so a result other than SQL_OK does not mean that the statement still exists.
uint8_t SQL_finalize(SQL_stmt_struct** stmt) {
  if (stmt == nullptr || *stmt == nullptr) return SQL_OK;
  int const result = sqlite3_finalize(msq::St(*stmt));
  *stmt = nullptr;
  return msq::Status(result);
}

// Makes the statement ready to run again; parameters can't be bound anew between a step and this
// call. sqlite3_reset reports the error of a failed last step, and then the old bindings are kept.
uint8_t SQL_reset(SQL_stmt_struct* stmt) {
  if (stmt == nullptr) return SQL_FAILED;
  int const result = sqlite3_reset(msq::St(stmt));
  if (result == SQLITE_OK) sqlite3_clear_bindings(msq::St(stmt));
  return msq::Status(result);
}

// SQL_ROW means a row is ready to be read, SQL_DONE that there are no more. SQL_OK is not the
// success value to test for here.
uint8_t SQL_step(SQL_stmt_struct* stmt) {
  if (stmt == nullptr) return SQL_FAILED;
  return msq::Status(sqlite3_step(msq::St(stmt)));
}

// SQLite numbers parameters from 1 but columns from 0, hence n + 1 in the bind calls and plain n
// in the reads. SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away
// after the call.
uint8_t SQL_bind_blob(SQL_stmt_struct* stmt, uint32_t n, void const* data, uint32_t length) {
  if (stmt == nullptr) return SQL_FAILED;
  return msq::Status(sqlite3_bind_blob(msq::St(stmt), static_cast<int>(n + 1), data, static_cast<int>(length),
                                       SQLITE_TRANSIENT));
}

uint8_t SQL_bind_float(SQL_stmt_struct* stmt, uint32_t n, float value) {
  if (stmt == nullptr) return SQL_FAILED;
  return msq::Status(sqlite3_bind_double(msq::St(stmt), static_cast<int>(n + 1), value));
}

uint8_t SQL_bind_null(SQL_stmt_struct* stmt, uint32_t n) {
  if (stmt == nullptr) return SQL_FAILED;
  return msq::Status(sqlite3_bind_null(msq::St(stmt), static_cast<int>(n + 1)));
}

uint8_t SQL_bind_row_id(SQL_stmt_struct* stmt, uint32_t n, uint64_t value) { return SQL_bind_uint64(stmt, n, value); }

uint8_t SQL_bind_sint32(SQL_stmt_struct* stmt, uint32_t n, int32_t value) {
  if (stmt == nullptr) return SQL_FAILED;
  return msq::Status(sqlite3_bind_int(msq::St(stmt), static_cast<int>(n + 1), value));
}

// Goes through the signed type bit for bit: 4000000000 is bound as -294967296, and SQL_read_uint32
// turns it back into 4000000000.
uint8_t SQL_bind_uint32(SQL_stmt_struct* stmt, uint32_t n, uint32_t value) {
  return SQL_bind_sint32(stmt, n, static_cast<int32_t>(value));
}

uint8_t SQL_bind_uint64(SQL_stmt_struct* stmt, uint32_t n, uint64_t value) {
  if (stmt == nullptr) return SQL_FAILED;
  return msq::Status(sqlite3_bind_int64(msq::St(stmt), static_cast<int>(n + 1), static_cast<sqlite3_int64>(value)));
}

// The length -1 makes SQLite read up to the terminator; a null text binds SQL NULL.
uint8_t SQL_bind_text_utf8(SQL_stmt_struct* stmt, uint32_t n, char const* text) {
  if (stmt == nullptr) return SQL_FAILED;
  return msq::Status(sqlite3_bind_text(msq::St(stmt), static_cast<int>(n + 1), text, -1, SQLITE_TRANSIENT));
}

// The memory belongs to SQLite and lasts only until the next step, reset or finalize, or a type
// conversion of the column, so copy what must be kept. The same holds for SQL_read_text_utf8.
void const* SQL_read_blob(SQL_stmt_struct* stmt, uint32_t n) {
  return stmt == nullptr ? nullptr : sqlite3_column_blob(msq::St(stmt), static_cast<int>(n));
}

uint32_t SQL_read_blob_len(SQL_stmt_struct* stmt, uint32_t n) {
  return stmt == nullptr ? 0 : static_cast<uint32_t>(sqlite3_column_bytes(msq::St(stmt), static_cast<int>(n)));
}

float SQL_read_float(SQL_stmt_struct* stmt, uint32_t n) {
  return stmt == nullptr ? 0.0f : static_cast<float>(sqlite3_column_double(msq::St(stmt), static_cast<int>(n)));
}

uint64_t SQL_read_row_id(SQL_stmt_struct* stmt, uint32_t n) { return SQL_read_uint64(stmt, n); }

int64_t SQL_read_sint64(SQL_stmt_struct* stmt, uint32_t n) {
  return stmt == nullptr ? 0 : sqlite3_column_int64(msq::St(stmt), static_cast<int>(n));
}

uint64_t SQL_read_uint64(SQL_stmt_struct* stmt, uint32_t n) { return static_cast<uint64_t>(SQL_read_sint64(stmt, n)); }

int32_t SQL_read_sint32(SQL_stmt_struct* stmt, uint32_t n) {
  return stmt == nullptr ? 0 : sqlite3_column_int(msq::St(stmt), static_cast<int>(n));
}

uint32_t SQL_read_uint32(SQL_stmt_struct* stmt, uint32_t n) { return static_cast<uint32_t>(SQL_read_sint32(stmt, n)); }

char const* SQL_read_text_utf8(SQL_stmt_struct* stmt, uint32_t n) {
  if (stmt == nullptr) return nullptr;
  return reinterpret_cast<char const*>(sqlite3_column_text(msq::St(stmt), static_cast<int>(n)));
}

// A null statement counts as a null column, in line with the empty values the read calls give for
// it.
bool SQL_is_null(SQL_stmt_struct* stmt, uint32_t n) {
  return stmt == nullptr || sqlite3_column_type(msq::St(stmt), static_cast<int>(n)) == SQLITE_NULL;
}

bool SQL_table_exists_utf8(SQL_dbhndl_struct* db, char const* name) { return msq::MasterHas(db, "table", name); }

bool SQL_index_exists(SQL_dbhndl_struct* db, char const* name) { return msq::MasterHas(db, "index", name); }

// Asks SQLite for the column's metadata and ignores the details; a missing table and a missing
// column both give false.
bool SQL_column_exists_utf8(SQL_dbhndl_struct* db, char const* table, char const* column) {
  if (db == nullptr || table == nullptr || column == nullptr) return false;
  return sqlite3_table_column_metadata(msq::Db(db), nullptr, table, column, nullptr, nullptr, nullptr, nullptr,
                                       nullptr) == SQLITE_OK;
}

// Tests by opening read-only, so a missing file is not created. SQLite puts off reading the
// content, so true says that the file opens, not that it holds a valid database.
bool SQL_db_exists_utf8(char const* path) {
  SQL_dbhndl_struct* db = nullptr;
  if (SQL_open_utf8_real(path, &db, 0) != SQL_OK) return false;
  SQL_close_real(&db);
  return true;
}
