// The traffic-message file of a map product, opened by its full path through the engine's
// traffic reader and kept open for the users of the engine's traffic functions. The file lies
// loose beside the maps: the engine opens it from the path's folder, not from a database.
#pragma once

#include <string>

#include "MDB_Frame.h"
#include "MPL_HostPort.h"

namespace mpl {

class TrafficMessaging_t {
 public:
  TrafficMessaging_t();
  // Opens the file; fil::FileNotFound_t (with the path) when it cannot.
  explicit TrafficMessaging_t(std::wstring const& path);
  ~TrafficMessaging_t();
  TrafficMessaging_t(TrafficMessaging_t const&) = delete;
  TrafficMessaging_t& operator=(TrafficMessaging_t const&) = delete;

  void Init();
  // Any failure of the engine's opener raises fil::FileNotFound_t carrying the path.
  void Open(std::wstring const& path);
  // The engine's status of the close.
  unsigned Close();
  TRF_wa_type const& WorkArea() const { return workArea; }
  // For the traffic trimmer, which borrows the map table through the work area's lock slot.
  TRF_wa_type& WorkArea() { return workArea; }
  bool IsOpen() const { return workArea.file != nullptr; }
  // The folder the engine opens the file from (up to and including the last "/").
  std::wstring const& Folder() const { return host.folder; }

 private:
  TRF_wa_type workArea;
  // The engine keeps a pointer to it while a file is open: the object never moves.
  MDB_user_hndl_type_struct host;
};

}  // namespace mpl
