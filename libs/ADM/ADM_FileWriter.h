// Writes the user waypoints, the proximity waypoints, the routes or the tracks of a
// geodata database as one ADM user-data file each.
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

class FileWriterImpl_t;

class FileWriter_t {
 public:
  explicit FileWriter_t(gdb::Database_t const& database);
  ~FileWriter_t();
  FileWriter_t(FileWriter_t const&) = delete;
  FileWriter_t& operator=(FileWriter_t const&) = delete;

  // Each writes one whole file from offset 0 (the file must be readable too: the footer's
  // checksum is read back) and leaves it positioned behind the footer. A failure leaves a
  // file whose header says footer offset 0, which readers refuse.
  void WriteUserWaypoints(fil::FileIntf_t& file, thr::Progress_t& progress);
  void WriteProxWaypoints(fil::FileIntf_t& file, thr::Progress_t& progress);
  void WriteRoutes(fil::FileIntf_t& file, thr::Progress_t& progress);
  void WriteTracks(fil::FileIntf_t& file, thr::Progress_t& progress);

 private:
  std::unique_ptr<FileWriterImpl_t> mImpl;
};

}  // namespace adm
