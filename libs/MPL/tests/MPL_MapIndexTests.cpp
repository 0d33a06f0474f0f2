// The map index of a family: reading the "Midx" file, its lookups, its writer, the
// process-wide index per family and the lookup of a family's map.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MPL_Exception.h"
#include "MPL_MapIndex.h"
#include "MPL_ProductFixture.h"
#include "TDB_Exception.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "TLX_MapIndexFile.h"
#include "TLX_TestFolder.h"

namespace mpl_map_index_tests {

using namespace tlx::mapbuild;
using Entries_t = std::vector<mpl::MapIndex_t::Entry_t>;

// The name given here is the one OpenError expects back from a failure. Passing {} as indexFile
// makes a family that names no index file at all.
tdb::Family_t FamilyOf(uint16_t id, tdb::Family_t::OptFile_t const& indexFile) {
  return tdb::Family_t(id, L"Index Family", tdb::eBundle, tdb::eLocalFileSystem, {}, indexFile, {}, {}, {});
}

// Copies the entries in the index's own order, so comparing the result with a list checks the sort
// order as well as the content.
Entries_t EntriesOf(mpl::MapIndex_t const& index) { return Entries_t(index.begin(), index.end()); }

// Takes the ids as the index holds them after reading. A product id whose low half is zero in the
// file is therefore written here with 1 in that half.
mpl::MapIndex_t::Entry_t E(uint32_t familyMapId, uint32_t productId, uint32_t mapId) {
  return {familyMapId, mpl::ProductMap_t{productId, mapId}};
}

// An index opened from the bytes as the family's index file.
struct Opened_t {
  // Declared before the index, so it is destroyed after it and the file's folder outlives the
  // index that was read from it.
  tlx::test::TempFolder_t folder{"mpl_midx_"};
  mpl::MapIndex_t index;
  // A throwing Open leaves the constructor. The folder is already complete by then and is still
  // destroyed, so a rejected file leaves no Opened_t behind.
  explicit Opened_t(Bytes const& bytes) { index.Open(FamilyOf(0x51, folder.MakeFile("F.MDX", bytes))); }
};

// Turns the outcome into text: the message of a bad installation, or a marker if the bytes were
// accepted. Other exception types pass through and fail the calling test.
std::wstring OpenError(Bytes const& bytes) {
  try {
    Opened_t opened(bytes);
  } catch (tdb::BadProductInstallation_t const& error) {
    EXPECT_EQ(error.ProductName(), L"Index Family");
    return error.Message();
  }
  return L"(opened)";
}

// The bytes are written out by hand so that the reader is checked without relying on
// BuildMapIndexFile. Numbers are little-endian: 01 00 21 00 is product 0x00210001.
TEST(MplMapIndex, AHandAssembledFileReadsAsItsTableSays) {
  // Header: "Midx", version 7 (not checked), record size 12, count 4; then four records
  // and four bytes of a fifth, cut short.
  Bytes const bytes = {
      'M', 'i', 'd', 'x', 0x07, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
      0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x21, 0x00, 0x90, 0x00, 0x00, 0x00,  // 5 -> 0x210001 / 0x90
      0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x02, 0x01, 0x00, 0x00,  // 2 -> 0x2C0000 / 0x102
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,  // product 0: skipped
      0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x22, 0x00, 0x10, 0x00, 0x00, 0x00,  // 5 -> 0x220007 / 0x10
      0x09, 0x00, 0x00, 0x00,                                                   // cut short
  };
  Opened_t opened(bytes);
  EXPECT_TRUE(opened.index.IsOpen());
  // Sorted by family map id, then by map id: of the two entries for 5, map 0x10 precedes 0x90
  // although its product id is the larger. Product 0x002C0000 has come out as 0x002C0001.
  EXPECT_EQ(EntriesOf(opened.index),
            (Entries_t{E(2, 0x002C0001, 0x102), E(5, 0x00220007, 0x10), E(5, 0x00210001, 0x90)}));
  // Two entries share id 5, and find must give the first of them, because FindMapInFamily is
  // expected to settle on that one too.
  mpl::MapIndex_t::iterator const five = opened.index.find(5);
  ASSERT_NE(five, opened.index.end());
  EXPECT_EQ(five->second, (mpl::ProductMap_t{0x00220007, 0x10})) << "the smaller map id";
  EXPECT_EQ(opened.index.find(3), opened.index.end()) << "product 0 was skipped";
  EXPECT_EQ(opened.index.find(9), opened.index.end()) << "the cut record was dropped";
  // 4 lies between the held ids 2 and 5, so a search that stops at the next greater id without
  // comparing it would wrongly return the entry for 5.
  EXPECT_EQ(opened.index.find(4), opened.index.end());
}

// The record size acts as a lower bound: 11 is refused, while 12 and 40 are accepted. With 40 the
// records still lie 12 bytes apart and the one entry is read correctly, so the stated size is not
// used as the stride.
TEST(MplMapIndex, HeaderChecks) {
  MapIndexFile_t file;
  file.records = {{1, 0x00510001, 11}};
  struct Case_t {
    char const* what;
    uint32_t magic;
    uint32_t recordSize;
    wchar_t const* error;  // null: opens with the one record
  } const cases[] = {
      {"record size 11", 0x7864694D, 11, L"Invalid record size in map index file: "},
      {"record size 0", 0x7864694D, 0, L"Invalid record size in map index file: "},
      {"record size 12", 0x7864694D, 12, nullptr},
      {"record size 40, records still 12 bytes", 0x7864694D, 40, nullptr},
      {"wrong magic", 0x7864696D, 12, L"Invalid cookie (2019846509) in index file: "},
  };
  for (Case_t const& c : cases) {
    // The wrong magic differs from the right one in a single letter, 'm' for 'M', so the check is
    // case-sensitive. The message prints the value in decimal: 0x7864696D is 2019846509.
    file.magic = c.magic;
    file.recordSize = c.recordSize;
    Bytes const bytes = BuildMapIndexFile(file);
    if (c.error == nullptr) {
      Opened_t opened(bytes);
      EXPECT_EQ(EntriesOf(opened.index), (Entries_t{E(1, 0x00510001, 11)})) << c.what;
    } else {
      std::wstring const message = OpenError(bytes);
      // rfind with position 0 is a test for a prefix. What follows the prefix is left unchecked
      // apart from the closing line break.
      EXPECT_EQ(message.rfind(c.error, 0), 0u) << c.what;
      EXPECT_EQ(message.back(), L'\n') << c.what;
    }
  }
  // With no bytes to read, the cookie counts as 0, so an empty file fails the magic check and not
  // the opening of the file.
  EXPECT_EQ(OpenError({}).rfind(L"Invalid cookie (0) in index file: ", 0), 0u) << "an empty file";
}

TEST(MplMapIndex, HeaderWithoutRecordsGivesAnIndexThatIsNotOpen) {
  // Open does not throw for a header without records. IsOpen therefore tells whether there are
  // entries, not whether a file was read.
  Opened_t opened(BuildMapIndexFile(MapIndexFile_t{}));
  EXPECT_FALSE(opened.index.IsOpen());
  EXPECT_EQ(opened.index.begin(), opened.index.end());
  MapIndexFile_t only;
  only.records = {{1, 0, 5}, {2, 0, 6}};  // every record of product 0
  // Both records are skipped for their product 0, which leaves the same state as a file without
  // records.
  EXPECT_FALSE(Opened_t(BuildMapIndexFile(only)).index.IsOpen());
}

TEST(MplMapIndex, TheRecordCountReservesNoMoreThanTheFileHolds) {
  MapIndexFile_t file;
  file.records = {{1, 0x00510001, 1}, {2, 0x00510001, 2}, {3, 0x00510001, 3}};
  // Two claims are far above the real three records and two are below. The three are read in every
  // case, so the count neither ends the reading early nor extends it.
  for (int64_t const claim : {int64_t(1) << 31, int64_t(0xFFFFFFFF), int64_t(0), int64_t(1)}) {
    file.recordCount = claim;
    Opened_t opened(BuildMapIndexFile(file));
    EXPECT_EQ(opened.index.size(), 3u) << claim;
    // The bound leaves room for a vector's normal growth to three entries, but not for a
    // reservation made from a claim such as 0x80000000.
    EXPECT_LE(opened.index.capacity(), 8u) << claim;
  }
}

TEST(MplMapIndex, MissingNameOrUnreadableFileIsABadInstallation) {
  // One index serves both failures, so the second Open also shows that a failed one leaves the
  // object usable.
  mpl::MapIndex_t index;
  try {
    index.Open(FamilyOf(0x51, {}));
    ADD_FAILURE() << "no index file named";
  } catch (tdb::BadProductInstallation_t const& error) {
    EXPECT_EQ(error.Message(), L"TDB Family with unknown index file");
    // No name is known, so there is no path to report. The second failure below does have one and
    // puts it into its message.
    EXPECT_EQ(error.Path(), L"");
  }
  tlx::test::TempFolder_t folder("mpl_midx_");
  std::wstring const missing = folder.PathOf("NONE.MDX");
  try {
    index.Open(FamilyOf(0x51, missing));
    ADD_FAILURE() << "no file";
  } catch (tdb::BadProductInstallation_t const& error) {
    EXPECT_EQ(error.Message(), L"Failed to open index file: " + missing + L"\n");
  }
}

TEST(MplMapIndex, WrittenIndexIsTheBuildersFileAndReadsBack) {
  mpl::MapIndex_t written;
  // Inserted out of order on purpose. The two entries for id 3 also share map id 8 and differ in
  // the product alone.
  for (auto const& e : {E(9, 0x00510002, 4), E(3, 0x00510001, 8), E(9, 0x00510001, 2), E(3, 0x00520001, 8)})
    written.insert(e);
  EXPECT_EQ(EntriesOf(written).front().first, 3u);
  // Map 2 went in after map 4 and is still found first: insert keeps the order itself, without
  // waiting for a later sort.
  EXPECT_EQ(written.find(9)->second, (mpl::ProductMap_t{0x00510001, 2}));
  tlx::test::TempFolder_t folder("mpl_midx_");
  std::wstring const path = folder.PathOf("W.MDX");
  written.WriteMdxFile(path);
  MapIndexFile_t table;
  // The table is filled by walking the index, so the comparison below checks the header and record
  // layout byte by byte. The order is checked by the lines above.
  for (auto const& [id, map] : written) table.records.push_back({id, map.productId, map.mapId});
  EXPECT_EQ(folder.ReadFile("W.MDX"), BuildMapIndexFile(table));
  mpl::MapIndex_t read;
  read.Open(FamilyOf(0x51, path));
  EXPECT_EQ(EntriesOf(read), EntriesOf(written));
  // Entries held before are merged by the sort.
  read.Open(FamilyOf(0x51, path));
  // Opening again without Close adds to what is held: 4 entries and the same 4 again make 8, and
  // equal entries are not merged into one.
  EXPECT_EQ(read.size(), 8u);
  EXPECT_EQ(read.find(3)->second.mapId, 8u);
  // Close drops the entries and also sets the family id back to 0.
  read.Close();
  EXPECT_FALSE(read.IsOpen());
  EXPECT_EQ(read.FamilyId(), 0);
}

// The index is sorted by family map id, so a search by product and map has to go through a range
// entry by entry. It returns the end of the range it was given when nothing matches.
TEST(MplMapIndex, FindByMappedListsEveryIdOfOneProductMap) {
  mpl::MapIndex_t index;
  for (auto const& e : {E(1, 0x00510001, 7), E(2, 0x00510002, 7), E(3, 0x00510001, 7), E(4, 0x00510001, 8)})
    index.insert(e);
  mpl::ProductMap_t const wanted{0x00510001, 7};
  std::vector<uint32_t> ids;
  // The search resumes one past the last hit. Starting at the hit itself would return the same
  // entry for ever.
  for (auto it = mpl::MapIndex_t::find_by_mapped(index.begin(), index.end(), wanted); it != index.end();
       it = mpl::MapIndex_t::find_by_mapped(it + 1, index.end(), wanted)) {
    ids.push_back(it->first);
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3}));
  // The match for map 8 is the fourth entry, outside the first two, so the answer is the end of
  // the range passed in and not index.end().
  EXPECT_EQ(mpl::MapIndex_t::find_by_mapped(index.begin(), index.begin() + 2, {0x00510001, 8}), index.begin() + 2);
  // The map id is compared before the product id: 1 < 2 decides, although product 5 is greater
  // than product 1.
  EXPECT_TRUE((mpl::ProductMap_t{5, 1} < mpl::ProductMap_t{1, 2}));
  // Read as signed, 0xFFFFFFFF would be -1 and sort before 1.
  EXPECT_FALSE((mpl::ProductMap_t{1, 0xFFFFFFFF} < mpl::ProductMap_t{5, 1})) << "unsigned map ids";
}

