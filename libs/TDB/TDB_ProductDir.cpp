/*
 * Builds and keeps the process's one directory of map products and lets callers search, change and
 * watch it. ProductDir creates it on first use under the lock of State_t, from the reader given to
 * SetProductReader or else from InstalledProducts. Installations that fail to load become reports,
 * which TakeBadInstallationReport hands out one at a time and HandleBadProduct shows. The methods
 * of ProductDir_t itself take no lock, so callers must keep changes and reads from overlapping.
 * ProductSelection_t holds a pointer into the directory and depends on its product staying there.
 */
#include "TDB_ProductDir.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "TDB_InstalledProducts.h"
#include "TDB_Strings.h"
#include "TDB_VersionedProduct.h"
#include "WIN_Desktop.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "WIN_ResourceString.h"

namespace tdb_productdir {

// By default a computer without maps is accepted: the directory then holds just the placeholder
// product.
std::atomic<bool> gAllowNoMap{true};
std::atomic<bool> gAllowMapInstallation{false};

// A product file is a list of short records; anything this large is no product file.
constexpr unsigned long kMaxProductFileSize = 256ul << 20;

// The lock guards reader, directory and reports. built repeats the address held by directory, so
// that ProductDir can return a finished directory without taking the lock; it is null whenever
// there is none.
struct State_t {
  std::mutex lock;
  std::function<std::vector<tdb::Product_t>()> reader;
  std::unique_ptr<tdb::ProductDir_t> directory;
  std::atomic<tdb::ProductDir_t*> built{nullptr};
  // Reports of bad installations not yet taken by the program.
  std::vector<tdb::BadInstallationReport_t> reports;
};

State_t& State() {
  // A local static is created on the first call, once even with several threads, so the state is
  // also ready for callers that run during static initialization.
  static State_t state;
  return state;
}

// Ids 2 and 3 are accepted for each other.
bool IdsMatch(uint32_t key, uint32_t read) {
  return key == read || (key == 2 && read == 3) || (key == 3 && read == 2);
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace tdb_productdir

namespace tdb {

namespace tpd = tdb_productdir;

NoProductsInstalled_t::NoProductsInstalled_t(const char* file, uint16_t line) : Exception_t(file, line, L"") {}

NoProductSelected_t::NoProductSelected_t(const char* file, uint16_t line) : Exception_t(file, line, L"", true) {}

ProductDir_t::ProductNotFound_t::ProductNotFound_t(const char* file, uint16_t line, uint32_t id)
    : glo::Exception_t(file, line, std::wstring()) {
  AppendToWhat(L"Product " + std::to_wstring(id) + L" not found.\n");
}

const Product_t& NoMapProduct() {
  static const Product_t product(0);
  return product;
}

// Each installation is loaded in its own try block, so a bad one costs that product and no other.
// mFamilies takes all families given, even one whose products are all left out.
ProductDir_t::ProductDir_t(const Families_t& families, const ProductInfos_t& installations) : mFamilies(families) {
  if (installations.empty() && !AllowNoMap()) throw NoProductsInstalled_t(__FILE__, static_cast<uint16_t>(__LINE__));
  for (const auto& [key, info] : installations) {
    try {
      bin::ifstream file(info.productFile);
      // The limit is 256 * 1048576 = 268435456 bytes; a file of exactly that size still passes.
      if (!file.good() || file.size() > tpd::kMaxProductFileSize) {
        throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), info.name,
                                       L"Cannot open the tdb file", info.productFolder);
      }
      // Made from the installation's data before the file is read, so the handlers below can ask
      // it for the name and folder.
      Product_t product(info.name, info.productFolder, info.baseMapFolder, info.productFile, info.notice,
                        info.startupLogos, info.aboutLogos, info.installedMapsFromFolder, info.dataFormat,
                        info.installType, info.mapLogosFolder, info.installFlag);
      try {
        product.Read(file);
      } catch (BadProductInstallation_t& error) {
        // The error is caught by non-const reference, so the rethrow carries the name and folder
        // filled in here.
        error.ProductName(product.Name());
        error.Path(product.Directory());
        throw;
      } catch (const Product_t::UnsupportedFormatVersion_t&) {
        // A product file of a newer format, or a damaged one (a value out of its range):
        // this product is left out, the others stay usable.
        throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), product.Name(),
                                       L"Unsupported product file format", product.Directory());
      } catch (const base::except::OutOfRange_t&) {
        throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), product.Name(),
                                       L"Error reading product info", product.Directory());
      }
      file.close();
      // The key came with the installation, the other id from the product file just read; they
      // have to agree before the product is stored.
      if (!tpd::IdsMatch(key, product.ProductId())) {
        throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), product.Name(),
                                       L"Mis-matched product IDs", info.productFolder);
      }
      // Different keys can still lead to one id: keys 2 and 3 may both come with a file that reads
      // 3, and the second one met is refused here.
      if (mProducts.count(product.ProductId()) != 0) {
        throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), product.Name(),
                                       L"Duplicate product ID", info.productFolder);
      }
      mProducts.emplace(product.ProductId(), product);
    } catch (const BadProductInstallation_t& error) {
      // One bad installation leaves the others usable: it is left out and reported.
      mBadInstallations.push_back(error);
    }
  }
  Finish();
}

