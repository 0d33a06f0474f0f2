// Side files and global map ids: a side file assembled by hand from the layout (tag, header
// length, packed header, length-prefixed strings) against the builder's bytes and the
// engine's reader; short headers, bad tags, strings past the end; ids packed and unpacked
// by kind against hand-assembled bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FIL_CachedReadFile.h"
#include "MDB_MapIds.h"
#include "MDB_SideFiles.h"
#include "TLX_SideFiles.h"
#include "TLX_TestFolder.h"

namespace unt_side_files_test {

using namespace tlx::mapbuild;

// The file written and opened for reading; the work area as the engine reads it.
struct Read_t {
  tlx::test::TempFolder_t folder{"unt_sid_"};
  std::unique_ptr<fil::FileIntf_t> file;
  MDB_sid_wa wa;
  unsigned status = 0;
  explicit Read_t(Bytes const& bytes) {
    file.reset(new fil::CachedReadFile_t(folder.MakeFile("F.SID", bytes), 4));
    MDB_sid_init_wa(&wa);
    status = mdb_sid_open_wa(file.get(), &wa);
  }
  // The string at the position, or "<status>" on failure.
  std::string String(uint32_t position) {
    char* text = nullptr;
    unsigned const s = mdb_sid_get_header_str(&wa, position, &text);
    std::string const result = s == 0 ? std::string(text) : "<" + std::to_string(s) + ">";
    if (s != 0) { EXPECT_EQ(text, nullptr); }
    std::free(text);
    return result;
  }
};

TEST(UntSideFiles, HandAssembledFileMatchesTheBuilderAndReads) {
  // Tag, header length 28, header: key 0x0102, description at 42, part number at 50,
  // u16 0x0201, byte 3, copyright at 56, u32 0x07060504, u16 0x0908, byte 10, u32
  // 0x0E0D0C0B; then "DESC" (4), "P1" (2), "" (0) as length-prefixed strings.
  Bytes const hand = {'T', 'A', 'L', 'V', 'E', 'X', ' ', 'S', 'I', 'D', 28, 0, 0, 0,
                      0x02, 0x01, 42, 0, 0, 0, 50, 0, 0, 0, 0x01, 0x02, 3, 56, 0, 0, 0,
                      0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 10, 0x0B, 0x0C, 0x0D, 0x0E,
                      4, 0, 0, 0, 'D', 'E', 'S', 'C', 2, 0, 0, 0, 'P', '1', 0, 0, 0, 0};
  SideFile_t spec;
  spec.key = 0x0102;
  spec.description = "DESC";
  spec.partNumber = "P1";
  spec.copyright = "";
  EXPECT_EQ(BuildSideFile(spec), hand);
  Read_t r(hand);
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(r.wa.key, 0x0102);
  EXPECT_EQ(r.wa.desc_pos, 42u);
  EXPECT_EQ(r.wa.part_pos, 50u);
  EXPECT_EQ(r.wa.copyright_pos, 56u);
  EXPECT_EQ(r.wa.hdr_10_lo, 0x01);
  EXPECT_EQ(r.wa.hdr_10_hi, 0x02);
  EXPECT_EQ(r.wa.hdr_12, 3);
  EXPECT_EQ(r.wa.hdr_17, 0x07060504u);
  EXPECT_EQ(r.wa.hdr_21, 0x0908);
  EXPECT_EQ(r.wa.hdr_23, 10);
  EXPECT_EQ(r.wa.hdr_24, 0x0E0D0C0Bu);
  char* text = nullptr;
  ASSERT_EQ(MDB_sid_get_file_description_str(&r.wa, &text), 0u);
  EXPECT_STREQ(text, "DESC");
  std::free(text);
  ASSERT_EQ(MDB_sid_get_part_number_str(&r.wa, &text), 0u);
  EXPECT_STREQ(text, "P1");
  std::free(text);
  // A copyright of 0 bytes is an empty text.
  ASSERT_EQ(MDB_sid_get_copyright_str(&r.wa, &text), 0u);
  EXPECT_STREQ(text, "");
  std::free(text);
  // Counts that reach past the file's end, positions past it.
  EXPECT_EQ(r.String(hand.size() - 4), "");
  EXPECT_EQ(r.String(hand.size() - 3), "<1>");
  EXPECT_EQ(r.String(0x7FFFFFF0), "<1>");
  Bytes longer = hand;
  longer[42] = 5;  // "DESC" claims 5 bytes: still inside the file
  EXPECT_EQ(Read_t(longer).String(42), std::string("DESC\x02", 5));
  longer[42] = 0xFF, longer[45] = 0x7F;
  EXPECT_EQ(Read_t(longer).String(42), "<1>");
}

TEST(UntSideFiles, ShortHeadersAndBadTags) {
  SideFile_t spec;
  spec.headerLength = 12;  // key, two positions, the u16 at 10
  Read_t r(BuildSideFile(spec));
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(r.wa.key, 1);
  EXPECT_EQ(r.String(r.wa.desc_pos), spec.description);
  EXPECT_EQ(r.wa.hdr_10_lo, 0x01);
  EXPECT_EQ(r.wa.hdr_12, 0);
  EXPECT_EQ(r.wa.copyright_pos, 0u);
  EXPECT_EQ(r.wa.hdr_17, 0u);
  EXPECT_EQ(r.wa.hdr_24, 0u);
  // A header that claims more than 28 bytes is read up to 28.
  spec.headerLength = 40;
  Read_t wide(BuildSideFile(spec));
  ASSERT_EQ(wide.status, 0u);
  EXPECT_EQ(wide.String(wide.wa.copyright_pos), spec.copyright);
  EXPECT_EQ(wide.wa.hdr_24, spec.value24);
  spec.badTag = true;
  EXPECT_EQ(Read_t(BuildSideFile(spec)).status, 1u);
  EXPECT_EQ(Read_t(Bytes{'T', 'A', 'L'}).status, 1u);
  EXPECT_EQ(mdb_sid_open_wa(nullptr, &r.wa), 1u);
}

TEST(UntMapIds, PositionKindsAgainstHandAssembledBytes) {
  MDB_bld_tmap_id_input_type in;
  in.map_id = 0x11223344;
  in.feat_ref = 0x55667788;
  in.val_a = 0x12345678;
  in.val_b = 0x9ABCDEF0;
  MDB_tmap_id_type id;
  ASSERT_EQ(MDB_bld_tmap_id(3, &id, &in), 0u);
  std::array<uint8_t, 16> const bytes = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,
                                         3,    0x12, 0x9A, 0,    0x56, 0x34, 0xDE, 0xBC};
  EXPECT_EQ(id.bytes, bytes);
  MDB_bld_tmap_id_input_type out;
  ASSERT_EQ(MDB_extract_tmap_id(&out, &id), 0u);
  EXPECT_EQ(out.map_id, in.map_id);
  EXPECT_EQ(out.feat_ref, in.feat_ref);
  // Rounded down to 256 semicircles.
  EXPECT_EQ(out.val_a, 0x12345600u);
  EXPECT_EQ(out.val_b, 0x9ABCDE00u);
  // Kind 30 is kept as 15, with the low bits of f0.
  in.f[0] = 0x35;
  ASSERT_EQ(MDB_bld_tmap_id(30, &id, &in), 0u);
  EXPECT_EQ(id.bytes[8], 15);
  EXPECT_EQ(id.bytes[11], 0x05);
  ASSERT_EQ(MDB_extract_tmap_id(&out, &id), 0u);
  EXPECT_EQ(out.f[0], 5);
  EXPECT_EQ(out.val_a, 0x12345600u);
  // An unknown kind.
  ASSERT_EQ(MDB_bld_tmap_id(99, &id, &in), 1u);
  std::array<uint8_t, 16> const unknown = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(id.bytes, unknown);
  id.bytes[8] = 99;
  id.bytes[0] = 7;
  EXPECT_EQ(MDB_extract_tmap_id(&out, &id), 1u);
  EXPECT_EQ(out.map_id, 0u);
}

