// Product files read from the fixture generator's records: the header's optional groups,
// the legacy table, code pages, copyrights, names, the region tree, and the queries.
#include <gtest/gtest.h>

#include <sstream>

#include "BIN_StringStream.h"
#include "GDI_Rect.h"
#include "TDB_ProductDir.h"
#include "TDB_Registry.h"
#include "TDB_Strings.h"
#include "TDB_TestSupport.h"

namespace tdb_productfiletest {

using tdb_test::BadInstallationMessage;
using tdb_test::ReadProduct;

// Turns map units into degrees: 2^31 units make 180 degrees, so 0x40000000 gives 90 and one degree
// is about 11930465 units.
double Degrees(int32_t semicircles) { return semicircles / (2147483648.0 / 180.0); }

// The message helper returns "(no error)" when a read succeeds, so its two comparisons also prove
// that a bad-installation error was raised. The format limit lies between the next two fixtures:
// 499 is read, 500 is refused with an exception type of its own.
TEST(TdbProductFile, HeaderErrorsAndFormatVersions) {
  EXPECT_EQ(BadInstallationMessage("products/empty.tdb"), L"Invalid product record type");
  EXPECT_EQ(BadInstallationMessage("products/copyright_twice.tdb"), L"Duplicate copyright records");
  EXPECT_EQ(ReadProduct("products/format499.tdb").FormatVersion(), 499);
  EXPECT_THROW(ReadProduct("products/format500.tdb"), tdb::Product_t::UnsupportedFormatVersion_t);
  const tdb::Product_t renumbered = ReadProduct("products/renumbered.tdb");
  EXPECT_EQ(renumbered.ProductId(), 0x2C0001u);
  EXPECT_EQ(renumbered.SecondProductId(), 0x2C0001u);
}

TEST(TdbProductFile, LegacyHeadersTakeFamilyAndVersionFromTheTable) {
  const tdb::Product_t of1998 = ReadProduct("products/legacy_1998.tdb");
  EXPECT_EQ(of1998.FamilyName(), L"Legacy Roads");
  EXPECT_EQ(of1998.Version().Value(), 200);
  EXPECT_EQ(ReadProduct("products/legacy_1999.tdb").Version().Value(), 201);
  // The expected error is a glo::Exception_t with an empty message. The bad-installation handler
  // stands first, so that an error of that type fails the test even when its message is empty.
  try {
    ReadProduct("products/legacy_2000.tdb");
    ADD_FAILURE() << "a legacy row of version 0 dated 2000 was accepted";
  } catch (const tdb::BadProductInstallation_t&) {
    ADD_FAILURE() << "wrong error";
  } catch (const glo::Exception_t& error) {
    EXPECT_TRUE(error.Message().empty());
  }
  EXPECT_EQ(ReadProduct("products/legacy_topo.tdb").Version().Value(), 200);
  EXPECT_EQ(BadInstallationMessage("products/legacy_unknown.tdb"), L"Error reading product info");
}

// Runs with map installation off, the state that the region test further down restores at its end;
// the zero size of the regions depends on it.
TEST(TdbProductFile, EveryOptionalGroupIsRead) {
  const tdb::Product_t product = ReadProduct("products/full.tdb");
  EXPECT_EQ(product.ProductId(), 0x50001u);
  EXPECT_EQ(product.Name(), L"Full");
  EXPECT_EQ(product.FamilyName(), L"Family");
  EXPECT_EQ(product.Version().Value(), 300);
  EXPECT_EQ(product.CarriedByte1(), 7);
  EXPECT_EQ(product.CarriedByte2(), 33);
  EXPECT_EQ(product.CarriedFlags()[1], 0);
  EXPECT_EQ(product.MaxNodeBits(), 24);
  EXPECT_TRUE(product.DisplayFlag());
  EXPECT_EQ(product.Series(), tdb::eMapSeries2);
  // Map units are whole numbers about 8.4e-8 degrees apart, so a bound read back is only near the
  // round degree. The tolerance of 1e-6 is some twelve units wide.
  EXPECT_NEAR(Degrees(product.ExtentsBox().North()), 48, 1e-6);
  EXPECT_EQ(product.CodePage(), 1252);
  EXPECT_EQ(product.KeptValue(), 12345u);
  EXPECT_TRUE(product.HasDem());
  EXPECT_TRUE(product.AllowsVectorProfiling());
  EXPECT_EQ(product.ValueA().Value(), 7u);
  EXPECT_FALSE(product.ValueB().IsKnown());  // zero is not kept
  EXPECT_TRUE(product.ScreenFlag());
  EXPECT_EQ(product.MaxScreenWidth().Value(), 640u);
  EXPECT_EQ(product.ExtraValue().Value(), 9);
  EXPECT_TRUE(product.IsRouteable());
  // The records after the header, with an unknown one among them that is skipped. Map
  // installation is not allowed, so the maps keep no sizes.
  EXPECT_EQ(product.Regions().LeafRegionCount(), 2u);
  EXPECT_EQ(product.Regions().Size(), 0u);
  EXPECT_EQ(product.RegionNames().Names().at(1), L"Alps");
  EXPECT_EQ(product.SubRegionNames().Names().size(), 2u);
  EXPECT_EQ(product.Signature().Bytes(), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_NEAR(Degrees(product.RegionBounds().West()), 7, 1e-6);
  EXPECT_NEAR(Degrees(product.RegionBounds().East()), 9, 1e-6);
}

TEST(TdbProductFile, RoutingDefaultsAndTheBaseMapName) {
  const tdb::Product_t routing = ReadProduct("products/routing_default.tdb");
  EXPECT_EQ(routing.MaxNodeBits(), 24);
  EXPECT_TRUE(routing.IsRouteable());
  const tdb::Product_t none = ReadProduct("products/routing_none.tdb");
  EXPECT_EQ(none.MaxNodeBits(), 0);
  EXPECT_FALSE(none.IsRouteable());
  EXPECT_EQ(ReadProduct("products/basemap.tdb").Name(), tdb::Strings().BaseMapString());
  EXPECT_TRUE(ReadProduct("products/basemap.tdb").ExtentsBox().IsEmpty());  // corners all zero
}

TEST(TdbProductFile, AHeaderAloneGivesTheDefaultCopyright) {
  const tdb::Product_t product = ReadProduct("products/header_only.tdb");
  EXPECT_EQ(product.Regions().Size(), 0u);
  EXPECT_TRUE(product.RegionBounds().IsEmpty());
  ASSERT_EQ(product.Copyrights().Set().size(), 1u);
  EXPECT_EQ(product.Copyrights().Set().begin()->Text(), tdb::Copyright_t::DefaultCopyright());
}

TEST(TdbProductFile, CopyrightRecords) {
  const tdb::Product_t c = ReadProduct("products/copyright_c.tdb");
  std::vector<std::wstring> texts;
  // The texts are gathered in the set's own order, so the comparison fixes the order as well as
  // the contents.
  for (const auto& entry : c.Copyrights().Set()) texts.push_back(entry.Text());
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"Copyright \u00A9 NorthStar Mapping Inc.", L"Plain"}));

  // An empty first record leaves the set empty, so the 'D' record after it is taken.
  const tdb::Product_t d = ReadProduct("products/copyright_empty_then_d.tdb");
  ASSERT_EQ(d.Copyrights().Set().size(), 2u);
  const auto& hidden = *d.Copyrights().Set().begin();
  const auto& shown = *std::next(d.Copyrights().Set().begin());
  ASSERT_EQ(hidden.Text(), L"Hidden");
  EXPECT_EQ((std::vector<bool>{hidden.F0(), hidden.F1(), hidden.F2(), hidden.F3(), hidden.F4(), hidden.F5()}),
            (std::vector<bool>{false, false, false, false, true, true}));
  EXPECT_FLOAT_EQ(hidden.Value(), 16.0f);
  EXPECT_EQ((std::vector<bool>{shown.F0(), shown.F1(), shown.F2(), shown.F3(), shown.F4(), shown.F5()}),
            (std::vector<bool>{true, true, true, true, false, true}));
  EXPECT_FLOAT_EQ(shown.Value(), 2.0f);
  // Only Shown is carried over, and it does not bring its flags along: F2 was true in the source
  // entry and is false in the taken one.
  tdb::Copyright_t taken;
  taken.AddShownCopyrights(d.Copyrights());
  ASSERT_EQ(taken.Set().size(), 1u);
  EXPECT_EQ(taken.Set().begin()->Text(), L"Shown");
  EXPECT_FALSE(taken.Set().begin()->F2());  // the default flags
}

