// The camera's own description of a movie: a top-level "uuid" box tagged "KAVO" holding one
// NUL-terminated text "camera_mode_width_height_rate[_device_clip_sequence]", and the
// frame-rate families of the export.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "GLO_Optional.h"

namespace kav {

struct VideoInfo_t {
  std::wstring cameraName;
  std::wstring videoMode;
  int32_t videoHeight = 0;
  int32_t videoWidth = 0;
  double recordedFrameRate = 30.0;
  glo::Optional_t<std::wstring> deviceIdentifier;
  glo::Optional_t<std::wstring> clipIdentifier;
  glo::Optional_t<uint32_t> clipSequenceNumber;
};

// The camera metadata of the movie file at the (wide) path; unset when the file has none,
// holds a malformed one or cannot be read. Failures go to the debug log; never throws.
// Only box headers are read: box bodies are skipped by seeking.
glo::Optional_t<VideoInfo_t> GetVideoInfo(const std::wstring& moviePath);

// The same over the file's bytes in memory.
glo::Optional_t<VideoInfo_t> GetVideoInfoFromBytes(const uint8_t* bytes, std::size_t size);

// The 30-based family: true for an empty set; else by the smallest rate m, false for
// m <= 25 and for 48 < m <= 50, true otherwise.
bool IsNtscFrameRate(const std::set<double>& frameRates);
// The 25-based family: the opposite of IsNtscFrameRate.
bool IsPalFrameRate(const std::set<double>& frameRates);

}  // namespace kav
