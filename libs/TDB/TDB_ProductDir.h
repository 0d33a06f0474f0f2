// The process-wide directory of installed map products: the products in the directory's
// order (by product identifier), each with its name, versions, install type, elevation
// flag and copyright entries. The directory is built on first use by the installed
// reader; without products it raises NoProductsInstalled_t.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GLO_Exception.h"

namespace tdb {

enum InstallType_t {
  eLegacy = 0,
  eBundle = 1,
  eCard = 2,
  eCardWithoutBaseMap = 3,
  eEncryptedCard = 4,
  eEncryptedCardWithoutBaseMap = 5,
};

// "Legacy", "Bundle", "Card", "CardWithoutBaseMap", "EncryptedCard",
// "EncryptedCardWithoutBaseMap" or "Unknown".
std::wstring InstallTypeToString(InstallType_t type);

// A version held as the version times 100.
class Version_t {
 public:
  explicit Version_t(uint16_t hundredths = 0) : mValue(hundredths) {}
  uint16_t Value() const { return mValue; }
  // The value divided by 100 with two decimals: 410 gives "4.10".
  std::wstring String() const;

 private:
  uint16_t mValue;
};

struct Copyright_t {
  struct CopyrightInfo_t {
    std::wstring text;
    uint32_t flags = 0;
  };
};

struct Product_t {
  uint32_t id = 0;  // the family number in the upper 16 bits
  std::wstring name;
  Version_t productVersion;
  Version_t dataFormatVersion;
  InstallType_t installType = eLegacy;
  bool hasDem = false;
  std::vector<Copyright_t::CopyrightInfo_t> copyrights;
};

class NoProductsInstalled_t : public glo::Exception_t {
 public:
  NoProductsInstalled_t(const char* file, uint16_t line);
};

// The placeholder product that stands for no map.
const Product_t& NoMapProduct();

class ProductDir_t {
 public:
  using Products_t = std::map<uint32_t, Product_t>;

  explicit ProductDir_t(const std::vector<Product_t>& products);

  // Whether the placeholder for no map is admitted (it is by default).
  void AllowNoMap(bool allow);
  void RemoveProduct(uint32_t productId);

  Products_t::const_iterator begin() const { return mProducts.begin(); }
  Products_t::const_iterator end() const { return mProducts.end(); }
  const Products_t& Products() const { return mProducts; }

 private:
  Products_t mProducts;
  bool mAllowNoMap = true;
};

// The directory, built on first use: NoProductsInstalled_t when the reader finds no
// product; the reader's own errors (fil::FileNotFound_t for missing product files) pass
// through, and the next call tries again.
ProductDir_t& ProductDir();

// Installs the reader of the installed products (an empty function for none) and drops a
// directory already built. The map product subsystem installs its reader here; tests
// install fake products.
void SetProductReader(std::function<std::vector<Product_t>()> reader);

}  // namespace tdb
