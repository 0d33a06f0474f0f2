#include "IOG_CodeTables.h"

#include "BASE_Exception.h"
#include "BIN_Stream.h"

namespace iog {

namespace iog_codetables {

template <class V>
using Pairs_t = std::vector<std::pair<uint32_t, V>>;

gdb::Color_t C(int value) { return static_cast<gdb::Color_t>(value); }
gdb::DisplayMode_t D(int value) { return static_cast<gdb::DisplayMode_t>(value); }
gdb::Symbol_t S(int value) { return static_cast<gdb::Symbol_t>(value); }
WaypointType_t T(int value) { return static_cast<WaypointType_t>(value); }

// Codes 0 to 3 are geodata colours 1 to 4, codes 4 to 15 are the code plus one.
Pairs_t<gdb::Color_t> SixteenColors() {
  Pairs_t<gdb::Color_t> pairs;
  for (uint32_t code = 0; code <= 15; ++code) pairs.emplace_back(code, C(static_cast<int>(code) + 1));
  return pairs;
}

template <class V>
glo::TwoWayLookupTable_t<uint32_t, V> Make(const Pairs_t<V>& pairs) {
  return glo::TwoWayLookupTable_t<uint32_t, V>(pairs.data(), pairs.size());
}

Pairs_t<gdb::Color_t> WithColors(Pairs_t<gdb::Color_t> pairs, std::initializer_list<std::pair<uint32_t, int>> more) {
  for (const auto& [code, value] : more) pairs.emplace_back(code, C(value));
  return pairs;
}

// The symbol display modes of D103 and the display part of D109 and D110.
const Pairs_t<gdb::DisplayMode_t> kDspl103 = {{0, D(1)}, {1, D(0)}, {2, D(2)}};

Pairs_t<gdb::Symbol_t> Symbols102() {
  Pairs_t<gdb::Symbol_t> pairs;
  // Rows of (first code, last code, first symbol): code and symbol advance together.
  const struct Row_t {
    uint32_t first, last;
    int symbol;
  } rows[] = {
      {0, 19, 0},          {21, 37, 20},        {150, 167, 37},      {169, 179, 55},      {181, 181, 150},
      {184, 193, 155},     {7680, 7743, 500},   {8195, 8200, 66},    {8203, 8221, 72},    {8226, 8227, 91},
      {8233, 8246, 93},    {8249, 8249, 151},   {8251, 8253, 152},   {8255, 8256, 117},   {8257, 8257, 136},
      {8258, 8259, 121},   {8260, 8260, 137},   {8261, 8261, 131},   {8262, 8262, 119},   {8263, 8266, 127},
      {8267, 8267, 135},   {8268, 8268, 132},   {8269, 8269, 138},   {8270, 8270, 134},   {8271, 8271, 123},
      {8272, 8272, 120},   {8273, 8275, 124},   {8276, 8276, 133},   {8277, 8280, 221},   {8282, 8282, 139},
      {8284, 8285, 141},   {8286, 8286, 140},   {8287, 8288, 144},   {8289, 8289, 143},   {8290, 8291, 147},
      {8292, 8292, 146},   {8293, 8293, 149},   {8294, 8296, 165},   {8299, 8305, 168},   {8308, 8308, 175},
  };
  for (const Row_t& row : rows)
    for (uint32_t code = row.first; code <= row.last; ++code)
      pairs.emplace_back(code, S(row.symbol + static_cast<int>(code - row.first)));
  // Letters A to D in red, green and blue: symbol 176 + 3k + c.
  const uint32_t green[] = {8313, 8315, 8314, 8316};
  for (int k = 0; k < 4; ++k) {
    pairs.emplace_back(8309 + k, S(176 + 3 * k));
    pairs.emplace_back(green[k], S(176 + 3 * k + 1));
    pairs.emplace_back(8317 + k, S(176 + 3 * k + 2));
  }
  // Numbers 0 to 9 in red, green and blue: symbol 188 + 3n + c, code 8321 + n + 10c.
  for (int c = 0; c < 3; ++c)
    for (int n = 0; n < 10; ++n) pairs.emplace_back(8321 + n + 10 * c, S(188 + 3 * n + c));
  const Row_t tail[] = {{8351, 8353, 218}, {8354, 8357, 228},   {8364, 8380, 232}, {8382, 8384, 225},
                        {16384, 16384, 107}, {16388, 16395, 108}, {16402, 16402, 116}};
  for (const Row_t& row : tail)
    for (uint32_t code = row.first; code <= row.last; ++code)
      pairs.emplace_back(code, S(row.symbol + static_cast<int>(code - row.first)));
  return pairs;
}

Pairs_t<WaypointType_t> Types108(bool withExtraClass) {
  Pairs_t<WaypointType_t> pairs = {{0x00, T(0)}};
  if (withExtraClass) pairs.emplace_back(0x01, T(13));
  for (uint32_t code = 0x40; code <= 0x46; ++code) pairs.emplace_back(code, T(static_cast<int>(code) - 0x3F));
  for (uint32_t code = 0x80; code <= 0x84; ++code) pairs.emplace_back(code, T(static_cast<int>(code) - 0x78));
  return pairs;
}

bool Fits(const bin::istream& in) { return in.good(); }

}  // namespace iog_codetables

using namespace iog_codetables;

template <class Derived, class Value_t>
void Code_t<Derived, Value_t>::ReadByte(bin::istream& in, std::optional<uint32_t> readable) {
  unsigned char code = 0;
  in >> code;
  if (!Fits(in)) return;
  if (!ValueOf(code) && (!readable || *readable != code)) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  mCode = code;
}

template <class Derived, class Value_t>
void Code_t<Derived, Value_t>::WriteByte(bin::ostream& out) const {
  out << static_cast<unsigned char>(mCode);
}

const Color107_t::Table_t Color107_t::mcTable = Make(Pairs_t<gdb::Color_t>{{0, C(9)}, {1, C(10)}, {2, C(11)}, {3, C(13)}});
const Color108_t::Table_t Color108_t::mcTable = Make(WithColors(SixteenColors(), {{255, 0}}));
const Color110_t::Table_t Color110_t::mcTable = Make(WithColors(SixteenColors(), {{16, 17}, {255, 0}}));
const Dspl103_t::Table_t Dspl103_t::mcTable = Make(kDspl103);
const Dspl104_t::Table_t Dspl104_t::mcTable = Make(Pairs_t<gdb::DisplayMode_t>{{1, D(0)}, {3, D(1)}, {5, D(2)}});
const DsplColor109_t::ColorTable_t DsplColor109_t::mcColorTable = Make(WithColors(SixteenColors(), {{31, 0}}));
const DsplColor109_t::DsplTable_t DsplColor109_t::mcDsplTable = Make(kDspl103);
const DsplColor110_t::ColorTable_t DsplColor110_t::mcColorTable = Make(WithColors(SixteenColors(), {{16, 17}}));
const DsplColor110_t::DsplTable_t DsplColor110_t::mcDsplTable = Make(kDspl103);
const Smbl103_t::Table_t Smbl103_t::mcTable = Make(Pairs_t<gdb::Symbol_t>{
    {0, S(18)}, {1, S(10)}, {2, S(8)}, {3, S(56)}, {4, S(7)}, {5, S(37)}, {6, S(0)}, {7, S(19)},
    {8, S(63)}, {9, S(14)}, {10, S(64)}, {11, S(38)}, {12, S(65)}, {13, S(57)}, {14, S(43)}, {15, S(67)}});
const Smbl102_t::Table_t Smbl102_t::mcTable = Make(Symbols102());
const Smbl102_t::Table_t& Smbl101_t::mcTable = Smbl102_t::mcTable;
const Type108_t::Table_t Type108_t::mcTable = Make(Types108(false));
const Type110_t::Table_t Type110_t::mcTable = Make(Types108(true));
const Type150_t::Table_t Type150_t::mcTable = Make(Pairs_t<WaypointType_t>{
    {0, T(1)}, {1, T(2)}, {2, T(3)}, {3, T(4)}, {4, T(0)}, {5, T(5)}, {6, T(6)}});
const Type151_t::Table_t Type151_t::mcTable = Make(Pairs_t<WaypointType_t>{{0, T(1)}, {1, T(4)}, {2, T(0)}});
const Type152_t::Table_t Type152_t::mcTable =
    Make(Pairs_t<WaypointType_t>{{0, T(1)}, {1, T(2)}, {2, T(3)}, {3, T(4)}, {4, T(0)}});
const Type154_t::Table_t Type154_t::mcTable = Make(Pairs_t<WaypointType_t>{
    {0, T(1)}, {1, T(2)}, {2, T(3)}, {3, T(4)}, {4, T(0)}, {5, T(5)}, {6, T(6)}, {7, T(7)}});
const Type210_t::Table_t Type210_t::mcTable = Make(Pairs_t<gdb::Path_t::Type_t>{
    {0, gdb::Path_t::AlongLine}, {1, gdb::Path_t::RoadLink}, {2, gdb::Path_t::Other}, {3, gdb::Path_t::Direct}});
const Direction210_t::Table_t Direction210_t::mcTable = Make(Pairs_t<gdb::Path_t::Direction_t>{
    {0, gdb::Path_t::None}, {1, gdb::Path_t::Forward}, {2, gdb::Path_t::Backward}});

Color107_t::Color107_t(uint32_t code) : Code_t(code) { BASE_ASSERT(ValueOf(code).has_value()); }

Color108_t::Color108_t(uint32_t code) : Code_t(code) {
  if (!ValueOf(code)) BASE_THROW(base::except::OutOfRange_t, L"colour code");
}

Color110_t::Color110_t(uint32_t code) : Code_t(code) {
  if (!ValueOf(code)) BASE_THROW(base::except::OutOfRange_t, L"colour code");
}

void Dspl104_t::Read(bin::istream& in) {
  unsigned char code = 0;
  in >> code;
  if (!in.good()) return;
  if (code == 0) code = 3;
  if (!ValueOf(code)) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  mCode = code;
}

template <class Derived>
std::optional<gdb::Color_t> DsplColor_t<Derived>::Color() const {
  auto it = Derived::mcColorTable.FindByFirst(mColor);
  if (it == Derived::mcColorTable.end()) return std::nullopt;
  return it->second;
}

template <class Derived>
gdb::DisplayMode_t DsplColor_t<Derived>::DisplayMode() const {
  auto it = Derived::mcDsplTable.FindByFirst(mDisplay);
  BASE_ASSERT(it != Derived::mcDsplTable.end());
  return it->second;
}

template <class Derived>
void DsplColor_t<Derived>::Write(bin::ostream& out) const {
  out << static_cast<unsigned char>(((mDisplay & 0x3) << 5) | (mColor & 0x1F));
}

template class DsplColor_t<DsplColor109_t>;
template class DsplColor_t<DsplColor110_t>;

void DsplColor109_t::Read(bin::istream& in) {
  unsigned char byte = 0;
  in >> byte;
  if (!in.good()) return;
  const uint32_t color = byte & 0x1F;
  const uint32_t display = (byte >> 5) & 0x3;
  if (mcColorTable.FindByFirst(color) == mcColorTable.end() || display == 3) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  mColor = color;
  mDisplay = display;
}

void DsplColor110_t::Read(bin::istream& in) {
  unsigned char byte = 0;
  in >> byte;
  if (!in.good()) return;
  const uint32_t color = byte & 0x1F;
  const uint32_t display = (byte >> 5) & 0x3;
  mColor = color > 16 ? 0 : color;
  mDisplay = display == 3 ? 0 : display;
}

void Smbl102_t::Read(bin::istream& in) {
  unsigned short code = 0;
  in >> code;
  if (!in.good()) return;
  mCode = ValueOf(code) ? code : 18;
}

void Smbl102_t::Write(bin::ostream& out) const { out << static_cast<unsigned short>(mCode); }

std::vector<Smbl102_t::Pair_t> Smbl102_t::Pairs() { return std::vector<Pair_t>(mcTable.begin(), mcTable.end()); }

void Smbl101_t::Read(bin::istream& in) {
  unsigned char code = 0;
  in >> code;
  if (!in.good()) return;
  mCode = ValueOf(code) ? code : 18;
}

void Smbl101_t::Write(bin::ostream& out) const { out << static_cast<unsigned char>(mCode > 255 ? 18 : mCode); }

WaypointType_t Type151_t::Value() const { return ValueOf(mCode).value_or(T(0)); }
WaypointType_t Type152_t::Value() const { return ValueOf(mCode).value_or(T(0)); }
WaypointType_t Type154_t::Value() const {
  if (mCode == mcSymbolOnly) return T(0);
  return ValueOf(mCode).value_or(T(0));
}

void Type154_t::Value(const gdb::WaypointType_t& type) {
  const int value = static_cast<int>(type.Type());
  std::optional<uint32_t> code = CodeOf(type.Type());
  mCode = (value >= 5 && value <= 7) || !code ? 4 : *code;
}

void Type210_t::Read(bin::istream& in) {
  unsigned short code = 0;
  in >> code;
  if (!in.good()) return;
  if (!ValueOf(code) && code != 255) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  mCode = code;
}

void Type210_t::Write(bin::ostream& out) const { out << static_cast<unsigned short>(mCode); }

template class Code_t<Color107_t, gdb::Color_t>;
template class Code_t<Color108_t, gdb::Color_t>;
template class Code_t<Color110_t, gdb::Color_t>;
template class Code_t<Dspl103_t, gdb::DisplayMode_t>;
template class Code_t<Dspl104_t, gdb::DisplayMode_t>;
template class Code_t<Smbl103_t, gdb::Symbol_t>;
template class Code_t<Type108_t, WaypointType_t>;
template class Code_t<Type110_t, WaypointType_t>;
template class Code_t<Type150_t, WaypointType_t>;
template class Code_t<Type151_t, WaypointType_t>;
template class Code_t<Type152_t, WaypointType_t>;
template class Code_t<Type154_t, WaypointType_t>;
template class Code_t<Direction210_t, gdb::Path_t::Direction_t>;

}  // namespace iog
