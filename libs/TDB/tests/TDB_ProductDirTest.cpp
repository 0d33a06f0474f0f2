// The directory of installed products built from the generator's installations, its
// listeners, filters, versions and bad-installation reports, and the utilities that ask it.
#include <gtest/gtest.h>

#include <filesystem>

#include "GEO_Polyline.h"
#include "TDB_InstalledProducts.h"
#include "TDB_ProductBundle.h"
#include "TDB_ProductDir.h"
#include "TDB_Strings.h"
#include "TDB_TestSupport.h"
#include "TDB_Utilities.h"
#include "TDB_VersionedProduct.h"

namespace tdb_productdirtest {

using tdb_test::Path;

// Reads one bundle's description and passes on its products, dropping the families, so that tests
// can feed them to a ProductDir_t. The product files themselves are judged later, when the
// directory is built: a missing or damaged one does not fail here but shows up in
// BadInstallations(). The tests below build such directories by hand, or supply products to the
// process-wide directory through SetProductReader. That reader and the AllowNoMap switch are
// shared by the whole process, so each test has to leave them as it found them.
tdb::ProductInfos_t Installations(const std::string& bundle) {
  tdb::Families_t families;
  tdb::ProductInfos_t products;
  tdb::ProductBundle_t(Path("installs/" + bundle)).Info(families, products);
  return products;
}

using tdb_test::Card;

// Puts the process-wide switches back after a test.
class TdbProductDir : public ::testing::Test {
 protected:
  // Runs even when an assertion has ended the test early. Several readers capture local products
  // by reference, so one left in place would refer to destroyed objects in the next test.
  void TearDown() override {
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::SetProductReader(nullptr);
  }
};

TEST_F(TdbProductDir, WithoutInstallationsOnlyThePlaceholder) {
  const tdb::ProductDir_t directory({}, {});
  ASSERT_EQ(directory.Products().size(), 1u);
  // The placeholder has product id 0, the id that other tests here also use for it.
  EXPECT_EQ(directory.begin()->first, 0u);
  EXPECT_EQ(directory.begin()->second.Name(), tdb::Strings().NoMapString());
  EXPECT_TRUE(directory.Families().empty());
  // The switch is consulted while a directory is being built. The directory above keeps its
  // placeholder, and a new one without products now throws.
  tdb::ProductDir_t::AllowNoMap(false);
  EXPECT_THROW(tdb::ProductDir_t({}, {}), tdb::NoProductsInstalled_t);

  // The process-wide directory: nothing installed and no placeholder throws, and a later
  // call after allowing the placeholder builds one.
  tdb::SetProductReader([] { return std::vector<tdb::Product_t>(); });
  EXPECT_THROW(tdb::ProductDir(), tdb::NoProductsInstalled_t);
  tdb::ProductDir_t::AllowNoMap(true);
  EXPECT_EQ(tdb::ProductDir().Products().size(), 1u);
}

TEST_F(TdbProductDir, InstallationIdsAgainstTheIdsInTheFiles) {
  // The installation filed under 2 points to a file that says 3, and the other way round. Both ids
  // are still covered, so nothing is reported as bad.
  const tdb::ProductDir_t swapped({}, Installations("Swapped.tmap"));  // files say 3 and 2
  EXPECT_EQ(swapped.Products().count(2), 1u);
  EXPECT_EQ(swapped.Products().count(3), 1u);
  EXPECT_TRUE(swapped.BadInstallations().empty());
  const tdb::ProductDir_t shifted({}, Installations("Shifted.tmap"));  // 3 under 2
  // The id in the product file wins over the id of the installation: the product filed under 2 is
  // found as 3, and 2 finds nothing.
  EXPECT_EQ(shifted.FindProduct(3).Name(), L"Shifted.tmap 2");
  EXPECT_THROW(shifted.FindProduct(2), tdb::ProductDir_t::ProductNotFound_t);

  // A bad installation is left out, the others stay.
  tdb::ProductInfos_t mixed = Installations("Mismatch.tmap");
  // insert() leaves an existing key alone, so the bundles mixed here need installation ids that
  // differ. A clash would silently drop an entry and change the counts below.
  for (const auto& entry : Installations("Good.tmap")) mixed.insert(entry);
  for (const auto& entry : Installations("BadFile.tmap")) mixed.insert(entry);
  for (const auto& entry : Installations("MissingFile.tmap")) mixed.insert(entry);
  for (const auto& entry : Installations("NewFormat.tmap")) mixed.insert(entry);
  for (const auto& entry : Installations("BeyondPole.tmap")) mixed.insert(entry);
  const tdb::ProductDir_t directory({}, mixed);
  EXPECT_EQ(directory.Products().size(), 3u);  // Good's two and the placeholder
  // Asserted, not just expected, because the checks below index up to element 4.
  ASSERT_EQ(directory.BadInstallations().size(), 5u);
  EXPECT_EQ(directory.BadInstallations()[0].Message(), L"Mis-matched product IDs");
  // The path of a report is the product's folder, not the bundle, so two products of one bundle
  // can be told apart.
  EXPECT_EQ(directory.BadInstallations()[0].Path(), Path("installs/Mismatch.tmap/p2/"));
  EXPECT_EQ(directory.BadInstallations()[1].Message(), L"Invalid product record type");
  EXPECT_EQ(directory.BadInstallations()[1].ProductName(), L"BadFile.tmap");
  EXPECT_EQ(directory.BadInstallations()[1].Path(), Path("installs/BadFile.tmap/p1/"));
  EXPECT_EQ(directory.BadInstallations()[2].Message(), L"Cannot open the tdb file");
  // A product file of a format this program does not read, and one with a value out of
  // its range: left out like the others instead of leaving no directory at all.
  EXPECT_EQ(directory.BadInstallations()[3].Message(), L"Unsupported product file format");
  EXPECT_EQ(directory.BadInstallations()[3].ProductName(), L"NewFormat.tmap");
  EXPECT_EQ(directory.BadInstallations()[3].Path(), Path("installs/NewFormat.tmap/p1/"));
  EXPECT_EQ(directory.BadInstallations()[4].Message(), L"Error reading product info");
  EXPECT_EQ(directory.BadInstallations()[4].ProductName(), L"BeyondPole.tmap");

  // Two installations whose files give one id.
  tdb::ProductInfos_t twice = Installations("Swapped.tmap");
  twice.erase(3);
  // Key 3 is freed and given a copy of entry 2, so two installations lead to the same file and the
  // same id. One of them is kept and the other is reported, hence a single bad installation.
  twice.emplace(3, twice.at(2));  // both read the file that says 3
  const tdb::ProductDir_t duplicate({}, twice);
  ASSERT_EQ(duplicate.BadInstallations().size(), 1u);
  EXPECT_EQ(duplicate.BadInstallations()[0].Message(), L"Duplicate product ID");
}

TEST_F(TdbProductDir, TheProgramIsToldOfABadInstallationOnce) {
  tdb::SetProductReader(nullptr);
  // The reports come from the process-wide directory; here it is built by hand through
  // the same path the scan uses.
  const tdb::ProductDir_t directory({}, Installations("BadFile.tmap"));
  ASSERT_EQ(directory.BadInstallations().size(), 1u);
  // For a path inside the maps folder the target is the entry directly below that folder, however
  // deep the path goes: "Bad.tmap/p1/" is cut back to "Bad.tmap". That entry is the item to show
  // and the maps folder is what to open.
  const tdb::RevealTarget_t inMaps =
      tdb::BadInstallationRevealTarget(L"/home/u/.local/share/Talvex/Maps/Bad.tmap/p1/");
  EXPECT_EQ(inMaps.folder, L"/home/u/.local/share/Talvex/Maps");
  EXPECT_EQ(inMaps.item, L"/home/u/.local/share/Talvex/Maps/Bad.tmap");
  // Outside a maps folder the levels are counted from the end: dropping "y" gives the item
  // ".../p1/x", and dropping "x" gives the folder ".../p1".
  const tdb::RevealTarget_t elsewhere = tdb::BadInstallationRevealTarget(Path("installs/BadFile.tmap/p1/x/y"));
  EXPECT_EQ(elsewhere.folder, Path("installs/BadFile.tmap/p1"));  // two levels up, and it exists
  EXPECT_EQ(elsewhere.item, Path("installs/BadFile.tmap/p1/x"));

  std::vector<std::wstring> shown;
  // The question to the user is passed in as a callback, which lets the test check the title, the
  // button label and the text without a window. The text is the product name alone.
  tdb::HandleBadProduct({L"Bad Product", L""}, [&](const std::wstring& title, const std::wstring& reveal,
                                                      const std::wstring& text) {
    shown = {title, reveal, text};
    return false;
  });
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"A map product is installed incorrectly and was left out.",
                                              L"Show in Folder", L"Bad Product"}));
  // A directory built by hand does not feed this report, although it found a bad installation
  // above.
  EXPECT_FALSE(tdb::TakeBadInstallationReport().IsKnown());
}

