/*
 * Maps a device description to a source kind by scanning an ordered keyword table, and maps a kind
 * to an image name by a switch plus a colour suffix. The two halves share only the enum, so a new
 * kind needs a keyword to be detected and a case to get its own picture.
 */
#include "KAV_SourceType.h"

#include <array>
#include <utility>

#include "WIN_SizeText.h"

namespace kav {

namespace kav_sourcetype {

// Tested in this order; the first keyword found decides.
const std::array<std::pair<const wchar_t*, SourceType_t>, 13> kKeywords{{
    {L"24", kSourceTypeDevice24},
    {L"36", kSourceTypeDevice36},
    {L"Kestrin", kSourceTypeKestrin},
    {L"Wendal", kSourceTypeWendal},
    {L"iVesk", kSourceTypeIVesk},
    {L"Torvel", kSourceTypeTorvel},
    {L"Marlow 4", kSourceTypeMarlow400Calvessa},
    {L"Marlow", kSourceTypeMarlowBrannock},
    {L"Calvessa", kSourceTypeMarlow400Calvessa},
    {L"Brannock", kSourceTypeMarlowBrannock},
    {L"Quill", kSourceTypeQuill},
    {L"Corvan", kSourceTypeKestrin},
    {L"KAVO", kSourceTypeKavoCamera},
}};

const wchar_t* BaseImageName(SourceType_t type) {
  switch (type) {
    case kSourceTypeClipLibrary: return L"AddGPS_ClipLibrary";
    case kSourceTypeDevice24: return L"AddGPS_24";
    case kSourceTypeDevice36: return L"AddGPS_36";
    case kSourceTypeKestrin: return L"AddGPS_Kestrin";
    case kSourceTypeWendal: return L"AddGPS_Wendal";
    case kSourceTypeIVesk: return L"AddGPS_iVesk";
    case kSourceTypeTorvel: return L"AddGPS_Torvel";
    case kSourceTypeMarlow400Calvessa: return L"AddGPS_Marlow400Calvessa";
    case kSourceTypeMarlowBrannock: return L"AddGPS_MarlowBrannock";
    case kSourceTypeQuill: return L"AddGPS_Quill";
    case kSourceTypeRemovableMedia: return L"AddGPS_SDCard";
    // Kinds 10, 12, 13 and 14 end here, as does a value outside the enum, so the result is never
    // null.
    default: return L"AddGPS_24";
  }
}

}  // namespace kav_sourcetype

SourceType_t SourceTypeForDeviceDescription(std::wstring description) {
  for (const auto& [keyword, type] : kav_sourcetype::kKeywords) {
    // Number keywords come first in the table, so "Marlow 36" returns kSourceTypeDevice36 before
    // any name is tried.
    if (win::CaseAndDiacriticInsensitiveStringContains(description, keyword)) return type;
  }
  return kSourceTypeOtherDevice;
}

std::wstring ImageNameForSourceType(SourceType_t type, bool selected) {
  // For example, kSourceTypeTorvel gives "AddGPS_Torvel_blue" when selected.
  return std::wstring(kav_sourcetype::BaseImageName(type)) + (selected ? L"_blue" : L"_grey");
}

}  // namespace kav
