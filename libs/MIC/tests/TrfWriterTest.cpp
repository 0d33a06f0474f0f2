// The traffic-file writer: strings, country and map-table records, map-info size codings,
// the header written last, and a stream that fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "TLX_TestFolder.h"
#include "TRF_InfoRecords.h"
#include "TRF_Writer.h"

namespace trf_writer_test {

using Bytes = std::vector<unsigned char>;

// The tests keep the writer in an inner block, so it is closed or destroyed, and its bytes are in
// the file, before Read looks at them.
struct Written_t {
  tlx::test::TempFolder_t folder{"mic_trfw_"};
  std::wstring Path() const { return folder.PathOf("OUT.TRF"); }
  Bytes Read() const { return folder.ReadFile("OUT.TRF"); }
};

TEST(TrfWriter, StringsAndTableRecords) {
  Written_t w;
  {
    trf::TRF_Writer_t writer(w.Path());
    writer.WriteString("");
    EXPECT_EQ(writer.GetCurrentSize(), 1u);
    writer.WriteString("ab");
    // Takes seven bytes: the second argument in three, then the first in four, both low byte
    // first.
    writer.WriteMapLocationRecord(0x04030201, 0x0A0B0C, 3);
    EXPECT_EQ(writer.GetCurrentSize(), 1u + 3 + 7);
    writer.Close();
  }
  EXPECT_EQ(w.Read(), (Bytes{0, 'a', 'b', 0, 0x0C, 0x0B, 0x0A, 1, 2, 3, 4}));
}

// A trim that fails leaves its writer to close the file on destruction: what was written
// reaches the file, through the stream's buffer that is still there.
TEST(TrfWriter, DestroyedWithoutCloseKeepsWhatWasWritten) {
  Written_t w;
  {
    trf::TRF_Writer_t writer(w.Path());
    writer.WriteString("kept");
  }
  EXPECT_EQ(w.Read(), (Bytes{'k', 'e', 'p', 't', 0}));
}

TEST(TrfWriter, CountryRecord) {
  trf_cntry_tbl_rec_type c;
  c.extended_country_code = 0x2A, c.location_table_number = 5, c.country_code = 9, c.info_coordinate_bits = 8;
  c.extent[0] = static_cast<int32_t>(0xABCDE000u);  // the top 20 bits are written
  c.extent[3] = 0x00001FFF;                          // nothing of it fits
  c.point_offset = 0x1234, c.point_record_size = 7, c.offset_widths = 0x15;
  c.point_info_offset = 0x11, c.road_info_offset = 0x22, c.area_info_offset = 0x33;
  trf::trf_pckd_trf_hdr_type hdr;
  hdr.bbox_bits = 20, hdr.loc_sect_size = 300, hdr.info_tbl_size = 255;
  Written_t w;
  {
    trf::TRF_Writer_t writer(w.Path());
    EXPECT_EQ(writer.WriteCountryRecord(c, hdr), 29);
    writer.Close();
  }
  Bytes const b = w.Read();
  ASSERT_EQ(b.size(), 29u);
  // Bytes 1 and 2 form the word 0x1E45 = 5 | 9 << 6 | 7 << 10, the coordinate width 8 going in as
  // 7. The first extent gives 0xABCDE, low byte first, and ends in the low half of byte 5. Four
  // extents of 20 bits fill ten bytes, 3 to 12, so the point offset starts at 13.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes{0x2A, 0x45, 0x1E, 0xDE, 0xBC, 0x0A}));
  EXPECT_EQ(Bytes(b.begin() + 13, b.begin() + 17), (Bytes{0x34, 0x12, 7, 0}));
  EXPECT_EQ(Bytes(b.begin() + 25, b.end()), (Bytes{0x15, 0x11, 0x22, 0x33}));
}

TEST(TrfWriter, MapInfoSizeCodings) {
  // The sizes lie on both sides of the four-bit code's limit: 15 is coded as 14, one less, while
  // 16 and 40 take code 15 and an extra byte with the size less 16, so 40 gives 24.
  struct {
    uint8_t link_bits;
    uint16_t flags;  // A and B
    uint32_t size;
    uint32_t code;
    bool extra;
    uint8_t ext;
  } const cases[] = {{112, 0, 15, 14, false, 0}, {120, 0, 16, 15, true, 0}, {188, 31u << 6, 40, 15, true, 24}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.size);
    trf::InfoTableRecord_t record;
    record.flags = 0x02;
    // The 7 in bits 11 to 14 is a stale code that Write has to replace, since the cases expect 14
    // or 15.
    record.map_info_flags = static_cast<uint16_t>(c.flags | 0x8000u | 7u << 11);
    record.map_infos.resize(2);
    trf::trf_pckd_trf_hdr_type hdr;
    hdr.link_id_bits = c.link_bits;
    ASSERT_EQ(record.map_infos[0].GetMapInfoSize(record.map_info_flags, hdr, 3), c.size);
    Bytes bytes;
    trf::BitBuffer_t bits(&bytes);
    record.Write(bits, 100, hdr, 1, 0, 0, 3, false);
    EXPECT_EQ(record.GetRecordLoc(), 100u);
    ASSERT_EQ(bytes.size(), 1 + 2 + (c.extra ? 1u : 0u) + 2 * c.size);
    uint32_t const word = bytes[1] | uint32_t{bytes[2]} << 8;
    EXPECT_EQ((word >> 11) & 0xF, c.code);
    EXPECT_EQ(word & 0x87FF, c.flags | 0x8000u);  // the other bits as they were
    if (c.extra) { EXPECT_EQ(bytes[3], c.ext); }
    std::size_t const first = 3 + (c.extra ? 1 : 0);
    EXPECT_EQ(bytes[first] & 1, 0);             // not the last
    EXPECT_EQ(bytes[first + c.size] & 1, 1);    // the last
  }
}

