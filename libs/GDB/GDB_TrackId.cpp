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
  std::span<unsigned char const> rest = bytes;
  TrackId_t fresh;
  if (!fresh.mName.Decode(rest, dataVersion)) return false;
  if (gcTypeVersions.Contains(dataVersion) && !fresh.mType.Decode(rest)) return false;
  *this = std::move(fresh);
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
