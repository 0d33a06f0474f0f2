#include "GDB_TrackId.h"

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

void TrackId_t::Write(doc::Output_t& out) const {
  using namespace gdb_trackid;
  WriteField(out, gcAllVersions, mName);
  WriteField(out, gcTypeVersions, mType);
}

}  // namespace gdb
