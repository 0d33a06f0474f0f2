// Reading a GPX 1.1 file into a geodata database, as the editor does when the user brings
// a log file of their own (the files the editor writes itself are GPX 1.1).
#pragma once

#include <string>

namespace gdb {
class Database_t;
}
namespace thr {
class CancelRequested_t;
}

namespace app {

// Reads the GPX file at the path into the database. False for an empty path and for any
// error while reading (what was stored before the error stays in the database); true when
// the file was read.
bool ImportGpxFileToDatabase(const std::wstring& path, gdb::Database_t& database, const thr::CancelRequested_t& cancel);

}  // namespace app
