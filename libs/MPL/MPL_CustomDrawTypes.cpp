#include "MPL_CustomDrawTypes.h"

#include <map>
#include <mutex>
#include <vector>

namespace mpl_custom_draw_types {

std::mutex gLock;
std::function<bool(uint16_t)> gOpener;
// Entries are never removed while the process runs, only the whole cache with a new
// opener; references handed out before stay valid as the old entries are kept.
std::map<uint16_t, std::unique_ptr<mpl::CustomDrawTypes_t>>& Cache() {
  static auto* cache = new std::map<uint16_t, std::unique_ptr<mpl::CustomDrawTypes_t>>();
  return *cache;
}
std::vector<std::unique_ptr<mpl::CustomDrawTypes_t>>& Retired() {
  static auto* retired = new std::vector<std::unique_ptr<mpl::CustomDrawTypes_t>>();
  return *retired;
}

}  // namespace mpl_custom_draw_types

namespace mpl {

namespace mcdt = mpl_custom_draw_types;

const CustomDrawTypes_t& CustomDrawTypes(uint16_t familyNumber) {
  std::lock_guard<std::mutex> lock(mcdt::gLock);
  auto& entry = mcdt::Cache()[familyNumber];
  if (!entry) entry = std::make_unique<CustomDrawTypes_t>(familyNumber, mcdt::gOpener && mcdt::gOpener(familyNumber));
  return *entry;
}

void SetCustomDrawTypesOpener(std::function<bool(uint16_t familyNumber)> hasTypeFile) {
  std::lock_guard<std::mutex> lock(mcdt::gLock);
  mcdt::gOpener = std::move(hasTypeFile);
  for (auto& [family, types] : mcdt::Cache()) {
    (void)family;
    if (types) mcdt::Retired().push_back(std::move(types));
  }
  mcdt::Cache().clear();
}

}  // namespace mpl
