// Bundles and their description documents, families and the installed-products scan,
// over the generator's bundles; the documents are also judged by xmllint against the
// program's schemas.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "TDB_Family.h"
#include "TDB_InstalledProducts.h"
#include "TDB_MapProductBindings.h"
#include "TDB_ProductBundle.h"
#include "TDB_TestSupport.h"
#include "WIN_Encoding.h"
#include "XML_Document.h"
#include "XML_IStream.h"
#include "XML_OStream.h"

namespace tdb_bundletest {

using tdb_test::Fixtures;
using tdb_test::Path;

// One call of ProductBundle_t::Info fills both maps through reference parameters, so they are kept
// together here. The tests read a bundle through the helper below and look at the two results.
// They declare a Read_t of their own when the maps must outlive a throw or be passed to Info a
// second time.
struct Read_t {
  tdb::Families_t families;
  tdb::ProductInfos_t products;
};

// Builds a new bundle object on each call. An exception from the constructor or from Info passes
// straight through, so an EXPECT_THROW around this helper does not tell which of the two threw,
// and whatever was read before the throw is lost.
Read_t Info(const std::string& bundle) {
  Read_t read;
  tdb::ProductBundle_t(Path("bundles/" + bundle)).Info(read.families, read.products);
  return read;
}

// The command goes through the shell with both paths between single quotes, so they may hold
// spaces but no single quote. All output is discarded and the exit code alone carries the verdict.
bool XmllintValid(const std::string& schema, const std::string& file) {
  const std::string command = "xmllint --noout --nonet --schema '" + tlx::test::SourceDir() +
                              "/resources/schemas/MapProduct/" + schema + "' '" + file + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so it has to be unpacked first. A shell
  // that cannot find xmllint exits with 127, which also gives false here: the checks that expect
  // true need the tool installed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(TdbBundle, WhichDescriptionIsRead) {
  EXPECT_TRUE(tdb::ProductBundle_t(Path("bundles/Both.tmap")).IsMp2Bundle());
  // The version 2 document of this bundle fails the schema, as the last check of this test shows,
  // yet construction succeeds and the bundle counts as not being version 2. Invalid.tmap below
  // fails the same schema and does throw.
  EXPECT_FALSE(tdb::ProductBundle_t(Path("bundles/BrokenV2.tmap")).IsMp2Bundle());
  EXPECT_FALSE(tdb::ProductBundle_t(Path("bundles/OnlyV1.tmap")).IsMp2Bundle());
  // The constructor itself throws here, before Info is called, so a bundle object that exists has
  // a description that could be read.
  EXPECT_THROW(tdb::ProductBundle_t(Path("bundles/Invalid.tmap")), tdb::BadProductInstallation_t);
  EXPECT_THROW(tdb::ProductBundle_t(Path("bundles/Nowhere.tmap")), tdb::BadProductInstallation_t);
  // The generator's documents agree with xmllint's verdicts.
  EXPECT_TRUE(XmllintValid("MapProductv2.xsd", Fixtures() + "/bundles/Both.tmap/Info_v2.xml"));
  EXPECT_TRUE(XmllintValid("MapProductv2.xsd", Fixtures() + "/bundles/Keyed.tmap/Info_v2.xml"));
  EXPECT_TRUE(XmllintValid("MapProductv1.xsd", Fixtures() + "/bundles/OnlyV1.tmap/Info.xml"));
  EXPECT_FALSE(XmllintValid("MapProductv2.xsd", Fixtures() + "/bundles/Invalid.tmap/Info_v2.xml"));
  EXPECT_FALSE(XmllintValid("MapProductv2.xsd", Fixtures() + "/bundles/BrokenV2.tmap/Info_v2.xml"));
}

TEST(TdbBundle, ProductsOfBothVersions) {
  const Read_t both = Info("Both.tmap");
  ASSERT_EQ(both.products.size(), 2u);
  // The key packs the family id into the high 16 bits and the product number into the low 16: 7 *
  // 65536 = 458752, plus 1 gives 458753. Product 2 of the same family follows directly after it.
  EXPECT_EQ(both.products.begin()->first, 458753u);  // family 7, product 1
  EXPECT_EQ(std::next(both.products.begin())->first, 458754u);
  const tdb::ProductInfo_t& first = both.products.begin()->second;
  EXPECT_EQ(first.name, L"Both.tmap");
  // Folders carry a trailing "/" and files do not. The base map folder and the product file both
  // lie below the product folder, so the three checks together pin how the parts are joined.
  EXPECT_EQ(first.productFolder, Path("bundles/Both.tmap/p1/"));
  EXPECT_EQ(first.productFile, Path("bundles/Both.tmap/p1/product.tdb"));
  EXPECT_EQ(first.baseMapFolder, Path("bundles/Both.tmap/p1/base/"));
  EXPECT_EQ(first.dataFormat, tdb::eDataFormatNT);
  EXPECT_EQ(first.installType, tdb::eBundle);
  EXPECT_FALSE(first.installFlag);
  ASSERT_EQ(both.families.count(7), 1u);
  EXPECT_EQ(both.families.at(7).MapIndexFile().Value(), Path("bundles/Both.tmap/family.idx"));

  // A path without its trailing "/" reads the same.
  Read_t slash;
  tdb::ProductBundle_t(Path("bundles/Both.tmap/")).Info(slash.families, slash.products);
  EXPECT_EQ(slash.products.begin()->second.productFile, first.productFile);

  const Read_t v1 = Info("OnlyV1.tmap");
  ASSERT_EQ(v1.products.size(), 2u);
  // The same packing holds for version 1 documents: family 10 gives 655360, so the first product
  // is 655361.
  EXPECT_EQ(v1.products.begin()->first, (10u << 16) + 1);
  EXPECT_EQ(v1.products.begin()->second.productFile, Path("bundles/OnlyV1.tmap/p1/product.tdb"));
}

TEST(TdbBundle, FamilyFilesKeepTheirOrderAndKinds) {
  const Read_t keyed = Info("Keyed.tmap");
  const tdb::Family_t& family = keyed.families.at(11);
  // A kind that holds a single file keeps the last entry of the document, while the point
  // addressing files below are a list that keeps both entries in order.
  EXPECT_EQ(family.MapIndexFile().Value(), Path("bundles/Keyed.tmap/g.idx"));  // the later one
  EXPECT_EQ(family.SearchIndexFolder().Value(), Path("bundles/Keyed.tmap/mdr/"));
  EXPECT_EQ(family.PointAddressingFiles(),
            (std::vector<std::wstring>{Path("bundles/Keyed.tmap/a.sid"), Path("bundles/Keyed.tmap/b.sid")}));
  EXPECT_EQ(family.NamedTrailsFile().Value(), Path("bundles/Keyed.tmap/trails.db"));
  // Family 11 and product 1 give the key 720896 + 1 = 720897. A wrong key makes at() throw, which
  // fails the test here.
  const tdb::ProductInfo_t& product = keyed.products.at((11u << 16) + 1);
  // The notice is optional, so the test stops here if it is unset instead of going on to read its
  // value. The pair holds the path first and the text encoding second.
  ASSERT_TRUE(product.notice.IsKnown());
  EXPECT_EQ(product.notice.Value().first, Path("bundles/Keyed.tmap/p1/u.txt"));
  EXPECT_EQ(product.notice.Value().second, win::Utf8Encoding());
  EXPECT_EQ(product.startupLogos.size(), 2u);
  EXPECT_EQ(product.mapLogosFolder.Value(), Path("bundles/Keyed.tmap/p1/logos/"));
}

TEST(TdbBundle, IdsAndErrors) {
  const Read_t noId = Info("NoId.tmap");
  EXPECT_TRUE(noId.families.empty());
  // Without a family id no family is entered and the high 16 bits stay zero, so the key is the
  // bare product number 3.
  EXPECT_EQ(noId.products.begin()->first, 3u);
  // The largest pair that fits: family 65535 and product 65535 give (65535 << 16) + 65535 =
  // 0xFFFFFFFF. One more in either half would spill into the other half or out of 32 bits, so the
  // next two bundles must throw instead of yielding another product's key.
  EXPECT_EQ(Info("MaxId.tmap").products.begin()->first, 0xFFFFFFFFu);
  EXPECT_THROW(Info("BigFamily.tmap"), base::except::OutOfRange_t);
  EXPECT_THROW(Info("BigProduct.tmap"), base::except::OutOfRange_t);
  Read_t partial;
  // The bundle is constructed outside EXPECT_THROW, which proves that the exception comes from
  // Info and not from the constructor.
  const tdb::ProductBundle_t noTdb(Path("bundles/NoTdb.tmap"));
  EXPECT_THROW(noTdb.Info(partial.families, partial.products), tdb::BadProductInstallation_t);
  // Info writes into the caller's maps as it goes and does not roll back on failure. A caller that
  // catches the exception has to expect the entries read so far.
  EXPECT_EQ(partial.products.size(), 1u);  // the product before stays, and the family
  EXPECT_EQ(partial.families.size(), 1u);

  // Paths of a description never leave the bundle.
  EXPECT_THROW(Info("Escape.tmap"), tdb::BadProductInstallation_t);
  EXPECT_THROW(Info("EscapeV1.tmap"), tdb::BadProductInstallation_t);

  // A family already known adds nothing; a second call adds nothing either.
  Read_t twice = Info("Both.tmap");
  // The maps already hold family 7 and its products 458753 and 458754, so the size must stay at 2.
  tdb::ProductBundle_t(Path("bundles/Both.tmap")).Info(twice.families, twice.products);
  EXPECT_EQ(twice.products.size(), 2u);

  // A version 1 product whose folder is missing: relative paths, one "Missing file" line.
  testing::internal::CaptureStderr();
  // The capture has to surround the call to Info, since the line is written while the bundle is
  // read. Comparing the whole captured text below also proves that nothing else was written.
  const Read_t missing = Info("MissingDir.tmap");
  const std::string lines = testing::internal::GetCapturedStderr();
  const tdb::ProductInfo_t& product = missing.products.begin()->second;
  // The missing folder leaves an empty product folder, and the other paths are joined onto that:
  // "" + "base/" stays "base/" and "" + "product.tdb" stays "product.tdb".
  EXPECT_EQ(product.productFolder, L"");
  EXPECT_EQ(product.baseMapFolder, L"base/");
  EXPECT_EQ(product.productFile, L"product.tdb");
  EXPECT_EQ(lines, "Missing file: " + Fixtures() + "/bundles/MissingDir.tmap/nowhere/\n");
}

TEST(TdbBundle, AddingAFamilyFileInMemory) {
  tdb::ProductBundle_t bundle(Path("bundles/Keyed.tmap"));
  EXPECT_FALSE(bundle.IsFileAddedToMp2Bundle(L"new.3d", L"3DMaps"));
  bundle.AddFileToMp2Bundle(L"new.3d", L"3DMaps");
  // Both the file name and the kind are compared without regard to case.
  EXPECT_TRUE(bundle.IsFileAddedToMp2Bundle(L"NEW.3D", L"3dmaps"));
  tdb::ProductBundle_t noFiles(Path("bundles/NoFiles.tmap"));
  // On this bundle the call neither throws nor adds anything, so a caller learns the outcome only
  // by asking afterwards.
  noFiles.AddFileToMp2Bundle(L"x", L"y");
  EXPECT_FALSE(noFiles.IsFileAddedToMp2Bundle(L"x", L"y"));
}

TEST(TdbBundle, AVersion2DocumentWrittenAndReadBackIsEqual) {
  const tdb::ProductBundle_t bundle(Path("bundles/Keyed.tmap"));
  const mp2::Family_t& read = bundle.Description().Root().Make<mp2::Family_t>();
  xml::OStringStream_t first;
  read.Write(first);
  // The text just written is parsed again with the namespaces for version 2, so the writer has to
  // produce namespaces that the reader accepts.
  xml::IStringStream_t in(first.Str(), mp2::Namespaces({L"tdb", L"MapProductv2.xsd"}));
  xml::Document_t again;
  again.Read(in);
  const mp2::Family_t& back = again.Root().Make<mp2::Family_t>();
  EXPECT_EQ(back.Name.Value(), read.Name.Value());
  EXPECT_EQ(back.ID.Value().Value(), 11u);
  // The sizes are asserted first because the loop indexes both lists with the same i.
  ASSERT_EQ(back.Files.Value().File.size(), read.Files.Value().File.size());
  for (size_t i = 0; i < read.Files.Value().File.size(); ++i) {
    EXPECT_EQ(back.Files.Value().File[i].Value(), read.Files.Value().File[i].Value());
    EXPECT_EQ(back.Files.Value().File[i].id.Value(), read.Files.Value().File[i].id.Value());
  }
  ASSERT_EQ(back.SubProduct.size(), 1u);
  EXPECT_EQ(back.SubProduct[0].MapLogosPath.Value().Value(), L"logos");
  ASSERT_TRUE(back.Extensions.IsKnown());
  EXPECT_EQ(back.Extensions.Value().Kept.size(), 1u);
  xml::OStringStream_t second;
  back.Write(second);
  // Writing the document that was read back must give the same text byte for byte. This also
  // covers the parts that the field checks above do not compare.
  EXPECT_EQ(second.Str(), first.Str());
  // Elements of a foreign namespace inside the extensions are kept as they stood, prefix included.
  // The whole text is printed if they are not.
  EXPECT_NE(first.Str().find("<x:b>as is</x:b>"), std::string::npos) << first.Str();
}

TEST(TdbFamily, KeyedFiles) {
  const std::filesystem::path folder = std::filesystem::path(Fixtures()) / "family";
  std::filesystem::create_directories(folder / "lane");
  // "3d" and "3D" must be two separate files, so the fixture folder has to lie on a case-sensitive
  // file system.
  for (const char* name : {"3d", "3D", "tz"}) std::ofstream((folder / name).string()) << "x";
  const auto file = [&](const char* name) { return base::string::FromUtf8((folder / name).string()); };
  const tdb::Family_t empty(1, L"F", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {}, {});
  // The collection of keyed files is known even when it is empty, whereas a single file looked up
  // in it is unset when its key is missing.
  EXPECT_TRUE(empty.KeyedFiles().IsKnown());
  EXPECT_FALSE(empty.NamedTrailsFile().IsKnown());
  EXPECT_TRUE(empty.PointAddressingFiles().empty());

  const tdb::Family_t lower(1, L"F", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {},
                            {{L"3dMaps", file("3d")}, {L"LaneAssist", file("lane")}, {L"TimeZoneMaps", file("tz")}});
  EXPECT_EQ(lower.ThreeDMapsFile().Value(), file("3d"));
  EXPECT_FALSE(lower.LaneAssistFile().IsKnown());  // a folder is no file
  EXPECT_EQ(lower.TimeZoneMapsFile().Value(), file("tz"));
  const tdb::Family_t both(1, L"F", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {},
                           {{L"3dMaps", file("3d")}, {L"3DMaps", file("3D")}});
  // Both spellings of the key are accepted, and "3DMaps" wins over "3dMaps" when both are present.
  EXPECT_EQ(both.ThreeDMapsFile().Value(), file("3D"));
  const tdb::Family_t capitals(1, L"F", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {},
                               {{L"3DMAPS", file("3D")}});
  // The file exists, so the spelling of the key alone is to blame: keys are matched exactly, and
  // "3DMAPS" is neither of the two accepted forms.
  EXPECT_FALSE(capitals.ThreeDMapsFile().IsKnown());
  tdb::Family_t::KeyedFiles_t sids;
  // A multimap keeps entries with equal keys in the order they were inserted. The values are
  // chosen so that sorting them would put "a-added-second" first, which would expose a lookup that
  // orders by value.
  sids.emplace(L"SID", L"second-added-first");
  sids.emplace(L"SID", L"a-added-second");
  const tdb::Family_t sid(1, L"F", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {}, sids);
  EXPECT_EQ(sid.PointAddressingFiles(), (std::vector<std::wstring>{L"second-added-first", L"a-added-second"}));
  EXPECT_EQ(sid.GetFileFromMultiMap(L"SID").Value(), L"second-added-first");

  // The first optional path is given here without the others and the constructor refuses it, while
  // the families above, with all of these paths unset, are accepted.
  EXPECT_THROW(tdb::Family_t(1, L"F", tdb::eBundle, tdb::eLocalFileSystem, glo::Optional_t<std::wstring>(L"mdr"), {},
                             {}, {}, {}),
               tdb::BadProductInstallation_t);
  // A value outside the named install types still gives a text instead of failing.
  EXPECT_EQ(tdb::InstallTypeToString(static_cast<tdb::InstallType_t>(6)), L"Unknown");
  EXPECT_EQ(tdb::InstallTypeToString(tdb::eCardWithoutBaseMap), L"CardWithoutBaseMap");
}

TEST(TdbInstalledProducts, TheFirstPlaceOfAFamilyWins) {
  const tdb::InstalledProducts_t scan(
      {Path("places/first"), Path("places/second")});
  EXPECT_EQ(scan.FamilyInfo().size(), 1u);
  // Both places hold a bundle of family 7. The places are searched in the order given, so the
  // entry from "places/first" is in the maps when the second bundle is read.
  EXPECT_EQ(scan.ProductInfo().size(), 1u);  // the second bundle of family 7 adds nothing
  EXPECT_EQ(scan.ProductInfo().begin()->second.productFolder, Path("places/first/Seven.tmap/p1/"));
}

TEST(TdbInstalledProducts, AnIdOutOfRangeSkipsOnlyItsBundle) {
  // Bundles with a family id or a product number above 65535, before and after a good one
  // in the same folder and in the folder searched first: the good products are all found.
  const tdb::InstalledProducts_t scan({Path("places/damaged"), Path("places/first")});
  EXPECT_EQ(scan.FamilyInfo().count(20), 1u);
  // Family 20 and product 1 give the key 1310720 + 1 = 1310721.
  EXPECT_EQ(scan.ProductInfo().count((20u << 16) + 1), 1u);
  EXPECT_EQ(scan.FamilyInfo().count(7), 1u);
  EXPECT_EQ(scan.ProductInfo().count((7u << 16) + 1), 1u);
}

TEST(TdbBundleLocations, ResourcesFirstThenTheMapsFolders) {
  const tdb::BundleLocations_t& locations = tdb::BundleLocations();
  ASSERT_FALSE(locations.Locations().empty());
  EXPECT_EQ(locations.Locations()[0].first, tdb::eAppResources);
  ASSERT_GE(locations.Locations().size(), 2u);
  EXPECT_EQ(locations.Locations()[1].first, tdb::eUsersAppSupport);
  // The part before "Talvex/Maps" depends on the user's home, so the test looks for the fixed part
  // and does not compare the whole path.
  EXPECT_NE(locations.Locations()[1].second.find(L"Talvex/Maps"), std::wstring::npos);
}

}  // namespace tdb_bundletest
