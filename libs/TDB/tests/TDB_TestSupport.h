// What the map product tests share: the fixture files of tools/tdb/make_tdb_fixtures.py
// (an independent writer of the product-file records and bundle documents), written once
// per test program into a private folder, and readers of them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "TDB_Exception.h"
#include "TDB_Product.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace tdb_test {

inline const std::string& Fixtures() {
  static tlx::test::TempFolder_t folder("tdb_fixtures_");
  static const std::string root = [] {
    const std::string out = (folder.Path() / "fx").string();
    const int status = tlx::test::Spawn(
        {"/usr/bin/python3", tlx::test::SourceDir() + "/tools/tdb/make_tdb_fixtures.py", out});
    EXPECT_EQ(status, 0);
    return out;
  }();
  return root;
}

inline std::wstring Path(const std::string& relative) { return base::string::FromUtf8(Fixtures() + "/" + relative); }

// A product of an installation whose product file is the fixture, read.
inline tdb::Product_t ReadProduct(const std::string& relative) {
  const std::wstring path = Path(relative);
  tdb::Product_t product(L"Installed", L"/install/", L"/install/base/", path, {}, {}, {}, false,
                         tdb::eDataFormatDefault, tdb::eBundle, {}, false);
  bin::ifstream file(path);
  product.Read(file);
  return product;
}

// A card product, which needs no file: the product-id and name given, nothing else set.
inline tdb::Product_t Card(uint32_t id, const std::wstring& name = L"Card", uint16_t version = 100) {
  return tdb::Product_t(name, id, id, tdb::Version_t(version), tdb::eDataFormatDefault, tdb::eCard, tdb::eMapSeries2,
                        geo::Box_t(), geo::Box_t(), false, false, false, 1252, L"", L"", 32, tdb::Copyright_t(),
                        nullptr);
}

// The message of the bad-installation error that reading the fixture raises.
inline std::wstring BadInstallationMessage(const std::string& relative) {
  try {
    ReadProduct(relative);
  } catch (const tdb::BadProductInstallation_t& error) {
    return error.Message();
  }
  return L"(no error)";
}

}  // namespace tdb_test