// Writes each call down as a text in one list, so that a single comparison checks the number of
// calls, their order and the ids.
struct Listener_t : tdb::ProductDirListener_t {
  void ProductDirUpdate() override { events.push_back(L"update"); }
  void ProductRemoved(const unsigned int& id) override { events.push_back(L"removed " + std::to_wstring(id)); }
  std::vector<std::wstring> events;
};

TEST_F(TdbProductDir, ListenersHearOfAddedAndRemovedProducts) {
  tdb::Families_t families;
  tdb::ProductInfos_t installations;
  tdb::ProductBundle_t(Path("installs/Good.tmap")).Info(families, installations);
  tdb::ProductDir_t directory(families, installations);
  Listener_t listener;
  directory.AddListener(&listener);
  // Adding the same listener twice registers it once: the expected list below has no doubled
  // events.
  directory.AddListener(&listener);
  const tdb::Family_t family(20, L"Other", tdb::eCard, tdb::eLocalFileSystem, {}, {}, {}, {}, {});
  directory.AddProduct(family, Card((20u << 16) + 1));  // present already: nothing
  // This id is new, so it causes the first "update" in the list. The call before it added nothing
  // and told nobody.
  directory.AddProduct(family, Card((20u << 16) + 9));
  EXPECT_EQ(directory.FindFamily(20).Name(), L"Good.tmap");  // the old family entry stays
  directory.RemoveProduct((20u << 16) + 1);
  // The family entry goes with the product just removed, although product 9 of family 20 was added
  // above and has not been removed.
  EXPECT_THROW(directory.FindFamily(20), tdb::ProductDir_t::ProductNotFound_t);
  // Removing id 0 causes an "update" but no "removed" event. That is why two updates stand side by
  // side in the expected list, the first of them from removing 1310721.
  directory.RemoveProduct(0);
  directory.RemoveProduct(12345);  // unknown: still told
  EXPECT_EQ(listener.events, (std::vector<std::wstring>{L"update", L"removed 1310721", L"update", L"update",
                                                        L"removed 12345", L"update"}));
  // The listener is declared after the directory and is destroyed before it, so the directory must
  // let go of the pointer first. Removing it a second time does nothing.
  directory.RemoveListener(&listener);
  directory.RemoveListener(&listener);

  // With the switch off the directory starts with card 5 alone. The placeholder is then added by
  // hand while the switch is on.
  tdb::ProductDir_t::AllowNoMap(false);
  tdb::ProductDir_t last(std::vector<tdb::Product_t>{Card(5)});
  tdb::ProductDir_t::AllowNoMap(true);
  last.AddProduct(tdb::Family_t(), tdb::NoMapProduct());
  // Turned off again before the removal: once card 5 goes, no real product remains, and a
  // directory in that state is not allowed, so RemoveProduct throws.
  tdb::ProductDir_t::AllowNoMap(false);
  EXPECT_THROW(last.RemoveProduct(5), tdb::NoProductsInstalled_t);
  EXPECT_EQ(last.Products().size(), 1u);
}

