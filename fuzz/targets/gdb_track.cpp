// A track record as a document holds it: the document header, then the track's record
// read at the header's data version. Option bit 0 is the document's flag (recompute the
// cached summaries instead of trusting the stored ones). A record that reads whole is
// walked, has its statistics and display line rebuilt and is written at the current
// version, as opening and saving an old file does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_DocInfo.h"
#include "GDB_Track.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  bin::stringstream stream(std::vector<unsigned char>(input.data, input.data + input.size));
  try {
    doc::Input_t in(stream, (input.options & 1) != 0);
    if (!stream.good()) return 0;
    gdb::Track_t track;
    track.Read(in);
    if (!stream.good()) return 0;
    std::size_t points = 0;
    for (gdb::Trackpoint_t const& point : track) points += point.NewSegment ? 1 : 0;
    (void)points;
    track.RecalcStats();
    track.RecalcMetaData();
    (void)track.TrackLine();
    bin::stringstream copy;
    doc::Output_t out(copy, gdb::DatabaseInfo(), L"");
    track.Write(out);
  } catch (base::except::Exception_t const&) {
  }
  return 0;
}
