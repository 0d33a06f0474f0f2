// Seeds of the camera metadata reader: the camera tests' movie-like files.
#include "FUZZ_Seeds.h"
#include "KAV_CameraFiles.h"

namespace tlx::fuzz {

Seeds_t KavVideoInfoSeeds() {
  Seeds_t seeds;
  seeds.emplace_back("full.mp4", kav_camera_files::CameraFile("Cam_720p_1280_720_120_DEV_CLIP_7"));
  seeds.emplace_back("short.mp4", kav_camera_files::CameraFile("Cam_1080p30_1920_1080_59.94"));
  seeds.emplace_back("malformed.mp4", kav_camera_files::CameraFile("Cam_1080p_wide_1080_30"));
  return seeds;
}

}  // namespace tlx::fuzz
