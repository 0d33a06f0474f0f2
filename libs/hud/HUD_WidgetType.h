// What a gauge shows: one kind of value data, or content that carries no value (the track
// map, a logo). The overlay catalogue groups and filters gauges by it, and shared gauge
// bundles list the types they support.
#pragma once

#include <cstdint>
#include <string>

#include "HUD_ValueDataType.h"

namespace hud {

enum class NonDataWidgetType_t : int {
  none = 0,
  track = 1,  // the gauge draws a track line
  logo = 2,
};

class WidgetType_t {
 public:
  explicit WidgetType_t(ValueDataType_t type);
  explicit WidgetType_t(NonDataWidgetType_t type);

  bool HasValueDataType() const { return mValueDataType != ValueDataType_t::none; }
  bool HasNonValueDataType() const { return mNonValueDataType != NonDataWidgetType_t::none; }
  ValueDataType_t ValueDataType() const { return mValueDataType; }
  NonDataWidgetType_t NonValueDataType() const { return mNonValueDataType; }
  // "ValueDataType:<kind number>" or "NonValueDataType:<number>": the catalogue's key of the type.
  const std::wstring& KeyString() const { return mKey; }

  // Value-data types first, by kind number, then the non-data types by number. A type
  // made from the number 0 cannot be ordered: the comparison warns and answers false.
  bool operator<(const WidgetType_t& other) const;
  // Equal key texts (compared through their hashes).
  bool operator==(const WidgetType_t& other) const { return mKeyHash == other.mKeyHash; }

 private:
  ValueDataType_t mValueDataType = ValueDataType_t::none;
  NonDataWidgetType_t mNonValueDataType = NonDataWidgetType_t::none;
  std::wstring mKey;
  uint64_t mKeyHash = 0;
};

// The localised title of a widget type; empty for a type without one.
std::wstring TitleStringForWidgetType(const WidgetType_t& type);

}  // namespace hud
