#include "BIN_Record.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "BASE_Exception.h"

namespace bin {

namespace {

// Reads a payload of the given length into the record's vector. The vector is sized
// to what the source can still supply, so a corrupt length in a damaged file never
// allocates more than the data holds; a payload cut short marks the source failed.
void ReadPayload(istream& in, stringstream& record, unsigned long length) {
  std::vector<unsigned char>& buffer = record.Buffer();
  unsigned long available = std::min(length, in.RemainingSize());
  buffer.resize(available);
  if (available != 0) in.read(reinterpret_cast<char*>(buffer.data()), available);
  if (!in.good()) {
    in.setstate(ios::errorbit);
    // Only the bytes actually delivered belong to the record.
    buffer.resize(std::min<unsigned long>(in.gcount(), available));
  } else if (available < length) {
    in.setstate(ios::errorbit);
  }
}

// Reads the payload into the record and leaves the record ready to be read: its state
// clear, its write position at the end of the payload, the source's text encoding.
void ReadRecordBody(istream& in, stringstream& record, unsigned long length) {
  ReadPayload(in, record, length);
  record.clear();
  record.seekp(record.Buffer().size());
  record.encodingg(in.encodingg());
}

}  // namespace

record_t::~record_t() = default;
oldrecord_t::~oldrecord_t() = default;

ostream& operator<<(ostream& out, record_t& record) {
  std::vector<unsigned char> const& buffer = record.Buffer();
  unsigned long length = buffer.size();
  if (length > std::numeric_limits<uint32_t>::max()) BASE_THROW(base::except::OutOfRange_t, L"");
  out << static_cast<unsigned int>(length) << record.type();
  if (length != 0) out.write(buffer.data(), length);
  record.clear();
  record.seekg(length);
  record.seekp(0);
  return out;
}

istream& operator>>(istream& in, record_t& record) {
  unsigned int length = 0;
  in >> length;
  if (!in.good()) return in;
  char type = 0;
  in >> type;
  if (!in.good()) {
    in.setstate(ios::errorbit);
    return in;
  }
  record.mType = type;
  ReadRecordBody(in, record, length);
  record.seekg(0);
  return in;
}

ostream& operator<<(ostream& out, oldrecord_t& record) {
  std::vector<unsigned char> const& buffer = record.Buffer();
  unsigned long length = buffer.size();
  if (length > std::numeric_limits<uint16_t>::max()) BASE_THROW(base::except::OutOfRange_t, L"");
  out << record.type() << static_cast<unsigned short>(length);
  if (length != 0) out.write(buffer.data(), length);
  record.clear();
  record.seekg(length);
  return out;
}

istream& operator>>(istream& in, oldrecord_t& record) {
  char type = 0;
  in >> type;
  if (!in.good()) return in;
  unsigned short length = 0;
  in >> length;
  if (!in.good()) {
    in.setstate(ios::errorbit);
    return in;
  }
  record.mType = type;
  ReadRecordBody(in, record, length);
  return in;
}

}  // namespace bin
