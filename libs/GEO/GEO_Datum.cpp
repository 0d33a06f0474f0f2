/*
 * Serves datum display names from a table filled once, on first use, from string resources.
 */
#include "GEO_Datum.h"

#include "BASE_String.h"

namespace geo {

DatumNameNotFound_t::DatumNameNotFound_t(const char* file, uint16_t line)
    : base::except::OutOfRange_t(file, line, std::wstring()) {}

const DatumNames_t& DatumDisplayNames() {
  static const DatumNames_t names = [] {
    DatumNames_t made;
    made.emplace(cDatumWGS84, base::string::Resource(L"geo", L"IDS_GEO_DATUM_124", __FILE__, __LINE__));
    return made;
  }();
  return names;
}

const std::wstring& DatumDisplayName(Datums_t datum) {
  const DatumNames_t& names = DatumDisplayNames();
  const auto found = names.find(datum);
  // The table holds the single key 124, so a stored number such as 125 throws here.
  if (found == names.end()) BASE_THROW(DatumNameNotFound_t);
  return found->second;
}

}  // namespace geo