// Families in the product directory while it lives, and the process-wide index emptied.
struct Directory_t {
  tlx::test::TempFolder_t folder{"mpl_midx_"};
  mpl_product_fixture::Products_t products{{}};
  // A family left loaded by an earlier test would be answered from memory without reading this
  // test's file, so the index starts out empty.
  Directory_t() { mpl::MapIndex(0); }
  // The body runs before the members are destroyed, so the index lets go of its family while the
  // folder and the products still exist.
  ~Directory_t() { mpl::MapIndex(0); }
  // Gives the family one product, numbered with the family id in the high half and 1 in the low
  // half: 0x61 becomes 0x00610001. Returns the file's path, or an empty string if the family names
  // none.
  std::wstring Add(uint16_t id, tdb::Family_t::OptFile_t const& file) {
    tdb::ProductDir().AddProduct(FamilyOf(id, file), tdb::Product_t(static_cast<uint32_t>(id) << 16 | 1));
    return file.IsKnown() ? file.Value() : std::wstring();
  }
  // The file name carries the id in decimal, so family 0x62 has F98.MDX. A test that replaces a
  // file on disk has to use that name.
  std::wstring AddWithRecords(uint16_t id, std::vector<MapIndexRecord_t> const& records) {
    MapIndexFile_t file;
    file.records = records;
    return Add(id, folder.MakeFile("F" + std::to_string(id) + ".MDX", BuildMapIndexFile(file)));
  }
};

