#include "GDB_RouteId.h"

#include <utility>

#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_Versioned.h"

namespace gdb {

std::wstring RouteId_t::String() const { return L"Route: " + mName.Str(); }

void RouteId_t::Read(doc::Input_t& in) {
  if (!in.Stream().good()) return;
  RouteId_t fresh;
  fresh.mName.Read(in);
  in.Stream() >> fresh.mAutoNamed;
  CommitIfGood(in, *this, std::move(fresh));
}

bool RouteId_t::Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion) {
  std::span<unsigned char const> rest = bytes;
  RouteId_t fresh;
  if (!fresh.mName.Decode(rest, dataVersion) || rest.empty()) return false;
  fresh.mAutoNamed = rest[0] != 0;
  *this = std::move(fresh);
  bytes = rest.subspan(1);
  return true;
}

void RouteId_t::Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const {
  mName.Encode(to, dataVersion);
  to.push_back(mAutoNamed ? 1 : 0);
}

void RouteId_t::Write(doc::Output_t& out) const {
  mName.Write(out);
  out.Stream() << mAutoNamed;
}

}  // namespace gdb
