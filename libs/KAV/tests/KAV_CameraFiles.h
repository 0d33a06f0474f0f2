// Movie-like files holding the camera's metadata atom, for the camera tests and the fuzz
// seeds. Header-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kav_camera_files {

inline void Atom(std::vector<uint8_t>& file, const std::string& type, const std::string& payload) {
  const uint32_t size = static_cast<uint32_t>(8 + payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(size >> shift));
  file.insert(file.end(), type.begin(), type.end());
  file.insert(file.end(), payload.begin(), payload.end());
}

// A leading atom, a foreign uuid atom, the camera's atom with the text and its NUL.
inline std::vector<uint8_t> CameraFile(const std::string& text) {
  std::vector<uint8_t> file;
  Atom(file, "ftyp", "isom0000");
  Atom(file, "uuid", "OTHRnot the camera");
  Atom(file, "uuid", "KAVO" + text + std::string(1, '\0'));
  return file;
}

}  // namespace kav_camera_files
