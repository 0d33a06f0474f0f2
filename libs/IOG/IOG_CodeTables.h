// The small codes of the link-protocol records (a waypoint's class, colour, display mode and
// symbol; a route link's class and direction) and their tables to the geodata model's values.
// Each code class holds one code and owns a static two-way table: a forward look-up gives
// the value of the first pair with the code, a reverse one the code of the first pair with
// the value. Reading checks a code against its table (a code without an entry fails the
// stream) unless the class names a replacement.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "GDB_Color.h"
#include "GDB_DisplayMode.h"
#include "GDB_Path.h"
#include "GDB_Symbol.h"
#include "GDB_WaypointType.h"
#include "GLO_LookupTables.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace iog {

// One code class: its table type, the code it holds and the look-ups through its table.
template <class Derived, class Value_t>
class Code_t {
 public:
  using Table_t = glo::TwoWayLookupTable_t<uint32_t, Value_t>;
  using Pair_t = typename Table_t::Pair_t;

  uint32_t Code() const { return mCode; }
  void SetCode(uint32_t code) { mCode = code; }
  // The geodata value of the held code, if it has one.
  std::optional<Value_t> Lookup() const { return ValueOf(mCode); }

  static std::optional<Value_t> ValueOf(uint32_t code) {
    auto it = Derived::mcTable.FindByFirst(code);
    if (it == Derived::mcTable.end()) return std::nullopt;
    return it->second;
  }
  static std::optional<uint32_t> CodeOf(Value_t value) {
    auto it = Derived::mcTable.FindBySecond(value);
    if (it == Derived::mcTable.end()) return std::nullopt;
    return it->first;
  }

 protected:
  explicit Code_t(uint32_t code) : mCode(code) {}
  // Reads one byte; a code without an entry, unless `readable`, fails the stream.
  void ReadByte(bin::istream& in, std::optional<uint32_t> readable = std::nullopt);
  void WriteByte(bin::ostream& out) const;

  uint32_t mCode;
};

class Color107_t : public Code_t<Color107_t, gdb::Color_t> {
 public:
  static const Table_t mcTable;
  // A code without an entry is a broken precondition.
  explicit Color107_t(uint32_t code = 0);
  void Read(bin::istream& in) { ReadByte(in); }
  void Write(bin::ostream& out) const { WriteByte(out); }
};

class Color108_t : public Code_t<Color108_t, gdb::Color_t> {
 public:
  static const Table_t mcTable;
  // A code without an entry throws base::except::OutOfRange_t.
  explicit Color108_t(uint32_t code = 255);
  void Read(bin::istream& in) { ReadByte(in); }
  void Write(bin::ostream& out) const { WriteByte(out); }
};

class Color110_t : public Code_t<Color110_t, gdb::Color_t> {
 public:
  static const Table_t mcTable;
  explicit Color110_t(uint32_t code = 255);
  void Read(bin::istream& in) { ReadByte(in); }
  void Write(bin::ostream& out) const { WriteByte(out); }
};

class Dspl103_t : public Code_t<Dspl103_t, gdb::DisplayMode_t> {
 public:
  static const Table_t mcTable;
  explicit Dspl103_t(uint32_t code = 0) : Code_t(code) {}
  void Read(bin::istream& in) { ReadByte(in); }
  void Write(bin::ostream& out) const { WriteByte(out); }
};

class Dspl104_t : public Code_t<Dspl104_t, gdb::DisplayMode_t> {
 public:
  static const Table_t mcTable;
  explicit Dspl104_t(uint32_t code = 3) : Code_t(code) {}
  // Code 0 is read as 3.
  void Read(bin::istream& in);
  void Write(bin::ostream& out) const { WriteByte(out); }
};

// The display and colour byte of D109 and D110: bits 0-4 colour, bits 5-6 display.
template <class Derived>
class DsplColor_t {
 public:
  using ColorTable_t = glo::TwoWayLookupTable_t<uint32_t, gdb::Color_t>;
  using DsplTable_t = glo::TwoWayLookupTable_t<uint32_t, gdb::DisplayMode_t>;

  DsplColor_t(uint32_t color, uint32_t display) : mColor(color), mDisplay(display) {}
  uint32_t ColorCode() const { return mColor; }
  uint32_t DisplayCode() const { return mDisplay; }
  void SetColorCode(uint32_t code) { mColor = code; }
  void SetDisplayCode(uint32_t code) { mDisplay = code; }
  std::optional<gdb::Color_t> Color() const;
  // The display code without an entry is a broken precondition.
  gdb::DisplayMode_t DisplayMode() const;
  void Write(bin::ostream& out) const;

 protected:
  uint32_t mColor;
  uint32_t mDisplay;
};

class DsplColor109_t : public DsplColor_t<DsplColor109_t> {
 public:
  static const ColorTable_t mcColorTable;
  static const DsplTable_t mcDsplTable;
  DsplColor109_t() : DsplColor_t(31, 0) {}
  // A colour outside 0-15 and 31, or display code 3, fails the stream.
  void Read(bin::istream& in);
};

