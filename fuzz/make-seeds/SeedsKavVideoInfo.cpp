// Seeds of the camera metadata reader: the camera tests' movie-like files.
#include "FUZZ_Seeds.h"
#include "KAV_CameraFiles.h"

namespace tlx::fuzz {

Seeds_t KavVideoInfoSeeds() {
  Seeds_t seeds;
  seeds.emplace_back("full.mp4", kav_camera_files::CameraFile("Cam_720p_1280_720_120_DEV_CLIP_7"));
  seeds.emplace_back("short.mp4", kav_camera_files::CameraFile("Cam_1080p30_1920_1080_59.94"));
  seeds.emplace_back("malformed.mp4", kav_camera_files::CameraFile("Cam_1080p_wide_1080_30"));
  seeds.emplace_back("spaced-name.mp4", kav_camera_files::CameraFile("KAVO Veltra_1080p_1920_1080_29.97"));
  seeds.emplace_back("doubled-separator.mp4", kav_camera_files::CameraFile("Cam__1080p_1920x_1080_30"));
  seeds.emplace_back("letter-width.mp4", kav_camera_files::CameraFile("Cam_m_x1920_1080_30"));
  seeds.emplace_back("nine-pieces.mp4", kav_camera_files::CameraFile("Cam_m_1920_1080_25_D_C_8_nine"));
  seeds.emplace_back("four-pieces.mp4", kav_camera_files::CameraFile("Cam_m_1920_1080"));
  // A box of size 1 (a 64-bit size follows) before the camera box ends the walk.
  std::vector<uint8_t> large = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 16};
  const std::vector<uint8_t> camera = kav_camera_files::CameraFile("Cam_m_1920_1080_30");
  large.insert(large.end(), camera.begin(), camera.end());
  seeds.emplace_back("large-box-first.mp4", large);
  return seeds;
}

}  // namespace tlx::fuzz
