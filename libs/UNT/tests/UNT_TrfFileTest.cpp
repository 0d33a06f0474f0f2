// The traffic file: the header (length limit, tag, versions), the offset widths that the
// section sizes call for, country records against bytes assembled by hand, table counts, the
// map table, and cut files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_TrfFile.h"
#include "MPL_HostPort.h"
#include "TLX_TestFolder.h"
#include "TLX_TrfFile.h"

namespace unt_trf_file_test {

namespace trf = tlx::mapbuild::trf;

class TrfFolder_t : public tlx::test::TempFolder_t {
 public:
  TrfFolder_t() : tlx::test::TempFolder_t("unt_trf_"), mHost(new MDB_user_hndl_type_struct) {
    mHost->folder = base::string::FromUtf8(Path().string() + "/");
    TRF_init_work_area(&wa);
  }
  ~TrfFolder_t() {
    if (wa.file != nullptr) TRF_close(&wa);
  }
  TrfFolder_t(TrfFolder_t const&) = delete;
  TrfFolder_t& operator=(TrfFolder_t const&) = delete;

  unsigned Open(trf::Bytes const& bytes) {
    MakeFile("TEST.TRF", tlx::test::Bytes(bytes.begin(), bytes.end()));
    return TRF_open(&wa, "TEST.TRF", mHost.Get());
  }
  TRF_wa_type wa;

