// Splitting a selection into pieces that fit a device's storage spaces: one product per
// piece, at most about 1500 maps per piece, the pieces handed in order to the size limits
// and split again where that lets a first part fill the rest of a limit. Also the bytes of
// the extra files a device needs besides the image, and the free space that removing image
// files gives back.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "GLO_Optional.h"
#include "MIC_MapImgDatabase.h"

namespace gdb {
class Database_t;
}
namespace gdx {
class Device_t;
class ImgFileInfo_t;
}  // namespace gdx
namespace win {
class UniqueDeviceId_t;
}

namespace mic {

using MapImgDatabases_t = std::list<MapImgDatabase_t>;

// Empties the list and splits the selection into it against the limits (bytes per storage
// space, in the order they fill). True when the split ran through, which does not mean it
// fits: a piece without a space index did not fit. False when an estimate or a split step
// failed (a glo::Exception_t, or a single map whose estimate fails).
bool SplitNMapDatabase(gdb::Database_t const& selection, std::vector<unsigned long long> const& limits,
                       MapImgDatabases_t& pieces);
// The same split into a list of its own; the total is the sum of the pieces' estimates
// plus the bytes left unused in every limit but the last.
bool NMapDatabaseSizeEstimate(gdb::Database_t const& selection, std::vector<unsigned long long> const& limits,
                              unsigned long long& total);
// The bytes of the extra files the device reports for the selection's products.
unsigned long long AdditionalFilesSizeEstimate(gdb::Database_t const& selection, gdx::Device_t const& device);
// Adds the size of each file to be removed to the free bytes of the storage that holds it
// (the device, or the card when its id and free bytes are set); other files are ignored.
void UpdateFreeSpaceForRemovedImgs(std::vector<gdx::ImgFileInfo_t> const& files, win::UniqueDeviceId_t const& deviceId,
                                   glo::Optional_t<win::UniqueDeviceId_t> const& cardId,
                                   unsigned long long& deviceFree, glo::Optional_t<unsigned long long>& cardFree);

}  // namespace mic