// Lets even ids pass. The odd products 7 and 9 in the test below are the ones it must hold back.
struct OddFilter_t : tdb::ProductFilterIntf_t {
  bool Allows(const tdb::Product_t& product) const override { return product.ProductId() % 2 == 0; }
};

TEST_F(TdbProductDir, FiltersAndVersions) {
  tdb::ProductDir_t directory(std::vector<tdb::Product_t>{Card(2, L"Lakes 2012 NT", 300), Card(4, L"Lakes v3", 310),
                                                          Card(6, L"Lakes", 305), Card(8, L"Lakes 2013", 305),
                                                          Card(7, L"Odd")});
  glo::AutoPtr<tdb::ProductFilterIntf_t> filter(new OddFilter_t);
  directory.ApplyFilter(filter);
  // ApplyFilter takes ownership and leaves the caller's pointer null, so the filter must not be
  // used through this pointer afterwards.
  EXPECT_EQ(filter.get(), nullptr);
  EXPECT_EQ(directory.Products().count(7), 0u);
  // The question is answered by the filter for any product, whether or not the directory holds it.
  // Product 9 was never added.
  EXPECT_FALSE(directory.IsProductAllowed(Card(9)));
  glo::AutoPtr<tdb::ProductFilterIntf_t> none;
  // An empty pointer removes the filter, after which product 9 is allowed again.
  directory.ApplyFilter(none);
  EXPECT_TRUE(directory.IsProductAllowed(Card(9)));

  tdb::VersionedProducts_t versions;
  directory.GetVersionedProducts(versions);
  ASSERT_EQ(versions.count(L"Lakes"), 1u);
  const tdb::VersionedProduct_t& lakes = versions.at(L"Lakes");
  // Versions are ordered from newest to oldest, so begin() is the latest one, here 310 from
  // product 4.
  EXPECT_EQ(lakes.Versions().begin()->first.Value(), 310);
  // All four names reduce to "Lakes", but products 6 and 8 share version 305, which leaves the
  // three versions 310, 305 and 300.
  EXPECT_EQ(lakes.Versions().size(), 3u);
  EXPECT_EQ(lakes.Versions().at(tdb::Version_t(305)), 6u);  // the first of a version stays
  // The version list holds ids, and LatestVersionProduct looks its id up in the process-wide
  // directory, not in the local one above. The reader therefore has to supply product 4.
  tdb::SetProductReader([&] {
    return std::vector<tdb::Product_t>{Card(2, L"Lakes 2012 NT", 300), Card(4, L"Lakes v3", 310)};
  });
  EXPECT_EQ(lakes.LatestVersionProduct().ProductId(), 4u);
}

