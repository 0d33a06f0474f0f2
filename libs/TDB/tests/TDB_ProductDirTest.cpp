#include <gtest/gtest.h>

#include "TDB_ProductDir.h"

TEST(TdbProductDir, WithoutAReaderNoProductsAreInstalled) {
  tdb::SetProductReader(nullptr);
  EXPECT_THROW(tdb::ProductDir(), tdb::NoProductsInstalled_t);
}

TEST(TdbProductDir, ProductsInIdOrderAndRemovable) {
  tdb::SetProductReader([] {
    tdb::Product_t a;
    a.id = 0x00020001;
    a.name = L"B";
    tdb::Product_t b;
    b.id = 0x00010001;
    b.name = L"A";
    return std::vector<tdb::Product_t>{a, b, tdb::NoMapProduct()};
  });
  tdb::ProductDir_t& directory = tdb::ProductDir();
  EXPECT_EQ(&directory, &tdb::ProductDir());
  ASSERT_EQ(directory.Products().size(), 3u);
  directory.AllowNoMap(false);
  directory.RemoveProduct(0x00020001);
  ASSERT_EQ(directory.Products().size(), 1u);
  EXPECT_EQ(directory.begin()->second.name, L"A");
  tdb::SetProductReader(nullptr);
}

TEST(TdbProductDir, VersionsAndInstallTypesAsText) {
  EXPECT_EQ(tdb::Version_t(410).String(), L"4.10");
  EXPECT_EQ(tdb::Version_t(5).String(), L"0.05");
  EXPECT_EQ(tdb::InstallTypeToString(tdb::eCardWithoutBaseMap), L"CardWithoutBaseMap");
  EXPECT_EQ(tdb::InstallTypeToString(static_cast<tdb::InstallType_t>(9)), L"Unknown");
}
