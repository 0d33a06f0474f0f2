// The settings the map product library keeps per installed product in the settings
// store: the product used last, the last map view and map-view mask of each product, two
// notice flags and the user's projection angle.
#pragma once

#include <cstdint>
#include <memory>

#include "GEO_Position.h"
#include "GLO_Optional.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace tdb {

class Registry_t {
 public:
  struct ProductView_t {
    geo::Position_t center;
    double scale = 0;
    double angle = 0;
  };

  Registry_t();
  // The same over other parent keys (tests give keys of their own).
  Registry_t(const win::RegKey_t& settingsKey, const win::RegKey_t& sharedSettingsKey);

  uint32_t MRUProduct() const;
  void MRUProduct(uint32_t productId);

  glo::Optional_t<uint8_t> ProjectionAngle(uint32_t productId) const;
  void ProjectionAngle(uint32_t productId, const glo::Optional_t<uint8_t>& angle);

  std::unique_ptr<ProductView_t> ProductView(uint32_t productId) const;
  void ProductView(uint32_t productId, const geo::Position_t& center, double scale, double angle);

  uint8_t MapViewMask(uint32_t productId) const;
  void MapViewMask(uint32_t productId, uint8_t mask);

  bool ShowProductRestrictions(uint32_t productId) const;
  void SetProductRestrictionsMessage(uint32_t productId, bool show);
  bool ShowBandwidthWarning(uint32_t productId) const;
  void SetBandwidthWarningMessage(uint32_t productId, bool show);

 private:
  bool Flag(uint32_t productId, const wchar_t* name) const;
  void Flag(uint32_t productId, const wchar_t* name, bool value);

  mutable win::RegValue_t<unsigned int> mMRUProduct;
  win::RegKey_t mProducts;
  win::RegKey_t mSharedProducts;
};

// The process-wide settings, made on first use.
Registry_t& Registry();

}  // namespace tdb
