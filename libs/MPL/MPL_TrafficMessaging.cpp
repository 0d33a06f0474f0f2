/*
 * Ties one engine traffic work area to the lifetime of an object: construction initialises it,
 * Open hands the engine a bare file name plus a host record holding the folder, and destruction
 * closes whatever is still held.
 */
#include "MPL_TrafficMessaging.h"

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "FIL_Exception.h"
#include "MDB_TrfFile.h"

namespace mpl {

TrafficMessaging_t::TrafficMessaging_t() { TRF_init_work_area(&workArea); }

// Delegation completes construction first, so the destructor still runs when Open throws.
TrafficMessaging_t::TrafficMessaging_t(std::wstring const& path) : TrafficMessaging_t() { Open(path); }

TrafficMessaging_t::~TrafficMessaging_t() {
  if (workArea.file != nullptr || workArea.map_table != nullptr) TRF_close(&workArea);
}

void TrafficMessaging_t::Init() { TRF_init_work_area(&workArea); }

void TrafficMessaging_t::Open(std::wstring const& path) {
  base::file::Path_t const split(path);
  // Filled in before TRF_open, which receives the host.
  host.folder = split.Prefix() + split.Folder();
  // The engine's names are ASCII: any other character becomes '?', which names no file.
  std::string name;
  for (wchar_t c : split.BaseExtension()) name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  if (TRF_open(&workArea, name.c_str(), &host) != MDB_OK) {
    if (workArea.file != nullptr || workArea.map_table != nullptr) TRF_close(&workArea);
    BASE_THROW(fil::FileNotFound_t, path);
  }
}

unsigned TrafficMessaging_t::Close() { return TRF_close(&workArea); }

}  // namespace mpl