TEST(MplMapIndexOfFamily, LoadsOneFamilyAtATime) {
  Directory_t d;
  d.AddWithRecords(0x61, {{1, 0x00610001, 10}});
  d.AddWithRecords(0x62, {{1, 0x00620001, 20}, {2, 0x00620001, 21}});
  d.Add(0x63, {});
  d.Add(0x64, d.folder.PathOf("MISSING.MDX"));
  {
    // The block ends this reference before the next family is asked for.
    mpl::MapIndexRef_t const index = mpl::MapIndex(0x61);
    EXPECT_EQ(index->FamilyId(), 0x61);
    EXPECT_EQ(EntriesOf(*index), (Entries_t{E(1, 0x00610001, 10)}));
    EXPECT_EQ(mpl::MapIndex(0x61).get(), index.get()) << "the loaded family shares the index";
  }
  EXPECT_EQ(mpl::MapIndex(0x62)->size(), 2u);
  // Replaced on disk: not read again while the family stays loaded.
  MapIndexFile_t replaced;
  replaced.records = {{5, 0x00620001, 50}};
  // 98 is 0x62, so this overwrites the file the loaded family came from. The size stays 2 below,
  // where the new file would give 1.
  d.folder.MakeFile("F98.MDX", BuildMapIndexFile(replaced));
  EXPECT_EQ(mpl::MapIndex(0x62)->size(), 2u);
  // 0x63 names no file and 0x64 names one that does not exist. Neither throws here, unlike
  // MapIndex_t::Open: the result is an empty index that still carries the requested family id.
  for (uint16_t const empty : {0x63, 0x64}) {
    mpl::MapIndexRef_t const index = mpl::MapIndex(empty);
    EXPECT_FALSE(index->IsOpen()) << empty;
    EXPECT_EQ(index->FamilyId(), empty);
  }
  EXPECT_EQ(EntriesOf(*mpl::MapIndex(0x62)), (Entries_t{E(5, 0x00620001, 50)})) << "read after another family";
  mpl::MapIndexRef_t const none = mpl::MapIndex(0);
  EXPECT_FALSE(none->IsOpen());
  EXPECT_EQ(none->FamilyId(), 0);
}