// Of two products with the same id the first is kept. mFamilies starts empty, so FindFamily throws
// until AddProduct brings a family.
ProductDir_t::ProductDir_t(const std::vector<Product_t>& products) {
  if (products.empty() && !AllowNoMap()) throw NoProductsInstalled_t(__FILE__, static_cast<uint16_t>(__LINE__));
  for (const Product_t& product : products) mProducts.emplace(product.ProductId(), product);
  Finish();
}

ProductDir_t::~ProductDir_t() = default;

void ProductDir_t::Finish() {
  // Runs last in both constructors, because emplace leaves a product that already has id 0 in
  // place. Without the placeholder, a directory whose products were all left out ends in the throw
  // below.
  if (AllowNoMap()) mProducts.emplace(NoMapProduct().ProductId(), NoMapProduct());
  if (mProducts.empty()) throw NoProductsInstalled_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

// The reference points into mProducts and stays valid until that product is removed.
const Product_t& ProductDir_t::FindProduct(uint32_t productId) const {
  const auto found = mProducts.find(productId);
  if (found == mProducts.end()) throw ProductNotFound_t(__FILE__, static_cast<uint16_t>(__LINE__), productId);
  return found->second;
}

// The family id is the upper half of a product id: product 458755 belongs to family 7. An unknown
// family throws the same type as an unknown product, with the family id in its text.
const Family_t& ProductDir_t::FindFamily(uint16_t familyId) const {
  const auto found = mFamilies.find(familyId);
  if (found == mFamilies.end()) throw ProductNotFound_t(__FILE__, static_cast<uint16_t>(__LINE__), familyId);
  return found->second;
}

void ProductDir_t::AddProduct(const Family_t& family, const Product_t& product) {
  // A product that the filter refuses or that is already present is skipped silently, and
  // listeners hear nothing.
  if (mFilter.get() != nullptr && !mFilter->Allows(product)) return;
  if (mProducts.count(product.ProductId()) != 0) return;
  mProducts.emplace(product.ProductId(), product);
  mFamilies.emplace(family.Id(), family);
  // Called after both maps are updated, so a listener sees the new product. A listener must not
  // unregister itself in the callback, as the loop walks mListeners directly.
  for (ProductDirListener_t* listener : mListeners) listener->ProductDirUpdate();
}

void ProductDir_t::RemoveProduct(uint32_t productId) {
  // Listeners are told before the erase, so they can still look the product up and let go of it.
  // The placeholder, id 0, goes without this notice.
  if (productId != 0) {
    for (ProductDirListener_t* listener : mListeners) listener->ProductRemoved(productId);
  }
  mFamilies.erase(static_cast<uint16_t>(productId >> 16));
  mProducts.erase(productId);
  // The check follows the erase: when the last real product goes and the placeholder is not
  // allowed, the product is already gone as this throws, and ProductDirUpdate is not sent.
  if (mProducts.empty() || (mProducts.size() == 1 && mProducts.begin()->first == 0 && !AllowNoMap())) {
    throw NoProductsInstalled_t(__FILE__, static_cast<uint16_t>(__LINE__));
  }
  for (ProductDirListener_t* listener : mListeners) listener->ProductDirUpdate();
}

void ProductDir_t::ApplyFilter(glo::AutoPtr<ProductFilterIntf_t>& filter) {
  mFilter = filter;
  // Taking the filter away does not bring back products removed earlier.
  if (mFilter.get() == nullptr) return;
  // Ids are collected first, because RemoveProduct erases from the map this loop walks.
  std::vector<uint32_t> rejected;
  for (const auto& [id, product] : mProducts) {
    if (!mFilter->Allows(product)) rejected.push_back(id);
  }
  for (uint32_t id : rejected) RemoveProduct(id);
}

bool ProductDir_t::IsProductAllowed(const Product_t& product) const {
  return mFilter.get() == nullptr || mFilter->Allows(product);
}

void ProductDir_t::AddListener(ProductDirListener_t* listener) const {
  BASE_ASSERT(listener != nullptr);
  // In a set, adding a listener twice has no further effect. The pointers are not owned, so a
  // listener must be removed before it is destroyed.
  mListeners.insert(listener);
}

void ProductDir_t::RemoveListener(ProductDirListener_t* listener) const { mListeners.erase(listener); }

void ProductDir_t::GetVersionedProducts(VersionedProducts_t& products) const {
  products.clear();
  for (const auto& [id, product] : mProducts) AddProductToVersionedProducts(product, products);
}

bool ProductDir_t::AllowNoMap() { return tpd::gAllowNoMap.load(); }
// Changes nothing in a directory already built; the flag is read by the constructors, Finish and
// RemoveProduct.
void ProductDir_t::AllowNoMap(bool allow) { tpd::gAllowNoMap.store(allow); }
bool ProductDir_t::AllowMapInstallation() { return tpd::gAllowMapInstallation.load(); }
void ProductDir_t::AllowMapInstallation(bool allow) { tpd::gAllowMapInstallation.store(allow); }

ProductDir_t& ProductDir() {
  tpd::State_t& state = tpd::State();
  // The acquire load pairs with the release store below: a thread that sees the pointer also sees
  // the directory fully built.
  if (ProductDir_t* built = state.built.load(std::memory_order_acquire)) return *built;
  std::lock_guard<std::mutex> guard(state.lock);
  // Asked again under the lock, since another thread may have built the directory while this one
  // waited.
  if (!state.directory) {
    std::unique_ptr<ProductDir_t> directory;
    if (state.reader) {
      // The reader runs with the lock held and must not call ProductDir, SetProductReader or
      // TakeBadInstallationReport, as std::mutex is not recursive. The result stays in a local
      // until it is complete, so a throw leaves the state without a directory.
      directory = std::make_unique<ProductDir_t>(state.reader());
    } else {
      const InstalledProducts_t& installed = InstalledProducts();
      directory = std::make_unique<ProductDir_t>(installed.FamilyInfo(), installed.ProductInfo());
    }
    for (const BadProductInstallation_t& error : directory->BadInstallations()) {
      state.reports.push_back(BadInstallationReport_t{error.ProductName(), error.Path()});
    }
    state.directory = std::move(directory);
    state.built.store(state.directory.get(), std::memory_order_release);
  }
  return *state.directory;
}

void SetProductReader(std::function<std::vector<Product_t>()> reader) {
  tpd::State_t& state = tpd::State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.reader = std::move(reader);
  // Cleared before the directory is destroyed, so the path without a lock cannot pick up the old
  // address afterwards. References obtained from ProductDir earlier must no longer be used.
  state.built.store(nullptr, std::memory_order_release);
  state.directory.reset();
  state.reports.clear();
}

glo::Optional_t<BadInstallationReport_t> TakeBadInstallationReport() {
  tpd::State_t& state = tpd::State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.reports.empty()) return {};
  // Copied before the erase, which destroys the stored one. Reports come out in the order they
  // were added, and none exist before ProductDir has built a directory.
  glo::Optional_t<BadInstallationReport_t> report(state.reports.front());
  state.reports.erase(state.reports.begin());
  return report;
}