TEST(TdbVersionedName, TheVersionPartIsCut) {
  // The cut runs from the version part to the end of the name, so "Lakes 2012 NT" loses "NT" too
  // and "2012 Lakes" becomes empty. "v.2" and the three digits "201" do not count as versions, and
  // of "v 2 v4" just the last part goes.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"Alpine Trails v3", L"Alpine Trails"}, {L"Lakes 2012 NT", L"Lakes"}, {L"Lakes v.2", L"Lakes v.2"},
      {L"2012 Lakes", L""},                   {L"Lakes 201", L"Lakes 201"}, {L"Lakes v 2 v4", L"Lakes v 2"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(tdb::GetVersionedProductName(Card(1, name)), expected) << name;
  }
}

TEST(TdbUtilities, NameMatch) {
  // Punctuation and repeated spaces do not matter, and "TS" matches "Talvex Streets". The years
  // may differ if the second name is the newer one: 2012 against 2019 matches, 2012 against 2008
  // does not. An extra word or an empty name prevents a match.
  struct Case_t {
    const wchar_t* a;
    const wchar_t* b;
    bool match;
  } const cases[] = {
      {L"Topo Alps 2012", L"Topo.Alps  2019", true}, {L"Topo Alps 2012", L"Topo Alps 2008", false},
      {L"Topo Alps", L"Topo Alps Pro", false},       {L"", L"Topo", false},
      {L"TS Europe 2012", L"Talvex Streets Europe 2019", true},
  };
  for (const Case_t& c : cases) EXPECT_EQ(tdb::NameMatch(c.a, c.b), c.match) << c.a << L" / " << c.b;
}