 private:
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
};

TEST(TrfFile, HeaderLengthVersionsAndTag) {
  TrfFolder_t folder;
  trf::File_t f;
  f.flags = 0x12345678;
  f.headerLength = 100;
  ASSERT_EQ(folder.Open(trf::Build(f)), MDB_OK);
  EXPECT_EQ(folder.wa.flags, 0x12345678u);  // the 73 bytes, not the 27 after them
  f.headerLength = 69;
  ASSERT_EQ(folder.Open(trf::Build(f)), MDB_OK);
  EXPECT_EQ(folder.wa.flags, 0u);
  EXPECT_EQ(folder.wa.map_table, nullptr);  // map record size 0: no map table
  for (auto [version, status] : {std::pair{0, MDB_FAIL}, std::pair{1, MDB_OK}, std::pair{2, MDB_OK},
                                 std::pair{3, MDB_FAIL}}) {
    f.version = static_cast<uint16_t>(version);
    EXPECT_EQ(folder.Open(trf::Build(f)), status) << version;
  }
  trf::Bytes bad = trf::Build(trf::File_t());
  bad[11] = 'X';
  EXPECT_EQ(folder.Open(bad), MDB_FAIL);
  EXPECT_EQ(TRF_close(&folder.wa), MDB_OK);  // the refused file stayed open
  EXPECT_EQ(folder.Open(trf::Bytes{73}), MDB_FAIL);
}

TEST(TrfFile, OffsetWidths) {
  for (auto [measure, width] : {std::pair{255u, 1u}, std::pair{256u, 2u}, std::pair{0xFFFFu, 2u},
                                std::pair{0x10000u, 3u}, std::pair{0xFFFFFFu, 3u}, std::pair{0x1000000u, 4u}}) {
    EXPECT_EQ(trf_offset_width(measure), width) << measure;
  }
  // The same widths through whole files: the country record grows by two bytes per step.
  TrfFolder_t folder;
  uint32_t sizes[3] = {};
  int i = 0;
  for (uint32_t locations : {255u, 256u, 0x1000000u}) {
    trf::File_t f;
    f.locationDataSize = locations;
    trf::Country_t c;
    c.pointOffset = 0, c.pointSize = 5, c.roadOffset = 20, c.roadSize = 2, c.areaOffset = 30, c.areaSize = 5;
    f.countries = {c};
    ASSERT_EQ(folder.Open(trf::Build(f)), MDB_OK);
    sizes[i++] = folder.wa.country_record_size;
    trf_cntry_tbl_rec_type rec;
    ASSERT_EQ(trf_get_cntry_rec(&folder.wa, &rec), MDB_OK);
    EXPECT_EQ(rec.point_count, 4u);
    EXPECT_EQ(rec.road_count, 5u);
    EXPECT_EQ(rec.area_count, (locations - 30) / 5);  // the last country runs to the section's end
    EXPECT_EQ(rec.road_offset, folder.wa.location_data_offset + 20);
  }
  EXPECT_EQ(sizes[1] - sizes[0], 3u);  // three table offsets one byte wider
  EXPECT_EQ(sizes[2] - sizes[1], 6u);
}

TEST(TrfFile, CountryRecordAssembledByHand) {
  // Header with 24 coordinate bits, location data of 64 bytes at 200, information of 16 bytes,
  // one country record at 73 of 3 + 12 + 9 + 1 + 3 bytes, a map table of two 2-byte records.
  trf::Bytes b(73, 0);
  auto put = [&b](std::size_t at, uint64_t v, unsigned width) {
    for (unsigned i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 73, 2);
  std::string const tag = "TALVEX TRF";
  std::copy(tag.begin(), tag.end(), b.begin() + 2);
  put(12, 2, 2);
  b[21] = 24;
  put(23, 200, 4), put(27, 64, 4), put(41, 190, 4), put(45, 16, 4);
  put(49, 73, 4), put(53, 28, 2), put(55, 28, 4);
  put(59, 101, 4), put(63, 2, 2), put(65, 4, 4);
  b.insert(b.end(), {0xE1, 0x41, 0x5F});                                   // 73: the key
  b.insert(b.end(), {0x01, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x56, 0x34, 0x12});  // extents
  b.insert(b.end(), {0, 8, 0, 16, 4, 0, 24, 10, 0});                     // point, road, area tables
  b.insert(b.end(), {0x24, 1, 2, 3});                                     // widths, information offsets
  b.insert(b.end(), {0xAA, 0xBB, 0xCC, 0xDD});                            // 101: map table
  b.resize(264, 0);
  TrfFolder_t folder;
  ASSERT_EQ(folder.Open(b), MDB_OK);
  EXPECT_EQ(folder.wa.version, 2);
  EXPECT_EQ(folder.wa.country_count, 1);
  ASSERT_EQ(folder.wa.map_count, 2);
  ASSERT_NE(folder.wa.map_table, nullptr);
  EXPECT_EQ(folder.wa.map_table[3], 0xDD);
  trf_cntry_tbl_rec_type rec;
  ASSERT_EQ(trf_get_cntry_rec(&folder.wa, &rec), MDB_OK);
  EXPECT_EQ(rec.extended_country_code, 0xE1);
  EXPECT_EQ(rec.location_table_number, 1);
  EXPECT_EQ(rec.country_code, 0xD);
  EXPECT_EQ(rec.info_coordinate_bits, 24);
  EXPECT_EQ(rec.extent[0], 0x100);
  EXPECT_EQ(rec.extent[1], static_cast<int32_t>(0xFFFFFF00u));
  EXPECT_EQ(rec.extent[2], static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(rec.extent[3], 0x12345600);
  EXPECT_EQ(rec.point_offset, 200u);
  EXPECT_EQ(rec.point_record_size, 8);
  EXPECT_EQ(rec.point_count, 2u);
  EXPECT_EQ(rec.road_count, 2u);
  EXPECT_EQ(rec.area_count, 4u);  // (64 - 24) / 10
  EXPECT_EQ(rec.offset_widths, 0x24);
  EXPECT_EQ(rec.area_info_offset, 3u);
  rec.index = 1;
  EXPECT_EQ(trf_get_cntry_rec(&folder.wa, &rec), MDB_NONE);

  // The writer's bytes for the same file.
  trf::File_t f;
  f.version = 2;
  trf::Country_t c;
  c.extended = 0xE1, c.table = 1, c.country = 0xD, c.infoBits = 24;
  c.extent[0] = 1, c.extent[1] = 0xFFFFFF, c.extent[2] = 0x800000, c.extent[3] = 0x123456;
  c.pointSize = 8, c.roadOffset = 16, c.roadSize = 4, c.areaOffset = 24, c.areaSize = 10;
  c.offsetWidths = 0x24, c.pointInfo = 1, c.roadInfo = 2, c.areaInfo = 3;
  f.countries = {c};
  trf::Bytes const built = trf::Build(f);
  EXPECT_EQ(trf::Bytes(built.begin() + 73, built.begin() + 101), trf::Bytes(b.begin() + 73, b.begin() + 101));
}

TEST(TrfFile, AreaCountsFromTheNextCountry) {
  TrfFolder_t folder;
  trf::Bytes const bytes = trf::SampleFiles()[1];  // 13-bit coordinates, two countries
  ASSERT_EQ(folder.Open(bytes), MDB_OK);
  trf_cntry_tbl_rec_type rec;
  rec.index = 0;
  ASSERT_EQ(trf_get_cntry_rec(&folder.wa, &rec), MDB_OK);
  EXPECT_EQ(rec.area_count, 8u);  // (164 - 100) / 8
  EXPECT_EQ(rec.extent[1], static_cast<int32_t>(0x1FFFu << 19));
  rec.index = 1;
  ASSERT_EQ(trf_get_cntry_rec(&folder.wa, &rec), MDB_OK);
  EXPECT_EQ(rec.country_code, 2);
  EXPECT_EQ(rec.area_count, 5u);  // (300 - 260) / 8
}

// A map table larger than the file (a damaged header) is refused without allocating it.
TEST(TrfFile, MapTablePastTheFileIsRefused) {
  TrfFolder_t folder;
  trf::File_t f;
  f.mapRecordSize = 4;
  f.maps = {{1, 2, 3, 4}};
  trf::Bytes bytes = trf::Build(f);
  ASSERT_EQ(folder.Open(bytes), MDB_OK);
  EXPECT_EQ(folder.wa.map_table[2], 3);
  TRF_close(&folder.wa);
  bytes[63] = 0xFF, bytes[64] = 0xFF;  // record size 65535
  bytes[65] = 0xFF, bytes[66] = 0xFF, bytes[67] = 0xFF, bytes[68] = 0x7F;
  EXPECT_EQ(folder.Open(bytes), MDB_FAIL);
  EXPECT_EQ(folder.wa.map_table, nullptr);
}

TEST(TrfFile, CutFilesGiveStatusCodes) {
  TrfFolder_t folder;
  for (trf::Bytes const& sample : trf::SampleFiles()) {
    for (std::size_t n = 0; n <= sample.size(); ++n) {
      unsigned const s = folder.Open(trf::Bytes(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(n)));
      EXPECT_LE(s, 3u);
      if (s == MDB_OK) {
        for (uint16_t i = 0; i < 3; ++i) {
          trf_cntry_tbl_rec_type rec;
          rec.index = i;
          EXPECT_LE(trf_get_cntry_rec(&folder.wa, &rec), 3u);
        }
      }
      if (folder.wa.file != nullptr) TRF_close(&folder.wa);
    }
  }
}

}  // namespace unt_trf_file_test
