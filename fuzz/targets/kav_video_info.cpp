// A movie file's top-level atoms from outside, searched for the camera's metadata atom.
// What it reads comes from one word split at "_": no field holds a space or a "_".
#include <cstddef>
#include <cstdint>
#include <string>

#include "KAV_VideoInfo.h"
#include "TLX_FuzzSupport.h"

namespace kav_video_info_fuzz {

bool Plain(const std::wstring& field) { return field.find_first_of(L" \t\n\r_") == std::wstring::npos; }

}  // namespace kav_video_info_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const glo::Optional_t<kav::VideoInfo_t> info = kav::GetVideoInfoFromBytes(data, size);
  if (!info.IsKnown()) return 0;
  const kav::VideoInfo_t& v = info.Value();
  tlx::fuzz::Check(kav_video_info_fuzz::Plain(v.mCameraName) && kav_video_info_fuzz::Plain(v.mVideoMode),
                   "camera fields are parts of one word");
  if (v.mDeviceId.IsKnown()) tlx::fuzz::Check(kav_video_info_fuzz::Plain(v.mDeviceId.Value()), "device id is plain");
  return 0;
}