// A repeated name code is no error, unlike a repeated region: code 1 keeps its first text and the
// later one is dropped.
TEST(TdbProductFile, NamesKeepTheFirstTextOfACode) {
  const tdb::Product_t product = ReadProduct("products/names_twice.tdb");
  EXPECT_EQ(product.RegionNames().Names().at(1), L"First");
  EXPECT_EQ(product.RegionNames().Names().at(2), L"Two");
}

// The product's code page governs the header's names and the region names alike. The euro sign is
// byte 0x80 in code page 1252 but a control character in Latin-1, so it tells those two apart. In
// the same way byte 0xA3 is an L with stroke in 1250 and the pound sign in 1252.
TEST(TdbProductFile, TextsInTheProductsCodePage) {
  const tdb::Product_t western = ReadProduct("products/cp1252.tdb");
  EXPECT_EQ(western.Name(), L"Caf\u00e9 \u00c5land \u20ac");
  EXPECT_EQ(western.FamilyName(), L"Stra\u00dfen");
  EXPECT_EQ(western.RegionNames().Names().at(1), L"M\u00fcnchen");
  const tdb::Product_t central = ReadProduct("products/cp1250.tdb");
  EXPECT_EQ(central.CodePage(), 1250);
  EXPECT_EQ(central.Name(), L"\u0141\u00f3d\u017a \u0160umava");
  EXPECT_EQ(central.FamilyName(), L"\u010cesko");
  EXPECT_EQ(central.RegionNames().Names().at(1), L"Brno \u0159eka");
}

