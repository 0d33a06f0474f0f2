// Writing records of the record file: [payload length: u32][type: 1 byte][payload].
//
// WriteRecord frames one record through a record buffer of its own and appends it to the
// file's stream. RecordBuffer_t frames many records straight into one byte buffer, with
// one document output for all of them, which saves a buffer, a document output (with its
// copies of the header and the folder) and three stream writes per record; both give the
// same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"

namespace gdb {

template <class Payload>
void WriteRecord(doc::Output_t& out, char type, Payload const& payload) {
  bin::record_t record(type);
  doc::Output_t body(record, out.Info(), out.Folder());
  payload(body);
  out.Stream() << record;
}

// Records framed in place, one after the other, in one growing buffer.
class RecordBuffer_t {
 public:
  RecordBuffer_t(doc::Info_t const& info, std::wstring const& folder) : mBody(mBytes, info, folder) {}
  RecordBuffer_t(RecordBuffer_t const&) = delete;
  RecordBuffer_t& operator=(RecordBuffer_t const&) = delete;

  // Appends one record whose payload `payload(body)` writes. The payload starts as a
  // record of its own does: no text encoding chosen, a clear state. A payload that throws
  // leaves the buffer as it was before the call.
  template <class Payload>
  void Append(char type, Payload const& payload) {
    std::size_t const start = Begin(type);
    try {
      payload(mBody);
    } catch (...) {
      Undo(start);
      throw;
    }
    End(start);
  }

  std::size_t Size() const { return mBytes.Buffer().size(); }
  bool Empty() const { return mBytes.Buffer().empty(); }
  // Appends the buffered records to the stream and empties the buffer, which keeps its
  // storage for the next records.
  void WriteTo(bin::ostream& out);
  // Empties the buffer and gives its storage back.
  void Release();

 private:
  std::size_t Begin(char type);
  // Fills in the length; a payload of 2^32 bytes or more is taken back and throws
  // base::except::OutOfRange_t, as writing a record_t does.
  void End(std::size_t start);
  void Undo(std::size_t start);

  bin::stringstream mBytes;
  doc::Output_t mBody;
};

}  // namespace gdb
