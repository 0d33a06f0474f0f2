/*
 * Defines one accessor per pasteboard name, all generated from a single macro that pairs a
 * function name with its text. Callers get a reference to a string that is built once and then
 * shared.
 */
#include "WIN_Pasteboard.h"

namespace win {

// The function-local static is constructed on first call, so the names can be used even while
// other files' static objects are being initialised.
#define WIN_PASTEBOARD_TYPE(Name, Text)    \
  const std::string& Name() {              \
    static const std::string sName(Text);  \
    return sName;                          \
  }

// The text is what identifies a type, so both sides of an exchange must use the same one. It does
// not always follow the function name: PasteboardTripDayData gives "Pasteboard Trip Data".
WIN_PASTEBOARD_TYPE(PasteboardDraggingData, "Talvex Dragging Data")
WIN_PASTEBOARD_TYPE(PasteboardFolderData, "Talvex Folder Data")
WIN_PASTEBOARD_TYPE(PasteboardViaPointData, "Talvex Via Point Data")
WIN_PASTEBOARD_TYPE(PasteboardFindResultData, "Talvex Find Results Data")
WIN_PASTEBOARD_TYPE(PasteboardMultiCacheData, "Talvex Multi-cache Data")
WIN_PASTEBOARD_TYPE(PasteboardEditingData, "Talvex Editing Data")
WIN_PASTEBOARD_TYPE(PasteboardDeviceFolder, "Talvex Device Folder")
WIN_PASTEBOARD_TYPE(PasteboardNamedTrailData, "Talvex Named Trail Data")
WIN_PASTEBOARD_TYPE(PasteboardWaypointNamesData, "Pasteboard Data Waypoint Names")
WIN_PASTEBOARD_TYPE(PasteboardRouteNamesData, "Pasteboard Data Route Names")
WIN_PASTEBOARD_TYPE(PasteboardTrackNamesData, "Pasteboard Data Track Names")
WIN_PASTEBOARD_TYPE(PasteboardKmlOverlayDataNamesData, "Pasteboard Data KmlOverlayData Names")
WIN_PASTEBOARD_TYPE(PasteboardJnxOverlayDataNamesData, "Pasteboard Data JnxOverlayData Names")
WIN_PASTEBOARD_TYPE(PasteboardTripDayData, "Pasteboard Trip Data")
WIN_PASTEBOARD_TYPE(PasteboardKavoMovieInfo, "Pasteboard Kavo MovieInfo")
WIN_PASTEBOARD_TYPE(PasteboardKavoMusicInfo, "Pasteboard Kavo MusicInfo")
WIN_PASTEBOARD_TYPE(PasteboardKavoGaugeItem, "Pasteboard Kavo Gauge Item")
WIN_PASTEBOARD_TYPE(PasteboardKavoGaugeItemValueDataTypeKey,
                    "Pasteboard Kavo Gauge Item ValueDataType Key")
WIN_PASTEBOARD_TYPE(PasteboardKavoGaugeItemFilenameKey, "Pasteboard Kavo Gauge Item Filename Key")

#undef WIN_PASTEBOARD_TYPE

}  // namespace win