TEST(UntMapIds, EveryKindComesBackFromItsBits) {
  struct Case_t {
    uint8_t kind;
    MDB_bld_tmap_id_input_type in;
  };
  auto make = [](uint8_t kind, uint32_t a, uint32_t b, int32_t ref, std::array<uint8_t, 8> x,
                 std::array<uint8_t, 10> f) {
    Case_t c{kind, {}};
    c.in.map_id = 0x00120034;
    c.in.val_a = a, c.in.val_b = b, c.in.feat_ref = ref;
    std::copy(x.begin(), x.end(), c.in.x);
    std::copy(f.begin(), f.end(), c.in.f);
    return c;
  };
  std::vector<Case_t> const cases = {
      make(18, 0, 0, 0x123456, {}, {}),
      make(13, 0x40000100, 0xC0000200, 77, {}, {}),
      // kind 1: x0 < 32, x1 < 8, x3 < 2, x45, x2 < 16, f0-f3 below 2^28, f4
      make(1, 0, 0, 0x01234567, {17, 6, 9, 1, 0x34, 0xF2, 0, 0}, {1, 2, 3, 4, 1}),
      make(23, 0x123456, 0xABCDEF, -5, {1, 0}, {}),
      make(43, 0x80123456, 0x00AB1234, 0x1011F, {0x78, 0x56, 0x34, 0}, {}),
      make(44, 0x12345600, 0x9ABCDE00, 0, {1, 2, 3, 4, 9}, {}),
      make(45, 0xCAFEF00D, 4, 0x2468, {7}, {}),
      make(45, 0xCAFEF00D, 0x31, 0x2468, {}, {}),
      make(33, 0x1234, 0x0ABCDE00, 0, {0x00, 0x22, 0x11, 0x00, 5, 0, 1, 0}, {1, 0, 1, 0, 0, 0, 0, 0, 1, 3}),
      make(31, 0x1234, 0x0ABCDE00, 0x00345678, {0, 0, 0, 0, 5, 1, 0, 1}, {0, 1, 0, 0, 1, 0, 1, 1, 0, 2}),
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    MDB_tmap_id_type id;
    ASSERT_EQ(MDB_bld_tmap_id(c.kind, &id, &c.in), 0u);
    EXPECT_EQ(id.bytes[8], c.kind);
    MDB_bld_tmap_id_input_type out;
    ASSERT_EQ(MDB_extract_tmap_id(&out, &id), 0u);
    EXPECT_EQ(out.map_id, c.in.map_id);
    EXPECT_EQ(out.val_a, c.kind == 13 ? c.in.val_a & ~0xFFu : c.in.val_a);
    EXPECT_EQ(out.val_b, c.kind == 13 || c.kind == 31 || c.kind == 33 ? (c.in.val_b + 128) & ~0xFFu : c.in.val_b);
    if (c.kind != 33) { EXPECT_EQ(out.feat_ref, c.in.feat_ref); }
    if (c.kind == 33) { EXPECT_EQ(mdb_tmap_id_val_c(out), (mdb_tmap_id_val_c(c.in) + 128) & ~0xFFu); }
    for (int i = 0; i < 8; ++i) {
      bool const valC = (c.kind == 43 || c.kind == 44 || c.kind == 33) && i < 4;
      if (!valC) { EXPECT_EQ(out.x[i], c.in.x[i]) << "x" << i; }
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out.f[i], c.in.f[i]) << "f" << i;
  }
}

}  // namespace unt_side_files_test
