// The kind of a waypoint, 0 to 20, part of every waypoint key beside the name. Stored as
// a signed 32-bit number; types an older data version does not know are written as 0
// (a user waypoint).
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

class WaypointType_t {
 public:
  enum Type_t : int32_t {};

  static constexpr int32_t mcHighestType = 20;

  WaypointType_t() = default;
  explicit WaypointType_t(Type_t type) : mType(type) {}

  Type_t Type() const { return mType; }

  // The display name of types 0 to 13; another type throws base::except::OutOfRange_t.
  std::wstring const& String() const;
  // Types 0, 14, 15, 16, 17, 19 and 20 are made by the user.
  bool IsUser() const;
  bool Equals(WaypointType_t const& other) const { return mType == other.mType; }
  bool LessThan(WaypointType_t const& other) const { return mType < other.mType; }

  // A stored number outside 0 to 20 marks the stream failed and leaves the type as it
  // was.
  void Read(doc::Input_t& in);
  // The same from the front of `bytes`, which it moves past the number; false, with the
  // type and `bytes` unchanged, where Read would fail the stream.
  bool Decode(std::span<unsigned char const>& bytes);
  // Up to data version 108 types above 12, and from 109 to 154 types above 14, are
  // written as 0. A number outside 0 to 20 (which no reader accepts) is written as 0 too.
  void Write(doc::Output_t& out) const;
  // Appends what Write writes in a document of `dataVersion`.
  void Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const;

 private:
  // Takes a stored number; false for one outside 0 to 20.
  bool Assign(int32_t value);
  // The number stored for the type in a document of the data version.
  int32_t Stored(unsigned short dataVersion) const;

  Type_t mType = Type_t(0);
};

}  // namespace gdb
