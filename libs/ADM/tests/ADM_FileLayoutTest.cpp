// The fixed parts of the file: list header arithmetic, text fields, the version and
// checksum checks, and the bounds that a damaged file must not get past.
#include <gtest/gtest.h>

#include "ADM_Exception.h"
#include "ADM_FileLayout.h"
#include "ADM_FileReader.h"
#include "ADM_FileWriter.h"
#include "ADM_TestSupport.h"
#include "BASE_Exception.h"

namespace adm_file_layout_test {

using adm_test::Bytes;

// Checks the fixed layout of ADM files by writing small ones, patching bytes or 32-bit values in
// them and reading them again. Tests of damaged files start from the bytes of WaypointFile and
// call adm_test::Refresh after a patch when something other than the checksum is to decide the
// outcome. Read puts a new database into the member db before it parses, so Waypoints then counts
// what that one file left behind, even if Read threw. Waypoints dereferences db, so a Read or an
// assignment to db must come first.
class AdmLayoutTest : public ::testing::Test {
 protected:
  // A user-waypoint file of two waypoints written by the library.
  Bytes WaypointFile() {
    // This local db hides the member of the same name, so making the sample file leaves the
    // database under test alone.
    auto db = adm_test::NewDatabase();
    db->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"ONE")), gdb::Waypoint_t(geo::Position_t(10, 20)));
    db->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"TWO")), gdb::Waypoint_t(geo::Position_t(30, 40)));
    {
      // The inner block ends the file object's life before ReadFile opens the same path.
      fil::File_t file(folder.PathOf("w.wpt"), fil::FileIntf_t::eOpenForReadWriteCreate);
      adm_test::CountingProgress_t progress;
      adm::FileWriter_t(*db).WriteUserWaypoints(file, progress);
    }
    return folder.ReadFile("w.wpt");
  }
  // Reads the bytes into a new database; the database is kept for the checks.
  void Read(Bytes const& bytes) {
    folder.MakeFile("r.adm", bytes);
    db = adm_test::NewDatabase();
    fil::File_t file(folder.PathOf("r.adm"), fil::FileIntf_t::eOpenForRead);
    adm_test::CountingProgress_t progress;
    adm::FileReader_t(*db).Read(file, progress);
  }
  std::size_t Waypoints() const {
    std::size_t n = 0;
    for (auto it = db->wpt_begin(); it != db->wpt_end(); ++it) ++n;
    return n;
  }

  tlx::test::TempFolder_t folder{"adm_layout_"};
  std::unique_ptr<gdb::Database_t> db;
};

TEST_F(AdmLayoutTest, WaypointListHeaderOfThreeRecords) {
  adm::DescriptorTable_t table = adm::GetDescriptorTable(adm::theUserWaypointTable);
  for (auto& d : table.Descriptors())
    if (d.Field == 20) d.Width = 5;
  ASSERT_EQ(table.Descriptors().size(), 10u);
  // The nine other fields add up to 24 bytes, so a name width of 5 gives 29 bytes per record.
  ASSERT_EQ(table.GetDataSize(), 29u);
  const adm::WptListHeaderRecord_t header(15, table, 3);
  // The length counts from the start of the list header: 22 bytes of header, 10 descriptors of 4
  // bytes and 3 records of 29 bytes, 22 + 40 + 87 = 149. The two offsets count from the start of
  // the file: 15 + 22 = 37 and 37 + 40 = 77.
  EXPECT_EQ(header.ListLength, 149u);
  EXPECT_EQ(header.TableOffset, 37u);
  EXPECT_EQ(header.FirstRecordOffset, 77u);
  EXPECT_EQ(header.DescriptorCount, 10u);
  EXPECT_EQ(header.RecordCount, 3u);
}

TEST_F(AdmLayoutTest, DescriptorTablesOfTheWriter) {
  auto fields = [](adm::DescriptorTableName_t name) {
    std::vector<int> out;
    const adm::DescriptorTable_t table = adm::GetDescriptorTable(name);
    for (auto const& d : table.Descriptors()) out.push_back(d.Field);
    return out;
  };
  EXPECT_EQ(fields(adm::theProximityWaypointTable).size(), 20u);
  std::vector<int> route = fields(adm::theProximityWaypointTable);
  // Field 100 is the one difference between the two tables. The vectors are compared whole, so the
  // order of the other 19 fields must match too.
  route.erase(std::find(route.begin(), route.end(), 100));
  EXPECT_EQ(fields(adm::theRouteWaypointTable), route);
  EXPECT_EQ(fields(adm::theTrackPointTable), (std::vector<int>{500, 501, 502, 503, 504, 505}));
  // A table name without a table ends the process instead of throwing; the empty pattern accepts
  // any message.
  EXPECT_DEATH(adm::GetDescriptorTable(adm::DescriptorTableName_t(6)), "");
}

