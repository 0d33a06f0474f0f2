// Map image creation: turns a selection of installed maps into the single map image file a
// device loads. Runs on the caller's thread: checks the estimate against the free space and
// the device's limit, prepares the search-index, traffic and type files, creates a disk
// image over the file and fills it. A failure the user must see is shown once through the
// message box and ends with glo::ExitThread_t; a cancel ends with glo::ExitThread_t or
// glo::Terminate_t. Temporary files are deleted on every way out; the image file belongs to
// the caller. One creation runs at a time in the process (a second caller waits).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "GLO_Optional.h"

namespace gdb {
class Database_t;
}
namespace thr {
class CancelRequested_t;
class Progress_t;
}  // namespace thr
namespace tui {
class MessageBoxIntf_t;
}

namespace mic {

class MapImagePhaseChangeIntf_t;

void CreateMapImage(tui::MessageBoxIntf_t& messageBox, thr::Progress_t& progress, thr::CancelRequested_t const& cancel,
                    MapImagePhaseChangeIntf_t& phaseChange, std::wstring const& imagePath,
                    gdb::Database_t const& selection, std::wstring const& deviceName,
                    glo::Optional_t<unsigned long long> const& sizeLimit,
                    glo::Optional_t<std::wstring> const& partNumber, bool demSupported, bool useEntireDisk,
                    bool omitNodFiles);

// How creation asks for the free bytes of the volume that holds the image path:
// win::GetFreeDiskSpacePath unless replaced (tests set an exact figure; null restores it).
void SetFreeSpaceQuery(std::function<uint64_t(std::wstring const& path)> query);

// The text of "IDS_GDX_47": the estimate and the limit as size texts.
std::wstring ExcessText(unsigned int estimate, unsigned long long limit);

}  // namespace mic
