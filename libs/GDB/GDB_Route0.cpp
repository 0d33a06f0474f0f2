/*
 * Stores a route key followed by one flag; reading fills locals first, so a stream that fails
 * midway changes no member.
 */
#include "GDB_Route0.h"

#include "BIN_Stream.h"
#include "DOC_Document.h"

namespace gdb {

void Route0_t::Read(doc::Input_t& in) {
  if (!in.Stream().good()) return;
  gdb::RouteId_t key;
  key.Read(in);
  bool flag = false;
  in.Stream() >> flag;
  if (!in.Stream().good()) return;
  mName = key.Name();
  mAutoNamed = key.AutoNamed();
  mReadOnly = key.ReadOnly();
  mFlag = flag;
}

void Route0_t::Write(doc::Output_t& out) const {
  RouteId().Write(out);
  out.Stream() << mFlag;
}

}  // namespace gdb
