// A movie file's top-level atoms from outside, searched for the camera's metadata atom.
// Its text is split at "_" with empty pieces dropped: no text field is empty or holds a "_".
#include <cstddef>
#include <cstdint>
#include <string>

#include "KAV_VideoInfo.h"
#include "TLX_FuzzSupport.h"

namespace kav_video_info_fuzz {

bool Plain(const std::wstring& field) { return !field.empty() && field.find(L'_') == std::wstring::npos; }

}  // namespace kav_video_info_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const glo::Optional_t<kav::VideoInfo_t> info = kav::GetVideoInfoFromBytes(data, size);
  if (!info.IsKnown()) return 0;
  const kav::VideoInfo_t& v = info.Value();
  tlx::fuzz::Check(kav_video_info_fuzz::Plain(v.cameraName) && kav_video_info_fuzz::Plain(v.videoMode),
                   "camera fields are pieces of the text");
  if (v.deviceIdentifier.IsKnown())
    tlx::fuzz::Check(kav_video_info_fuzz::Plain(v.deviceIdentifier.Value()), "device id is plain");
  if (v.clipIdentifier.IsKnown())
    tlx::fuzz::Check(kav_video_info_fuzz::Plain(v.clipIdentifier.Value()), "clip id is plain");
  if (v.clipSequenceNumber.IsKnown())
    tlx::fuzz::Check(v.clipIdentifier.IsKnown(), "a sequence number follows a clip id");
  return 0;
}
