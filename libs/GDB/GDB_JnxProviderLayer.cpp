/*
 * Writes a provider layer and reads it back in the same field order.
 */
#include "GDB_JnxProviderLayer.h"

#include "DOC_Document.h"
#include "GDB_String.h"

namespace gdb {

void JnxProviderLayer_t::Write(doc::Output_t& out) const {
  String_t(mText1).Write(out);
  String_t(mText2).Write(out);
  String_t(mText3).Write(out);
  out.Stream() << mId;
}

void JnxProviderLayer_t::Read(doc::Input_t& in) {
  String_t text1;
  String_t text2;
  String_t text3;
  uint32_t id = 0;
  text1.Read(in);
  text2.Read(in);
  text3.Read(in);
  in.Stream() >> id;
  // Only locals are filled up to here, so a failed read leaves the layer unchanged.
  if (!in.Stream().good()) return;
  *this = JnxProviderLayer_t(text1.Str(), text2.Str(), text3.Str(), id);
}

}  // namespace gdb
