// The map library's factories: the maps data factory hands each request to the first
// strategy that accepts it and translates its errors, and the product file factory opens side
// files on mass storage.
#include <gtest/gtest.h>

#include <functional>

#include "DSK_Media.h"
#include "FIL_Exception.h"
#include "FIL_File.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_ProductFileFactory.h"
#include "MPL_TimeZoneMapStrategy.h"
#include "TDB_Product.h"
#include "TDB_ProductRecords.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"

namespace mpl_factories_tests {

// A maps-database strategy that accepts one install type, notes what it was asked and fails
// as the test tells it.
class Strategy_t : public mpl::OpenMapsDbStrategyIntf_t {
 public:
  // eNone lets a request succeed with a default-built database; the other two make Note throw the
  // matching fil exception.
  enum Failure_t { eNone, eFileNotFound, eMediaUnavailable };
  // The strategy only borrows the call log, so the vector must outlive it.
  Strategy_t(tdb::InstallType_t type, std::vector<std::string>* calls, std::string name)
      : mType(type), mCalls(calls), mName(std::move(name)) {}
  // The overloads differ only in the word they log, which lets a test see which form the factory
  // forwarded to, not just which strategy it chose.
  mpl::MapsDatabase_t OpenMapsDatabase(tdb::Product_t const&, std::wstring const&, std::wstring const&) const override {
    return Note("three");
  }
  mpl::MapsDatabase_t OpenMapsDatabase(tdb::Product_t const&, std::wstring const&, std::wstring const&,
                                       glo::AutoPtr<dsk::MediaPrompterIntf_t>,
                                       thr::CancelRequested_t const&) const override {
    return Note("five");
  }
  mpl::MapsDatabase_t OpenMapsDatabase(std::wstring const&) const override { return Note("path"); }
  mpl::MapsDatabase_t OpenMdrDatabase(tdb::Family_t const&, thr::CancelRequested_t const&) const override {
    return Note("mdr");
  }
  mpl::MapsDatabase_t OpenBaseMapDatabase(tdb::Product_t const&, std::wstring const&) const override {
    return Note("base");
  }
  bool SupportsInstallType(tdb::InstallType_t type) const override { return type == mType; }

  // Static because the factory takes the strategies over and the test keeps no pointer to them.
  // One value steers both strategies, and it outlives a test unless it is reset.
  static inline Failure_t failure = eNone;

 private:
  // The request is logged before the throw, so a failing strategy still shows up in the call log.
  mpl::MapsDatabase_t Note(char const* what) const {
    mCalls->push_back(mName + " " + what);
    if (failure == eFileNotFound) throw fil::FileNotFound_t(__FILE__, __LINE__, L"/gone");
    if (failure == eMediaUnavailable) throw fil::MediaUnavailable_t(__FILE__, __LINE__, L"/card");
    return mpl::MapsDatabase_t();
  }
  tdb::InstallType_t mType;
  std::vector<std::string>* mCalls;
  std::string mName;
};

// The two folders come back in the error texts: /maps/test when a maps database fails to open,
// /maps/base when a base map does.
tdb::Product_t ProductOf(tdb::InstallType_t type) {
  return tdb::Product_t(L"Test", L"/maps/test", L"/maps/base", L"/maps/test/product.xml", {}, {}, {}, false,
                        tdb::eDataFormatDefault, type, {}, false);
}

// Gives each test a factory with a legacy and a bundle strategy, in that order, both writing to
// one call log. No strategy here takes eCard.
class MplMapsDataFactory : public ::testing::Test {
 protected:
  MplMapsDataFactory() {
    Strategy_t::failure = Strategy_t::eNone;
    for (auto [type, name] : {std::pair{tdb::eLegacy, "legacy"}, std::pair{tdb::eBundle, "bundle"}}) {
      glo::AutoPtr<mpl::OpenMapsDbStrategyIntf_t> strategy(new Strategy_t(type, &calls, name));
      factory.AddOpenMapsDbStrategy(strategy);
      // Adding a strategy empties the caller's pointer: from here on the factory owns it.
      EXPECT_EQ(strategy.get(), nullptr);
    }
  }
  // Resets the shared failure even when a test has left early through FAIL().
  ~MplMapsDataFactory() override { Strategy_t::failure = Strategy_t::eNone; }

