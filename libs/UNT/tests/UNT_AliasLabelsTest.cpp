// Alternate names of extended features: the name of the user's language found in the alias
// list (own label first, kinds 0 and 1 only), and the label readers taking it under the
// alias option.
#include <gtest/gtest.h>

#include <cwchar>

#include "MDB_Fields.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_LocalFields.h"
#include "MDB_Points.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"

namespace unt_alias_labels_test {

using namespace tlx::mapbuild;

struct AliasTile_t {
  TileFolder_t folder;
  uint32_t own = 0, wrongKind = 0, wanted = 0, at = 0;
};

// A tile with three labels and, at the end of its RGN sub-file, an alias field: the own
// label in another language, then an entry of the user's language but kind 2, one of the
// user's language and kind 1 (the last), and whatever languages are asked for.
void Make(AliasTile_t& t, uint8_t ownLanguage, bool withWanted) {
  uint8_t const language = MDB_get_language();
  Tile_t tile = FullTile("ALIAS", {{0, false, 24, 1}});
  LabelSection_t section(9);
  t.own = section.Add("OWN NAME");
  t.wrongKind = section.Add("SHIELD");
  t.wanted = section.Add("LOCAL NAME");
  tile.labelData = section.Data();
  Built_t built = Build(tile);
  t.at = static_cast<uint32_t>(built.SubFile(".RGN").size());
  uint32_t const other = (language + 1u) & 0x3F;
  std::vector<uint32_t> entries = {t.wrongKind | 2u << 22 | uint32_t{language} << 24,
                                   t.wanted | 1u << 22 | (withWanted ? language : other) << 24};
  entries.back() |= 1u << 31;
  Bytes bytes = {static_cast<uint8_t>(((1 + 4 * entries.size()) << 1) | 1), static_cast<uint8_t>(0x40 | ownLanguage)};
  for (uint32_t e : entries)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(e >> (8 * i)));
  built.Patch(".RGN", t.at, bytes);
  ASSERT_EQ(t.folder.Open(built), MDB_OK);
}

TEST(UntAliasLabels, TheNameOfTheUsersLanguage) {
  uint8_t const language = MDB_get_language();
  {
    AliasTile_t t;
    Make(t, (language + 2) & 0x3F, true);
    uint32_t label = 0, index = 9;
    ASSERT_EQ(mdb_get_alias_lang_idx(&t.folder.Area(), t.at, t.own, &label, &index), MDB_OK);
    EXPECT_EQ(label, t.wanted) << "the entry of kind 2 is passed over";
    EXPECT_EQ(index, 2u);
  }
  {
    // The own label in the user's language wins at number 0.
    AliasTile_t t;
    Make(t, language, true);
    uint32_t label = 0, index = 9;
    ASSERT_EQ(mdb_get_alias_lang_idx(&t.folder.Area(), t.at, t.own, &label, &index), MDB_OK);
    EXPECT_EQ(label, t.own);
    EXPECT_EQ(index, 0u);
  }
  {
    // None of the user's language: the label stays, the end of the list is no error.
    AliasTile_t t;
    Make(t, (language + 2) & 0x3F, false);
    uint32_t label = 0, index = 9;
    ASSERT_EQ(mdb_get_alias_lang_idx(&t.folder.Area(), t.at, t.own, &label, &index), MDB_OK);
    EXPECT_EQ(label, t.own);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(mdb_get_alias_lang_idx(&t.folder.Area(), t.at, t.own, nullptr, nullptr), MDB_OK);
    // No field at all.
    ASSERT_EQ(mdb_get_alias_lang_idx(&t.folder.Area(), 0xFFFFFFFF, t.own, &label, &index), MDB_OK);
    EXPECT_EQ(label, t.own);
  }
}

std::wstring Text(wchar_t const* buffer) { return std::wstring(buffer, wcsnlen(buffer, 150)); }

TEST(UntAliasLabels, LabelReadersTakeTheAliasUnderTheOption) {
  AliasTile_t t;
  Make(t, (MDB_get_language() + 2) & 0x3F, true);
  MDB_work_area_tag_type& wa = t.folder.Area();
  wchar_t buffer[151];
  mdb_ual_type_tag area;
  area.lctn = 1u << 16 | kMdbLctnExt | 1;
  area.lbl = t.own;
  area.lcl_flds.alias_pos = t.at;
  ASSERT_EQ(MDB_get_lbl_id_ex(&wa, &area, 0, buffer, sizeof buffer, 0, nullptr), MDB_OK);
  EXPECT_EQ(Text(buffer), L"OWN NAME");
  ASSERT_EQ(MDB_get_lbl_id_ex(&wa, &area, 0, buffer, sizeof buffer, MDB_LBL_ALIAS, nullptr), MDB_OK);
  EXPECT_EQ(Text(buffer), L"LOCAL NAME");
  EXPECT_EQ(area.lbl, t.wanted) << "stored back into the area";
  // A classic area (no extended location) keeps its label.
  mdb_ual_type_tag classic = area;
  classic.lctn = 1u << 16 | 1;
  classic.lbl = t.own;
  ASSERT_EQ(MDB_get_lbl_id_ex(&wa, &classic, 0, buffer, sizeof buffer, MDB_LBL_ALIAS, nullptr), MDB_OK);
  EXPECT_EQ(Text(buffer), L"OWN NAME");
  // An extended point.
  MDB_upnt_type point;
  point.lctn = area.lctn;
  point.lbl = t.own;
  point.pinfo = 0;
  point.lcl_flds.alias_pos = t.at;
  ASSERT_EQ(MDB_get_lbl_id_ex(&wa, &point, 4, buffer, sizeof buffer, MDB_LBL_ALIAS, nullptr), MDB_OK);
  EXPECT_EQ(Text(buffer), L"LOCAL NAME");
}

}  // namespace unt_alias_labels_test
