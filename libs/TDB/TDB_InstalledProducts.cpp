/*
 * Finds the installed map products by opening each *.tmap entry of the bundle folders and
 * gathering its families and products in two shared containers. InstalledProducts() keeps one
 * finished scan for the whole process, and BundleLocations() likewise keeps one list of the same
 * places, tagged by kind. DefaultApplicationProduct() combines that list with ProductDir() to
 * choose a product that lies in the program's own resources.
 */
#include "TDB_InstalledProducts.h"

#include <memory>
#include <mutex>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GLO_WString.h"
#include "TDB_Exception.h"
#include "TDB_ProductBundle.h"
#include "TDB_ProductDir.h"
#include "WIN_Encoding.h"
#include "WIN_Folders.h"
#include "WIN_FoundFile.h"

namespace tdb_installedproducts {

std::wstring Wide(const std::string& path) { return base::string::FromUtf8(path); }

}  // namespace tdb_installedproducts

namespace tdb {

namespace tip = tdb_installedproducts;

std::vector<std::wstring> BundleFolders() {
  std::vector<std::wstring> folders{win::AppResourcesPath()};
  for (const std::string& folder : win::AllAppSupportPaths(L"Maps")) folders.push_back(tip::Wide(folder));
  return folders;
}

InstalledProductsImpl_t::InstalledProductsImpl_t() : InstalledProductsImpl_t(BundleFolders()) {}

InstalledProductsImpl_t::InstalledProductsImpl_t(const std::vector<std::wstring>& folders) {
  for (const std::wstring& folder : folders) {
    for (win::FoundFile_t found(folder + L"/*.tmap"); found.IsValid(); ++found) {
      try {
        const ProductBundle_t bundle(folder + L"/" + found.Name());
        bundle.Info(mFamilies, mProducts);
      } catch (const BadProductInstallation_t&) {
        // A bundle that cannot be used is skipped; its error was logged when it was made.
      } catch (const base::except::OutOfRange_t&) {
        // A family id or product number above 65535 is a damaged description: skipping
        // the bundle keeps one bad folder from hiding every other installed product.
      }
    }
  }
}

const InstalledProducts_t& InstalledProducts() {
  static std::mutex lock;
  static std::unique_ptr<InstalledProducts_t> products;
  // Held during the scan as well, so a second thread waits for the result instead of scanning too.
  // The pointer is assigned after the scan succeeds and is not replaced afterwards, so the
  // returned reference stays good.
  std::lock_guard<std::mutex> guard(lock);
  if (!products) products = std::make_unique<InstalledProducts_t>();
  return *products;
}

BundleLocations_t::BundleLocations_t() {
  mLocations.emplace_back(eAppResources, win::AppResourcesPath());
  const std::optional<std::string> user = win::UsersAppSupportPath(L"Maps");
  const std::optional<std::string> local = win::LocalAppSupportPath(L"Maps");
  for (const std::string& folder : win::AllAppSupportPaths(L"Maps")) {
    // The folders are compared as the narrow strings the calls return, before widening. If the
    // user and local folders were equal, the user kind would win.
    const LocationType_t type = user && folder == *user ? eUsersAppSupport
                                : local && folder == *local ? eLocalAppSupport
                                                            : eOtherAppSupport;
    mLocations.emplace_back(type, tip::Wide(folder));
  }
}

std::wstring BundleLocations_t::DefaultApplicationProduct() const {
  std::wstring resources;
  for (const Location_t& location : mLocations) {
    if (location.first == eAppResources) {
      resources = glo::toupperstr(location.second, win::AsciiEncoding());
      break;
    }
  }
  std::wstring result;
  // An empty prefix would match any path, so without this test the first bundle product would be
  // taken wherever it lies.
  if (!resources.empty()) {
    for (const auto& [id, product] : ProductDir()) {
      if (product.InstallType() != eBundle) continue;
      // Both sides are upper-cased, so the ASCII case of the paths does not matter. rfind with
      // position 0 looks at the start alone: "/APP/RES" is found in "/APP/RES/MAP.TMAP" but not in
      // "/OLD/APP/RES". The result keeps its original case.
      if (glo::toupperstr(product.BaseMapDirectory(), win::AsciiEncoding()).rfind(resources, 0) == 0) {
        result = product.BaseMapDirectory();
        break;
      }
    }
  }
  if (result.empty()) throw ProductDir_t::ProductNotFound_t(__FILE__, static_cast<uint16_t>(__LINE__), 0);
  return result;
}

const BundleLocations_t& BundleLocations() {
  // The language makes this first-use construction thread-safe, so it needs no mutex; if it
  // throws, the next call tries again.
  static const BundleLocations_t locations;
  return locations;
}

}  // namespace tdb