// An unknown family and an unreadable file leave different states behind, seen by asking again
// after each failure.
TEST(MplMapIndexOfFamily, UnknownFamilyAndBrokenFile) {
  Directory_t d;
  d.AddWithRecords(0x65, {{1, 0x00650001, 10}});
  MapIndexFile_t broken;
  broken.recordSize = 4;
  d.Add(0x66, d.folder.MakeFile("BROKEN.MDX", BuildMapIndexFile(broken)));
  mpl::MapIndex(0x65);
  try {
    // 0x1234 is 4660, the number in the message.
    mpl::MapIndex(0x1234);
    ADD_FAILURE() << "no such family";
  } catch (tdb::BadProductInstallation_t const&) {
    ADD_FAILURE() << "the wrong error";
  } catch (tdb::Exception_t const& error) {
    EXPECT_EQ(error.Message(), L"Looking for Family ID: 4660");
  }
  EXPECT_EQ(mpl::MapIndex(0x65)->size(), 1u);  // the failed request emptied the index
  // The broken header throws on the first request but not on the second, because the family id was
  // kept. A caller that tries again gets an empty index and no error.
  EXPECT_THROW(mpl::MapIndex(0x66), tdb::BadProductInstallation_t);
  mpl::MapIndexRef_t const again = mpl::MapIndex(0x66);  // the family was kept: no second read
  EXPECT_FALSE(again->IsOpen());
  EXPECT_EQ(again->FamilyId(), 0x66);
}

