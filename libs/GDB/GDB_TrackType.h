// The kind of a track, part of every track key beside the name: 0 for a track of the
// user (every track the program builds itself), 1 for a track that only a stored record
// can carry. Stored as a 32-bit number from data version 165 on.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class TrackType_t {
 public:
  enum Type_t : int32_t {};

  TrackType_t() = default;
  explicit TrackType_t(Type_t type) : mType(type) {}

  Type_t Type() const { return mType; }

  // Type 0 belongs to the user.
  bool IsUser() const { return mType == 0; }
  bool LessThan(TrackType_t const& other) const { return mType < other.mType; }
  bool Equals(TrackType_t const& other) const { return mType == other.mType; }

  // The localised name of the type (looked up once per process); a type without a name
  // throws base::except::OutOfRange_t.
  std::wstring const& String() const;

  // Nothing happens on a failed stream. A stored number other than 0 and 1 marks the
  // stream failed and leaves the type as it was.
  void Read(doc::Input_t& in);
  // The same from the front of `bytes`, which it moves past the number; false, with the
  // type and `bytes` unchanged, where Read would fail the stream.
  bool Decode(std::span<unsigned char const>& bytes);
  // The type number as a u32.
  void Write(doc::Output_t& out) const;
  // Appends what Write writes.
  void Encode(std::vector<unsigned char>& to) const;

 private:
  // Takes a stored number; false for one other than 0 and 1.
  bool Assign(int32_t value);

  Type_t mType = Type_t(0);
};

}  // namespace gdb