TEST(TdbUtilities, NoticeFilesAndLanguage) {
  EXPECT_EQ(tdb::FindLangCode(), L"enu");
  const std::filesystem::path folder = std::filesystem::path(tdb_test::Fixtures()) / "notice";
  std::filesystem::create_directories(folder / "lang" / "enu");
  std::ofstream((folder / "lang" / "enu" / "read.me.txt").string()) << "x";
  const std::wstring notice = base::string::FromUtf8((folder / "read.me.txt").string());
  // The file for the current language, in "lang/enu" beside the given path, is preferred. The test
  // creates just that one, so the given path itself need not exist.
  EXPECT_EQ(tdb::FindNoticeFile(notice), base::string::FromUtf8((folder / "lang/enu/read.me.txt").string()));
  EXPECT_EQ(tdb::FindNoticeFile(L"other.txt"), L"other.txt");  // "lang/enu/other.txt" is missing
}

// Regions and installed maps of products in the process-wide directory.
TEST_F(TdbProductDir, InstalledAndIntersectingRegions) {
  // Switched on just while the product is read and off again at once, because the fixture's
  // TearDown does not reset this switch.
  tdb::ProductDir_t::AllowMapInstallation(true);
  const tdb::Product_t full = tdb_test::ReadProduct("products/full.tdb");
  tdb::ProductDir_t::AllowMapInstallation(false);
  // Products whose maps are the "*.img" files of their folder (which holds 30, not 31).
  const auto fromFolder = [](const std::string& file) {
    // The constructor sets the folder whose images are to be counted, and Read then fills in the
    // regions from the product file. Without the second step the product would have no regions to
    // compare with the folder.
    tdb::Product_t product(L"Folder", Path("imgfolder"), L"", Path(file), {}, {}, {}, true, tdb::eDataFormatDefault,
                           tdb::eBundle, {}, false);
    bin::ifstream stream(Path(file));
    product.Read(stream);
    return product;
  };
  const tdb::Product_t alaska = fromFolder("products/alaska.tdb");
  const tdb::Product_t tall = fromFolder("products/tall.tdb");
  tdb::SetProductReader([&] { return std::vector<tdb::Product_t>{full, alaska, tall}; });
  std::vector<uint32_t> inFolder;
  // GetRegions adds to the vector it is given, so the two calls collect into one list. Region 31
  // is missing from it because the folder has no image for it.
  tdb::GetRegions(alaska, inFolder);
  tdb::GetRegions(tall, inFolder);
  EXPECT_EQ(inFolder, (std::vector<uint32_t>{30}));

  std::vector<uint32_t> ids{7};
  tdb::GetRegions(full, ids);
  // The 7 that was in the vector beforehand is kept, although the call did not put it there.
  EXPECT_EQ(ids, (std::vector<uint32_t>{7, 101, 102}));  // composite 100 never

  // A line from the west map into the east map and back into the west one.
  const auto at = [](double lat, double lon) {
    // Turns degrees into 32-bit units where 180 degrees are 2^31, so one degree is about
    // 11930464.7 units. Latitude 47 becomes 560731840 after the cast drops the fraction.
    return geo::Position_t(static_cast<int32_t>(lat * 11930464.7), static_cast<int32_t>(lon * 11930464.7));
  };
  geo::Polyline_t line;
  line.push_back(at(47, 7.2));
  line.push_back(at(47, 7.5));
  line.push_back(at(47, 8.5));
  line.push_back(at(47, 7.4));
  std::vector<uint32_t> crossed{500, 102};
  tdb::GetIntersectingRegions(line, full, crossed);
  // The result is sorted and free of duplicates: 102 was there already and is not doubled, though
  // the line enters the west map twice, and the unrelated 500 stays.
  EXPECT_EQ(crossed, (std::vector<uint32_t>{101, 102, 500}));

  EXPECT_FALSE(tdb::InstalledMaps().Contain(0, 101));
  // A product marked as wholly installed says yes to any map id, even one that none of its regions
  // has.
  EXPECT_TRUE(tdb::InstalledMaps().Contain(full.ProductId(), 999999));  // all installed
  EXPECT_FALSE(tdb::SupportsNamedTrails(full.ProductId()));
}

