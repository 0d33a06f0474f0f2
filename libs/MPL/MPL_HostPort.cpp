#include "MPL_HostPort.h"

#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "BASE_Exception.h"
#include "FIL_CachedReadFile.h"
#include "FIL_File.h"
#include "FIL_FileIntf.h"
#include "FND_Bundle.h"
#include "GLO_Exception.h"
#include "MDB_FileGeneration.h"
#include "MDB_HostPort.h"

// Opens and closes of files, for the readers' caches by file handle.
std::atomic<uint32_t> mdb_file_generation_count{0};

namespace mpl_host_port {

// Engine file names are ASCII; anything else names no file of a database.
bool ToWide(char const* name, std::wstring& out) {
  if (name == nullptr) return false;
  out.clear();
  for (char const* p = name; *p; ++p) {
    auto const c = static_cast<unsigned char>(*p);
    if (c >= 0x80) return false;
    out.push_back(static_cast<wchar_t>(c));
  }
  return true;
}

uint32_t Position(fil::FileIntf_t* file) {
  unsigned long const at = file->CurrentPosition();
  if (at >= 0x80000000UL) BASE_THROW(base::except::OutOfRange_t, L"map file position of 2 GiB or more");
  return static_cast<uint32_t>(at);
}

struct Language_t {
  char const* id;
  uint8_t code;
};
constexpr Language_t kLanguages[] = {
    {"en", 4},  {"zh-Hans", 38}, {"zh-Hant", 39}, {"cs", 18}, {"da", 14}, {"de", 2},  {"el", 23}, {"es", 8},
    {"nb", 15}, {"he", 47},      {"fi", 6},       {"fr", 1},  {"hu", 20}, {"hr", 19}, {"it", 5},  {"ja", 37},
    {"ko", 36}, {"nl", 3},       {"tr", 22},      {"uk", 43}, {"pl", 21}, {"pt", 16}, {"pt-BR", 35},
    {"ru", 25}, {"sk", 17},      {"sl", 24},      {"sv", 7},  {"th", 40}, {"ar", 41}};

bool Lookup(std::string const& id, uint8_t& code) {
  for (auto const& row : kLanguages) {
    if (id == row.id) {
      code = row.code;
      return true;
    }
  }
  return false;
}

std::atomic<int> gLanguage{-1};
std::once_flag gFallbackTold;

// Every file the host port has open, by handle: its open's serial and what is known of its
// bytes. Asked only by readers whose kept decodings meet a moved open-and-close count.
struct OpenFile_t {
  uint64_t serial = 0;
  mdb_file_identity_type identity;
};
std::mutex gOpenFilesLock;
std::unordered_map<void const*, OpenFile_t> gOpenFiles;
uint64_t gLastSerial = 0;

// How long ago a file's last change must lie for its times to tell it from any later
// change: the file system's clock is coarse (a few milliseconds, seconds on some media), so a
// file changed twice within one tick can show the same times; once its times lie this far
// back, a change made now or later moves them.
constexpr int64_t kSettledNs = int64_t{2} * 1000000000;

// The file system object at a path as the identity of its bytes: kind kNone when there is
// none, or when its last change is too recent for its times to vouch for its bytes.
mdb_file_identity_type BytesAt(std::wstring const& path) {
  mdb_file_identity_type id;
  std::string system;
  struct stat st {};
  if (!fil::detail::ToSystemPath(path, system) || ::stat(system.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return id;
  struct timespec now {};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return id;
  int64_t const settled = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec - kSettledNs;
  int64_t const mtime = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  int64_t const ctime = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
  if (mtime > settled || ctime > settled) return id;
  id.kind = mdb_file_identity_type::kBytes;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<uint64_t>(st.st_size);
  id.mtime_ns = mtime;
  id.ctime_ns = ctime;
  return id;
}

// The open file recorded with a new serial. Its bytes are known when it is a plain file of
// the computer (not one inside a disk image nor a reader filled from elsewhere) whose object
// was the same before and after the open, of the size the open found.
void Opened(fil::FileIntf_t* file, mdb_file_identity_type const& before) {
  mdb_file_identity_type identity;
  if (before.kind == mdb_file_identity_type::kBytes && typeid(*file) == typeid(fil::CachedReadFile_t)) {
    auto const* cached = static_cast<fil::CachedReadFile_t const*>(file);
    mdb_file_identity_type const after = BytesAt(cached->Name());
    if (after == before && after.size == cached->Size()) identity = after;
  }
  std::lock_guard<std::mutex> const lock(gOpenFilesLock);
  OpenFile_t& entry = gOpenFiles[file];
  entry.serial = ++gLastSerial;
  if (identity.kind != mdb_file_identity_type::kBytes) {
    identity.kind = mdb_file_identity_type::kOpen;
    identity.serial = entry.serial;
  }
  entry.identity = identity;
}

}  // namespace mpl_host_port

namespace mpl {

double MdbUnitsToMeters(double const& value, uint8_t unit) {
  switch (unit) {
    case 0: return value * 0.3048;
    case 1: return value / 10 * 0.3048;
    case 2: return value;
    case 3: return value / 10;
    case 4: return value * 6 * 0.3048;
    default: base::except::Assert_t("libs/MPL/MPL_HostPort", static_cast<uint16_t>(__LINE__));
  }
}

uint8_t MdbLanguageCode(std::string const& localization, bool* found) {
  std::string id = localization.empty() ? std::string("en") : localization;
  for (char& c : id) {
    if (c == '_') c = '-';
  }
  uint8_t code = 4;
  bool const exact = mpl_host_port::Lookup(id, code);
  if (found) *found = exact;
  if (exact) return code;
  std::string const language = id.substr(0, id.find('-'));
  if (mpl_host_port::Lookup(language, code)) return code;
  return 4;
}

}  // namespace mpl

unsigned MDB_fopen_chk(mdb_file_type file) { return file != nullptr ? 1 : 0; }

unsigned mdb_fopen(MDB_user_hndl_type_struct* host, mdb_file_type* slot, char const* name) {
  if (slot == nullptr || *slot != nullptr || host == nullptr) return MDB_FAIL;
  try {
    std::wstring wide;
    if (!mpl_host_port::ToWide(name, wide)) return MDB_FAIL;
    if (!host->database.FileExists(wide)) return MDB_FAIL;
    // A folder's database opens its path plus the name (any other kind of database gives a
    // file that is not a plain file of the computer, whose bytes are then not vouched for).
    mdb_file_identity_type const before = mpl_host_port::BytesAt(host->database.Path() + wide);
    glo::AutoPtr<fil::FileIntf_t> file = host->database.OpenFile(wide);
    *slot = file.release();
    mdb_file_generation_count.fetch_add(1, std::memory_order_relaxed);
    if (*slot == nullptr) return MDB_FAIL;
    mpl_host_port::Opened(*slot, before);
    return MDB_OK;
  } catch (glo::Exception_t const&) {
    return MDB_FAIL;
  }
}

unsigned standard_fopen(MDB_user_hndl_type_struct* host, mdb_file_type* slot, char const* name) {
  if (slot == nullptr || *slot != nullptr || host == nullptr) return MDB_FAIL;
  try {
    std::wstring wide;
    if (!mpl_host_port::ToWide(name, wide)) return MDB_FAIL;
    mdb_file_identity_type const before = mpl_host_port::BytesAt(host->folder + wide);
    *slot = new fil::CachedReadFile_t(host->folder + wide, fil::CachedReadFile_t::kDefaultPageCount);
    mdb_file_generation_count.fetch_add(1, std::memory_order_relaxed);
    mpl_host_port::Opened(*slot, before);
    return MDB_OK;
  } catch (...) {
    return MDB_FAIL;
  }
}

unsigned mdb_fclose(mdb_file_type* slot) {
  if (slot == nullptr || *slot == nullptr) return MDB_FAIL;
  {
    std::lock_guard<std::mutex> const lock(mpl_host_port::gOpenFilesLock);
    mpl_host_port::gOpenFiles.erase(*slot);
  }
  delete *slot;
  *slot = nullptr;
  mdb_file_generation_count.fetch_add(1, std::memory_order_relaxed);
  return MDB_OK;
}

uint64_t mdb_new_host_serial() {
  static std::atomic<uint64_t> serials{0};
  return serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint64_t mdb_host_serial(MDB_user_hndl_type_struct const* host) { return host != nullptr ? host->serial : 0; }

uint32_t mdb_file_generation() { return mdb_file_generation_count.load(std::memory_order_relaxed); }

mdb_file_identity_type mdb_file_identity(mdb_file_type file) {
  mdb_file_identity_type id;
  if (file == nullptr) return id;
  // The count first: a handle of unknown origin named with it matches no reading made after
  // a later open or close.
  uint32_t const generation = mdb_file_generation();
  {
    std::lock_guard<std::mutex> const lock(mpl_host_port::gOpenFilesLock);
    auto const it = mpl_host_port::gOpenFiles.find(file);
    if (it != mpl_host_port::gOpenFiles.end()) return it->second.identity;
  }
  id.kind = mdb_file_identity_type::kHandle;
  id.serial = reinterpret_cast<uintptr_t>(file);
  id.generation = generation;
  return id;
}

uint64_t mdb_file_serial(mdb_file_type file) {
  if (file == nullptr) return 0;
  std::lock_guard<std::mutex> const lock(mpl_host_port::gOpenFilesLock);
  auto const it = mpl_host_port::gOpenFiles.find(file);
  return it != mpl_host_port::gOpenFiles.end() ? it->second.serial : 0;
}

unsigned mdb_fread(mdb_file_type file, int32_t offset, void* buffer, uint32_t count, mdb_ltoh_type const* hook) {
  if (file == nullptr) return MDB_FAIL;
  // The engine reads on from the last read with -1 only. Any other negative offset is a
  // position of 2 GB or more taken from a damaged file: no file here reaches it, and reading
  // on from wherever the handle stands would hand the engine unrelated bytes as that data.
  if (offset < -1) return MDB_FAIL;
  try {
    if (offset >= 0) file->AbsoluteSeek(static_cast<unsigned long>(offset));
    if (file->Read(buffer, count) < count) return MDB_FAIL;
    if (hook != nullptr && hook->cb != nullptr) hook->cb(buffer, hook->ctx);
    return MDB_OK;
  } catch (base::except::Exception_t const&) {
    // File-layer failures (an offset beyond the end of the file, a position read from a
    // damaged file: the bytes are not there) as well as the map layer's own.
    return MDB_FAIL;
  }
}

uint32_t mdb_fseek(mdb_file_type file, int32_t offset, int origin) {
  if (file == nullptr) return 0xFFFFFFFFu;
  try {
    switch (origin) {
      case 0:
        if (offset < 0) return 0xFFFFFFFFu;
        file->AbsoluteSeek(static_cast<unsigned long>(offset));
        break;
      case 1: {
        // A step back before the start moves nothing.
        if (offset < 0 && static_cast<unsigned long>(-int64_t{offset}) > file->CurrentPosition()) return 0xFFFFFFFFu;
        file->RelativeSeek(offset);
        break;
      }
      case 2: {
        unsigned long const size = file->Size();
        if (offset < 0 || static_cast<unsigned long>(offset) > size) return 0xFFFFFFFFu;
        file->AbsoluteSeek(size - static_cast<unsigned long>(offset));
        break;
      }
      default: return 0xFFFFFFFFu;
    }
  } catch (base::except::Exception_t const&) {
    return 0xFFFFFFFFu;  // a position beyond the end of the file, among others
  }
  return mpl_host_port::Position(file);
}

uint32_t mdb_ftell(mdb_file_type file) {
  if (file == nullptr) return 0;
  try {
    return mpl_host_port::Position(file);
  } catch (glo::Exception_t const&) {
    return 0;
  }
}

uint32_t mdb_get_fbuf(mdb_file_type file, uint8_t const** ptr, uint32_t* back) {
  if (file == nullptr) return 0;
  unsigned char const* at = nullptr;
  unsigned int count = 0;
  unsigned int forward = 0;
  try {
    forward = file->GetBuffer(&at, back ? &count : nullptr);
  } catch (base::except::Exception_t const&) {
    forward = 0, at = nullptr, count = 0;
  }
  *ptr = at;
  if (back) *back = count;
  return forward;
}

bool mdb_is_tmp_file(char const*, char const*, MDB_user_hndl_type_struct* host) {
  return host != nullptr && host->database.CompressedMaps();
}

void mdb_ltoh16(void*, void*) {}
void mdb_ltoh24(void*, void*) {}
void mdb_ltoh32(void*, void*) {}

uint8_t MDB_get_language() {
  int const kept = mpl_host_port::gLanguage.load();
  if (kept >= 0) return static_cast<uint8_t>(kept);
  std::vector<std::string> const preferred = fnd::Bundle_t::Main().PreferredLocalizations();
  std::string const first = preferred.empty() ? std::string("en") : preferred.front();
  bool found = false;
  uint8_t const code = mpl::MdbLanguageCode(first, &found);
  if (!found) {
    // Every label and search read needs a language: one the table lacks falls back to its
    // language alone, then to English.
    std::call_once(mpl_host_port::gFallbackTold, [&first, code] {
      base::except::StreamTextToDebugServer(L"Map engine: no language code for the localization \"" +
                                            std::wstring(first.begin(), first.end()) + L"\"; using " +
                                            std::to_wstring(code));
    });
  }
  mpl_host_port::gLanguage.store(code);
  return code;
}
