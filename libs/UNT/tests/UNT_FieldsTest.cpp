// Class, local and global fields of extended records, read from bytes placed in a built
// tile's RGN sub-file.
#include <gtest/gtest.h>

#include "MDB_Fields.h"
#include "TLX_MapTileFolder.h"

namespace {

using namespace tlx::mapbuild;

// Opens a plain tile whose RGN sub-file ends with the given bytes; their position.
uint32_t Place(TileFolder_t& folder, Bytes const& bytes) {
  Tile_t t = FullTile("FIELDS", {{0, false, 24, 1}});
  t.mapNumber = 9;
  Built_t built = Build(t);
  auto const at = static_cast<uint32_t>(built.SubFile(".RGN").size());
  built.Patch(".RGN", at, bytes);
  EXPECT_EQ(folder.Open(built), MDB_OK);
  return at;
}

TEST(UntFields, LocalFieldsWithAndWithoutALocalMask) {
  TileFolder_t folder;
  uint32_t const at = Place(folder, {0xAA, 0xBB, 0x03, 0xCC, 0xDD});
  MDB_work_area_tag_type& a = folder.Area();
  MDB_lcl_field_type f;
  mdb_init_lcl_flds(&f, 0);
  // Fields 1 and 2 allowed, no local mask, both one byte (size code 0).
  uint32_t const plain[7] = {0, 0, 0, 0, 0x3, 0, 0};
  uint32_t pos = at;
  ASSERT_EQ(mdb_get_lcl_flds(&a, plain, &pos, &f), MDB_OK);
  EXPECT_EQ(f.style_pos, at);
  EXPECT_EQ(f.clear_pos, at + 1);
  EXPECT_EQ(pos, at + 2);
  // The same fields with a local mask: 0x03 is one byte holding mask 1, field 1 only.
  uint32_t const masked[7] = {0, 0, 0, 0, 0x3 | (1u << 29), 0, 0};
  mdb_init_lcl_flds(&f, 0);
  pos = at + 2;
  ASSERT_EQ(mdb_get_lcl_flds(&a, masked, &pos, &f), MDB_OK);
  EXPECT_EQ(f.style_pos, at + 3);
  EXPECT_EQ(f.clear_pos, 0xFFFFFFFFu);
  EXPECT_EQ(pos, at + 4);
  // Stepping over without a record moves the same way.
  pos = at + 2;
  ASSERT_EQ(mdb_get_lcl_flds(&a, masked, &pos, nullptr), MDB_OK);
  EXPECT_EQ(pos, at + 4);
  // Size codes 1, 2 and a variable-size field (code 3: length 2, then 2 bytes).
  TileFolder_t second;
  uint32_t const b = Place(second, {1, 2, 1, 2, 3, 0x05, 9, 9, 7});
  uint32_t const sized[7] = {0, 0, 0, 0, 0x7, 0x1 | 0x2 << 2 | 0x3 << 4, 0};
  mdb_init_lcl_flds(&f, 2);
  pos = b;
  ASSERT_EQ(mdb_get_lcl_flds(&second.Area(), sized, &pos, &f), MDB_OK);
  EXPECT_EQ(f.style_pos, b);
  EXPECT_EQ(f.clear_pos, b + 2);
  EXPECT_EQ(f.alias_pos, b + 5);
  EXPECT_EQ(pos, b + 8);
}

TEST(UntFields, PointTypeOverrideKeepsOnlyKnownPairs) {
  TileFolder_t folder;
  uint32_t const at = Place(folder, {0x45, 0x13, 0x45, 0x0F});
  uint32_t const table[7] = {0, 0, 0, 0, 1u << 5, 0x1, 0};  // field 6, two bytes
  MDB_lcl_field_type f;
  mdb_init_lcl_flds(&f, 4);
  uint32_t pos = at;
  ASSERT_EQ(mdb_get_lcl_flds(&folder.Area(), table, &pos, &f), MDB_OK);
  EXPECT_EQ(f.type_override, 0xFFFF);  // 0x145 subtype 19: not known
  EXPECT_EQ(pos, at + 2);
  ASSERT_EQ(mdb_get_lcl_flds(&folder.Area(), table, &pos, &f), MDB_OK);
  EXPECT_EQ(f.type_override, 0x0F45);
  EXPECT_TRUE(mdb_is_type_override_known(0x0F45));
  EXPECT_FALSE(mdb_is_type_override_known(0x1345));
  EXPECT_TRUE(mdb_is_type_override_known(0x1F35));
  EXPECT_FALSE(mdb_is_type_override_known(0x0038));
}

TEST(UntFields, ClassFields) {
  struct Case_t {
    char const* name;
    uint8_t kind;
    uint16_t type;
    uint8_t subtype;
    Bytes bytes;
    uint8_t cls;
    uint32_t value;
    uint32_t step;
  };
  Case_t const cases[] = {
      {"class 12, two bytes", kMdbClassKindArea, 0x87, 1, {0xA5, 0x34, 0x12}, 12, 0x051234, 3},
      {"class 12, no data", kMdbClassKindArea, 0x87, 4, {0x2A}, 12, 0x2A, 1},
      {"class 10, one byte", kMdbClassKindPoint, 0x109, 3, {0x83, 0x02}, 10, 3 + 64, 2},
      {"class 20, two bytes", kMdbClassKindPoint, 0x13D, 1, {0xA0, 0x34, 0x12}, 20, 0x1234, 3},
      {"class 14, reference", kMdbClassKindPoint, 0x10B, 0, {0x80 | 0x40 | 0x20, 0x07, 0x56, 0x34, 0x12}, 14, 0x123456, 5},
      {"unknown, variable size", kMdbClassKindArea, 0x8D, 0, {0xE0, 0x05, 1, 2}, 1, 0, 4},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    TileFolder_t folder;
    uint32_t const at = Place(folder, c.bytes);
    MDB_aux_info_tag_type aux;
    uint32_t pos = at;
    ASSERT_EQ(mdb_get_class_flds(&folder.Area(), c.kind, c.type, c.subtype, &pos, &aux), MDB_OK);
    EXPECT_EQ(aux.aux_class, c.cls);
    if (c.cls != 1) {
      EXPECT_EQ(aux.data.value.aux_value, c.value);
    }
    EXPECT_EQ(pos, at + c.step);
    pos = at;
    ASSERT_EQ(mdb_get_class_flds(&folder.Area(), c.kind, c.type, c.subtype, &pos, nullptr), MDB_OK);
    EXPECT_EQ(pos, at + c.step);
  }
}

TEST(UntFields, AliasListEndsAtTheEntryWithBit31) {
  // Length 9, own label language 5 with a list; two entries, the first marked last.
  uint32_t const first = 0x1234u | 1u << 22 | 7u << 24 | 1u << 30 | 1u << 31;
  uint32_t const second = 0x5678u | 2u << 24;
  Bytes bytes = {0x13, 0x40 | 5};
  for (uint32_t e : {first, second})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(e >> (8 * i)));
  TileFolder_t folder;
  uint32_t const at = Place(folder, bytes);
  mdb_lcl_alias_info_type info;
  ASSERT_EQ(mdb_get_lcl_alias_info(&folder.Area(), at, 0x111, &info), MDB_OK);
  EXPECT_EQ(info.ali_lang, 5);
  mdb_lcl_alias_type entries[8];
  uint32_t count = 0;
  ASSERT_EQ(mdb_get_lcl_aliases(&folder.Area(), &info, entries, 8, &count), MDB_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(entries[0].al_lbl, 0x111u);
  EXPECT_EQ(entries[0].al_lang, 5);
  EXPECT_EQ(entries[1].al_lbl, 0x1234u);
  EXPECT_EQ(entries[1].al_kind, 1);
  EXPECT_EQ(entries[1].al_lang, 7);
  EXPECT_EQ(entries[1].al_flag, 0xFF);
  EXPECT_EQ(mdb_get_lcl_aliases(&folder.Area(), &info, entries, 8, &count), MDB_NONE);
}

TEST(UntFields, IndexWidthsAndGlobalFields) {
  EXPECT_EQ(mdb_get_ndx_fld_sz(0), 0);
  EXPECT_EQ(mdb_get_ndx_fld_sz(256), 1);
  EXPECT_EQ(mdb_get_ndx_fld_sz(257), 2);
  EXPECT_EQ(mdb_get_ndx_fld_sz(65537), 3);
  EXPECT_EQ(mdb_get_ndx_fld_sz(0x1000001), 4);
  uint32_t const table[7] = {0, 0, 0, 0x3 | 0x1 << 2 | 0x2 << 4, 0, 0, 0};
  uint32_t pos = 100;
  EXPECT_EQ(mdb_get_gbl_flds(nullptr, table, &pos), MDB_OK);
  EXPECT_EQ(pos, 106u);
}

}  // namespace