  // Declared before the factory so that it is destroyed after it; the strategies inside the
  // factory point at this vector.
  std::vector<std::string> calls;
  mpl::MapsDataFactory_t factory;
};

// Each request leaves one log entry, so the list at the end proves the strategy, the overload and
// that no second strategy was tried.
TEST_F(MplMapsDataFactory, EachInstallTypeGoesToTheFirstStrategyThatTakesIt) {
  thr::CancelRequestedFunctor_t const never;
  factory.OpenMapsDatabase(ProductOf(tdb::eLegacy), L"I", L"M");
  factory.OpenMapsDatabase(ProductOf(tdb::eBundle), L"I", L"M");
  factory.OpenMapsDatabase(ProductOf(tdb::eBundle), L"I", L"M", glo::AutoPtr<dsk::MediaPrompterIntf_t>(), never);
  // A bare folder carries no install type. It still reaches the bundle strategy although the
  // legacy one was added first, so list order alone does not decide here.
  factory.OpenMapsDatabase(L"/folder");
  factory.OpenBaseMapDatabase(ProductOf(tdb::eLegacy), L"M");
  EXPECT_EQ(calls, (std::vector<std::string>{"legacy three", "bundle three", "bundle five", "bundle path",
                                              "legacy base"}));
}

// The same strategy failure surfaces differently by request: the forms that take a product turn it
// into a MapException_t with context, the folder form gives a fil::MediaUnavailable_t, and the
// form with a prompter lets MediaUnavailable_t through.
TEST_F(MplMapsDataFactory, StrategyErrorsReachTheCallerWithWhatWasAsked) {
  Strategy_t::failure = Strategy_t::eFileNotFound;
  tdb::Product_t const product = ProductOf(tdb::eBundle);
  try {
    factory.OpenMapsDatabase(product, L"00000042", L"M");
    FAIL();
  } catch (mpl::MapException_t const& e) {
    // The image name, the product id and the product's own folder are all part of the text, so the
    // comparison is exact down to the last line break.
    EXPECT_EQ(e.Message(), L"File not found looking for image 00000042\nProduct id: " +
                               std::to_wstring(product.ProductId()) + L"\nPath: /maps/test\n");
  }
  try {
    factory.OpenMapsDatabase(L"/folder");
    FAIL();
  } catch (fil::MediaUnavailable_t const& e) {
    // Only a part of the message is compared, since the exception may carry other text around it.
    EXPECT_NE(e.Message().find(L"Error opening map bundle from directory: /folder.\n"), std::wstring::npos);
  }
  Strategy_t::failure = Strategy_t::eMediaUnavailable;
  try {
    // The base map request reports the base map folder, not the product's folder, and names no
    // image.
    factory.OpenBaseMapDatabase(product, L"M");
    FAIL();
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message(), L"File error when opening /maps/base\nProduct id: " + std::to_wstring(product.ProductId()) +
                               L"\n");
  }
  thr::CancelRequestedFunctor_t const never;
  // With a prompter and a cancellation object in the call, an unavailable medium keeps its type
  // instead of becoming a MapException_t.
  EXPECT_THROW(factory.OpenMapsDatabase(product, L"I", L"M", glo::AutoPtr<dsk::MediaPrompterIntf_t>(), never),
               fil::MediaUnavailable_t);
}

TEST_F(MplMapsDataFactory, AnUnknownProductIdNamesTheProductAndTheImage) {
  // The product directory is filled from this reader, so an empty list makes every id unknown.
  tdb::SetProductReader([] { return std::vector<tdb::Product_t>{}; });
  try {
    factory.OpenMapsDatabase(4711u, L"00000001", L"M");
    // ADD_FAILURE lets the test run on, where FAIL would return at once and leave the empty reader
    // installed for later tests.
    ADD_FAILURE();
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message(), L"Product 4711 not found.\nImage: 00000001\n");
  }
  tdb::SetProductReader({});
  // The lookup by id fails before any strategy is asked.
  EXPECT_TRUE(calls.empty());
}

// A time-zone-map strategy that notes that it was asked.
class TimeZoneStrategy_t : public mpl::OpenTimeZoneMapStrategyIntf_t {
 public:
  TimeZoneStrategy_t(std::vector<std::string>* calls, std::string name) : mCalls(calls), mName(std::move(name)) {}
  // The default-built map is not open, which is what the test checks on the factory's result.
  mpl::Map_t OpenTimeZoneMap(std::wstring const&) const override {
    mCalls->push_back(mName);
    return mpl::Map_t();
  }

