/*
 * Turns a widget type into the wide-character title shown for it. A type with a value kind is
 * looked up by number in a constant table of resource keys, while the track and logo kinds have
 * fixed keys. Both ways end in one helper that fetches the text and widens it. No state is kept,
 * and a type without a match gives an empty string, not an error.
 */
#include "PROJECT_WidgetTypeNames.h"

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "HUD_WidgetType.h"

namespace project_widgettypenames {

// One row ties a kind's number to the resource table and key of its title. Titles are not unique:
// 22 and 24 share one key, as do 38 and 40, so a title cannot be mapped back to a number.
struct Name_t {
  int number;
  const char* table;
  const char* key;
};

// The value kinds by number; the numbers missing here (1, 23, 33) have no name.
constexpr Name_t cNames[] = {
    {2, "crl", "IDS_CRL_308"},
    {3, "crl", "IDS_CRL_PACE"},
    {4, "crl", "IDS_CRL_323"},
    {5, "crl", "IDS_CRL_POWER"},
    {6, "crl", "IDS_CRL_322"},
    {7, "crl", "IDS_CRL_GFORCE"},
    {8, "crl", "IDS_CRL_LAT_LON_G"},
    {9, "crl", "IDS_CRL_LAT_VERT_G"},
    {10, "crl", "IDS_CRL_LON_VERT_G"},
    {11, "crl", "IDS_CRL_LAT_G"},
    {12, "crl", "IDS_CRL_LON_G"},
    {13, "crl", "IDS_CRL_VERT_G"},
    {14, "Clipwright", "gauge_label_left_gs"},
    {15, "Clipwright", "gauge_label_right_gs"},
    {16, "crl", "IDS_CRL_ACCELERATION"},
    {17, "crl", "IDS_CRL_BRAKING"},
    {18, "crl", "IDS_CRL_PITCH"},
    {19, "crl", "IDS_CRL_ROLL"},
    {20, "crl", "IDS_CRL_65"},
    {21, "crl", "IDS_CRL_DATE"},
    {22, "crl", "IDS_CRL_57"},
    {24, "crl", "IDS_CRL_57"},
    {25, "crl", "IDS_CRL_DATE_AND_TIME"},
    {26, "crl", "IDS_CRL_BEARING"},
    {27, "crl", "IDS_CRL_GRADE"},
    {28, "crl", "IDS_CRL_LAT"},
    {29, "crl", "IDS_CRL_LON"},
    {30, "crl", "IDS_CRL_262"},
    {31, "crl", "IDS_CRL_DURATION"},
    {32, "crl", "IDS_CRL_DISTANCE"},
    {34, "crl", "current_lap_time_title"},
    {35, "crl", "best_lap_time_title"},
    {36, "crl", "best_lap_num_title"},
    {37, "crl", "previous_lap_time_title"},
    {38, "crl", "current_lap_number_title"},
    {39, "crl", "total_lap_count_title"},
    {40, "crl", "current_lap_number_title"},
};

std::wstring Text(const char* table, const char* key) {
  return base::string::FromUtf8(base::string::Resource(table, key, __FILE__, __LINE__));
}

}  // namespace project_widgettypenames

namespace app {

std::wstring LocalizedStringForWidgetType(const hud::WidgetType_t& type) {
  using namespace project_widgettypenames;
  if (type.HasValueDataType()) {
    const int number = static_cast<int>(type.ValueDataType());
    // Searched by number, not indexed: the list starts at 2 and has gaps, so position and number
    // differ.
    for (const Name_t& name : cNames) {
      if (name.number == number) return Text(name.table, name.key);
    }
    return std::wstring();
  }
  switch (type.NonValueDataType()) {
    case hud::NonDataWidgetType_t::track:
      return Text("crl", "IDS_CRL_84");
    case hud::NonDataWidgetType_t::logo:
      return Text("crl", "IDS_CRL_LOGO");
    default:
      return std::wstring();
  }
}

}  // namespace app
