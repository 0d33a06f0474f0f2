// Names of the private pasteboard (drag and drop) types the programs' views exchange,
// and the keys of the fields of a dragged gauge item.
#pragma once

#include <string>

namespace win {

const std::string& PasteboardDraggingData();
const std::string& PasteboardFolderData();
const std::string& PasteboardViaPointData();
const std::string& PasteboardFindResultData();
const std::string& PasteboardMultiCacheData();
const std::string& PasteboardEditingData();
const std::string& PasteboardDeviceFolder();
const std::string& PasteboardNamedTrailData();
const std::string& PasteboardWaypointNamesData();
const std::string& PasteboardRouteNamesData();
const std::string& PasteboardTrackNamesData();
const std::string& PasteboardKmlOverlayDataNamesData();
const std::string& PasteboardJnxOverlayDataNamesData();
const std::string& PasteboardTripDayData();
const std::string& PasteboardKavoMovieInfo();
const std::string& PasteboardKavoMusicInfo();
const std::string& PasteboardKavoGaugeItem();
// Keys inside a dragged gauge item: its value data type and its file name.
const std::string& PasteboardKavoGaugeItemValueDataTypeKey();
const std::string& PasteboardKavoGaugeItemFilenameKey();

}  // namespace win