RevealTarget_t BadInstallationRevealTarget(const std::wstring& path) {
  // The program's own maps folder is "<XDG data folder>/Talvex/Maps": a bundle directly
  // inside one is selected in that folder.
  const std::wstring marker = L"Talvex/Maps";
  std::vector<std::wstring> parts;
  std::wstring part;
  for (wchar_t c : path) {
    // Empty parts are dropped, so doubled and closing slashes disappear from the rebuilt path.
    if (c == L'/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  const std::wstring root = !path.empty() && path[0] == L'/' ? L"/" : L"";
  std::wstring joined = root;
  // Rebuilds the path part by part until it contains the marker. With M for the path up to and
  // including the marker, M/Alps.tmap/P1 gives folder M and item M/Alps.tmap; M alone gives M for
  // both.
  for (size_t i = 0; i < parts.size(); ++i) {
    joined += (i == 0 ? L"" : L"/") + parts[i];
    if (joined.find(marker) != std::wstring::npos) {
      const std::wstring item = i + 1 < parts.size() ? joined + L"/" + parts[i + 1] : joined;
      return RevealTarget_t{item, joined};
    }
  }
  // Climb two levels a round until the folder exists (or nothing is left).
  const auto parent = [](const std::wstring& p) {
    // "/a" gives "/", "/" gives itself, and a name without a slash gives an empty text.
    const size_t slash = p.find_last_of(L'/');
    if (slash == std::wstring::npos) return std::wstring();
    return slash == 0 ? std::wstring(L"/") : p.substr(0, slash);
  };
  std::wstring item = path;
  std::wstring folder = path;
  // The item stays one level below the folder. "/x/maps/Alps/P1" first gives item "/x/maps/Alps"
  // in "/x/maps"; if that folder is missing, the next round gives "/x" in "/". The test for "/" is
  // needed because its parent is "/" again, and a relative path ends with an empty folder.
  for (;;) {
    item = parent(folder);
    folder = parent(item);
    if (folder.empty() || win::DirectoryExists(folder) || folder == L"/") break;
  }
  return RevealTarget_t{item, folder};
}

void HandleBadProduct(const BadInstallationReport_t& report, const BadInstallationAlert_t& alert) {
  const std::wstring title = win::ResourceString(L"tdb", L"bad_map_installation", __FILE__, __LINE__);
  const std::wstring reveal = win::ResourceString(L"tdb", L"reveal_in_finder", __FILE__, __LINE__);
  // The alert must hold a function, since calling an empty std::function throws. A false answer
  // ends here with nothing opened.
  if (!alert(title, reveal, report.productName)) return;
  const RevealTarget_t target = BadInstallationRevealTarget(report.path);
  if (!target.folder.empty()) {
    // The desktop's file manager opens the folder; selecting the item in it has no
    // portable form.
    win::OpenFile(target.folder);
    return;
  }
  win::OpenFile(win::AppDataPath(L"Maps"));
}

std::wstring GetVersionedProductName(const Product_t& product) {
  const std::wstring& name = product.Name();
  std::wstring result = name;
  bool cut = false;
  // Looks for " v" with a digit right after it. In "Alpine vista v3" the first " v" is at 6 but
  // the next digit is at 14, not 8; the second is at 12 with its digit at 14, so the name is cut
  // to "Alpine vista".
  for (size_t p = name.find(L" v"); p != std::wstring::npos; p = name.find(L" v", p + 1)) {
    const size_t digit = name.find_first_of(L"0123456789", p);
    if (digit == p + 2) {
      result = name.substr(0, p);
      cut = true;
      break;
    }
  }
  if (!cut) {
    size_t run = 0;
    // Without such a mark, the name is cut before the first four digits in a row, and what follows
    // them goes too. In "Trails 2012 Pro" the run reaches 4 at index 10, so the first 10 - 3 = 7
    // characters remain, "Trails " with its space.
    for (size_t i = 0; i < name.size(); ++i) {
      run = tpd::IsDigit(name[i]) ? run + 1 : 0;
      if (run == 4) {
        result = name.substr(0, i - 3);
        cut = true;
        break;
      }
    }
  }
  // Removes the spaces left in front of the cut; a name that was not cut is returned exactly as it
  // is.
  if (cut) {
    while (!result.empty() && result.back() == L' ') result.pop_back();
  }
  return result;
}

void AddProductToVersionedProducts(const Product_t& product, VersionedProducts_t& products) {
  const std::wstring key = GetVersionedProductName(product);
  auto found = products.find(key);
  // The first product of a name creates its group, and later versions join it: "Alpine Trails v2"
  // and "Alpine Trails v3" share the key "Alpine Trails".
  if (found == products.end()) found = products.emplace(key, VersionedProduct_t(key)).first;
  found->second.AddProduct(product);
}

void ProductSelection_t::CurrentProduct(uint32_t productId) {
  // Selecting the current product again does not notify the listeners. The test reads through
  // mSelected, so the selected product must still be in the directory.
  if (mSelected != nullptr && mSelected->ProductId() == productId) return;
  // May build the directory. An unknown id throws before the assignment, so the former selection
  // stays.
  mSelected = &ProductDir().FindProduct(productId);
  for (ProductSelectionListener_t* listener : mListeners) listener->ProductUpdate();
}

const Product_t& ProductSelection_t::CurrentProduct() const {
  // Nothing is selected until the first successful call of the setter, so callers must be ready
  // for this exception.
  if (mSelected == nullptr) throw NoProductSelected_t(__FILE__, static_cast<uint16_t>(__LINE__));
  return *mSelected;
}

void ProductSelection_t::AddListener(ProductSelectionListener_t* listener) const {
  BASE_ASSERT(listener != nullptr);
  mListeners.insert(listener);
}

void ProductSelection_t::RemoveListener(ProductSelectionListener_t* listener) const { mListeners.erase(listener); }

}  // namespace tdb
