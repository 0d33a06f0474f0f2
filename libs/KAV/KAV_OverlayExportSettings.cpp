/*
 * Takes the directory by value and moves it into the member, so a temporary costs no string copy;
 * numbers are stored as given.
 */
#include "KAV_OverlayExportSettings.h"

#include <utility>

namespace kav {

OverlayExportSettings_t::OverlayExportSettings_t(std::wstring directory, double duration, double frameRate,
                                                 const base::graphics::Size_t& resolution)
    : mDirectory(std::move(directory)), mDuration(duration), mFrameRate(frameRate), mResolution(resolution) {}

OverlayExportSettings_t::~OverlayExportSettings_t() = default;

}  // namespace kav
