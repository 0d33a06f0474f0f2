#include "GDB_RouteId.h"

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

void RouteId_t::Write(doc::Output_t& out) const {
  mName.Write(out);
  out.Stream() << mAutoNamed;
}

}  // namespace gdb
