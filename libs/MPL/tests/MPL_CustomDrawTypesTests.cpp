// The custom draw types of map products: a family's type file opened per product and
// thread through the cache, its drawing records, area stacking orders, point icons and
// descriptions, and the closed instance of a product without one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FIL_Exception.h"
#include "MPL_CustomDrawTypes.h"
#include "MPL_HostPort.h"
#include "MPL_LabelCallbacks.h"
#include "MPL_MapWorkArea.h"
#include "MPL_Exception.h"
#include "MPL_MapFeatures.h"
#include "MPL_ProductFixture.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "TLX_TestFolder.h"
#include "TLX_TypFamily.h"
#include "TLX_TypFile.h"
#include "WIN_Encoding.h"
#include "WIN_ResourceString.h"

namespace mpl_custom_draw_types_tests {

using namespace tlx::mapbuild::typ;

// One area type with a description, one line type, one point type with a 3 x 1 icon of two
// colours, and stacking levels {1, 2} then {3}.
File_t SampleFile() {
  File_t f;
  Bytes area{0x12};  // one day colour, a label block
  Colour(area, 0x204060);
  Bytes const label = LabelBlock({{0, "Lakeside"}});
  area.insert(area.end(), label.begin(), label.end());
  f.areas = {{0x3C, 0, area}};
  Bytes line;
  line.push_back(0x06), line.push_back(0x00);  // one day colour and its width byte
  Colour(line, 0x333333);
  line.push_back(5);
  f.lines = {{0x02, 0, line}};
  Bytes const point = ThreePixelIconPoint();
  f.points = {{0x20, 0, point}};
  f.drawOrder = {{1, 0}, {2, 0}, {0, 0}, {3, 0}};
  f.drawOrderRecordSize = 5;
  return f;
}

std::vector<std::vector<uint16_t>> Types(std::vector<mpl::Filter_t> const& order) {
  std::vector<std::vector<uint16_t>> out;
  for (mpl::Filter_t const& level : order) {
    EXPECT_EQ(level.Clusivity(), mpl::Filter_t::Inclusive);
    std::vector<uint16_t> types;
    for (mpl::FilterElement_t const& e : level) types.push_back(e.Type());
    out.push_back(types);
  }
  return out;
}

struct TypFile_t {
  tlx::test::TempFolder_t folder{"mpl_typ_"};
  std::wstring path;
  explicit TypFile_t(File_t const& file) {
    TypBuilt_t const built = Build(file);
    path = folder.MakeFile("FAMILY.TYP", tlx::test::Bytes(built.bytes.begin(), built.bytes.end()));
  }
};

TEST(MplCustomDrawTypes, AnOpenTypeFileAnswersItsRecordsOrdersIconsAndDescriptions) {
  TypFile_t const file(SampleFile());
  mpl::CustomDrawTypes_t types;
  types.Open(file.path);
  ASSERT_TRUE(types.HasTypeFile());
  EXPECT_EQ(types.CodePage(), 1252);
  EXPECT_TRUE(types.HasAreaZOrder());
  std::vector<mpl::Filter_t> order;
  types.GetAreaRenderZOrder(order);
  EXPECT_EQ(Types(order), (std::vector<std::vector<uint16_t>>{{1, 2}, {3}}));
  types.GetAreaNearestZOrder(order);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(Types(order).front(), (std::vector<uint16_t>{3}));

  MDB_typ_carea_tag_type area;
  ASSERT_TRUE(types.GetAreaInfo(0x3C, 0, area));
  EXPECT_EQ(area.day_colour_1, 0x204060u);
  char text[4];
  ASSERT_TRUE(types.GetDescription(static_cast<unsigned int>(area.label_position), text, sizeof text));
  EXPECT_STREQ(text, "Lak");
  MDB_typ_cline_tag_type line;
  EXPECT_TRUE(types.GetLineInfo(0x02, 0, line));
  EXPECT_FALSE(types.GetLineInfo(0x07, 0, line));  // no such line type: false, no exception
  EXPECT_FALSE(types.GetAreaInfo(0x3D, 0, area));

  mpl::CustomDrawPoint_t point;
  EXPECT_FALSE(point.IsCustomDrawn());
  types.GetPointInfo(0x21, 0, point);
  EXPECT_FALSE(point.IsCustomDrawn());
  types.GetPointInfo(0x20, 0, point);
  ASSERT_TRUE(point.IsCustomDrawn());
  unsigned int width = 0, height = 0;
  point.GetSize(width, height);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 1u);
  unsigned int pixels[3] = {};
  ASSERT_TRUE(types.GetPointSymbol(point, pixels));
  EXPECT_EQ(pixels[1], 0x00FF00u);
  EXPECT_EQ(pixels[0], pixels[2]);
  EXPECT_DEATH((void)types.GetPointSymbol(mpl::CustomDrawPoint_t(), pixels), "");

  types.Close();
  EXPECT_FALSE(types.HasTypeFile());
  types.GetAreaRenderZOrder(order);
  EXPECT_TRUE(order.empty());
  EXPECT_THROW(types.Open(file.path + L".missing"), fil::FileNotFound_t);
}

