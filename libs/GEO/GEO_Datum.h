// Map datums by number and their display names. The program works in WGS 84; the number is
// what the position-format settings keep for the datum chosen for position display.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "BASE_Exception.h"

namespace geo {

// A datum number. Only WGS 84 is named; other numbers come from stored settings.
enum Datums_t : int32_t { cDatumWGS84 = 124 };

// A datum number without a display name. Carries no text.
class DatumNameNotFound_t : public base::except::OutOfRange_t {
 public:
  DatumNameNotFound_t(const char* file, uint16_t line);
};

using DatumNames_t = std::map<Datums_t, std::wstring>;

// The process-wide table from datum number to its localised display name (string table
// "geo"), made on first use.
const DatumNames_t& DatumDisplayNames();

// The display name of the datum; DatumNameNotFound_t when the table has none.
const std::wstring& DatumDisplayName(Datums_t datum);

}  // namespace geo
