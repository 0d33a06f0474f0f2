// Trackpoint records after a document header, read one after another at the header's
// data version until the stream fails (at most 4096), each written back at the current
// version.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_DocInfo.h"
#include "GDB_Trackpoint.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  bin::stringstream stream(std::vector<unsigned char>(data, data + size));
  try {
    doc::Input_t in(stream, false);
    bin::stringstream copy;
    doc::Output_t out(copy, gdb::DatabaseInfo(), L"");
    gdb::Trackpoint_t point;
    for (int i = 0; i < 4096 && stream.good(); ++i) {
      point.Read(in);
      if (!stream.good()) break;
      try {
        point.Write(out);
      } catch (base::except::OutOfRange_t const&) {
        // A time outside 32 bits cannot be written back; that is the writer's refusal.
      }
    }
  } catch (base::except::Exception_t const&) {
  }
  return 0;
}