TEST_F(AdmLayoutTest, TextFields) {
  {
    fil::File_t file(folder.PathOf("t.bin"), fil::FileIntf_t::eOpenForReadWriteCreate);
    adm::WriteFixedSizeString(file, L"ignored", 0);     // nothing
    adm::WriteFixedSizeString(file, L"Seven!!", 10);    // 7 bytes and 3 NULs
    adm::WriteFixedSizeString(file, L"Fill", 4);        // no NUL
    adm::WriteFixedSizeString(file, L"Longer", 3);      // cut
  }
  const Bytes bytes = folder.ReadFile("t.bin");
  // The explicit length 10 keeps the three NULs, where a plain C string would end after "Seven!!".
  const std::string expected = std::string("Seven!!\0\0\0", 10) + "Fill" + "Lon";
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  fil::File_t file(folder.PathOf("t.bin"), fil::FileIntf_t::eOpenForRead);
  EXPECT_EQ(adm::ReadFixedSizeString(file, 0), L"");
  EXPECT_EQ(adm::ReadFixedSizeString(file, 10), L"Seven!!");
  EXPECT_EQ(adm::ReadFixedSizeString(file, 4), L"Fill");
  EXPECT_EQ(adm::ReadFixedSizeString(file, 3), L"Lon");
  // 0 + 10 + 4 + 3 = 17: a read consumes the whole width, padding included, or the next field
  // would start too early.
  EXPECT_EQ(file.CurrentPosition(), 17u);
}

TEST_F(AdmLayoutTest, EmptyUserWaypointFileHasNameWidthsZero) {
  auto empty = adm_test::NewDatabase();
  {
    fil::File_t file(folder.PathOf("e.wpt"), fil::FileIntf_t::eOpenForReadWriteCreate);
    adm_test::CountingProgress_t progress;
    adm::FileWriter_t(*empty).WriteUserWaypoints(file, progress);
  }
  const Bytes bytes = folder.ReadFile("e.wpt");
  // 15 bytes of file header, 22 of list header, 40 of descriptors, no records and 10 of footer
  // make 87, so the table is written even for an empty list.
  ASSERT_EQ(bytes.size(), 87u);
  EXPECT_EQ(adm_test::Get32(bytes, 2), 77u);           // footer offset
  EXPECT_EQ(adm_test::Get32(bytes, 15 + 18), 0u);      // record count
  // A descriptor is the field number and then the width, two bytes each, so + 2 reaches the low
  // byte of the width.
  EXPECT_EQ(bytes[37 + 3 * 4 + 2], 0);                 // name width (field 20)
  EXPECT_EQ(bytes[37 + 4 * 4 + 2], 0);                 // description width (field 21)
}

TEST_F(AdmLayoutTest, VersionsBelow200AreRead) {
  Bytes bytes = WaypointFile();
  adm_test::Put32(bytes, 11, 199);
  adm_test::Refresh(bytes);
  Read(bytes);
  EXPECT_EQ(Waypoints(), 2u);
  adm_test::Put32(bytes, 11, 200);
  // With the checksum brought up to date, the version alone decides, which the separate exception
  // type confirms.
  adm_test::Refresh(bytes);
  EXPECT_THROW(Read(bytes), adm::VersionMismatch_t);
  EXPECT_EQ(Waypoints(), 0u);
}

TEST_F(AdmLayoutTest, ChecksumCoversEverythingBeforeTheFooter) {
  const Bytes good = WaypointFile();
  const uint32_t footer = adm_test::Get32(good, 2);
  // These places are the header's list offset, the first descriptor and the last byte of the last
  // record. Refresh is left out on purpose, so the stored checksum no longer fits.
  for (uint32_t at : {8u, 40u, footer - 1}) {
    SCOPED_TRACE(at);
    Bytes bad = good;
    bad[at] ^= 0x01;
    EXPECT_THROW(Read(bad), adm::InvalidFileFormat_t);
    EXPECT_EQ(Waypoints(), 0u);
  }
  Bytes sizeChanged = good;
  sizeChanged[footer + 2] = 99;  // the footer's size field is not checked
  Read(sizeChanged);
  EXPECT_EQ(Waypoints(), 2u);
  Bytes offByOne = good;
  adm_test::Put32(offByOne, footer + 6, adm_test::Get32(good, footer + 6) + 1);
  EXPECT_THROW(Read(offByOne), adm::InvalidFileFormat_t);
}

