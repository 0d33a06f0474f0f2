// The companion city index builder over indexes made for it, read back by the test's own
// reader of the file layout: header, map ids, body bits, city, state and accelerator tables,
// feature names; runs of 2,500 and 2,499 records; a reduced index; cancellation and the
// failures that must leave no file reported as built.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "MDR_Exception.h"
#include "MDR_Md2Builder.h"
#include "MdrMd2Test.h"

namespace mdr_md2_test {
namespace builder_test {
constexpr uint32_t N = 0xFFFFFFFF;

Bytes ReadAll(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Built_t {
  Bytes bytes;
  std::vector<unsigned> percents;
};

Built_t Build(OpenIndex_t& index) {
  Built_t b;
  md2::builder_t builder(index.wa);
  builder.build(index.folder.PathOf("TEST.MD2"), [](unsigned char p, void* user) {
    static_cast<std::vector<unsigned>*>(user)->push_back(p);
    return true;
  }, &b.percents);
  b.bytes = ReadAll(index.folder.Path() / "TEST.MD2");
  return b;
}

IndexSpec_t SmallSpec() {
  IndexSpec_t s;
  s.cities = {{"AACHEN", 0}, {"BERLIN", 1},        {"BERLIN", 1},  {"BONN", 0},
              {"BRANDENBURG", 1}, {"KOELN", 5}, {"KOENIGSWINTER", 5}, {"MUENCHEN", 8}};
  s.cityStreets = {"ALEXANDERPLATZ", "alexanderplatz", "FRIEDRICHSTRASSE", "UNTER DEN LINDEN", "DOMPLATZ",
                   "DOMPLATZ",       "HOHE STRASSE",   "LEOPOLDSTRASSE",   "MARIENPLATZ"};
  s.states = {{"BADEN", 0}, {"BAYERN", 1}, {"BERLIN", 3}, {"BREMEN", 0}};
  s.stateStreets = {"AMALIENSTRASSE", "BLUMENSTRASSE", "BLUMENSTRASSE", "CHAUSSEESTRASSE"};
  s.features = {"ZOO BERLIN", "ZOO BERLIN", "DOM", "--"};
  return s;
}

TEST(MdrMd2Builder, SmallIndexReadBack) {
  IndexSpec_t const spec = SmallSpec();
  OpenIndex_t index(MakeIndex(spec));
  ASSERT_EQ(index.status, 0u);
  Built_t const built = Build(index);
  Md2File_t const f(built.bytes);
  // Header.
  EXPECT_EQ(f.U(0, 2), 236u);
  EXPECT_GE(f.U(4, 2), 2026u);
  EXPECT_TRUE(f.bytes[6] >= 1 && f.bytes[6] <= 12);
  EXPECT_EQ(std::string(reinterpret_cast<char const*>(&f.bytes[91]), 13), std::string("000-00000-00\0", 13));
  EXPECT_EQ(f.U(104, 2), 2u);
  EXPECT_EQ(f.bytes[23], 0);
  EXPECT_EQ(f.D(11, false).ofs, 236u);  // the map ids follow the header
  EXPECT_EQ(f.U32s(f.D(11, false)), (std::vector<uint32_t>{1001, 1002, 1003}));
  EXPECT_EQ(f.D(11, false).recSize, 4u);
  // City body: one bit per record, 1 where the street name changes at the primary level;
  // the previous name carries over from one city to the next.
  std::vector<bool> bits = f.Bits(39);
  ASSERT_EQ(bits.size(), 16u);
  bits.resize(spec.cityStreets.size());
  EXPECT_EQ(bits, (std::vector<bool>{1, 0, 1, 1, 1, 0, 1, 1, 1}));
  // Cities: a city without records before the first owner gets none; cities that share an
  // owner's first record share its entry; after a city without records the rest of that run
  // carries none.
  auto const cities = f.Cities();
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (auto c : cities) got.emplace_back(c.body, c.accel);
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{
                     {N, N}, {0, N}, {0, N}, {N, N}, {N, N}, {4, N}, {4, N}, {7, N}}));
  EXPECT_EQ(f.D(75).recSize, 8u);
  EXPECT_EQ(f.D(75).flags, 3u);
  // Every owner's first body bit is its first street-location record.
  for (std::size_t c = 0; c < spec.cities.size(); ++c) {
    if (cities[c].body == N) continue;
    EXPECT_EQ(cities[c].body, spec.cities[c].first - 1) << c;
    EXPECT_TRUE(bits[cities[c].body]) << c;
  }
  // City accelerator: the first three letters, once per change, with the 0-based city.
  std::vector<std::pair<std::string, uint32_t>> accel;
  for (auto const& a : f.Accel(188)) accel.emplace_back(a.prefix, a.index);
  EXPECT_EQ(accel, (std::vector<std::pair<std::string, uint32_t>>{
                       {"AAC", 0}, {"BER", 1}, {"BON", 3}, {"BRA", 4}, {"KOE", 5}, {"MUE", 7}}));
  EXPECT_EQ(f.D(188).recSize, 7u);
  EXPECT_EQ(f.D(188).flags, 3u);
  // No city run is large: no city street accelerator.
  EXPECT_EQ(f.D(108).ofs, 0u);
  EXPECT_EQ(f.D(108).size, 0u);
  // States: an owner's first record always starts a name; its entry is the accelerator
  // length at that record; spellings without records get none.
  std::vector<bool> stateBits = f.Bits(51);
  stateBits.resize(4);
  EXPECT_EQ(stateBits, (std::vector<bool>{1, 1, 1, 1}));
  EXPECT_EQ(f.U32s(f.D(124)), (std::vector<uint32_t>{N, 0, 2, N}));
  EXPECT_EQ(f.D(124).flags, 2u);
  accel.clear();
  for (auto const& a : f.Accel(156)) accel.emplace_back(a.prefix, a.index);
  EXPECT_EQ(accel, (std::vector<std::pair<std::string, uint32_t>>{{"AMA", 0}, {"BLU", 1}, {"BLU", 2}, {"CHA", 3}}));
  // No countries: an empty body and an empty table.
  EXPECT_EQ(f.D(63, false).size, 0u);
  EXPECT_EQ(f.D(140).size, 0u);
  EXPECT_EQ(f.D(172).size, 0u);
  // Features: a repeated label once, a name that strips to nothing not at all.
  uint32_t const textAt = f.U(204), textLength = f.U(208);
  EXPECT_EQ(std::string(reinterpret_cast<char const*>(&f.bytes[textAt]), textLength), "ZOOBERLINDOM");
  EXPECT_EQ(f.U32s(f.D(220, false)), (std::vector<uint32_t>{0, 1, 9, 3}));
  EXPECT_EQ(f.D(220, false).recSize, 8u);
  EXPECT_EQ(f.bytes.size(), f.D(220, false).ofs + 16u);
  // Progress only rises, never past 100.
  EXPECT_EQ(built.percents.front(), 0u);
  EXPECT_TRUE(std::is_sorted(built.percents.begin(), built.percents.end()));
  EXPECT_LE(built.percents.back(), 100u);
}

// Street names that change at every record, their first three letters every tenth.
std::string StreetName(uint32_t i) {
  uint32_t const g = i / 10;
  std::string n = {static_cast<char>('A' + g / 676 % 26), static_cast<char>('A' + g / 26 % 26),
                   static_cast<char>('A' + g % 26)};
  return n + " " + std::to_string(i % 10);
}

TEST(MdrMd2Builder, RunsOf2500RecordsGetStreetAccelerators) {
  IndexSpec_t s;
  s.cities = {{"ALPHA", 1}, {"BETA", 2501}, {"BETAVILLE", 2501}, {"GAMMA", 5001}};
  for (uint32_t i = 0; i < 2500 + 2500 + 2499; ++i) s.cityStreets.push_back(StreetName(i));
  OpenIndex_t index(MakeIndex(s));
  ASSERT_EQ(index.status, 0u);
  Md2File_t const f(Build(index).bytes);
  auto const cities = f.Cities();
  ASSERT_EQ(cities.size(), 4u);
  // The first owner keeps none even with a large run; the next large one points at its
  // first accelerator entry, as does the city sharing its run; 2,499 records get none.
  EXPECT_EQ(cities[0].body, 0u);
  EXPECT_EQ(cities[0].accel, N);
  EXPECT_EQ(cities[1].body, 2500u);
  EXPECT_EQ(cities[1].accel, 250u);
  EXPECT_EQ(cities[2].body, 2500u);
  EXPECT_EQ(cities[2].accel, 250u);
  EXPECT_EQ(cities[3].body, 5000u);
  EXPECT_EQ(cities[3].accel, N);
  auto const accel = f.Accel(108);
  ASSERT_EQ(accel.size(), 500u);
  EXPECT_EQ(accel[0].index, 0u);
  EXPECT_EQ(accel[250].index, 2500u);
  // Each entry points at a record whose street name begins with its prefix.
  for (auto const& a : accel) {
    ASSERT_LT(a.index, 5000u);
    EXPECT_EQ(StreetName(a.index).substr(0, 3), a.prefix) << a.index;
  }
  std::vector<bool> bits = f.Bits(39);
  bits.resize(7499);
  EXPECT_EQ(std::count(bits.begin(), bits.end(), true), 7499);
}

TEST(MdrMd2Builder, ReducedIndexWritesOnlyTheCityParts) {
  IndexSpec_t s;
  s.reduced = true;
  s.runMarks = true;
  s.cities = {{"", 1}, {"", 3}};
  s.cityStreets = {"", "", "", ""};
  OpenIndex_t index(MakeIndex(s));
  ASSERT_EQ(index.status, 0u);
  ASSERT_EQ(index.wa.lbl.sz, 0u);
  Md2File_t const f(Build(index).bytes);
  EXPECT_EQ(f.bytes[23], 1);
  EXPECT_EQ(f.U32s(f.D(11, false)).size(), 3u);
  EXPECT_EQ(f.D(39, false).size, 1u);
  EXPECT_NE(f.D(51, false).ofs, 0u);
  EXPECT_NE(f.D(63, false).ofs, 0u);
  EXPECT_EQ(f.Cities().size(), 2u);
  EXPECT_EQ(f.Cities()[1].body, 2u);
  for (std::size_t at = 108; at < 236; ++at) EXPECT_EQ(f.bytes[at], 0) << at;
  EXPECT_EQ(f.bytes.size(), f.D(75).ofs + 16u);
}

TEST(MdrMd2Builder, CancelAtZeroLeavesAnEmptyFile) {
  OpenIndex_t index(MakeIndex(SmallSpec()));
  md2::builder_t builder(index.wa);
  try {
    builder.build(index.folder.PathOf("TEST.MD2"), [](unsigned char, void*) { return false; }, nullptr);
    ADD_FAILURE();
  } catch (mdr::Exception_t const& e) {
    EXPECT_STREQ(e.what(), "User Cancellation");
  }
  EXPECT_TRUE(std::filesystem::exists(index.folder.Path() / "TEST.MD2"));
  EXPECT_EQ(std::filesystem::file_size(index.folder.Path() / "TEST.MD2"), 0u);
}

TEST(MdrMd2Builder, FailuresThrow) {
  {  // a map id that cannot be read: no companion file at all
    OpenIndex_t index(MakeIndex(SmallSpec()));
    MDB_mdr_work_area_type wa = index.wa;
    wa.map.ofs = 0x10000000;
    md2::builder_t builder(wa);
    EXPECT_THROW(builder.build(index.folder.PathOf("TEST.MD2"), nullptr, nullptr), mdr::Exception_t);
    EXPECT_FALSE(std::filesystem::exists(index.folder.Path() / "TEST.MD2"));
  }
  // The build of an index fails with the message.
  auto fails = [](IndexSpec_t const& s, char const* message) {
    OpenIndex_t index(MakeIndex(s));
    md2::builder_t builder(index.wa);
    try {
      builder.build(index.folder.PathOf("TEST.MD2"), nullptr, nullptr);
      ADD_FAILURE() << message;
    } catch (mdr::Exception_t const& e) {
      EXPECT_STREQ(e.what(), message);
    }
  };
  IndexSpec_t noOwner = SmallSpec();  // no city owns a run
  for (auto& c : noOwner.cities) c.first = 0;
  fails(noOwner, "Error fetching first city record");
  IndexSpec_t outOfOrder = SmallSpec();  // state runs out of order: a spelling never reached
  outOfOrder.states = {{"A", 1}, {"B", 3}, {"C", 2}};
  fails(outOfOrder, "The number of MD2 states does not match the number of MDR states");
  {  // an output that cannot be opened, and one that cannot be written
    OpenIndex_t index(MakeIndex(SmallSpec()));
    md2::builder_t a(index.wa);
    EXPECT_THROW(a.build(index.folder.PathOf("missing/TEST.MD2"), nullptr, nullptr), mdr::Assert_t);
    if (std::filesystem::exists("/dev/full")) {
      md2::builder_t b(index.wa);
      EXPECT_THROW(b.build(L"/dev/full", nullptr, nullptr), mdr::Exception_t);
    }
  }
}

}  // namespace builder_test
}  // namespace mdr_md2_test