// A parent has to be read before its children. A leaf named as parent raises the same error as a
// missing one, so it cannot hold other regions.
TEST(TdbRegionDir, TreeErrorsAndLeaves) {
  EXPECT_EQ(BadInstallationMessage("products/child_first.tdb"), L"Can't find parent region");
  EXPECT_EQ(BadInstallationMessage("products/duplicate_region.tdb"), L"Duplicate region");
  EXPECT_EQ(BadInstallationMessage("products/leaf_parent.tdb"), L"Can't find parent region");

  const tdb::Product_t composites = ReadProduct("products/composite_only.tdb");
  EXPECT_EQ(composites.Regions().LeafRegionCount(), 0u);
  EXPECT_TRUE(composites.Regions().BuildBoundingBox().IsEmpty());
}

TEST(TdbRegionDir, FileListsOnlyWhenMapInstallationIsAllowed) {
  for (const bool allowed : {false, true}) {
    // Set before the read, because it is the read that keeps or drops the file lists.
    tdb::ProductDir_t::AllowMapInstallation(allowed);
    const tdb::Product_t product = ReadProduct("products/leaf_n0.tdb");
    const auto& empty = dynamic_cast<const tdb::LeafRegion_t&>(product.Regions().Region(12));
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_TRUE(empty.Files().empty());
    // The pairs and the search index size are kept under both settings; the switch governs the
    // files and the sizes that come from them.
    EXPECT_EQ(empty.RegionPairs(), (std::vector<tdb::LeafRegion_t::Pair_t>{{3, 4}, {5, 6}}));
    EXPECT_EQ(empty.SearchIndexSize(), 8u);
    const auto& bare = dynamic_cast<const tdb::LeafRegion_t&>(product.Regions().Region(13));
    EXPECT_TRUE(bare.RegionPairs().empty());  // the body ends after the disk
    EXPECT_EQ(bare.Size(), allowed ? 9u : 0u);
    EXPECT_EQ(bare.Files().size(), allowed ? 1u : 0u);

    const tdb::Product_t full = ReadProduct("products/full.tdb");
    const auto& west = dynamic_cast<const tdb::LeafRegion_t&>(full.Regions().Region(101));
    EXPECT_EQ(west.SizeOfNodFiles(), allowed ? 300u : 0u);
    if (allowed) {
      ASSERT_EQ(west.Files().size(), 2u);
      EXPECT_EQ(west.Files()[1].second, L"00000101.NOD");
      std::wostringstream listing;
      full.Regions().Write(listing);
      // The row is matched in two pieces, which leaves the text between them unchecked. The size
      // 1300 is the sum of the two files listed in the same row, 1000 for the TRE and 300 for the
      // NOD.
      EXPECT_NE(listing.str().find(L"West\t101\t100\t"), std::wstring::npos);
      EXPECT_NE(listing.str().find(L"1300\t0\t50\t1\t1,1; 1,2; \t00000101.TRE,1000; 00000101.NOD,300; \n"),
                std::wstring::npos)
          << listing.str();
    }
  }
  // The switch outlives this test and the loop ends with it on, so it is turned off again for
  // later tests that expect no sizes.
  tdb::ProductDir_t::AllowMapInstallation(false);
}

