#include "TDB_ProductDir.h"
#include "BASE_Number.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace tdb_productdir {

struct State_t {
  std::mutex lock;
  std::function<std::vector<tdb::Product_t>()> reader;
  std::unique_ptr<tdb::ProductDir_t> directory;
};

State_t& State() {
  static State_t state;
  return state;
}

}  // namespace tdb_productdir

namespace tdb {

std::wstring InstallTypeToString(InstallType_t type) {
  switch (type) {
    case eLegacy: return L"Legacy";
    case eBundle: return L"Bundle";
    case eCard: return L"Card";
    case eCardWithoutBaseMap: return L"CardWithoutBaseMap";
    case eEncryptedCard: return L"EncryptedCard";
    case eEncryptedCardWithoutBaseMap: return L"EncryptedCardWithoutBaseMap";
  }
  return L"Unknown";
}

std::wstring Version_t::String() const {
  return base::number::WFormatC(L"%.2f", mValue / 100.0);
}

NoProductsInstalled_t::NoProductsInstalled_t(const char* file, uint16_t line)
    : glo::Exception_t(file, line, std::wstring(L"No map products are installed")) {}

const Product_t& NoMapProduct() {
  static const Product_t product{0, L"No map", Version_t(), Version_t(), eLegacy, false, {}};
  return product;
}

ProductDir_t::ProductDir_t(const std::vector<Product_t>& products) {
  for (const Product_t& product : products) mProducts.emplace(product.id, product);
}

void ProductDir_t::AllowNoMap(bool allow) {
  mAllowNoMap = allow;
  if (!allow) mProducts.erase(NoMapProduct().id);
}

void ProductDir_t::RemoveProduct(uint32_t productId) { mProducts.erase(productId); }

ProductDir_t& ProductDir() {
  tdb_productdir::State_t& state = tdb_productdir::State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.directory) {
    std::vector<Product_t> products;
    if (state.reader) products = state.reader();
    if (products.empty()) throw NoProductsInstalled_t(__FILE__, static_cast<uint16_t>(__LINE__));
    state.directory = std::make_unique<ProductDir_t>(products);
  }
  return *state.directory;
}

void SetProductReader(std::function<std::vector<Product_t>()> reader) {
  tdb_productdir::State_t& state = tdb_productdir::State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.reader = std::move(reader);
  state.directory.reset();
}

}  // namespace tdb