TEST(TrfWriter, HeaderWrittenLastKeepsTheLength) {
  Written_t w;
  {
    trf::TRF_Writer_t writer(w.Path());
    trf::trf_pckd_trf_hdr_type hdr;
    writer.WriteHeader(hdr);
    Bytes const body(100, 0xEE);
    // Position -1 appends: the body lands behind the 73 bytes of the first header. The second
    // WriteHeader goes back over those bytes and leaves the body alone, so the file ends at 73 +
    // 100 = 173.
    writer.WriteBytes(-1, body.data(), 100);
    hdr.hdr_len = 73, hdr.flags = 0x01020304;
    writer.WriteHeader(hdr);
    writer.Close();
  }
  Bytes const b = w.Read();
  ASSERT_EQ(b.size(), 173u);
  EXPECT_EQ(b[0], 73);
  EXPECT_EQ(Bytes(b.begin() + 69, b.begin() + 74), (Bytes{4, 3, 2, 1, 0xEE}));
}

TEST(TrfWriter, FailedStreams) {
  tlx::test::TempFolder_t folder("mic_trfw_");
  try {
    trf::TRF_Writer_t writer(folder.PathOf("missing/OUT.TRF"));
    FAIL() << "opened";
  } catch (trf::Assert_t const& e) {
    EXPECT_EQ(e.Message(), "Failed to open new TRF file in TRF_Writer_t constructor");
  }
  // The device /dev/full opens but refuses writes as a full disk does. Systems without it stop
  // here, after the failed open has been checked.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  trf::TRF_Writer_t writer(L"/dev/full");
  Bytes const block(1 << 20, 1);
  EXPECT_THROW(writer.WriteBytes(-1, block.data(), static_cast<uint32_t>(block.size())), trf::Assert_t);
  // The failure sticks: the size now reads kNone, and even a one-letter string throws.
  EXPECT_EQ(writer.GetCurrentSize(), trf::kNone);
  EXPECT_THROW(writer.WriteString("x"), trf::Assert_t);
}

}  // namespace trf_writer_test
