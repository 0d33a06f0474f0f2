// The camera's own description of a movie: a "uuid" atom tagged "KAVO" at the top level
// of the movie file holding one text "camera_mode_width_height_rate[_device_clip_sequence]".
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Optional.h"

namespace kav {

struct VideoInfo_t {
  std::wstring mCameraName;
  std::wstring mVideoMode;
  int32_t mVideoHeight = 0;
  int32_t mVideoWidth = 0;
  double mRecordedFrameRate = 0;
  glo::Optional_t<std::wstring> mDeviceId;
  glo::Optional_t<std::wstring> mClipId;
  glo::Optional_t<uint32_t> mClipSequenceNum;
};

// The camera metadata of the movie file at the (wide) path; unset when the file has none,
// holds a malformed one or cannot be read (each logged). Never throws.
glo::Optional_t<VideoInfo_t> GetVideoInfo(const std::wstring& moviePath);

// The same over the file's bytes in memory (no file-read failure to log).
glo::Optional_t<VideoInfo_t> GetVideoInfoFromBytes(const uint8_t* bytes, std::size_t size);

}  // namespace kav
