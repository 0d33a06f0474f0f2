/*
 * Keeps per-product settings in the registry, each product under a sub-key named by its id in
 * decimal. Projection angles live under the shared settings key; the stored view, the map view
 * mask and the message flags live under the other settings key. Readers check that the sub-key and
 * the value exist and otherwise give a default or an empty result, so a product with nothing
 * stored needs no set-up. The view's numbers are stored as raw doubles, and the centre is checked
 * on reading before it becomes a position.
 */
#include "TDB_Registry.h"

#include <cmath>
#include <string>

namespace tdb_registry {

const wchar_t* const kMRUProduct = L"MRUProduct";
const wchar_t* const kProducts = L"Products";
const wchar_t* const kMRUCenter = L"MRUCenter";
const wchar_t* const kMRUScale = L"MRUScale";
const wchar_t* const kMRUAngle = L"MRUAngle";
const wchar_t* const kMapViewMask = L"MapViewMask";
const wchar_t* const kRestrictionMessage = L"RestrictionMessage";
const wchar_t* const kBandwidthWarningMessage = L"BandwidthWarningMessage";
const wchar_t* const kProjectionAngle = L"ProjectionAngle";

std::wstring IdText(uint32_t productId) { return std::to_wstring(productId); }

// Rounds half away from zero to a whole semicircle.
int32_t RoundSemicircle(double value) { return static_cast<int32_t>(std::round(value)); }

}  // namespace tdb_registry

