/*
 * Frames records in place: Begin reserves a five-byte header and returns its offset, the payload
 * follows, then End patches in the length or Undo cuts the record off.
 */
#include "GDB_RecordWriter.h"

#include <cstdint>
#include <limits>

#include "BASE_Exception.h"
#include "GLO_Optional.h"

namespace gdb {

std::size_t RecordBuffer_t::Begin(char type) {
  std::size_t const start = mBytes.Buffer().size();
  // The length is filled in by End.
  unsigned char const header[5] = {0, 0, 0, 0, static_cast<unsigned char>(type)};
  mBytes.write(header, sizeof header);
  // All records share this stream, so an encoding chosen by the previous payload would otherwise
  // carry over.
  mBytes.encodingp(glo::Optional_t<unsigned int>());
  return start;
}

void RecordBuffer_t::End(std::size_t start) {
  std::vector<unsigned char>& bytes = mBytes.Buffer();
  // The header is not counted: a record begun at 100 in a buffer now 112 long has length 7.
  std::size_t const length = bytes.size() - start - 5;
  if (length > std::numeric_limits<std::uint32_t>::max()) {
    Undo(start);
    BASE_THROW(base::except::OutOfRange_t, L"");
  }
  bin::detail::ToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(length), bytes.data() + start);
  // A record's own state is cleared once it is written, whatever its payload did to it.
  mBytes.clear();
}

void RecordBuffer_t::Undo(std::size_t start) {
  mBytes.clear();
  mBytes.Buffer().resize(start);
  mBytes.seekp(start);
}

void RecordBuffer_t::WriteTo(bin::ostream& out) {
  std::vector<unsigned char>& bytes = mBytes.Buffer();
  if (!bytes.empty()) out.write(bytes.data(), bytes.size());
  bytes.clear();
  mBytes.seekp(0);
}

void RecordBuffer_t::Release() {
  // Swapping with a temporary frees the storage; clear() would keep the capacity.
  std::vector<unsigned char>().swap(mBytes.Buffer());
  mBytes.seekp(0);
}

}  // namespace gdb
