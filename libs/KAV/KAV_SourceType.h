// The kinds of places a clip's GPS or FIT log can come from (the clip library, a connected
// device of one of the known model families, a memory card, the no-devices placeholder and
// files chosen by hand), the kind of a connected device from its description text, and the
// picture that stands for each kind in the log selection panel.
#pragma once

#include <cstdint>
#include <string>

namespace kav {

// Small whole numbers, kept in 32 bits; values outside the named ones may occur (a device
// family added later) and are shown with the default picture.
enum SourceType_t : int32_t {
  kSourceTypeClipLibrary = 0,
  // 1 to 9: handheld devices of nine model families.
  kSourceTypeDevice24 = 1,
  kSourceTypeDevice36 = 2,
  kSourceTypeKestrin = 3,
  kSourceTypeWendal = 4,
  kSourceTypeIVesk = 5,
  kSourceTypeTorvel = 6,
  kSourceTypeMarlow400Calvessa = 7,
  kSourceTypeMarlowBrannock = 8,
  kSourceTypeQuill = 9,
  kSourceTypeKavoCamera = 10,
  kSourceTypeRemovableMedia = 11,
  kSourceTypeNoDevices = 12,
  kSourceTypeManualSelection = 13,
  kSourceTypeOtherDevice = 14,
};

// The kind of a device from its description text: the first keyword of a fixed list that
// occurs anywhere in the text, ignoring case and diacritics; 14 when none occurs. The list
// is ordered so that a longer keyword ("Marlow 4") is tried before its prefix ("Marlow").
SourceType_t SourceTypeForDeviceDescription(std::wstring description);

// The image resource of a kind: its base name followed by "_blue" when selected and
// "_grey" otherwise. Kinds without a picture of their own use "AddGPS_24".
std::wstring ImageNameForSourceType(SourceType_t type, bool selected);

}  // namespace kav
