// The extension set of a geodata item after a document header: the stored records are
// read, every record type this build knows is asked for under the first few indexes
// (turning its stored block into a live record), and the set is copied and written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_AdventureMetadata.h"
#include "GDB_DocInfo.h"
#include "GDB_Extensions.h"
#include "GDB_RouteTrail.h"
#include "GDB_TrackMovieOffset.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  bin::stringstream stream(std::vector<unsigned char>(data, data + size));
  try {
    doc::Input_t in(stream, false);
    if (!stream.good()) return 0;
    gdb::Extensions_t set;
    set.Read(in);
    if (!stream.good()) return 0;
    for (uint64_t index = 0; index < 3; ++index) {
      (void)set.GetExtension<gdb::RouteTrail_t>(index);
      (void)set.GetExtension<gdb::AdventureMetadata_t>(index);
      (void)set.GetExtension<gdb::TrackMovieOffset_t>(index);
    }
    const gdb::Extensions_t copy(set);
    bin::stringstream written;
    doc::Output_t out(written, gdb::DatabaseInfo(), L"");
    copy.Write(out);
  } catch (base::except::Exception_t const&) {
  }
  return 0;
}