namespace tdb {

namespace tr = tdb_registry;

Registry_t::Registry_t() : Registry_t(win::SettingsKey(), win::SharedSettingsKey()) {}

Registry_t::Registry_t(const win::RegKey_t& settingsKey, const win::RegKey_t& sharedSettingsKey)
    : mMRUProduct(settingsKey, tr::kMRUProduct, 1u),
      mProducts(settingsKey, tr::kProducts),
      mSharedProducts(sharedSettingsKey, tr::kProducts) {}

uint32_t Registry_t::MRUProduct() const { return mMRUProduct.Get(); }

void Registry_t::MRUProduct(uint32_t productId) { mMRUProduct.Set(productId); }

glo::Optional_t<uint8_t> Registry_t::ProjectionAngle(uint32_t productId) const {
  const std::wstring id = tr::IdText(productId);
  // A registry error counts as no stored angle; the writer below has no such handler, so an error
  // there reaches the caller.
  try {
    if (!mSharedProducts.SubKeyExists(id)) return {};
    const win::RegKey_t key(mSharedProducts, id);
    if (!key.ValueExists(tr::kProjectionAngle)) return {};
    std::optional<unsigned int> value;
    win::reg_detail::Stored_t<unsigned int>::Read(key, tr::kProjectionAngle, value);
    // Compared as an unsigned int before narrowing: 300 would become 44 as a uint8_t and pass for
    // a valid angle. 89 is accepted, 90 is not.
    if (value && *value < 90u) return glo::Optional_t<uint8_t>(static_cast<uint8_t>(*value));
  } catch (const win::RegError_t&) {
  }
  return {};
}

void Registry_t::ProjectionAngle(uint32_t productId, const glo::Optional_t<uint8_t>& angle) {
  const std::wstring id = tr::IdText(productId);
  if (angle.IsKnown()) {
    win::reg_detail::Stored_t<unsigned int>::Write(win::RegKey_t(mSharedProducts, id), tr::kProjectionAngle,
                                                   angle.Value());
    return;
  }
  // An unknown angle removes the value; a product without a sub-key has nothing to remove, so no
  // key is opened for it.
  if (!mSharedProducts.SubKeyExists(id)) return;
  const win::RegKey_t key(mSharedProducts, id);
  if (key.ValueExists(tr::kProjectionAngle)) key.Delete(tr::kProjectionAngle);
}

std::unique_ptr<Registry_t::ProductView_t> Registry_t::ProductView(uint32_t productId) const {
  const std::wstring id = tr::IdText(productId);
  if (!mProducts.SubKeyExists(id)) return nullptr;
  const win::RegKey_t key(mProducts, id);
  // Centre and scale are both required, or there is no view; the angle is optional and tested
  // later.
  if (!key.ValueExists(tr::kMRUCenter) || !key.ValueExists(tr::kMRUScale)) return nullptr;
  double center[2] = {0, 0};
  key.GetBinaryValue(tr::kMRUCenter, center, sizeof center);
  auto view = std::make_unique<ProductView_t>();
  const double x = center[0];
  const double y = center[1];
  // NaN needs its own test because every ordering comparison with it is false and would let it
  // through. The limits keep the casts to int32_t defined and the latitude within 2^30
  // semicircles, which is 90 degrees.
  if (std::isnan(x) || std::isnan(y) || x < -2147483648.0 || x > 2147483647.0 || y < -1073741824.0 ||
      y > 1073741824.0) {
    return view;  // centre (0, 0), scale 0, angle 0
  }
  // The stored pair is longitude, then latitude, the reverse of the constructor's order.
  view->center = geo::Position_t(tr::RoundSemicircle(y), tr::RoundSemicircle(x));
  double scale = 0;
  key.GetBinaryValue(tr::kMRUScale, &scale, sizeof scale);
  view->scale = std::isnan(scale) ? 0 : scale;
  if (key.ValueExists(tr::kMRUAngle)) {
    double angle = 0;
    key.GetBinaryValue(tr::kMRUAngle, &angle, sizeof angle);
    // NaN fails both comparisons, so it leaves the angle at 0 like any value outside 0 to 360.
    if (angle >= 0 && angle <= 360) view->angle = angle;
  }
  return view;
}

void Registry_t::ProductView(uint32_t productId, const geo::Position_t& center, double scale, double angle) {
  const win::RegKey_t key(mProducts, tr::IdText(productId));
  // The order must match the reader above. A double holds every int32_t exactly, so a centre
  // within the reader's limits comes back unchanged.
  const double values[2] = {static_cast<double>(center.Lon()), static_cast<double>(center.Lat())};
  key.SetBinaryValue(tr::kMRUCenter, values, sizeof values);
  key.SetBinaryValue(tr::kMRUScale, &scale, sizeof scale);
  key.SetBinaryValue(tr::kMRUAngle, &angle, sizeof angle);
}

uint8_t Registry_t::MapViewMask(uint32_t productId) const {
  const std::wstring id = tr::IdText(productId);
  if (!mProducts.SubKeyExists(id)) return 0;
  const win::RegKey_t key(mProducts, id);
  if (!key.ValueExists(tr::kMapViewMask)) return 0;
  uint8_t mask = 0;
  key.GetBinaryValue(tr::kMapViewMask, &mask, sizeof mask);
  return mask;
}

void Registry_t::MapViewMask(uint32_t productId, uint8_t mask) {
  win::RegKey_t(mProducts, tr::IdText(productId)).SetBinaryValue(tr::kMapViewMask, &mask, sizeof mask);
}

bool Registry_t::Flag(uint32_t productId, const wchar_t* name) const {
  const std::wstring id = tr::IdText(productId);
  // Without a stored byte the flag is true, so a message counts as shown until it has been turned
  // off for that product.
  if (!mProducts.SubKeyExists(id)) return true;
  const win::RegKey_t key(mProducts, id);
  if (!key.ValueExists(name)) return true;
  uint8_t value = 1;
  key.GetBinaryValue(name, &value, sizeof value);
  return value != 0;
}

void Registry_t::Flag(uint32_t productId, const wchar_t* name, bool value) {
  const uint8_t byte = value ? 1 : 0;
  win::RegKey_t(mProducts, tr::IdText(productId)).SetBinaryValue(name, &byte, sizeof byte);
}

bool Registry_t::ShowProductRestrictions(uint32_t productId) const {
  return Flag(productId, tr::kRestrictionMessage);
}
void Registry_t::SetProductRestrictionsMessage(uint32_t productId, bool show) {
  Flag(productId, tr::kRestrictionMessage, show);
}
bool Registry_t::ShowBandwidthWarning(uint32_t productId) const {
  return Flag(productId, tr::kBandwidthWarningMessage);
}
void Registry_t::SetBandwidthWarningMessage(uint32_t productId, bool show) {
  Flag(productId, tr::kBandwidthWarningMessage, show);
}

Registry_t& Registry() {
  // Built on the first call, from the standard settings keys, and shared by all callers.
  static Registry_t registry;
  return registry;
}

}  // namespace tdb
