// The map library's factories: the maps data factory hands each request to the first
// strategy that accepts it and translates its errors, and the product file factory opens side
// files on mass storage.
#include <gtest/gtest.h>

#include "FIL_Exception.h"
#include "FIL_File.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_ProductFileFactory.h"
#include "MPL_TimeZoneMapStrategy.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"

namespace mpl_factories_tests {

// A maps-database strategy that accepts one install type, notes what it was asked and fails
// as the test tells it.
class Strategy_t : public mpl::OpenMapsDbStrategyIntf_t {
 public:
  enum Failure_t { eNone, eFileNotFound, eMediaUnavailable };
  Strategy_t(tdb::InstallType_t type, std::vector<std::string>* calls, std::string name)
      : mType(type), mCalls(calls), mName(std::move(name)) {}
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

  static inline Failure_t failure = eNone;

 private:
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

tdb::Product_t ProductOf(tdb::InstallType_t type) {
  return tdb::Product_t(L"Test", L"/maps/test", L"/maps/base", L"/maps/test/product.xml", {}, {}, {}, false,
                        tdb::eDataFormatDefault, type, {}, false);
}

class MplMapsDataFactory : public ::testing::Test {
 protected:
  MplMapsDataFactory() {
    Strategy_t::failure = Strategy_t::eNone;
    for (auto [type, name] : {std::pair{tdb::eLegacy, "legacy"}, std::pair{tdb::eBundle, "bundle"}}) {
      glo::AutoPtr<mpl::OpenMapsDbStrategyIntf_t> strategy(new Strategy_t(type, &calls, name));
      factory.AddOpenMapsDbStrategy(strategy);
      EXPECT_EQ(strategy.get(), nullptr);
    }
  }
  ~MplMapsDataFactory() override { Strategy_t::failure = Strategy_t::eNone; }

  std::vector<std::string> calls;
  mpl::MapsDataFactory_t factory;
};

TEST_F(MplMapsDataFactory, EachInstallTypeGoesToTheFirstStrategyThatTakesIt) {
  thr::CancelRequestedFunctor_t const never;
  factory.OpenMapsDatabase(ProductOf(tdb::eLegacy), L"I", L"M");
  factory.OpenMapsDatabase(ProductOf(tdb::eBundle), L"I", L"M");
  factory.OpenMapsDatabase(ProductOf(tdb::eBundle), L"I", L"M", glo::AutoPtr<dsk::MediaPrompterIntf_t>(), never);
  factory.OpenMapsDatabase(L"/folder");
  factory.OpenBaseMapDatabase(ProductOf(tdb::eLegacy), L"M");
  EXPECT_EQ(calls, (std::vector<std::string>{"legacy three", "bundle three", "bundle five", "bundle path",
                                              "legacy base"}));
}

TEST_F(MplMapsDataFactory, StrategyErrorsReachTheCallerWithWhatWasAsked) {
  Strategy_t::failure = Strategy_t::eFileNotFound;
  tdb::Product_t const product = ProductOf(tdb::eBundle);
  try {
    factory.OpenMapsDatabase(product, L"00000042", L"M");
    FAIL();
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message(), L"File not found looking for image 00000042\nProduct id: " +
                               std::to_wstring(product.ProductId()) + L"\nPath: /maps/test\n");
  }
  try {
    factory.OpenMapsDatabase(L"/folder");
    FAIL();
  } catch (fil::MediaUnavailable_t const& e) {
    EXPECT_NE(e.Message().find(L"Error opening map bundle from directory: /folder.\n"), std::wstring::npos);
  }
  Strategy_t::failure = Strategy_t::eMediaUnavailable;
  try {
    factory.OpenBaseMapDatabase(product, L"M");
    FAIL();
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message(), L"File error when opening /maps/base\nProduct id: " + std::to_wstring(product.ProductId()) +
                               L"\n");
  }
  thr::CancelRequestedFunctor_t const never;
  EXPECT_THROW(factory.OpenMapsDatabase(product, L"I", L"M", glo::AutoPtr<dsk::MediaPrompterIntf_t>(), never),
               fil::MediaUnavailable_t);
}

TEST_F(MplMapsDataFactory, AnUnknownProductIdNamesTheProductAndTheImage) {
  tdb::SetProductReader([] { return std::vector<tdb::Product_t>{}; });
  try {
    factory.OpenMapsDatabase(4711u, L"00000001", L"M");
    ADD_FAILURE();
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message(), L"Product 4711 not found.\nImage: 00000001\n");
  }
  tdb::SetProductReader({});
  EXPECT_TRUE(calls.empty());
}

// A time-zone-map strategy that notes that it was asked.
class TimeZoneStrategy_t : public mpl::OpenTimeZoneMapStrategyIntf_t {
 public:
  TimeZoneStrategy_t(std::vector<std::string>* calls, std::string name) : mCalls(calls), mName(std::move(name)) {}
  mpl::Map_t OpenTimeZoneMap(std::wstring const&) const override {
    mCalls->push_back(mName);
    return mpl::Map_t();
  }

 private:
  std::vector<std::string>* mCalls;
  std::string mName;
};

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

using MplMapsDataFactoryDeathTest = MplMapsDataFactory;

TEST_F(MplMapsDataFactoryDeathTest, ACardProductOrAnEmptyListIsABrokenPrecondition) {
  EXPECT_DEATH(factory.OpenMapsDatabase(ProductOf(tdb::eCard), L"I", L"M"), "");
  mpl::MapsDataFactory_t empty;
  EXPECT_DEATH(empty.OpenMapsDatabase(L"/folder"), "");
  EXPECT_DEATH(empty.OpenTimeZoneMap(L"/res/tmaptz.img"), "");
}

TEST(MplProductFileFactory, MassStorageOpensFilesThatExist) {
  tlx::test::TempFolder_t folder;
  mpl::ProductFileFactory_t factory;
  glo::AutoPtr<mpl::OpenProductFileStrategyIntf_t> strategy(new mpl::MassStorageOpenProductFileStrategy_t);
  factory.AddOpenProductFileStrategy(strategy);
  EXPECT_EQ(factory.OpenProductFile(tdb::eLocalFileSystem, folder.PathOf("missing.dat")).get(), nullptr);
  std::wstring const path = folder.MakeFile("side.dat", tlx::test::Bytes(10000, 7));
  glo::AutoPtr<fil::FileIntf_t> const file = factory.OpenProductFile(tdb::eLocalFileSystem, path);
  ASSERT_NE(file.get(), nullptr);
  EXPECT_EQ(file->Size(), 10000u);
  unsigned char byte = 0;
  file->ReadAt(9999, &byte, 1);
  EXPECT_EQ(byte, 7);
}

TEST(MplProductFileFactoryDeathTest, AnotherFileSystemIsABrokenPrecondition) {
  mpl::ProductFileFactory_t factory;
  glo::AutoPtr<mpl::OpenProductFileStrategyIntf_t> strategy(new mpl::MassStorageOpenProductFileStrategy_t);
  factory.AddOpenProductFileStrategy(strategy);
  EXPECT_DEATH(factory.OpenProductFile(tdb::eMtpFileSystem, L"/x"), "");
}

}  // namespace mpl_factories_tests
