// Map images sent to a unit and read back, as removable media and described units do it
// alike: the formats tried, building the image of a map selection for the unit's
// destination, the unit path a map set is written to, sending the image against the
// unit's free space, and the named-trails databases that go with a map family.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GDX_Device.h"

namespace gdb {
class Database_t;
}
namespace thr {
class CancelRequested_t;
}
namespace tui {
class MessageBoxIntf_t;
}
namespace win {
class SmartTempFile_t;
}

namespace gdx {

class DeviceXferIntf_t;

namespace map_image_xfer {

// The progress phases of a map transfer.
inline constexpr int kPhaseWriteImage = 1;
inline constexpr int kPhaseBuildMdr = 2;
inline constexpr int kPhaseBuildTrf = 3;
inline constexpr int kPhaseMapImage = 12;
inline constexpr int kPhaseFile = 13;
inline constexpr int kPhaseDone = 16;

// Map image formats in the order tried: from the unit "IMG-Format2", "IMG-Format1",
// "IMG"; toward it "IMG-Format2" when the first map's product has data format 1, else
// "IMG-Format1", then "IMG".
std::vector<std::wstring> Formats(const gdb::Database_t& maps, XferDirection_t direction);

// Builds the selection's image into the temporary file for the unit path `location`
// (relative): a unit taking map sets (capability 5) gets the image in the location's
// folder, any other is asked first whether an image there may be replaced (a refusal:
// glo::ExitThread_t). With capability 6 and one product number among the maps, the
// product family's named-trails part number goes into the image.
void BuildImage(DeviceXferIntf_t& xfer, const Capabilities_t& capabilities, const std::wstring& location,
                gdb::Database_t& maps, const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                tui::MessageBoxIntf_t& messageBox, win::SmartTempFile_t& image, const std::wstring& deviceName);

// The unit path a map set named `name` is written to: for a unit taking map sets the
// location's folder, the name and the location's extension, " 2", " 3", ... added before
// the extension while a file of that name exists; for another unit the location itself,
// after asking whether an image there may be replaced when `askOverwrite` is given.
std::wstring MapSetTarget(DeviceXferIntf_t& xfer, const Capabilities_t& capabilities, const std::wstring& location,
                          const std::wstring& name, tui::MessageBoxIntf_t* askOverwrite);

// Sends the image to the unit path in the phase; an image larger than the free space
// there is told ("IDS_GDX_47") and ends with glo::ExitThread_t.
void SendImage(DeviceXferIntf_t& xfer, const std::wstring& target, win::SmartTempFile_t& image, int phase,
               const thr::CancelRequested_t& cancel, TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox);

// With capability 6: the named-trails file of each product's family that exists on the
// computer, once per product number, and their total size.
void AdditionalFilesInfo(const Capabilities_t& capabilities, const std::set<uint32_t>& products,
                         AdditionalFiles_t& files, uint64_t& total);

// Sends those files, each named by its upper-cased part number and its own extension into
// the folder `namedTrailsFolder()` gives (relative, asked only with capability 6), after
// checking their total size against the unit's free space; ends with phase 16.
void SendAdditionalFiles(DeviceXferIntf_t& xfer, const Capabilities_t& capabilities,
                         const std::set<uint32_t>& products, const std::function<std::wstring()>& namedTrailsFolder,
                         const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                         tui::MessageBoxIntf_t& messageBox);

// Everything up to and including the last "/"; empty when there is none.
std::wstring FolderOf(const std::wstring& path);

}  // namespace map_image_xfer
}  // namespace gdx