// In the first case the plain middle of the latitudes would be 60; the expected 52.5 is halfway
// between the southern bound 50 and 55.
TEST(TdbProductQueries, ProjectionAngle) {
  // Bounds from 50 to 70 north and 170 to 130 west take the angle halfway to 55.
  EXPECT_NEAR(ReadProduct("products/alaska.tdb").ProjectionAngle(nullptr), 52.5, 1e-6);
  EXPECT_DOUBLE_EQ(ReadProduct("products/tall.tdb").ProjectionAngle(nullptr), 35);
  // Without bounds the open map's extents count; without either, 35.
  const tdb::Product_t bare = ReadProduct("products/header_only.tdb");
  // The box runs from 0x04000000 to 0x08000000, or 5.625 to 11.25 degrees, and its middle
  // 0x06000000 is 8.4375 degrees.
  const geo::Box_t map(geo::Position_t(0x08000000, 100), geo::Position_t(0x04000000, 0));
  EXPECT_NEAR(bare.ProjectionAngle(&map), Degrees(0x06000000), 1e-9);
  EXPECT_DOUBLE_EQ(ReadProduct("products/header_only.tdb").ProjectionAngle(nullptr), 35);
}

TEST(TdbProductQueries, VectorProfilingAndScreenLimits) {
  const auto withId = [](uint32_t id) { return tdb_test::Card(id); };
  // The cards differ only in their id, so the id decides: 7 and 30 * 65536 + 5 are allowed, 65536
  // + 6 is not.
  EXPECT_TRUE(withId(7).AllowVectorProfiling());
  EXPECT_TRUE(withId((30u << 16) + 5).AllowVectorProfiling());
  EXPECT_FALSE(withId((1u << 16) + 6).AllowVectorProfiling());
  EXPECT_TRUE(ReadProduct("products/full.tdb").AllowVectorProfiling());  // its own flag

  const tdb::Product_t full = ReadProduct("products/full.tdb");  // 640 x 480 at most
  gdi::Rect_t out;
  full.RestrictedScreenExtents(gdi::Rect_t(10, 20, 800, 600), out);
  // A window that is too large is cut to the maximum and centred in the given one: 10 + (800 -
  // 640) / 2 = 90 and 20 + (600 - 480) / 2 = 80.
  EXPECT_EQ((std::vector<double>{out.GetLeft(), out.GetTop(), out.GetWidth(), out.GetHeight()}),
            (std::vector<double>{90, 80, 640, 480}));
  // One side over its maximum is enough, here 641 against 640 with a height of only 10. Sides
  // equal to the maximums do not count as restricted.
  EXPECT_TRUE(full.IsRestrictingScreenSize(gdi::Rect_t(0, 0, 641, 10)));
  EXPECT_FALSE(full.IsRestrictingScreenSize(gdi::Rect_t(0, 0, 640, 480)));
  const tdb::Product_t one = withId(3);  // no maximums
  // The rectangle still holds a width of 640 from the call above, so 800 shows that it is written
  // even when nothing is limited.
  one.RestrictedScreenExtents(gdi::Rect_t(1, 2, 800, 600), out);
  EXPECT_EQ(out.GetWidth(), 800);
  EXPECT_FALSE(one.IsRestrictingScreenSize(gdi::Rect_t(0, 0, 8000, 6000)));
}