// Offsets and counts that point outside the file, or would read past its end, are refused
// before anything is allocated or stored.
TEST_F(AdmLayoutTest, OffsetsAndCountsOutsideTheFileAreRefused) {
  const Bytes good = WaypointFile();
  const uint32_t footer = adm_test::Get32(good, 2);
  struct Case_t {
    const char* what;
    std::size_t at;
    uint32_t value;
  };
  // Bounds must hold without wrapping: 0x40000000 descriptors of 4 bytes are 2^32 bytes, which is
  // 0 in 32-bit arithmetic. Values with the top bit set are negative when taken as signed offsets.
  const Case_t cases[] = {
      {"footer offset beyond the end", 2, footer + 1000},
      {"footer offset negative", 2, 0x80000000u},
      {"list offset beyond the end", 7, 100000},
      {"list offset negative", 7, 0xFFFFFFF0u},
      {"descriptor table offset negative", 15 + 6, 0x80000000u},
      {"descriptor count beyond the file", 15 + 10, 0x40000000u},
      {"first record offset beyond the end", 15 + 14, 0x7FFFFFF0u},
      {"record count beyond the file", 15 + 18, 0xFFFFFFFFu},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    adm_test::Put32(bad, c.at, c.value);
    adm_test::Refresh(bad);
    EXPECT_THROW(Read(bad), adm::InvalidFileFormat_t);
    EXPECT_EQ(Waypoints(), 0u);
  }
  // A file cut short inside its records (header and footer kept consistent).
  Bytes cut(good.begin(), good.begin() + 60);
  // The 60 bytes kept end inside the descriptor table (37 to 77). The old footer follows directly
  // and the header points to it, so the list's own offsets and counts are what no longer fit.
  adm_test::Put32(cut, 2, 60);
  cut.insert(cut.end(), good.begin() + footer, good.end());
  adm_test::Refresh(cut);
  EXPECT_THROW(Read(cut), adm::InvalidFileFormat_t);
  EXPECT_EQ(Waypoints(), 0u);
  // An empty file and a header alone.
  EXPECT_THROW(Read(Bytes()), adm::InvalidFileFormat_t);
  // The footer offset in this header is 77 + 2 * 27 = 131, far beyond the 15 bytes present.
  EXPECT_THROW(Read(Bytes(good.begin(), good.begin() + 15)), adm::InvalidFileFormat_t);
}

// A failure inside the list takes back what this file had stored; an earlier file read
// by the same reader stays.
TEST_F(AdmLayoutTest, FailureInsideTheListRollsTheFileBack) {
  const Bytes good = WaypointFile();
  Bytes bad = good;
  // The second record's latitude (records of 27 bytes from offset 77) beyond the pole.
  adm_test::Put32(bad, 77 + 27 + 1, (1u << 30) + 1);
  adm_test::Refresh(bad);
  folder.MakeFile("good.wpt", good);
  folder.MakeFile("bad.wpt", bad);
  db = adm_test::NewDatabase();
  db->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"KEPT")), gdb::Waypoint_t());
  // KEPT is committed first, so it is not part of the work that the reader takes back.
  db->transaction_complete();
  adm::FileReader_t reader(*db);
  adm_test::CountingProgress_t progress;
  {
    fil::File_t file(folder.PathOf("bad.wpt"), fil::FileIntf_t::eOpenForRead);
    EXPECT_THROW(reader.Read(file, progress), base::except::OutOfRange_t);
  }
  EXPECT_EQ(Waypoints(), 1u);
  // The record of ONE is valid by itself; its absence shows that the whole file was undone and not
  // just the bad record.
  EXPECT_EQ(db->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"ONE"))), db->wpt_end());
  {
    fil::File_t file(folder.PathOf("good.wpt"), fil::FileIntf_t::eOpenForRead);
    reader.Read(file, progress);
  }
  // KEPT, ONE and TWO: the same reader still works after a failed file.
  EXPECT_EQ(Waypoints(), 3u);
}

TEST_F(AdmLayoutTest, WrongTagsAreRefused) {
  const Bytes good = WaypointFile();
  const uint32_t footer = adm_test::Get32(good, 2);
  // The tags are the first bytes of the file header, the list header and the footer. The casts
  // give the braced list a single element type.
  for (std::size_t at : {std::size_t(0), std::size_t(15), std::size_t(footer)}) {
    SCOPED_TRACE(at);
    Bytes bad = good;
    bad[at] = 7;
    adm_test::Refresh(bad);
    EXPECT_THROW(Read(bad), adm::InvalidFileFormat_t);
  }
}

}  // namespace adm_file_layout_test
