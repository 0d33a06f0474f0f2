// Card images as map products: whether an ".IMG" file on a card counts as a card product,
// its card product id, and the choice of the base map that goes with a card product.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GEO_Box.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "TDB_Types.h"

namespace dsk {
class Disk_t;
class Media_t;
}  // namespace dsk
namespace mpl {
class Map_t;
}
namespace thr {
class CancelRequested_t;
}

namespace gdx::Card {

// The one part number whose cards are refused as card products, a number of this program's
// own numbering (the value is ours to choose).
inline constexpr wchar_t gcRefusedPartNumber[] = L"010-10500-00";

struct CardDisk_t {
  // Empty when the file is no card product.
  glo::SmartPtr_t<dsk::Disk_t> disk;
  tdb::InstallType_t installType = tdb::eCard;
};

// The medium of an image on a card: type 1 a file in the computer's file system, type 2 a
// file on an MTP unit; null for another type.
glo::SmartPtr_t<dsk::Media_t> CardMedium(const std::wstring& path, tdb::FileSystemType_t type);
// Opens an ".IMG" file (any letter case) as a card product: a preprogrammed image that does
// not carry the refused part number. Every failure gives an empty disk; refusals are
// written to the debug log.
CardDisk_t CardDisk(const std::wstring& path, tdb::FileSystemType_t type, const thr::CancelRequested_t& cancel);
// A hash of the disk's label, part number, version, date and time texts with its two top
// bits set.
uint32_t CardProductId(const dsk::Disk_t& disk);
// Unset when the file is no card product or its header cannot be read.
glo::Optional_t<unsigned int> CardProductId(const std::wstring& path, tdb::FileSystemType_t type);
// A routable candidate beats a choice that is not; otherwise the higher maximum resolution.
bool IsBetterBaseMap(const mpl::Map_t& candidate, bool currentIsRouteable, unsigned char currentResolution);
// Looks through the maps of the first candidate image for a better base map than the
// choice described by the six values, and updates them when it finds one.
void ChooseBaseMap(const std::vector<std::wstring>& candidates, tdb::FileSystemType_t type,
                   glo::Optional_t<std::wstring>& mapName, uint8_t& resolution, geo::Box_t& extents, int& codePage,
                   std::wstring& imagePath, bool& routable, const thr::CancelRequested_t& cancel);

}  // namespace gdx::Card