TEST(MplCustomDrawTypes, AFileWhoseDrawingOrderCannotBeReadStaysClosed) {
  TypBuilt_t const built = Build(SampleFile());
  tlx::test::TempFolder_t folder{"mpl_typ_cut_"};
  // The file ends inside its drawing-order section.
  std::wstring const path = folder.MakeFile(
      "CUT.TYP", tlx::test::Bytes(built.bytes.begin(), built.bytes.begin() + built.drawOrder + 3));
  mpl::CustomDrawTypes_t types;
  EXPECT_THROW(types.Open(path), mpl::MdbException_t);
  EXPECT_FALSE(types.HasTypeFile());
  EXPECT_FALSE(types.HasAreaZOrder());
  // The name as the file system spells it is found whatever the case asked for.
  TypFile_t const file(SampleFile());
  std::wstring lower = file.path;
  lower.replace(lower.size() - 10, 10, L"family.typ");
  types.Open(lower);
  EXPECT_TRUE(types.HasTypeFile());
}

TEST(MplCustomDrawTypes, TheCacheOpensTheFamilysFileOncePerThread) {
  TypFile_t const file(SampleFile());
  uint16_t const familyId = 0x5C01;
  mpl_product_fixture::Installed_t installed{uint32_t{familyId} << 16 | 1, 1};
  mpl_product_fixture::Products_t products{{}};
  tdb::Family_t const family(familyId, L"Drawn Family", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, file.path,
                             {});
  tdb::ProductDir().AddProduct(family, installed.product);
  mpl::CustomDrawTypes_t& first = mpl::CustomDrawTypes(familyId);
  EXPECT_TRUE(first.HasTypeFile());
  EXPECT_EQ(&first, &mpl::CustomDrawTypes(familyId));
  // A map id holds its product in its high 16 bits.
  EXPECT_EQ(&first, &mpl::CustomDrawTypes(static_cast<unsigned int>(familyId) << 16 | 0x1234));
  mpl::CustomDrawTypes_t* other = nullptr;
  bool otherOpen = false;
  std::thread([&] {
    other = &mpl::CustomDrawTypes(familyId);
    otherOpen = other->HasTypeFile();
  }).join();
  EXPECT_NE(other, &first);
  EXPECT_TRUE(otherOpen);
  // A product without a family gets a closed instance.
  mpl::CustomDrawTypes_t& none = mpl::CustomDrawTypes(static_cast<unsigned short>(0x5C7F));
  EXPECT_FALSE(none.HasTypeFile());
  EXPECT_EQ(none.CodePage(), 0);
  EXPECT_FALSE(none.HasAreaZOrder());
  MDB_typ_carea_tag_type area;
  EXPECT_FALSE(none.GetAreaInfo(0x3C, 0, area));
  std::vector<mpl::Filter_t> order{mpl::Filter_t(mpl::Filter_t::Inclusive)};
  none.GetAreaNearestZOrder(order);
  EXPECT_TRUE(order.empty());
  tdb::ProductDir().RemoveProduct(installed.product.ProductId());
}

// The engine's generic label of an unnamed feature: the description of the family's type
// file when the type's drawing record has one (in the file's code page, cut to the buffer),
// else the string table's generic label of the type (in the system's code page).
TEST(MplCustomDrawTypes, AGenericLabelIsTheTypeFilesDescriptionWhenItHasOne) {
  uint16_t const familyId = 0x5C02;
  TypFamily_t const family(familyId, SampleFile());
  MDB_user_hndl_type_struct host;
  host.family_id = familyId;
  mpl::MapWorkArea_t tile;
  tile.WorkArea().host = &host;
  auto text = [](wchar_t const* key) { return win::ToNarrow(win::ResourceString(L"mpl", key), win::AppEncoding()); };
  auto const system = static_cast<uint16_t>(win::WindowsCodePage());
  char buffer[32];
  EXPECT_EQ(mdb_typ_get_generic_lbl(&tile.WorkArea(), 0, 0x3C, 0, buffer, sizeof buffer), 1252);
  EXPECT_STREQ(buffer, "Lakeside");
  char small[4];
  EXPECT_EQ(mdb_typ_get_generic_lbl(&tile.WorkArea(), 0, 0x3C, 0, small, sizeof small), 1252);
  EXPECT_STREQ(small, "Lak");
  // A type the file does not draw, a line record without a description, a point record
  // without one, and another family: the string table's labels.
  struct Case {
    uint8_t kind;
    uint16_t type;
    wchar_t const* key;
  };
  for (Case const& c : {Case{0, 0x3D, L"IDS_MPL_21"}, Case{2, 0x02, L"IDS_MPL_183"}, Case{4, 0x20, L"IDS_MPL_35"}}) {
    EXPECT_EQ(mdb_typ_get_generic_lbl(&tile.WorkArea(), c.kind, c.type, 0, buffer, sizeof buffer), system);
    EXPECT_EQ(std::string(buffer), text(c.key)) << int{c.kind};
  }
  host.family_id = 0x5C7E;
  EXPECT_EQ(mdb_typ_get_generic_lbl(&tile.WorkArea(), 0, 0x3C, 0, buffer, sizeof buffer), system);
  EXPECT_EQ(std::string(buffer), text(L"IDS_MPL_21"));
  tile.WorkArea().host = nullptr;
}

}  // namespace mpl_custom_draw_types_tests
