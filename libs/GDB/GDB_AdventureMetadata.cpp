/*
 * Clones the adventure record and streams it to and from a document; Read and Write must keep the
 * same field order, since no field names are written.
 */
#include "GDB_AdventureMetadata.h"

#include "DOC_Document.h"
#include "WIN_Encoding.h"

namespace gdb {

AdventureMetadata_t::~AdventureMetadata_t() = default;

std::shared_ptr<base::containers::Extension_t> AdventureMetadata_t::Clone() const {
  return std::make_shared<AdventureMetadata_t>(*this);
}

// Fills a local first, so a payload cut short leaves this object unchanged, with the failure left
// in the stream's state.
void AdventureMetadata_t::Read(doc::Input_t& in) {
  bin::istream& stream = in.Stream();
  stream.encodingg(win::Utf8Encoding());
  AdventureMetadata_t read;
  stream >> read.mAdventureId >> read.mDescription >> read.mTitle >> read.mAdventureType >> read.mDifficulty;
  if (stream.good()) *this = std::move(read);
}

void AdventureMetadata_t::Write(doc::Output_t& out) const {
  bin::ostream& stream = out.Stream();
  stream.encodingp(win::Utf8Encoding());
  stream << mAdventureId << mDescription << mTitle << mAdventureType << mDifficulty;
}

}  // namespace gdb
