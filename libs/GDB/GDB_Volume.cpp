/*
 * Builds, caps and streams the label of a map set; a label set by hand turns automatic labelling
 * off, so that AutoLabel no longer replaces it.
 */
#include "GDB_Volume.h"

#include <algorithm>

#include "DOC_Document.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"

namespace gdb {

Volume_t::Volume_t(std::wstring const& label) : mLabel(label.substr(0, gcMaxLabelLength)) {}

void Volume_t::Label(std::wstring const& label) {
  mLabel = label.substr(0, gcMaxLabelLength);
  mAutoLabel = false;
}

void Volume_t::AutoLabel(std::set<Map_t> const& maps) {
  if (!mAutoLabel) return;
  mLabel.clear();
  bool first = true;
  for (Map_t const& map : maps) {
    // Tested before a name is added, not after: at 49 characters one more separator and name still
    // go in, and the resize below cuts the excess.
    if (mLabel.size() >= gcMaxLabelLength) break;
    if (!first) mLabel += L", ";
    mLabel += map.Name().Str();
    first = false;
  }
  mLabel.resize(std::min(mLabel.size(), gcMaxLabelLength));
}

void Volume_t::Write(doc::Output_t& out) const {
  String_t(mLabel).Write(out);
  out.Stream() << mAutoLabel;
}

void Volume_t::Read(doc::Input_t& in) {
  String_t label;
  bool autoLabel = false;
  label.Read(in);
  in.Stream() >> autoLabel;
  if (!in.Stream().good()) return;
  mLabel = label.Str();
  mAutoLabel = autoLabel;
}

}  // namespace gdb
