// Writing one record of the record file: the payload goes through a document output of
// its own that carries the file's header and folder, and the record is appended to the
// file's stream.
#pragma once

#include "BIN_Record.h"
#include "DOC_Document.h"

namespace gdb {

template <class Payload>
void WriteRecord(doc::Output_t& out, char type, Payload const& payload) {
  bin::record_t record(type);
  doc::Output_t body(record, out.Info(), out.Folder());
  payload(body);
  out.Stream() << record;
}

}  // namespace gdb
