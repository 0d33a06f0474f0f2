// Typed, length-prefixed records. A record is a stringstream with a one-byte type; its
// payload is the whole byte vector, whatever the read and write positions.
//   record_t:    [payload length: u32][type: 1 byte][payload]
//   oldrecord_t: [type: 1 byte][payload length: u16][payload]
// A reader of a record checks the type itself.
#pragma once

#include "BIN_StringStream.h"

namespace bin {

class record_t : public stringstream {
 public:
  explicit record_t(char const& type) : mType(type) {}
  ~record_t() override;

  char type() const { return mType; }

 private:
  friend istream& operator>>(istream& in, record_t& record);
  char mType;
};

class oldrecord_t : public stringstream {
 public:
  explicit oldrecord_t(char const& type) : mType(type) {}
  ~oldrecord_t() override;

  char type() const { return mType; }

 private:
  friend istream& operator>>(istream& in, oldrecord_t& record);
  char mType;
};

// Writes the record; a payload of 2^32 bytes or more throws base::except::OutOfRange_t
// and writes nothing. Afterwards the record's state is clear, its read position is at
// the end of the payload and its write position at 0.
ostream& operator<<(ostream& out, record_t& record);
// Reads one record. When the length cannot be read the record is untouched; when the
// type byte or any payload byte is missing the source gets errorbit. The payload buffer
// never grows beyond the bytes the source actually holds. Afterwards the record's state
// is clear, it reads from its start, writes after its payload and decodes text with the
// source's decode encoding.
istream& operator>>(istream& in, record_t& record);

// Writes the record; a payload of 65536 bytes or more throws base::except::OutOfRange_t
// and writes nothing. Afterwards the record's state is clear and its read position is
// at the end of the payload; the write position is unchanged.
ostream& operator<<(ostream& out, oldrecord_t& record);
// As for record_t, except that the record's read position is left where it was.
istream& operator>>(istream& in, oldrecord_t& record);

}  // namespace bin
