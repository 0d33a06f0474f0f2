/*
 * Converts a route key to and from its stored form, through a document stream or a plain byte
 * range; both pairs must keep the same field order.
 */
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
  // The read-only mark ends clear because the fresh key starts that way and nothing stored sets
  // it.
  CommitIfGood(in, *this, std::move(fresh));
}

bool RouteId_t::Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion) {
  // Both fields are checked before the key changes; the name is then decoded into this
  // key's own storage.
  std::span<unsigned char const> rest = bytes;
  // Skip moves rest past the name, leaving rest[0] as the flag byte.
  if (!Name_t::Skip(rest) || rest.empty()) return false;
  std::span<unsigned char const> name = bytes;
  mName.Decode(name, dataVersion);
  mAutoNamed = rest[0] != 0;
  mReadOnly = false;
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
