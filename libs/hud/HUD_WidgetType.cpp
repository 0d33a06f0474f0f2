/*
 * Identifies what a gauge shows, by a value-data kind or a non-data kind, and gives it an order
 * and a title. The constructors build a key text and its hash for equality, while ordering
 * compares the kind numbers.
 */
#include "HUD_WidgetType.h"

#include <functional>
#include <iostream>

#include "BASE_String.h"
#include "HUD_ValueData.h"

namespace hud {

// The hash reads mKey, so mKey must stay declared before mKeyHash: members are initialised in
// declaration order.
WidgetType_t::WidgetType_t(ValueDataType_t type)
    : mValueDataType(type),
      mKey(L"ValueDataType:" + std::to_wstring(static_cast<int>(type))),
      mKeyHash(std::hash<std::wstring>()(mKey)) {}

// The prefix keeps equal numbers of the two kinds apart: track gives "NonValueDataType:1".
WidgetType_t::WidgetType_t(NonDataWidgetType_t type)
    : mNonValueDataType(type),
      mKey(L"NonValueDataType:" + std::to_wstring(static_cast<int>(type))),
      mKeyHash(std::hash<std::wstring>()(mKey)) {}

bool WidgetType_t::operator<(const WidgetType_t& other) const {
  if (HasValueDataType() && other.HasNonValueDataType()) return true;
  if (HasNonValueDataType() && other.HasValueDataType()) return false;
  if (HasValueDataType() && other.HasValueDataType()) {
    return static_cast<int>(mValueDataType) < static_cast<int>(other.mValueDataType);
  }
  if (HasNonValueDataType() && other.HasNonValueDataType()) {
    return static_cast<int>(mNonValueDataType) < static_cast<int>(other.mNonValueDataType);
  }
  // Reached when at least one side was made from `none` and so has neither kind.
  std::cout << "WARNING: unsupported compare for WidgetType_t <." << std::endl;
  return false;
}

std::wstring TitleStringForWidgetType(const WidgetType_t& type) {
  if (type.HasValueDataType()) return ValueData_t::TitleStringForType(type.ValueDataType());
  switch (type.NonValueDataType()) {
    case NonDataWidgetType_t::track:
      return base::string::Resource(L"crl", L"IDS_CRL_84", __FILE__, __LINE__);
    case NonDataWidgetType_t::logo:
      return base::string::Resource(L"crl", L"IDS_CRL_LOGO", __FILE__, __LINE__);
    default:
      return std::wstring();
  }
}

}  // namespace hud