 private:
  std::vector<std::string>* mCalls;
  std::string mName;
};

// Unlike the maps strategies, these have no support test to choose by: the second one is accepted
// by the factory but is never asked.
TEST_F(MplMapsDataFactory, TheTimeZoneMapComesFromTheFirstStrategyAlone) {
  EXPECT_FALSE(factory.HasTimeZoneMapStrategy());
  for (char const* name : {"first", "second"}) {
    glo::AutoPtr<mpl::OpenTimeZoneMapStrategyIntf_t> strategy(new TimeZoneStrategy_t(&calls, name));
    factory.AddOpenTimeZoneMapStrategy(strategy);
  }
  EXPECT_TRUE(factory.HasTimeZoneMapStrategy());
  EXPECT_FALSE(factory.OpenTimeZoneMap(L"/res/tmaptz.img").IsOpen());
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

// A product-information strategy for the products installed on the computer (not map
// cards), noting what it was asked.
class InfoStrategy_t : public mpl::LoadProductInfoStrategyIntf_t {
 public:
  explicit InfoStrategy_t(std::vector<std::string>* calls) : mCalls(calls) {}
  // The load methods leave their output arguments untouched; the tests look only at the log.
  void LoadProductBoundingPolys(tdb::Product_t const&, mpl::Map_t const&, mpl::BoundingPolys_t&) const override {
    mCalls->push_back("polys");
  }
  void LoadMapBoundingPoly(tdb::Product_t const&, mpl::Map_t const&, geo::Box_t const&, unsigned int,
                           mdb_ual_type_tag&) const override {
    mCalls->push_back("poly");
  }
  void LoadProductClipRegions(tdb::Product_t const&, unsigned char, mpl::Map_t const&, unsigned int,
                              mpl::SpatialAreaIndex_t&) const override {
    mCalls->push_back("clip");
  }
  void LoadProductBoundingBoxes(tdb::Product_t const&, mpl::SpatialBoxIndex_t&) const override {
    mCalls->push_back("boxes");
  }
  geo::Box_t ProductExtents(tdb::Product_t const&) const override {
    mCalls->push_back("extents");
    return geo::Box_t();
  }
  // Relies on the order of the enumeration: eLegacy and eBundle lie below eCard and are accepted,
  // eCard itself is not.
  bool SupportsProduct(tdb::Product_t const& product) const override { return product.InstallType() < tdb::eCard; }

 private:
  std::vector<std::string>* mCalls;
};

// Unlike ProductOf, this lets the test choose the id, so that a lookup in the product directory
// can find the product.
tdb::Product_t ProductWithId(uint32_t id, tdb::InstallType_t type) {
  return tdb::Product_t(L"Test", id, id, tdb::Version_t(), tdb::eDataFormatDefault, type, tdb::eMapSeries2,
                        geo::Box_t(), geo::Box_t(), false, false, false, 1252, L"/maps/test", L"", 32,
                        tdb::Copyright_t(), nullptr);
}

// Covers both ways in: a product passed directly, and an id that the factory must first look up in
// the product directory.
TEST_F(MplMapsDataFactory, ProductInformationGoesToTheStrategyThatSupportsTheProduct) {
  glo::AutoPtr<mpl::LoadProductInfoStrategyIntf_t> info(new InfoStrategy_t(&calls));
  factory.AddLoadProductInfoStrategy(info);
  EXPECT_EQ(info.get(), nullptr);
  // The directory holds product 7 alone, so 7 is found and 4711 is not.
  tdb::SetProductReader([] { return std::vector<tdb::Product_t>{ProductWithId(7, tdb::eBundle)}; });
  mpl::Map_t const map;
  mpl::BoundingPolys_t polys;
  mdb_ual_type_tag area;
  mpl::SpatialAreaIndex_t clips;
  mpl::SpatialBoxIndex_t boxes;
  factory.LoadProductBoundingBoxes(ProductWithId(7, tdb::eLegacy), boxes);
  // The four by-id calls sit in a table so that each goes through the same pair of checks, one
  // known id and one unknown.
  std::vector<std::function<void(uint32_t)>> const byId = {
      [&](uint32_t id) { factory.LoadProductBoundingPolys(id, map, polys); },
      [&](uint32_t id) { factory.LoadMapBoundingPoly(id, map, geo::Box_t(), 1, area); },
      [&](uint32_t id) { factory.LoadProductClipRegion(id, 24, map, 1, clips); },
      [&](uint32_t id) { factory.ProductExtents(id); },
  };
  for (auto const& ask : byId) {
    ask(7);
    // A product the directory does not hold: its not-found text, then the id.
    try {
      ask(4711);
      ADD_FAILURE() << "asked";
    } catch (mpl::MapException_t const& e) {
      // The first line is the directory's own text; the factory adds the second, which is why the
      // id appears twice.
      EXPECT_EQ(e.Message(), L"Product 4711 not found.\nProduct Id: 4711\n");
    }
  }
  tdb::SetProductReader({});
  // Five entries for five successful requests: the attempts with 4711 added none.
  EXPECT_EQ(calls, (std::vector<std::string>{"boxes", "polys", "poly", "clip", "extents"}));
}

using MplMapsDataFactoryDeathTest = MplMapsDataFactory;

// EXPECT_DEATH runs its statement in a child process, so the factory and the log of the test
// itself stay as they were.
TEST_F(MplMapsDataFactoryDeathTest, ACardProductOrAnEmptyListIsABrokenPrecondition) {
  EXPECT_DEATH(factory.OpenMapsDatabase(ProductOf(tdb::eCard), L"I", L"M"), "");
  // With no strategies added, even a request that is otherwise valid has nobody to take it.
  mpl::MapsDataFactory_t empty;
  EXPECT_DEATH(empty.OpenMapsDatabase(L"/folder"), "");
  EXPECT_DEATH(empty.OpenTimeZoneMap(L"/res/tmaptz.img"), "");
  mpl::SpatialBoxIndex_t boxes;
  EXPECT_DEATH(empty.LoadProductBoundingBoxes(ProductOf(tdb::eLegacy), boxes), "");
  // A card product has no product-information strategy.
  glo::AutoPtr<mpl::LoadProductInfoStrategyIntf_t> info(new InfoStrategy_t(&calls));
  // Now a strategy is present but refuses the product, which must end the same way as an empty
  // list.
  factory.AddLoadProductInfoStrategy(info);
  EXPECT_DEATH(factory.LoadProductBoundingBoxes(ProductOf(tdb::eCard), boxes), "");
}

TEST(MplProductFileFactory, MassStorageOpensFilesThatExist) {
  tlx::test::TempFolder_t folder;
  mpl::ProductFileFactory_t factory;
  glo::AutoPtr<mpl::OpenProductFileStrategyIntf_t> strategy(new mpl::MassStorageOpenProductFileStrategy_t);
  factory.AddOpenProductFileStrategy(strategy);
  // A missing file is reported as a null pointer, not as an exception, so callers have to test the
  // result.
  EXPECT_EQ(factory.OpenProductFile(tdb::eLocalFileSystem, folder.PathOf("missing.dat")).get(), nullptr);
  std::wstring const path = folder.MakeFile("side.dat", tlx::test::Bytes(10000, 7));
  glo::AutoPtr<fil::FileIntf_t> const file = factory.OpenProductFile(tdb::eLocalFileSystem, path);
  // ASSERT stops the test here, because the lines below use the pointer.
  ASSERT_NE(file.get(), nullptr);
  EXPECT_EQ(file->Size(), 10000u);
  unsigned char byte = 0;
  // Offset 9999 is the last byte of the 10000, so this reads right up to the end of the file.
  file->ReadAt(9999, &byte, 1);
  EXPECT_EQ(byte, 7);
}

// Only the mass storage strategy is added, and it does not take eMtpFileSystem. That ends the
// process, whereas a missing file on a supported file system gives null.
TEST(MplProductFileFactoryDeathTest, AnotherFileSystemIsABrokenPrecondition) {
  mpl::ProductFileFactory_t factory;
  glo::AutoPtr<mpl::OpenProductFileStrategyIntf_t> strategy(new mpl::MassStorageOpenProductFileStrategy_t);
  factory.AddOpenProductFileStrategy(strategy);
  EXPECT_DEATH(factory.OpenProductFile(tdb::eMtpFileSystem, L"/x"), "");
}

}  // namespace mpl_factories_tests
