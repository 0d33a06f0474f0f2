// The engine's thin layer over SQLite for the map data files beside the tiles (named trails,
// toll fees, preferred routes): open, close, prepare, bind, step, read columns and finalize
// with status codes of its own, and tests for tables, indexes and columns. No key is ever set:
// the files are plain SQLite. Column and parameter numbers are 0-based.
#pragma once

#include <cstdint>

struct SQL_dbhndl_struct;  // an open connection (sqlite3)
struct SQL_stmt_struct;    // a prepared statement (sqlite3_stmt)

// Status codes of the layer.
enum : uint8_t {
  SQL_OK = 0,
  SQL_FAILED = 1,
  SQL_BUSY = 2,
  SQL_CORRUPT = 3,
  SQL_ROW = 4,
  SQL_DONE = 5,
  SQL_CONSTRAINT = 6
};

// Mode bits of SQL_open_utf8_real.
enum : uint8_t { SQL_OPEN_READ_WRITE = 0x02, SQL_OPEN_CREATE = 0x04 };

uint8_t SQL_open_utf8_real(char const* path, SQL_dbhndl_struct** out, uint8_t mode);
uint8_t SQL_close_real(SQL_dbhndl_struct** handle);
uint8_t SQL_close(SQL_dbhndl_struct** handle);
uint8_t SQL_prepare_utf8(SQL_dbhndl_struct* db, char const* sql, SQL_stmt_struct** out);
uint8_t SQL_finalize(SQL_stmt_struct** stmt);
uint8_t SQL_reset(SQL_stmt_struct* stmt);
uint8_t SQL_step(SQL_stmt_struct* stmt);

uint8_t SQL_bind_blob(SQL_stmt_struct* stmt, uint32_t n, void const* data, uint32_t length);
uint8_t SQL_bind_float(SQL_stmt_struct* stmt, uint32_t n, float value);
uint8_t SQL_bind_null(SQL_stmt_struct* stmt, uint32_t n);
uint8_t SQL_bind_row_id(SQL_stmt_struct* stmt, uint32_t n, uint64_t value);
uint8_t SQL_bind_sint32(SQL_stmt_struct* stmt, uint32_t n, int32_t value);
uint8_t SQL_bind_uint32(SQL_stmt_struct* stmt, uint32_t n, uint32_t value);
uint8_t SQL_bind_uint64(SQL_stmt_struct* stmt, uint32_t n, uint64_t value);
uint8_t SQL_bind_text_utf8(SQL_stmt_struct* stmt, uint32_t n, char const* text);

void const* SQL_read_blob(SQL_stmt_struct* stmt, uint32_t n);
uint32_t SQL_read_blob_len(SQL_stmt_struct* stmt, uint32_t n);
float SQL_read_float(SQL_stmt_struct* stmt, uint32_t n);
uint64_t SQL_read_row_id(SQL_stmt_struct* stmt, uint32_t n);
int64_t SQL_read_sint64(SQL_stmt_struct* stmt, uint32_t n);
uint64_t SQL_read_uint64(SQL_stmt_struct* stmt, uint32_t n);
int32_t SQL_read_sint32(SQL_stmt_struct* stmt, uint32_t n);
uint32_t SQL_read_uint32(SQL_stmt_struct* stmt, uint32_t n);
char const* SQL_read_text_utf8(SQL_stmt_struct* stmt, uint32_t n);
bool SQL_is_null(SQL_stmt_struct* stmt, uint32_t n);

bool SQL_table_exists_utf8(SQL_dbhndl_struct* db, char const* name);
bool SQL_index_exists(SQL_dbhndl_struct* db, char const* name);
bool SQL_column_exists_utf8(SQL_dbhndl_struct* db, char const* table, char const* column);
bool SQL_db_exists_utf8(char const* path);
