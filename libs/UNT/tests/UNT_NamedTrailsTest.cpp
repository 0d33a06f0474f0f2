// Named trails over class-13 databases written by sqlite3 and registered in the thread's
// registry: keys across databases, the 64-slot limit, the nearby search with its segment test,
// names matched literally, links, information, icons, boxes, segments, and damaged databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MDB_NamedTrails.h"
#include "MDB_SqlFileSystem.h"
#include "TLX_TestFolder.h"
#include "UNT_SqlTestDb.h"

namespace unt_named_trails_test {

using unt_test::MakeSqliteDb;

// The bounds go south, north, west, east, unlike the order in which the tests fill a box.
// Difficulty 2, colour 255 and the five icon bytes are the same in every row, and the information
// test checks them. The name goes into the SQL as it stands, so a single quote in it would end the
// literal early.
std::string Trail(int id, int south, int north, int west, int east, std::string const& name) {
  return "INSERT INTO trails VALUES(" + std::to_string(id) + "," + std::to_string(south) + "," +
         std::to_string(north) + "," + std::to_string(west) + "," + std::to_string(east) + ", 2, 255, '" + name +
         "', 'About " + name + "', x'0102030405');";
}

// Every segment runs from node 10 to node 11 and ends 5 units north and east of its origin; the
// link lookup and the segment walk count on these values.
std::string Seg(int trail, int map, int link, int lat, int lon) {
  return "INSERT INTO trail_segs VALUES(" + std::to_string(trail) + "," + std::to_string(map) + "," +
         std::to_string(link) + ", 10, 11," + std::to_string(lat) + "," + std::to_string(lon) + "," +
         std::to_string(lat + 5) + "," + std::to_string(lon + 5) + ");";
}

// Holds one thread registry and one work area per test. Databases must be registered before
// MDB_init_named_trail, which takes its slots from what the registry holds at that moment.
class Trails_t : public tlx::test::TempFolder_t {
 public:
  Trails_t() : tlx::test::TempFolder_t("unt_trails_") {
    mdb::SetThreadSqlFileSystem(&registry);
    registry.RegisterFileCollection(std::make_shared<mdb::SqlFileCollection_t>(13));
  }
  // The order matters: the work area closes while its files are still registered, and the thread's
  // pointer is cleared before the registry member is destroyed. The folder is a base class, so it
  // goes last, after the members. Closing also runs on a work area that a test has closed already.
  ~Trails_t() {
    MDB_close_named_trail(&wa);
    registry.RemoveAllFiles();
    mdb::SetThreadSqlFileSystem(nullptr);
  }
  // The thread keeps the address of this object's registry, so a copy would fill a registry that
  // the thread doesn't look at.
  Trails_t(Trails_t const&) = delete;
  Trails_t& operator=(Trails_t const&) = delete;

  // A failed script is reported but the path is still returned, because ASSERT_TRUE can't be used
  // in a function that returns a value.
  std::string Make(std::string const& name, std::string const& script) {
    std::string const path = (Path() / name).string();
    EXPECT_TRUE(MakeSqliteDb(path, script)) << name;
    return path;
  }
  // Registration order decides the slot, and so the top byte of a key. A failed ASSERT_TRUE leaves
  // only this function; the test itself runs on.
  void Register(std::string const& path) {
    auto file = std::make_shared<mdb::SqlFile_t>(path.c_str());
    ASSERT_TRUE(file->Open(0));
    registry.AddFile(file);
  }
  void Add(std::string const& name, std::string const& rows) { Register(Make(name, unt_test::TrailSchema() + rows)); }

