/*
 * Turns a map point's type and subtype into the index of its symbol. The run lists below are
 * expanded by MakeSubtypeTable and MakeStyleTable into two-level lookup tables, which are function
 * statics built on first use and not changed afterwards. The main one is then flattened into
 * symbol_flat::gTable, and clearing gUnfilled opens that copy to the inline lookup in the header.
 * LookupStaticSymbolImage sits on top and settles which source wins: a marine light's own record,
 * the chart's symbol code, the marine series, then the flat table.
 */
#include "MAP_Symbol.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "GLO_LookupTables.h"
#include "MPL_MapFeatures.h"

namespace map {

namespace map_symbol {

using SubtypeTable_t = glo::LookupTable_t<unsigned char, int>;
using StyleTable_t = glo::LookupTable_t<unsigned short, SubtypeTable_t>;

// Subtypes first to last share one index.
struct SubRun_t {
  // Both ends belong to the run; a first above last would yield no subtype at all.
  unsigned char first;
  unsigned char last;
  int index;
};
constexpr SubRun_t S(unsigned char subtype, int index) { return SubRun_t{subtype, subtype, index}; }
constexpr SubRun_t R(unsigned char first, unsigned char last, int index) { return SubRun_t{first, last, index}; }

// A view that owns nothing: the arrays it points to are constants at namespace scope, so they
// outlive the building of the tables.
struct SubList_t {
  SubRun_t const* runs;
  std::size_t count;
};
// Taking the array by reference lets the compiler deduce the count, so a list can grow without a
// length to keep in step.
template <std::size_t N>
constexpr SubList_t List(SubRun_t const (&runs)[N]) {
  return SubList_t{runs, N};
}
// With a count of 0 the null pointer is never followed, and the row's default index answers for
// every subtype.
constexpr SubList_t kNone{nullptr, 0};

// The subtype tables of the point style table.
constexpr SubRun_t sNAUTSubStyles[] = {
    S(0x01, 41), S(0x02, 42), S(0x03, 43), S(0x04, 44), S(0x05, 45), S(0x06, 46), S(0x07, 47), S(0x08, 48),
    S(0x09, 49), S(0x0A, 50), S(0x0B, 51), S(0x0C, 52), S(0x0D, 53), S(0x0E, 54), S(0x0F, 55), S(0x10, 56),
    S(0x11, 57), S(0x12, 58), S(0x13, 59), S(0x14, 60), S(0x15, 61), S(0x16, 62)};
// Subtypes left out of a list take the default index of the row that uses it: type 0x001C gives 72
// for subtype 0x04 but 69 for the unlisted 0x0B.
constexpr SubRun_t sWRX_OBSTRUCTIONSSubStyles[] = {S(0x00, 69), S(0x01, 65), S(0x02, 66), S(0x03, 67),
                                                   S(0x04, 72), S(0x05, 68), S(0x06, 68), S(0x07, 69),
                                                   S(0x08, 73), S(0x09, 70), S(0x0A, 71)};
constexpr SubRun_t sBUS_LODGINGSubStyles[] = {S(0x03, 3), S(0x05, 3), S(0x06, 3), S(0x07, 147)};
constexpr SubRun_t sBUS_ATTRACTIONSubStyles[] = {
    S(0x01, 9),    S(0x02, 18),  S(0x03, 24),  S(0x04, 144), S(0x05, 21),  S(0x06, 5),   S(0x07, 23), S(0x08, 145),
    S(0x0A, 151), S(0x11, 18), S(0x12, 144), S(0x13, 145), S(0x14, 163), S(0x15, 21), S(0x16, 145)};
constexpr SubRun_t sBUS_ENTERTAINSubStyles[] = {S(0x01, 13), S(0x02, 6),  S(0x03, 17), S(0x05, 32),  S(0x07, 146),
                                                S(0x0A, 147), S(0x0C, 6), S(0x0D, 6),  S(0x0E, 6),   S(0x0F, 6),
                                                S(0x10, 17), S(0x11, 13), S(0x12, 32), S(0x13, 147)};
constexpr SubRun_t sBUS_SHOPPINGSubStyles[] = {S(0x01, 22), S(0x05, 19), S(0x06, 14)};
constexpr SubRun_t sBUS_SERVICESubStyles[] = {S(0x01, 14), S(0x02, 11), S(0x03, 10),  S(0x04, 8),  S(0x05, 20),
                                              S(0x06, 12), S(0x07, 149), S(0x08, 26), S(0x09, 2),  S(0x0A, 150),
                                              S(0x0B, 34), S(0x0C, 33), S(0x0F, 79),  S(0x16, 137), S(0x1C, 33),
                                              S(0x1D, 12), S(0x1E, 12)};
constexpr SubRun_t sBUS_SERVICE_EXTSubStyles[] = {S(0x01, 26), S(0x06, 34), S(0x07, 34), S(0x0C, 33)};
constexpr SubRun_t sBUS_EMERGENCYSubStyles[] = {S(0x02, 4), S(0x03, 148)};
constexpr SubRun_t sAIRPORTSubStyles[] = {S(0x04, 81)};
constexpr SubRun_t sAIRPORT_DGMSubStyles[] = {S(0x00, 162), S(0x01, 161)};
constexpr SubRun_t sGPN_MANMADESubStyles[] = {S(0x0E, 5)};
constexpr SubRun_t sGPN_LANDSubStyles[] = {S(0x16, 143)};
constexpr SubRun_t sFHS_POINTSubStyles[] = {S(0x02, 77), S(0x03, 78)};
// The row of type 0x0102 has 88 as its default too, so the entries with 88 only spell out what an
// unlisted subtype such as 0x19 would get.
constexpr SubRun_t sMARINE_BUOYSubStyles[] = {R(0x00, 0x05, 88), S(0x06, 83),  S(0x07, 98),  S(0x08, 88),
                                              S(0x09, 90),       S(0x0A, 93),  S(0x0B, 88),  S(0x0C, 100),
                                              S(0x0D, 95),       R(0x0E, 0x12, 83), S(0x13, 85), S(0x14, 86),
                                              S(0x15, 83),       S(0x16, 95),  S(0x17, 92),  S(0x18, 97)};
constexpr SubRun_t sHEIGHT_DEPTHSubStyles[] = {S(0x01, 0),   S(0x02, 0),   S(0x04, 110), S(0x06, 111),
                                               S(0x0A, 120), S(0x0C, 141), S(0x0D, 142)};
constexpr SubRun_t sISOLATED_DGRSubStyles[] = {S(0x01, 129), S(0x02, 133), S(0x03, 104), S(0x04, 132), S(0x05, 107),
                                               S(0x06, 102), S(0x07, 105), S(0x08, 131), S(0x09, 112), S(0x0A, 130),
                                               S(0x0B, 122), S(0x0C, 103), S(0x0D, 130), S(0x0E, 136)};
constexpr SubRun_t sMISC_POINTSubStyles[] = {S(0x01, 109), S(0x02, 125), S(0x03, 134), S(0x04, 124), S(0x05, 121),
                                             S(0x06, 123), S(0x07, 126), S(0x08, 127), S(0x09, 82),  S(0x0A, 128),
                                             S(0x0B, 106), S(0x0C, 108), S(0x0E, 292), S(0x0F, 292)};
constexpr SubRun_t sCNTR_LABELSubStyles[] = {S(0x00, 0), S(0x01, 0)};
// Only subtypes 0x00 and 0x01 stand out here: the run up to 0x0F gives 1, which is also the
// default of the row for type 0x0145.
constexpr SubRun_t sCOLLEGE_PNTSubStyles[] = {S(0x00, 163), S(0x01, 163), R(0x02, 0x0F, 1)};

// The light and buoy tables of the two buoyage conventions.
constexpr SubRun_t sMARINELIGHT_SubStyles[] = {R(0x00, 0x0A, 272)};
constexpr SubRun_t sNoaaBuoySubStyles[] = {R(0x00, 0x05, 277), S(0x06, 273),       S(0x07, 274), S(0x08, 277),
                                           S(0x09, 291),       R(0x0A, 0x0C, 277), S(0x0D, 278), R(0x0E, 0x12, 273),
                                           S(0x13, 275),       S(0x14, 276),       S(0x15, 273), S(0x16, 279),
                                           S(0x17, 92),        S(0x18, 97)};
// Differs from the NOAA list in subtypes 0x00 to 0x05, 0x08 and 0x0A to 0x0C (152 for 277), 0x13
// and 0x14 (273 for 275 and 276) and 0x16 (160 for 279). A change to one of the other subtypes
// probably concerns both lists.
constexpr SubRun_t sIALABuoySubStyles[] = {R(0x00, 0x05, 152), S(0x06, 273), S(0x07, 274),       S(0x08, 152),
                                           S(0x09, 291),       R(0x0A, 0x0C, 152), S(0x0D, 278), R(0x0E, 0x15, 273),
                                           S(0x16, 160),       S(0x17, 92),  S(0x18, 97)};

// Rows with equal contents: the types, their default index and their subtype table.
struct RowGroup_t {
  // Each type becomes a row under its own key, so a type belongs in one group only.
  std::vector<unsigned short> types;
  int index;
  SubList_t subtypes;
};

// The outer default row: index 1, no subtypes.
constexpr int kDefaultIndex = 1;

// Expands the runs to one pair per subtype and makes index the answer for the rest. R(0x0E, 0x12,
// 83), for instance, becomes five pairs, 0x0E to 0x12, all with 83.
SubtypeTable_t MakeSubtypeTable(int index, SubList_t const& list) {
  std::vector<SubtypeTable_t::Pair_t> pairs;
  for (std::size_t i = 0; i < list.count; ++i) {
    // The counter is wider than a byte on purpose: an unsigned char would wrap from 0xFF to 0 and
    // never end a run whose last is 0xFF.
    for (unsigned s = list.runs[i].first; s <= list.runs[i].last; ++s) {
      pairs.emplace_back(static_cast<unsigned char>(s), list.runs[i].index);
    }
  }
  return SubtypeTable_t(index, pairs.data(), pairs.size());
}

// Each row holds its own copy of its subtype table; the rows are sorted by type.
StyleTable_t MakeStyleTable(std::vector<RowGroup_t> const& groups) {
  std::vector<StyleTable_t::Pair_t> rows;
  for (RowGroup_t const& group : groups) {
    for (unsigned short type : group.types) rows.emplace_back(type, MakeSubtypeTable(group.index, group.subtypes));
  }
  // The default for an unknown type is itself a subtype table, one that gives 1 throughout, so a
  // lookup can go on to its second step without testing whether the type was found.
  return StyleTable_t(MakeSubtypeTable(kDefaultIndex, kNone), rows.data(), rows.size());
}

// The first call builds the table; the language makes concurrent first callers wait for it, and
// the reference stays good until the statics are destroyed. Types in one group share their
// answers: 0x002B and 0x010C both give 147 for subtype 0x07 and 16 for subtype 0x01.
StyleTable_t const& PointStyles() {
  static StyleTable_t const sTable = MakeStyleTable({
      {{0x0012}, 135, kNone},
      {{0x0014, 0x0015, 0x001E, 0x001F, 0x0028, 0x0105, 0x0106, 0x0144}, 0, kNone},
      {{0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B}, 47, List(sNAUTSubStyles)},
      {{0x001C}, 69, List(sWRX_OBSTRUCTIONSSubStyles)},
      {{0x001D}, 80, kNone},
      {{0x0020, 0x0021, 0x0023, 0x0026, 0x0027}, 64, kNone},
      {{0x0022, 0x004E}, 33, kNone},
      {{0x0024}, 74, kNone},
      {{0x0025}, 75, kNone},
      {{0x0029, 0x0031, 0x0065}, 76, kNone},
      {{0x002A, 0x0045, 0x010B, 0x0135, 0x0136}, 15, kNone},
      {{0x002B, 0x010C}, 16, List(sBUS_LODGINGSubStyles)},
      {{0x002C, 0x010D}, 76, List(sBUS_ATTRACTIONSubStyles)},
      {{0x002D, 0x010E}, 76, List(sBUS_ENTERTAINSubStyles)},
      {{0x002E, 0x010F}, 7, List(sBUS_SHOPPINGSubStyles)},
      {{0x002F, 0x0110}, 76, List(sBUS_SERVICESubStyles)},
      {{0x0030, 0x0111}, 76, List(sBUS_EMERGENCYSubStyles)},
      {{0x0040}, 32, kNone},
      {{0x0041}, 31, kNone},
      {{0x0042}, 39, kNone},
      {{0x0043}, 2, kNone},
      {{0x0044}, 14, kNone},
      {{0x0046}, 6, kNone},
      {{0x0047}, 27, kNone},
      {{0x0048}, 3, kNone},
      {{0x0049}, 5, kNone},
      {{0x004A}, 25, kNone},
      {{0x004B}, 4, kNone},
      {{0x004C}, 63, kNone},
      {{0x004D}, 34, kNone},
      {{0x004F}, 37, kNone},
      {{0x0050}, 30, kNone},
      {{0x0051}, 35, kNone},
      {{0x0052}, 36, kNone},
      {{0x0053}, 38, kNone},
      {{0x0054}, 40, kNone},
      {{0x0055}, 28, kNone},
      {{0x0057}, 29, kNone},
      {{0x0059}, 8, List(sAIRPORTSubStyles)},
      {{0x005D}, 45, kNone},
      {{0x005E}, 44, kNone},
      {{0x0064}, 76, List(sGPN_MANMADESubStyles)},
      {{0x0066}, 76, List(sGPN_LANDSubStyles)},
      {{0x0072}, 1, List(sAIRPORT_DGMSubStyles)},
      {{0x0101}, 114, kNone},
      {{0x0102}, 88, List(sMARINE_BUOYSubStyles)},
      {{0x0103}, 87, List(sHEIGHT_DEPTHSubStyles)},
      {{0x0104}, 129, List(sISOLATED_DGRSubStyles)},
      {{0x0107}, 1, List(sMISC_POINTSubStyles)},
      {{0x0108}, 113, kNone},
      {{0x0109}, 1, List(sFHS_POINTSubStyles)},
      {{0x0137}, 76, List(sBUS_SERVICE_EXTSubStyles)},
      {{0x013B}, 1, List(sCNTR_LABELSubStyles)},
      {{0x0145}, 1, List(sCOLLEGE_PNTSubStyles)},
  });
  return sTable;
}

// Fills the flat table of the drawing lookup (symbol_flat) from the point style table, type
// gcTypes standing for every type from there on (no row: the outer default). Each row is
// written whole before any type leads to it, and the flag is cleared last.
bool FillFlatPointStyles() {
  using namespace symbol_flat;
  using Row_t = std::array<int16_t, gcSubtypes>;
  StyleTable_t const& table = PointStyles();
  // Keyed by the whole row of 256 indexes, so types whose answers agree throughout share one row
  // of the flat array.
  std::map<Row_t, uint16_t> rowIds;
  // One place more than gcTypes: the last holds the row start for all the types from gcTypes up.
  std::vector<uint16_t> startOfType(gcTypes + 1);
  for (unsigned type = 0; type <= gcTypes; ++type) {
    Row_t row;
    SubtypeTable_t const& inner = table.find(static_cast<unsigned short>(type));
    for (unsigned s = 0; s < gcSubtypes; ++s) row[s] = static_cast<int16_t>(inner.find(static_cast<unsigned char>(s)));
    // The size is taken before the insertion, so new rows are numbered 0, 1, 2 and so on, while a
    // known row keeps its number. Type 0 has no table row and makes the default row number 0; type
    // 0x0012 is the first to differ, gets number 1 and so starts at entry 256.
    auto const inserted = rowIds.emplace(row, static_cast<uint16_t>(rowIds.size()));
    std::size_t const id = inserted.first->second;
    // Keeps the writes inside entries and the start inside 16 bits: the highest row allowed, 127,
    // starts at 127 * 256 = 32512.
    if (id >= gcMaxRows) ::base::except::Assert_t("libs/MAP/MAP_Symbol", static_cast<uint16_t>(__LINE__));
    startOfType[type] = static_cast<uint16_t>(id * gcSubtypes);
    if (inserted.second) {
      for (unsigned s = 0; s < gcSubtypes; ++s) {
        // Entries are signed 16-bit numbers, so an index such as 40000 would have turned negative
        // in the cast above and is caught here.
        if (row[s] < 0) ::base::except::Assert_t("libs/MAP/MAP_Symbol", static_cast<uint16_t>(__LINE__));
        // Relaxed order is enough for the single entries, because the release store of gUnfilled
        // at the end is what publishes them together.
        std::atomic_ref<int16_t>(gTable.entries[id * gcSubtypes + s]).store(row[s], std::memory_order_relaxed);
      }
    }
  }
  // Covers every 16-bit type so that readers need no range check; type 0x0300, for one, gets the
  // start kept for gcTypes. The point style table must therefore hold only types below gcTypes
  // (0x200); its highest now is 0x0145.
  for (unsigned type = 0; type < 0x10000; ++type) {
    uint16_t const start = startOfType[type < gcTypes ? type : gcTypes];
    std::atomic_ref<uint16_t>(gTable.rowStart[type]).store(start, std::memory_order_relaxed);
  }
  // Must stay after all the stores above: a reader that sees 0 through its acquire load also sees
  // the complete table, and moved earlier it could let a reader find zero entries.
  gUnfilled.store(0, std::memory_order_release);
  return true;
}

// The initializer of the static does the work, which gives a single fill and makes other threads
// wait until it is complete. The bool exists only to have something to initialize.
void FlatPointStyles() {
  static bool const sFilled = FillFlatPointStyles();
  static_cast<void>(sFilled);
}

// Holds the light and buoy types alone; any other type gives the outer default 1 and does not fall
// back to the point style table.
StyleTable_t const& NoaaPointStyles() {
  static StyleTable_t const sTable =
      MakeStyleTable({{{0x0101}, 272, List(sMARINELIGHT_SubStyles)}, {{0x0102}, 277, List(sNoaaBuoySubStyles)}});
  return sTable;
}

StyleTable_t const& IALAPointStyles() {
  static StyleTable_t const sTable =
      MakeStyleTable({{{0x0101}, 272, List(sMARINELIGHT_SubStyles)}, {{0x0102}, 277, List(sIALABuoySubStyles)}});
  return sTable;
}

using OverrideTable_t = glo::LookupTable_t<unsigned int, int>;

// A chart's local symbol code to a symbol index; 96 and 97 are not listed, and 0 means the
// code overrides nothing.
OverrideTable_t const& OverrideStyles() {
  // Unlisted codes get the default 0, the same answer as codes listed with 0, so callers have one
  // value to test: 96 and 7 both come back as 0.
  static OverrideTable_t const sTable = [] {
    static OverrideTable_t::Pair_t const sPairs[] = {
        {0, 168},   {1, 169},   {2, 217},   {3, 194},   {4, 176},   {5, 200},   {6, 208},   {7, 0},     {8, 248},
        {9, 0},     {10, 278},  {11, 245},  {12, 260},  {13, 236},  {14, 172},  {15, 4},    {16, 264},  {17, 207},
        {18, 189},  {19, 238},  {20, 219},  {21, 236},  {22, 251},  {23, 180},  {24, 267},  {25, 253},  {26, 178},
        {27, 188},  {28, 197},  {29, 212},  {30, 225},  {31, 265},  {32, 247},  {33, 204},  {34, 190},  {35, 230},
        {36, 228},  {37, 184},  {38, 203},  {39, 196},  {40, 209},  {41, 0},    {42, 256},  {43, 220},  {44, 285},
        {45, 288},  {46, 284},  {47, 257},  {48, 234},  {49, 133},  {50, 133},  {51, 280},  {52, 104},  {53, 250},
        {54, 263},  {55, 4},    {56, 232},  {57, 266},  {58, 215},  {59, 201},  {60, 252},  {61, 221},  {62, 244},
        {63, 239},  {64, 270},  {65, 243},  {66, 216},  {67, 183},  {68, 182},  {69, 181},  {70, 202},  {71, 174},
        {72, 175},  {73, 242},  {74, 249},  {75, 241},  {76, 237},  {77, 237},  {78, 186},  {79, 231},  {80, 237},
        {81, 265},  {82, 173},  {83, 191},  {84, 254},  {85, 0},    {86, 237},  {87, 0},    {88, 289},  {89, 262},
        {90, 214},  {91, 255},  {92, 227},  {93, 290},  {94, 198},  {95, 247},  {98, 218},  {99, 236},  {100, 172},
        {101, 177}, {102, 187}, {103, 258}, {104, 258}, {105, 258}, {106, 258}, {107, 226}, {108, 178}, {109, 185},
        {110, 213}, {111, 192}, {112, 178}, {113, 178}, {114, 267}, {115, 226}, {116, 0},   {117, 166}, {118, 268},
        {119, 222}, {120, 222}, {121, 0},   {122, 205}, {123, 104}, {124, 104}, {125, 0},   {126, 250}, {127, 270},
        {128, 278}};
    // Codes 0 to 128 without 96 and 97 make 127 pairs; a pair dropped or added by mistake stops
    // the build.
    static_assert(sizeof sPairs / sizeof sPairs[0] == 127);
    return OverrideTable_t(0, sPairs, sizeof sPairs / sizeof sPairs[0]);
  }();
  return sTable;
}

// Neither step can miss, since both levels have a default: type 0x0059 gives 81 for subtype 0x04
// and 8 for 0x05, and type 0x0013, which has no row, gives 1.
int Find(StyleTable_t const& table, unsigned short type, unsigned char subtype) {
  return table.find(type).find(subtype);
}

// Lights by their colour code 0 to 8.
constexpr int kLightColours[] = {1, 115, 116, 117, 118, 119, 138, 139, 140};
// The symbol of a light with sectors.
constexpr int kSectorLight = 117;
// Tide stations (subtypes 0-3 and 6) and current stations (4, 5, 7, 8) of type 0x001D on
// marine charts.
constexpr int kStations[] = {259, 259, 259, 259, 193, 193, 259, 193, 193};
// The auxiliary record kind of a marine light.
constexpr uint8_t kLightRecord = 7;

}  // namespace map_symbol

int LookupOverrideSymbolImage(unsigned int code) { return map_symbol::OverrideStyles().find(code); }

namespace symbol_flat {

Table_t gTable;
// Initialized at compile time, so a lookup made while other statics are still being constructed
// already finds the table marked unfilled and fills it first.
std::atomic<uint32_t> gUnfilled{gcUnfilled};

void Fill() { map_symbol::FlatPointStyles(); }

// The second lookup cannot come back here: Fill returns only once gUnfilled is 0, also for a
// thread that merely waited for another one's fill.
int FirstLookup(unsigned short type, unsigned char subtype) {
  Fill();
  return LookupDefaultSymbolImage(type, subtype);
}

// Goes to the two-level table directly and neither needs nor starts the flat fill.
int PlainLookup(unsigned short type, unsigned char subtype) {
  return map_symbol::Find(map_symbol::PointStyles(), type, subtype);
}

}  // namespace symbol_flat

// For type 0x0102 and subtype 0x13 this gives 275, where the IALA lookup gives 273.
int LookupNoaaSymbolImage(unsigned short type, unsigned char subtype) {
  return map_symbol::Find(map_symbol::NoaaPointStyles(), type, subtype);
}

int LookupIALASymbolImage(unsigned short type, unsigned char subtype) {
  return map_symbol::Find(map_symbol::IALAPointStyles(), type, subtype);
}

int LookupStaticSymbolImage(mpl::Map_t const& map, mpl::Point_t const& point) {
  // The code counts only when the map reports one; an unset optional keeps that case apart from
  // code 0, which is a real code with symbol 168.
  unsigned int code = 0;
  glo::Optional_t<unsigned int> localSymbol;
  if (map.GetLocalPointSymbol(point, code)) localSymbol = code;
  return LookupStaticSymbolImage(point, map.Series(), localSymbol);
}

// The sources are tried from the most specific to the most general, and the first with an answer
// wins, so the order of the tests is part of the result.
int LookupStaticSymbolImage(mpl::Point_t const& point, uint8_t series, glo::Optional_t<unsigned int> const& localSymbol) {
  uint16_t const type = point.record.type;
  uint8_t const subtype = point.record.subtype;
  // The light data is read only when the auxiliary record is of the light kind. A point of type
  // 0x0101 with another kind goes on to the tests below and can end at 114 in the point style
  // table.
  if (type == 0x0101 && point.aux.aux_class == map_symbol::kLightRecord) {
    mdb_aux_light_type const& light = point.aux.data.light;
    if (light.lt_sctr_pos != 0) return map_symbol::kSectorLight;
    // The test keeps the index inside the nine colours: colour 1 gives 115, and colour 9 or more
    // gives the default symbol 1.
    return light.lt_colour <= 8 ? map_symbol::kLightColours[light.lt_colour] : 1;
  }
  if (localSymbol.IsKnown()) {
    // A known code can still override nothing: code 7 gives 0, and the point goes on as if it had
    // no code.
    int const index = LookupOverrideSymbolImage(localSymbol.Value());
    if (index != 0) return index;
  }
  // In these two series a few types get other symbols than in the point style table: type 0x0012
  // gives 224 instead of 135, and type 0x0108 gives 223 instead of 113.
  if (series == 29 || series == 31) {
    if (type == 0x0012) return 224;
    // The bound matches the nine entries of kStations: subtype 4 gives 193, while subtype 9 falls
    // through to the point style table and its 80.
    if (type == 0x001D && subtype <= 8) return map_symbol::kStations[subtype];
    if (type == 0x0108) return 223;
    if (type == 0x0107 && subtype == 0x03) return 271;
    if (type == 0x0107 && subtype == 0x0D) return 233;
  }
  return LookupDefaultSymbolImage(type, subtype);
}

void InitializeSymbolTables() {
  // Builds the two-level point style table on the way, as the flat one is filled from it. Calling
  // this again is harmless, since each table is a static that is built once.
  map_symbol::FlatPointStyles();
  map_symbol::OverrideStyles();
  map_symbol::NoaaPointStyles();
}

}  // namespace map
