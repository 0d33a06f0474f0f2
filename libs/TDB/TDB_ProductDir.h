// The process-wide directory of installed map products: built on first use from the
// installed bundles by reading each product's file, then changed only by explicit calls
// (card products come and go, a filter prunes it). Listeners hear of changes; products
// are grouped into versions of one product; a product installed wrongly is left out and
// reported to the program, which shows the report on its main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GLO_AutoPtr.h"
#include "GLO_Exception.h"
#include "GLO_Optional.h"
#include "TDB_Exception.h"
#include "TDB_Family.h"
#include "TDB_Product.h"
#include "TDB_ProductInfo.h"
#include "TDB_Types.h"

namespace tdb {

class VersionedProduct_t;
using VersionedProducts_t = std::map<std::wstring, VersionedProduct_t>;

class ProductDirListener_t {
 public:
  virtual ~ProductDirListener_t() = default;
  // The set of products changed.
  virtual void ProductDirUpdate() = 0;
  // The product is about to be removed; it is still in the directory.
  virtual void ProductRemoved(const unsigned int& productId) = 0;
};

class ProductFilterIntf_t {
 public:
  virtual ~ProductFilterIntf_t() = default;
  // False: the product must not be in the directory.
  virtual bool Allows(const Product_t& product) const = 0;
};

class NoProductsInstalled_t : public Exception_t {
 public:
  NoProductsInstalled_t(const char* file, uint16_t line);
};

class NoProductSelected_t : public Exception_t {
 public:
  NoProductSelected_t(const char* file, uint16_t line);
};

// The placeholder product that stands for no map (id 0).
const Product_t& NoMapProduct();

class ProductDir_t {
 public:
  class ProductNotFound_t : public glo::Exception_t {
   public:
    ProductNotFound_t(const char* file, uint16_t line, uint32_t id);
  };

  using Products_t = std::map<uint32_t, Product_t>;

  // Reads the product file of every installation. A product installed wrongly, or whose
  // file has an unsupported format or a value out of its range, is left out (its error is
  // kept, see BadInstallations); other errors of the reader propagate.
  ProductDir_t(const Families_t& families, const ProductInfos_t& installations);
  // From products already read (no families).
  explicit ProductDir_t(const std::vector<Product_t>& products);
  ~ProductDir_t();
  ProductDir_t(const ProductDir_t&) = delete;
  ProductDir_t& operator=(const ProductDir_t&) = delete;

  const Product_t& FindProduct(uint32_t productId) const;
  const Family_t& FindFamily(uint16_t familyId) const;
  const Families_t& Families() const { return mFamilies; }
  const Products_t& Products() const { return mProducts; }
  Products_t::const_iterator begin() const { return mProducts.begin(); }
  Products_t::const_iterator end() const { return mProducts.end(); }

  void AddProduct(const Family_t& family, const Product_t& product);
  void RemoveProduct(uint32_t productId);
  void ApplyFilter(glo::AutoPtr<ProductFilterIntf_t>& filter);
  bool IsProductAllowed(const Product_t& product) const;
  void AddListener(ProductDirListener_t* listener) const;
  void RemoveListener(ProductDirListener_t* listener) const;
  void GetVersionedProducts(VersionedProducts_t& products) const;

  // The installations left out while the directory was built, in the order met.
  const std::vector<BadProductInstallation_t>& BadInstallations() const { return mBadInstallations; }

  static bool AllowNoMap();
  static void AllowNoMap(bool allow);
  static bool AllowMapInstallation();
  static void AllowMapInstallation(bool allow);

 private:
  void Finish();

  Families_t mFamilies;
  Products_t mProducts;
  glo::AutoPtr<ProductFilterIntf_t> mFilter;
  mutable std::set<ProductDirListener_t*> mListeners;
  std::vector<BadProductInstallation_t> mBadInstallations;
};

// The directory, built on first use (safe when several threads ask at once). Throws
// NoProductsInstalled_t when nothing is installed (unless AllowNoMap); that and the
// reader's other errors leave no directory, and the next call tries again.
ProductDir_t& ProductDir();

// Installs a reader of already-read products in place of the installed bundles (tests,
// and programs that bring their own products; an empty function restores the bundles)
// and drops a directory already built.
void SetProductReader(std::function<std::vector<Product_t>()> reader);

// The report of a product left out of the directory: the product's name and the
// installation folder.
struct BadInstallationReport_t {
  std::wstring productName;
  std::wstring path;
};

// The first report not yet taken, once; unset when there is none. The program asks on its
// main thread and shows it with HandleBadProduct.
glo::Optional_t<BadInstallationReport_t> TakeBadInstallationReport();

// What the reveal of a bad installation shows: the item to select and the folder it is
// shown in; an empty folder means the user's own maps folder.
struct RevealTarget_t {
  std::wstring item;
  std::wstring folder;
};
RevealTarget_t BadInstallationRevealTarget(const std::wstring& path);

// Shows the report: the alert asks (title, caption of the reveal button, informative
// text) and answers true when the reveal was chosen; then the installation's folder is
// opened in the desktop's file manager. The program goes on either way.
using BadInstallationAlert_t =
    std::function<bool(const std::wstring& title, const std::wstring& revealCaption, const std::wstring& text)>;
void HandleBadProduct(const BadInstallationReport_t& report, const BadInstallationAlert_t& alert);

// The product's name without its version part ("Alpine Trails v3" gives "Alpine Trails").
std::wstring GetVersionedProductName(const Product_t& product);
void AddProductToVersionedProducts(const Product_t& product, VersionedProducts_t& products);

class ProductSelectionListener_t {
 public:
  virtual ~ProductSelectionListener_t() = default;
  virtual void ProductUpdate() = 0;
};

// The product the user works with.
class ProductSelection_t {
 public:
  void CurrentProduct(uint32_t productId);
  const Product_t& CurrentProduct() const;
  void AddListener(ProductSelectionListener_t* listener) const;
  void RemoveListener(ProductSelectionListener_t* listener) const;

 private:
  const Product_t* mSelected = nullptr;
  mutable std::set<ProductSelectionListener_t*> mListeners;
};

}  // namespace tdb