  mdb::SqlFileSystem_t registry;
  MDB_named_trail_wa_type wa;
};

TEST(NamedTrails, KeysAcrossDatabasesAndNames) {
  Trails_t t;
  uint32_t keys[8];
  uint32_t count = 0;
  // With nothing registered the result is MDB_NONE rather than MDB_FAIL, and the work area stays
  // unusable for searches.
  EXPECT_EQ(MDB_init_named_trail(&t.wa), MDB_NONE);
  EXPECT_EQ(MDB_find_trails_by_name(&t.wa, "%", keys, 8, &count), MDB_FAIL);
  // The names come in pairs that differ only where a LIKE wildcard would match: "50%" against
  // "500", "a_b" against "axb". The last one holds a single backslash, which SQLite keeps
  // literally.
  t.Add("a.db", Trail(3, 0, 10, 0, 10, "Ridge 50% grade") + Trail(4, 0, 10, 0, 10, "Ridge 500 m") +
                    Trail(5, 0, 10, 0, 10, "a_b loop") + Trail(6, 0, 10, 0, 10, "axb loop") +
                    Trail(8, 0, 10, 0, 10, "back\\slash"));
  t.Add("b.db", Trail(17, 0, 10, 0, 10, "Lake path"));
  ASSERT_EQ(MDB_init_named_trail(&t.wa), MDB_OK);
  EXPECT_TRUE(MDB_named_trail_is_open(&t.wa));
  ASSERT_EQ(MDB_find_trails_by_name(&t.wa, mdb_trail_name_pattern("lake").c_str(), keys, 8, &count), MDB_OK);
  ASSERT_EQ(count, 1u);
  // A key is the slot in the top byte and the trail id in the low 24 bits: b.db is slot 1, so
  // trail 17 becomes 16777216 + 17 = 16777233.
  EXPECT_EQ(keys[0], (1u << 24) | 17u);
  // Literal matching of the user's text: unescaped, "50%" and "a_b" would find 4 and 6 too.
  for (auto [text, id] : {std::pair{"50%", 3u}, std::pair{"a_b", 5u}, std::pair{"k\\s", 8u}}) {
    ASSERT_EQ(MDB_find_trails_by_name(&t.wa, mdb_trail_name_pattern(text).c_str(), keys, 8, &count), MDB_OK);
    ASSERT_EQ(count, 1u) << text;
    EXPECT_EQ(keys[0], id) << text;
  }
  ASSERT_EQ(MDB_find_trails_by_name(&t.wa, "%50%%", keys, 8, &count), MDB_OK);
  EXPECT_EQ(count, 2u);  // a raw pattern keeps its wildcards
  // Trails 5 and 6 both contain "loop", so the count is the number of keys written, not the number
  // of matches.
  ASSERT_EQ(MDB_find_trails_by_name(&t.wa, mdb_trail_name_pattern("LOOP").c_str(), keys, 1, &count), MDB_OK);
  EXPECT_EQ(count, 1u);  // max bounds the keys
  EXPECT_EQ(MDB_close_named_trail(&t.wa), MDB_OK);
  EXPECT_FALSE(MDB_named_trail_is_open(&t.wa));
  EXPECT_EQ(MDB_find_trails_by_name(&t.wa, "%", keys, 8, &count), MDB_FAIL);
}

TEST(NamedTrails, OnlyTheFirst64DatabasesAreUsed) {
  Trails_t t;
  std::string const first = t.Make("t0.db", unt_test::TrailSchema() + Trail(1, 0, 1, 0, 1, "x"));
  t.Register(first);
  // With t0.db this makes 65 databases, one more than there are slots. All hold trail 1, so only
  // the slot tells their keys apart.
  for (int i = 1; i < 65; ++i) {
    std::filesystem::path const copy = t.Path() / (std::string("t").append(std::to_string(i)).append(".db"));
    std::filesystem::copy_file(first, copy);
    t.Register(copy.string());
  }
  ASSERT_EQ(MDB_init_named_trail(&t.wa), MDB_OK);
  EXPECT_EQ(t.wa.count, 64);
  // The index counts from 1, so the last slot, 63, refers to the 64th database.
  EXPECT_EQ(t.wa.slots[63].index, 64u);
  uint32_t keys[80];
  uint32_t count = 0;
  // There is room for 80 keys, so a count of 64 comes from the slot limit and not from the
  // caller's maximum.
  ASSERT_EQ(MDB_find_trails_by_name(&t.wa, "x", keys, 80, &count), MDB_OK);
  EXPECT_EQ(count, 64u);
  EXPECT_EQ(keys[63], (63u << 24) | 1u);
}

TEST(NamedTrails, NearbyNeedsASegmentOriginInTheBox) {
  Trails_t t;
  // Trail 1: origins at (100, 100) and (50, 50); trail 2: box overlaps but its only origin is
  // outside the search box; trail 3: box outside; trail 4: origin at (20, 20).
  t.Add("n.db", Trail(1, 0, 200, 0, 200, "one") + Trail(2, 0, 400, 0, 400, "two") +
                    Trail(3, 1000, 1100, 1000, 1100, "three") + Trail(4, 0, 30, 0, 30, "four") +
                    Seg(1, 7, 70, 100, 100) + Seg(1, 7, 71, 50, 50) + Seg(2, 7, 72, 350, 350) +
                    Seg(3, 7, 73, 1050, 1050) + Seg(4, 8, 80, 20, 20));
  ASSERT_EQ(MDB_init_named_trail(&t.wa), MDB_OK);
  MDB_bbox_type box;
  box.south = 0, box.west = 0, box.north = 300, box.east = 300;
  scposn_type here;
  here.lat = 45, here.lon = 45;
  uint32_t keys[8];
  uint32_t count = 0;
  // A trail ranks by its nearest origin in the box. From (45, 45), trail 1 has (50, 50) at 50 and
  // (100, 100) at 6050, and trail 4 has 1250; ranking by the farther origin would put trail 4
  // first.
  ASSERT_EQ(MDB_find_named_trail_ids(&t.wa, &box, &here, keys, 8, &count), MDB_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(keys[0], 1u);  // 5 * 5 * 2 away, against 25 * 25 * 2
  EXPECT_EQ(keys[1], 4u);
  ASSERT_EQ(MDB_find_named_trail_ids(&t.wa, &box, &here, keys, 1, &count), MDB_OK);
  EXPECT_EQ(count, 1u);

  MDB_trail_link_type links[4];
  MDB_bbox_type small;
  // This box leaves out trail 1's origin at (50, 50) and keeps the one at (100, 100), so link 70
  // comes back without link 71.
  small.south = 60, small.west = 60, small.north = 300, small.east = 300;
  ASSERT_EQ(MDB_find_trail_adjs(&t.wa, &small, 1, links, 4, &count), MDB_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(links[0].link_id, 70u);
  EXPECT_EQ(links[0].org_node_id, 10u);

  uint32_t total = 0;
  // A null array with room for 0 keys asks only for the number of matches.
  ASSERT_EQ(MDB_find_trails_by_link(&t.wa, 7, 71, 10, 11, nullptr, 0, &total), MDB_OK);
  EXPECT_EQ(total, 1u);
  ASSERT_EQ(MDB_find_trails_by_link(&t.wa, 7, 71, 10, 11, keys, 8, &count), MDB_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(keys[0], 1u);

  MDB_bbox_type own;
  ASSERT_EQ(MDB_get_trail_bbox(&t.wa, 1, &own), MDB_OK);
  EXPECT_EQ(own.north, 200);
  // A trail that doesn't exist is a failure here, whereas MDB_get_trail_info answers MDB_OK for
  // one.
  EXPECT_EQ(MDB_get_trail_bbox(&t.wa, 99, &own), MDB_FAIL);
  struct Walk_t {
    int calls = 0;
    bool more = true;
    MDB_trail_seg_type last;
  } walk;
  // The lambda captures nothing, so its state travels through the user pointer. Its return value
  // tells the walk whether to go on.
  auto visit = [](void* user, MDB_trail_seg_type const* seg) {
    auto* w = static_cast<Walk_t*>(user);
    ++w->calls;
    w->last = *seg;
    return w->more;
  };
  ASSERT_EQ(MDB_iterate_trail_segs(&t.wa, 1, visit, &walk, &own), MDB_OK);
  EXPECT_EQ(walk.calls, 2);
  EXPECT_EQ(walk.last.trail_id, 1u);
  EXPECT_EQ(walk.last.dst_lat, walk.last.org_lat + 5);
  // Refusing at the first segment ends the walk early, which still counts as MDB_OK.
  walk = Walk_t{};
  walk.more = false;
  ASSERT_EQ(MDB_iterate_trail_segs(&t.wa, 1, visit, &walk, &own), MDB_OK);
  EXPECT_EQ(walk.calls, 1);
  EXPECT_EQ(MDB_iterate_trail_segs(&t.wa, 1u << 24 | 1, visit, &walk, &own), MDB_FAIL);  // slot not in use
}

// The segment walk widens the box by 1000 m (107173.19 semicircles) on every side, each edge
// truncated toward zero: origins just inside that margin come back, those just past it do not.
TEST(NamedTrails, SegmentWalkWidensTheBoxBy1000Metres) {
  Trails_t t;
  // The box 0..200 widens to -107173.19..107373.19 and truncates to -107173..107373, edges
  // included. Links 1 and 2 test the west edge, 3 and 4 the north, 5 the south and 6 the east.
  // Rounding the west edge down instead would give -107174 and let link 2 in.
  t.Add("m.db", Trail(1, 0, 200, 0, 200, "one") + Seg(1, 7, 1, 100, -107173) + Seg(1, 7, 2, 100, -107174) +
                    Seg(1, 7, 3, 107373, 100) + Seg(1, 7, 4, 107374, 100) + Seg(1, 7, 5, -107173, 100) +
                    Seg(1, 7, 6, 100, 107374));
  ASSERT_EQ(MDB_init_named_trail(&t.wa), MDB_OK);
  MDB_bbox_type own;
  ASSERT_EQ(MDB_get_trail_bbox(&t.wa, 1, &own), MDB_OK);
  std::vector<uint32_t> links;
  auto visit = [](void* user, MDB_trail_seg_type const* seg) {
    static_cast<std::vector<uint32_t>*>(user)->push_back(seg->link_id);
    return true;
  };
  ASSERT_EQ(MDB_iterate_trail_segs(&t.wa, 1, visit, &links, &own), MDB_OK);
  // Sorting keeps the check independent of the order in which the walk delivers the segments.
  std::sort(links.begin(), links.end());
  EXPECT_EQ(links, (std::vector<uint32_t>{1, 3, 5}));
}

TEST(NamedTrails, InformationNamesAndIcons) {
  Trails_t t;
  std::string const long_name(200, 'n');
  // 149 letters and one two-byte character make 151 bytes. A cut at 150 would split that
  // character, so it is dropped whole and 149 letters remain.
  std::string const cut_name = std::string(149, 'c') + "\xC3\xA9";
  t.Add("i.db", Trail(1, 0, 1, 0, 1, long_name) + Trail(2, 0, 1, 0, 1, cut_name) +
                    "INSERT INTO trails(id, name) VALUES(3, NULL);");
  ASSERT_EQ(MDB_init_named_trail(&t.wa), MDB_OK);
  MDB_trail_type info;
  ASSERT_EQ(MDB_get_trail_info(&t.wa, 1, &info), MDB_OK);
  // The length is that of the stored name, 200, although only 150 bytes of it are copied; a caller
  // sees from the difference that the name was cut.
  EXPECT_EQ(info.name_length, 200u);
  EXPECT_EQ(std::string(info.name), std::string(150, 'n'));
  EXPECT_EQ(info.difficulty, 2u);
  EXPECT_EQ(info.colour, 255u);
  // "About " adds 6 bytes to the 200 of the name.
  EXPECT_EQ(info.description_length, 4u + 200u + 2u);
  ASSERT_EQ(MDB_get_trail_info(&t.wa, 2, &info), MDB_OK);
  EXPECT_EQ(std::string(info.name), std::string(149, 'c'));
  EXPECT_EQ(info.name_length, 151u);
  MDB_trail_type untouched;
  untouched.id = 77;
  // No row has id 9, yet the status is MDB_OK and the id keeps its old value, so the status alone
  // doesn't show that a trail exists.
  ASSERT_EQ(MDB_get_trail_info(&t.wa, 9, &untouched), MDB_OK);
  EXPECT_EQ(untouched.name_length, 0u);
  EXPECT_EQ(untouched.id, 77u);
  ASSERT_EQ(MDB_get_trail_info(&t.wa, 3, &info), MDB_OK);
  EXPECT_EQ(info.name_length, 0u);
  EXPECT_STREQ(info.name, "");

  uint32_t length = 0;
  // A null buffer of size 0 asks for the length, so that a caller can allocate before the second
  // call.
  ASSERT_EQ(MDB_get_trail_icon(&t.wa, 1, nullptr, 0, &length), MDB_OK);
  EXPECT_EQ(length, 5u);
  unsigned char icon[5] = {};
  EXPECT_EQ(MDB_get_trail_icon(&t.wa, 1, icon, 4, &length), MDB_NO_ROOM);
  ASSERT_EQ(MDB_get_trail_icon(&t.wa, 1, icon, 5, &length), MDB_OK);
  EXPECT_EQ(icon[4], 5);
  EXPECT_EQ(MDB_get_trail_icon(&t.wa, 0, icon, 5, &length), MDB_FAIL);

  char small[4];
  // Three bytes fit before the terminator, but the third would be the first half of a two-byte
  // character, so the copy stops after "ab". The result is the full source length, 4.
  EXPECT_EQ(copy_sql_string(small, sizeof small, "ab\xC3\xA9"), 4u);
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(copy_sql_string(small, sizeof small, nullptr), 0u);
}

// A damaged name (a continuation byte where a character starts, as a fuzzed database gave)
// is copied byte by byte; only a copy into no room at all is a broken precondition.
TEST(NamedTrailsDeathTest, DamagedTextsCopyAndAZeroSizeIsABrokenPrecondition) {
  char small[4];
  // The literals are split because a hex escape takes in every hex digit that follows, and "a" and
  // "b" are hex digits.
  EXPECT_EQ(copy_sql_string(small, sizeof small, "\x80" "a\xBF" "b"), 4u);
  EXPECT_STREQ(small, "\x80" "a\xBF");
  // The statement runs in a child process, so its abort doesn't end the test run; the empty
  // pattern accepts any message.
  EXPECT_DEATH(copy_sql_string(small, 0, "a"), "");
}

TEST(NamedTrails, DamagedDatabasesGiveStatusCodes) {
  Trails_t t;
  std::string const meta =
      "CREATE TABLE talvex_metadata(database_class); INSERT INTO talvex_metadata VALUES(13);";
  // No tables at all; text where numbers belong and blobs where texts belong.
  t.Register(t.Make("empty.db", meta));
  // SQLite lets untyped columns hold any kind of value, so this trails table has every column but
  // unusable contents, while trail_segs lacks all columns except trail_id.
  t.Register(t.Make("odd.db", meta +
                                  "CREATE TABLE trails(id, min_lat, max_lat, min_lon, max_lon, difficult, color, name,"
                                  " description, icon); INSERT INTO trails VALUES('x', 'a', 'b', 'c', 'd', 'e', 'f',"
                                  " x'ff80', 5, 'text');"
                                  "CREATE TABLE trail_segs(trail_id TEXT); INSERT INTO trail_segs VALUES('q');"));
  // Opening succeeds despite the missing tables; the damage shows later, call by call. empty.db is
  // slot 0 and odd.db slot 1.
  ASSERT_EQ(MDB_init_named_trail(&t.wa), MDB_OK);
  MDB_bbox_type box;
  box.south = -10, box.west = -10, box.north = 10, box.east = 10;
  scposn_type here;
  uint32_t keys[4];
  uint32_t count = 0;
  EXPECT_EQ(MDB_find_named_trail_ids(&t.wa, &box, &here, keys, 4, &count), MDB_OK);  // the second's trails ran
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(MDB_find_trails_by_name(&t.wa, "%", keys, 4, &count), MDB_OK);
  EXPECT_EQ(MDB_find_trails_by_link(&t.wa, 1, 2, 3, 4, keys, 4, &count), MDB_FAIL);  // no trail_segs columns
  MDB_trail_type info;
  EXPECT_EQ(MDB_get_trail_info(&t.wa, 0, &info), MDB_FAIL);  // no trails table in slot 0
  EXPECT_EQ(MDB_get_trail_info(&t.wa, 1u << 24, &info), MDB_OK);
  MDB_trail_link_type links[2];
  EXPECT_EQ(MDB_find_trail_adjs(&t.wa, &box, 1u << 24, links, 2, &count), MDB_FAIL);
  uint32_t length = 0;
  EXPECT_EQ(MDB_get_trail_icon(&t.wa, 1u << 24, nullptr, 0, &length), MDB_OK);
}

TEST(NamedTrails, TheRegistryBelongsToTheCallingThread) {
  Trails_t t;
  t.Add("a.db", Trail(1, 0, 1, 0, 1, "x"));
  unsigned other = 0;
  // The fixture set its registry for the test's thread only, so the new thread finds no databases.
  // The join comes before the result is read, which keeps the two threads from touching it at
  // once.
  std::thread([&other] {
    MDB_named_trail_wa_type wa;
    other = MDB_init_named_trail(&wa);
  }).join();
  EXPECT_EQ(other, MDB_NONE);
  EXPECT_EQ(MDB_init_named_trail(&t.wa), MDB_OK);
}

}  // namespace unt_named_trails_test
