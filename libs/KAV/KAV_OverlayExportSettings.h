// What the overlay-only image sequence of a movie export is asked to write: the export
// folder, the movie's length, the frame rate and the size of every image. A plain value,
// fixed when made.
#pragma once

#include <string>

#include "BASE_Geometry.h"
#include "HUD_OverlaySequence.h"

namespace kav {

class OverlayExportSettings_t : public hud::OverlayExportSettingsIntf_t {
 public:
  OverlayExportSettings_t(std::wstring directory, double duration, double frameRate,
                          const base::graphics::Size_t& resolution);
  ~OverlayExportSettings_t() override;

  std::wstring GetDirectory() const override { return mDirectory; }
  double GetDuration() const override { return mDuration; }
  double GetFrameRate() const override { return mFrameRate; }
  base::graphics::Size_t GetResolution() const override { return mResolution; }

 private:
  std::wstring mDirectory;
  double mDuration;
  double mFrameRate;
  base::graphics::Size_t mResolution;
};

}  // namespace kav
