// Reads ADM user-data files (one list each: user waypoints, proximity waypoints, routes or
// tracks) into a geodata database, each file as one transaction.
#pragma once

#include <memory>

namespace fil {
class FileIntf_t;
}
namespace gdb {
class Database_t;
}
namespace thr {
class Progress_t;
}

namespace adm {

class FileReaderImpl_t;

class FileReader_t {
 public:
  explicit FileReader_t(gdb::Database_t& database);
  ~FileReader_t();
  FileReader_t(FileReader_t const&) = delete;
  FileReader_t& operator=(FileReader_t const&) = delete;

  // Reads the file, positioned at its start. A bad header, footer, checksum or version
  // throws before anything is stored; a failure while the list is read rolls the database
  // back to its state before this file and passes on. Progress counts one step per record.
  void Read(fil::FileIntf_t& file, thr::Progress_t& progress);

 private:
  std::unique_ptr<FileReaderImpl_t> mImpl;
};

}  // namespace adm