TEST(TdbInstalledMaps, MapIdsFromTheImagesOfTheFolder) {
  const tdb::Product_t folderProduct(L"F", tdb_test::Path("imgfolder"), L"", L"", {}, {}, {}, true,
                                     tdb::eDataFormatDefault, tdb::eBundle, {}, false);
  tdb::SetProductReader([&] { return std::vector<tdb::Product_t>{folderProduct}; });
  tdb::InstalledMaps_t maps;
  // The product was never read from a file, so it is looked up under id 0. Its map ids come from
  // the image files in its folder.
  EXPECT_EQ(maps.Load(0).mapIds, (std::set<uint32_t>{0, 30, 101, 1234}));
  EXPECT_FALSE(maps.Load(0).allInstalled);
  // This test does not use the fixture, so it resets the reader itself. The reader refers to
  // folderProduct, which is destroyed when the test ends.
  tdb::SetProductReader(nullptr);
}

TEST(TdbProductsString, ListingOfTheInstalledProducts) {
  tdb::SetProductReader([] { return std::vector<tdb::Product_t>(); });
  // The placeholder is in the directory but is not listed, so the heading stands alone.
  EXPECT_EQ(tdb::GetProductsString(), L"\nInstalled Map Products:\n\n");
  tdb::ProductDir_t::AllowNoMap(false);
  // The switch matters when a directory is built, so the reader is set again to have a new one
  // built. That build finds nothing installed, and the listing turns this into "None" instead of
  // letting the exception out.
  tdb::SetProductReader([] { return std::vector<tdb::Product_t>(); });
  EXPECT_EQ(tdb::GetProductsString(), L"None");
  tdb::ProductDir_t::AllowNoMap(true);
  tdb::SetProductReader([] { return std::vector<tdb::Product_t>{tdb_test::ReadProduct("products/full.tdb")}; });
  // The map id is the packed product id: family 5 and product 1 give 5 * 65536 + 1 = 327681.
  EXPECT_EQ(tdb::GetProductsString(),
            L"\nInstalled Map Products:\n\nMap Name: Full (Talvex Product)\nMap Id: 327681\nMap Version: 3.0\n"
            L"Map Type: Bundle\nCustom Drawn Map: No\nDigital Elevation Model: Yes\n\n");
  tdb::SetProductReader(nullptr);
}

}  // namespace tdb_productdirtest