// Catches the library's map exception alone. An unknown family raises tdb::Exception_t, which
// would pass through, so the test below handles that case itself.
std::wstring FindError(uint16_t family, unsigned map) {
  try {
    mpl::FindMapInFamily(family, map);
  } catch (mpl::MapException_t const& error) {
    return error.Message();
  }
  return L"(found)";
}

TEST(MplMapIndexOfFamily, FindMapInFamily) {
  Directory_t d;
  d.AddWithRecords(0x67, {{7, 0x00670002, 70}, {7, 0x00670001, 71}, {8, 0x00670001, 80}});
  d.Add(0x68, {});
  // Family map id 7 has two maps, and map 70 wins over 71 by its smaller map id, although its
  // product id is the larger.
  EXPECT_EQ(mpl::FindMapInFamily(0x67, 7), (mpl::ProductMap_t{0x00670002, 70}));
  EXPECT_EQ(mpl::FindMapInFamily(0x67, 8), (mpl::ProductMap_t{0x00670001, 80}));
  EXPECT_EQ(FindError(0x67, 9), L"Error finding map in index file.\nFindMapInFamily\nFamily id: 103\nMap id: 9\n");
  // Without an index the line "Error finding map in index file." is absent, which tells a family
  // with no index from one that lacks the map.
  EXPECT_EQ(FindError(0x68, 7), L"FindMapInFamily\nFamily id: 104\nMap id: 7\n") << "no index";
  try {
    mpl::FindMapInFamily(0x69, 1);
    ADD_FAILURE();
  } catch (tdb::Exception_t const& error) {
    // The directory's message has no line break at its end, so the text added by FindMapInFamily
    // follows the 105 directly.
    EXPECT_EQ(error.Message(), L"Looking for Family ID: 105FindMapInFamily\nFamily id: 105\nMap id: 1\n");
  }
}

}  // namespace mpl_map_index_tests
