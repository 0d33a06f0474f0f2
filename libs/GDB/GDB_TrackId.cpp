#include "GDB_TrackId.h"

#include <utility>

#include "DOC_Document.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_trackid {
// The first data version that stores the track type.
constexpr Versions_t gcTypeVersions = Since(165);
}  // namespace gdb_trackid

std::wstring TrackId_t::String() const { return L"Track: " + mName.Str(); }

void TrackId_t::Read(doc::Input_t& in) {
  using namespace gdb_trackid;
  if (!in.Stream().good()) return;
  TrackId_t fresh;
  ReadField(in, gcAllVersions, fresh.mName);
  ReadField(in, gcTypeVersions, fresh.mType);
  CommitIfGood(in, *this, std::move(fresh));
}

bool TrackId_t::Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion) {
  using namespace gdb_trackid;
  // Both fields are checked before the key changes; the name is then decoded into this
  // key's own storage.
  std::span<unsigned char const> rest = bytes;
  TrackType_t type;
  if (!Name_t::Skip(rest)) return false;
  if (gcTypeVersions.Contains(dataVersion) && !type.Decode(rest)) return false;
  std::span<unsigned char const> name = bytes;
  mName.Decode(name, dataVersion);
  mType = type;
  mFlag = false;
  bytes = rest;
  return true;
}

void TrackId_t::Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const {
  using namespace gdb_trackid;
  mName.Encode(to, dataVersion);
  if (gcTypeVersions.Contains(dataVersion)) mType.Encode(to);
}

void TrackId_t::Write(doc::Output_t& out) const {
  using namespace gdb_trackid;
  WriteField(out, gcAllVersions, mName);
  WriteField(out, gcTypeVersions, mType);
}

}  // namespace gdb