namespace tdb_productdirtest {

// Counts the calls, so that the test can tell one notification from two.
struct SelectionListener_t : tdb::ProductSelectionListener_t {
  void ProductUpdate() override { ++updates; }
  int updates = 0;
};

TEST_F(TdbProductDir, RegionLookupsSelectionIndexingAndTheDefaultProduct) {
  tdb::ProductDir_t::AllowMapInstallation(true);
  const tdb::Product_t full = tdb_test::ReadProduct("products/full.tdb");
  tdb::ProductDir_t::AllowMapInstallation(false);
  const tdb::Product_t resourceProduct(L"Resource Map", L"/Res/Maps.tmap/p1/", L"/Res/Maps.tmap/p1/Base/", L"", {},
                                       {}, {}, false, tdb::eDataFormatDefault, tdb::eBundle, {}, false);
  // The process-wide directory needs all three: full for the selection and the region message, the
  // card with id 0x90009 (family 9, product 9) for indexing, and the resource product for the
  // default map.
  tdb::SetProductReader([&] { return std::vector<tdb::Product_t>{full, Card(0x90009), resourceProduct}; });

  try {
    full.Regions().Region(4242);
    // Reached if Region() returns without throwing, in which case the catch block and its check
    // would otherwise be skipped unnoticed.
    ADD_FAILURE();
  } catch (const tdb::RegionDir_t::RegionNotFound_t& error) {
    EXPECT_EQ(error.Message(), L"\nPlease re-install the following map product: \nProduct Name: Full\nRegion ID: 4242");
  }
  // Product 77 is not in the process-wide directory. Building the message must cope with that and
  // still name the region.
  tdb::RegionDir_t orphan(77);
  try {
    orphan.Region(1);
    ADD_FAILURE();
  } catch (const tdb::RegionDir_t::RegionNotFound_t& error) {
    // rfind with position 0 can match at the very start alone, so this checks that the message
    // begins with a line break.
    EXPECT_EQ(error.Message().rfind(L"\n", 0), 0u);
    EXPECT_NE(error.Message().find(L"Region ID: 1"), std::wstring::npos);
  }
  tdb::RegionDir_t landrelief(6);
  // This product and region together raise an exception type of their own, so that a caller can
  // tell this case from a plain missing region.
  EXPECT_THROW(landrelief.Region(5622024), tdb::RegionDir_t::NeedLandreliefBasemapPatch_t);

  tdb::ProductSelection_t selection;
  EXPECT_THROW(selection.CurrentProduct(), tdb::NoProductSelected_t);
  SelectionListener_t listener;
  selection.AddListener(&listener);
  selection.CurrentProduct(full.ProductId());
  // Selecting the product that is already selected does not notify again, which is why one update
  // is expected below.
  selection.CurrentProduct(full.ProductId());
  EXPECT_EQ(listener.updates, 1);
  EXPECT_THROW(selection.CurrentProduct(12345), tdb::ProductDir_t::ProductNotFound_t);
  // The failed call with the unknown id left the earlier selection in place.
  EXPECT_EQ(selection.CurrentProduct().ProductId(), full.ProductId());
  // The listener is declared after the selection and so is destroyed first. It must be taken out
  // before that.
  selection.RemoveListener(&listener);

  tdb::IndexedProducts_t indexed;
  EXPECT_TRUE(indexed.IsFullyIndexed(0));
  EXPECT_TRUE(indexed.IsFullyIndexed(full.ProductId()));
  EXPECT_FALSE(indexed.IsFullyIndexed(0x90009));  // a card product starts as not indexed
  // The mark is set on this IndexedProducts_t object, which then reports the card product as
  // indexed.
  indexed.MarkAsIndexed(0x90009);
  EXPECT_TRUE(indexed.IsFullyIndexed(0x90009));

  // The first bundle product inside the program's resources, compared without case.
  const tdb::BundleLocations_t locations({{tdb::eUsersAppSupport, L"/home/maps"}, {tdb::eAppResources, L"/res"}});
  EXPECT_EQ(locations.DefaultApplicationProduct(), L"/Res/Maps.tmap/p1/Base/");
  const tdb::BundleLocations_t elsewhere({{tdb::eAppResources, L"/elsewhere"}});
  // No bundle product lies below "/elsewhere". The call throws in that case and does not return an
  // empty path.
  EXPECT_THROW(elsewhere.DefaultApplicationProduct(), tdb::ProductDir_t::ProductNotFound_t);
}

}  // namespace tdb_productdirtest