TEST(TdbProductCard, TheCardFormRoundTripsAndAShortOneCommitsNothing) {
  tdb::Copyright_t copyrights;
  copyrights.AddCopyright(L"\u00A9 Card Maps");
  copyrights.AddCopyright(L"Second");
  tdb::SeachartMetaData_t chart;
  chart.Flags(1u << 4);
  const geo::Box_t extents(geo::Position_t(100, 200), geo::Position_t(-100, -200));
  const tdb::Product_t card(L"Card \u00e9", 0x10005, 0x10006, tdb::Version_t(410), tdb::eDataFormatNT, tdb::eCard,
                            tdb::eMapSeries0, extents, extents, true, true, true, 1250, L"/card/", L"/card/base/", 9,
                            copyrights, &chart);
  bin::stringstream stream;
  card.WriteCardProduct(stream);
  const std::vector<unsigned char> bytes = stream.Buffer();

  // The reader starts as a product with id 0, so the values checked below come from the stream or
  // from the reading itself.
  tdb::Product_t read(0);
  bin::stringstream in(bytes);
  read.ReadCardProduct(in, L"/default/");
  EXPECT_EQ(read.Name(), card.Name());
  EXPECT_EQ(read.ProductId(), 0x10005u);
  EXPECT_EQ(read.SecondProductId(), 0x10006u);
  EXPECT_EQ(read.Version().Value(), 410);
  EXPECT_EQ(read.DataFormat(), tdb::eDataFormatNT);
  EXPECT_EQ(read.Series(), tdb::eMapSeries0);
  EXPECT_EQ(read.ExtentsBox(), extents);
  EXPECT_EQ(read.CodePage(), 1250);
  EXPECT_EQ(read.Directory(), L"/card/");
  EXPECT_EQ(read.CarriedByte2(), 9);
  EXPECT_EQ(read.Copyrights().Set().size(), 2u);
  ASSERT_NE(read.ChartMetaData(), nullptr);
  EXPECT_TRUE(read.HasFishingContour());
  EXPECT_EQ(read.ValueA().Value(), 331u);
  EXPECT_EQ(read.ValueB().Value(), 483u);
  // Writing what was read must give the same bytes, which also covers stored fields that no check
  // above looks at.
  bin::stringstream again;
  read.WriteCardProduct(again);
  EXPECT_EQ(again.Buffer(), bytes);

  // Cut inside the copyright texts: the held fields are not committed.
  const std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 10);
  tdb::Product_t partial(0);
  bin::stringstream shortIn(cut);
  // Short input raises no exception here. What shows it is that the product still has its initial
  // values: the format is the default although the card was written as NT.
  partial.ReadCardProduct(shortIn, L"/default/");
  EXPECT_TRUE(partial.Copyrights().Empty());
  EXPECT_EQ(partial.DataFormat(), tdb::eDataFormatDefault);
  EXPECT_TRUE(partial.ExtentsBox().IsEmpty());

  // A card installed without a base map whose folder is missing takes the default one.
  const tdb::Product_t noBase(L"N", 1, 1, tdb::Version_t(), tdb::eDataFormatDefault, tdb::eCardWithoutBaseMap,
                              tdb::eMapSeries2, extents, extents, false, false, false, 1252, L"/card/",
                              L"/no/such/folder/", 0, copyrights, nullptr);
  bin::stringstream noBaseOut;
  noBase.WriteCardProduct(noBaseOut);
  tdb::Product_t noBaseIn(0);
  bin::stringstream noBaseStream(noBaseOut.Buffer());
  noBaseIn.ReadCardProduct(noBaseStream, L"/default/");
  EXPECT_EQ(noBaseIn.BaseMapDirectory(), L"/default/");
}

TEST(TdbProductCopy, ACopySharesTheRegionTreeAndClonesTheChartData) {
  const tdb::Product_t product = ReadProduct("products/full.tdb");
  const tdb::Product_t copy(product);
  // The addresses are compared: both products refer to one tree, so a change to it would show in
  // both.
  EXPECT_EQ(&copy.Regions(), &product.Regions());
  tdb::SeachartMetaData_t chart;
  const geo::Box_t box(geo::Position_t(1, 1), geo::Position_t(0, 0));
  const tdb::Product_t card(L"C", 1, 1, tdb::Version_t(), tdb::eDataFormatDefault, tdb::eCard, tdb::eMapSeries2, box,
                            box, false, false, false, 1252, L"", L"", 0, tdb::Copyright_t(), &chart);
  const tdb::Product_t cardCopy(card);
  // Needed before the comparison, because a copy without chart data would also differ from the
  // original's pointer and pass.
  ASSERT_NE(cardCopy.ChartMetaData(), nullptr);
  EXPECT_NE(cardCopy.ChartMetaData(), card.ChartMetaData());
}

}  // namespace tdb_productfiletest
