#include "IOG_Smbl102.h"

#include <vector>

namespace iog {

namespace iog_smbl102 {

using Pair_t = Smbl102_t::Table_t::Pair_t;

// Runs of codes that advance together with their symbols: (first code, last code, first
// symbol).
struct Run_t {
  uint32_t first;
  uint32_t last;
  int32_t symbol;
};

constexpr Run_t gcRuns[] = {
    {0, 19, 0},          {21, 37, 20},        {150, 167, 37},      {169, 179, 55},      {181, 181, 150},
    {184, 193, 155},     {7680, 7743, 500},   {8195, 8200, 66},    {8203, 8221, 72},    {8226, 8227, 91},
    {8233, 8246, 93},    {8249, 8249, 151},   {8251, 8253, 152},   {8255, 8256, 117},   {8257, 8257, 136},
    {8258, 8259, 121},   {8260, 8260, 137},   {8261, 8261, 131},   {8262, 8262, 119},   {8263, 8266, 127},
    {8267, 8267, 135},   {8268, 8268, 132},   {8269, 8269, 138},   {8270, 8270, 134},   {8271, 8271, 123},
    {8272, 8272, 120},   {8273, 8275, 124},   {8276, 8276, 133},   {8277, 8280, 221},   {8282, 8282, 139},
    {8284, 8285, 141},   {8286, 8286, 140},   {8287, 8288, 144},   {8289, 8289, 143},   {8290, 8291, 147},
    {8292, 8292, 146},   {8293, 8293, 149},   {8294, 8296, 165},   {8299, 8305, 168},   {8308, 8308, 175},
    {8351, 8353, 218},   {8354, 8357, 228},   {8364, 8380, 232},   {8382, 8384, 225},   {16384, 16384, 107},
    {16388, 16395, 108}, {16402, 16402, 116},
};

std::vector<Pair_t> Pairs() {
  std::vector<Pair_t> pairs;
  for (const Run_t& run : gcRuns)
    for (uint32_t code = run.first; code <= run.last; ++code)
      pairs.emplace_back(code, gdb::Symbol_t(run.symbol + static_cast<int32_t>(code - run.first)));
  // Letters A to D: symbol 176 + 3k + c is letter k in colour c (red, green, blue); the
  // green codes do not follow the letters' order.
  constexpr uint32_t greenCodes[] = {8313, 8315, 8314, 8316};
  for (uint32_t k = 0; k < 4; ++k) {
    pairs.emplace_back(8309 + k, gdb::Symbol_t(static_cast<int32_t>(176 + 3 * k)));
    pairs.emplace_back(greenCodes[k], gdb::Symbol_t(static_cast<int32_t>(176 + 3 * k + 1)));
    pairs.emplace_back(8317 + k, gdb::Symbol_t(static_cast<int32_t>(176 + 3 * k + 2)));
  }
  // Numbers 0 to 9: symbol 188 + 3n + c has the code 8321 + n + 10c.
  for (uint32_t c = 0; c < 3; ++c)
    for (uint32_t n = 0; n < 10; ++n)
      pairs.emplace_back(8321 + n + 10 * c, gdb::Symbol_t(static_cast<int32_t>(188 + 3 * n + c)));
  return pairs;
}

Smbl102_t::Table_t MakeTable() {
  const std::vector<Pair_t> pairs = Pairs();
  return Smbl102_t::Table_t(pairs.data(), pairs.size());
}

}  // namespace iog_smbl102

const Smbl102_t::Table_t Smbl102_t::mcTable = iog_smbl102::MakeTable();

void Smbl102_t::Read(uint16_t code) {
  mCode = mcTable.FindByFirst(code) == mcTable.end() ? gcDefaultCode : code;
}

}  // namespace iog