class DsplColor110_t : public DsplColor_t<DsplColor110_t> {
 public:
  static const ColorTable_t mcColorTable;
  static const DsplTable_t mcDsplTable;
  DsplColor110_t() : DsplColor_t(0, 0) {}
  // A colour above 16 becomes 0, display code 3 becomes 0.
  void Read(bin::istream& in);
};

class Smbl103_t : public Code_t<Smbl103_t, gdb::Symbol_t> {
 public:
  static const Table_t mcTable;
  explicit Smbl103_t(uint32_t code = 0) : Code_t(code) {}
  void Read(bin::istream& in) { ReadByte(in); }
  void Write(bin::ostream& out) const { WriteByte(out); }
};

class Smbl102_t : public Code_t<Smbl102_t, gdb::Symbol_t> {
 public:
  static const Table_t mcTable;
  explicit Smbl102_t(uint32_t code = 18) : Code_t(code) {}
  // Two bytes; a code not in the table is read as 18.
  void Read(bin::istream& in);
  void Write(bin::ostream& out) const;
  // The table's pairs, in table order.
  static std::vector<Pair_t> Pairs();
};

// The one-byte form of the two-byte symbol codes (D101): codes above 255 go as 18.
class Smbl101_t : public Code_t<Smbl101_t, gdb::Symbol_t> {
 public:
  static const Table_t& mcTable;
  explicit Smbl101_t(uint32_t code = 18) : Code_t(code) {}
  void Read(bin::istream& in);
  void Write(bin::ostream& out) const;
};

using WaypointType_t = gdb::WaypointType_t::Type_t;

class Type108_t : public Code_t<Type108_t, WaypointType_t> {
 public:
  static const Table_t mcTable;
  explicit Type108_t(uint32_t code = 0) : Code_t(code) {}
  // 0xFF is readable without an entry.
  void Read(bin::istream& in) { ReadByte(in, 0xFF); }
  void Write(bin::ostream& out) const { WriteByte(out); }
};

class Type110_t : public Code_t<Type110_t, WaypointType_t> {
 public:
  static const Table_t mcTable;
  explicit Type110_t(uint32_t code = 0) : Code_t(code) {}
  void Read(bin::istream& in) { ReadByte(in, 0xFF); }
  void Write(bin::ostream& out) const { WriteByte(out); }
};

class Type150_t : public Code_t<Type150_t, WaypointType_t> {
 public:
  static const Table_t mcTable;
  explicit Type150_t(uint32_t code = 4) : Code_t(code) {}
  void Read(bin::istream& in) { ReadByte(in); }
  void Write(bin::ostream& out) const { WriteByte(out); }
};

class Type151_t : public Code_t<Type151_t, WaypointType_t> {
 public:
  static const Table_t mcTable;
  explicit Type151_t(uint32_t code = 2) : Code_t(code) {}
  void Read(bin::istream& in) { ReadByte(in); }
  void Write(bin::ostream& out) const { WriteByte(out); }
  WaypointType_t Value() const;
};

class Type152_t : public Code_t<Type152_t, WaypointType_t> {
 public:
  static const Table_t mcTable;
  explicit Type152_t(uint32_t code = 4) : Code_t(code) {}
  void Read(bin::istream& in) { ReadByte(in); }
  void Write(bin::ostream& out) const { WriteByte(out); }
  WaypointType_t Value() const;
};

class Type154_t : public Code_t<Type154_t, WaypointType_t> {
 public:
  static const Table_t mcTable;
  static constexpr uint32_t mcSymbolOnly = 8;
  explicit Type154_t(uint32_t code = 4) : Code_t(code) {}
  // Code 8 (a symbol-only waypoint) is readable without an entry.
  void Read(bin::istream& in) { ReadByte(in, mcSymbolOnly); }
  void Write(bin::ostream& out) const { WriteByte(out); }
  // Code 8 gives a user waypoint.
  WaypointType_t Value() const;
  // Runway thresholds, airport intersections, airport NDBs and types without a code give 4.
  void Value(const gdb::WaypointType_t& type);
};

class Type210_t : public Code_t<Type210_t, gdb::Path_t::Type_t> {
 public:
  static const Table_t mcTable;
  explicit Type210_t(uint32_t code = 3) : Code_t(code) {}
  // Two bytes; 255 is readable without an entry.
  void Read(bin::istream& in);
  void Write(bin::ostream& out) const;
};

class Direction210_t : public Code_t<Direction210_t, gdb::Path_t::Direction_t> {
 public:
  static const Table_t mcTable;
  explicit Direction210_t(uint32_t code = 0) : Code_t(code) {}
  void Read(bin::istream& in) { ReadByte(in); }
  void Write(bin::ostream& out) const { WriteByte(out); }
};

}  // namespace iog
