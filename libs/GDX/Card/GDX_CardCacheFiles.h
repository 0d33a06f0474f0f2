// The cache files of card products in the program's caches folder: the product information
// (".card"), the card extents (".cext") and the clip regions (".clips"), each starting with
// a 16-bit format version and ending with the trailer "rGaD"; and the names of the files the
// card-installing layer keeps beside them.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace gdx::Card {

inline constexpr uint16_t gcProductInfoFileVersion = 25;
inline constexpr uint16_t gcCardExtentsFileVersion = 1;
inline constexpr uint16_t gcClipRegionsFileVersion = 2;
// The last four bytes of every cache file: "rGaD" on disk.
inline constexpr uint32_t gcCacheFileTrailer = 0x44614772;

// A product information file whose body does not read whole.
class FileReadErrorException_t : public glo::Exception_t {
 public:
  FileReadErrorException_t(const char* file, uint16_t line, const std::wstring& text);
};

// "<caches>/<bundle identifier>/CardProductCache/", computed once.
const std::wstring& CardProductCacheLocation();
// ".card".
const std::wstring& CardProductExtension();
// The cache folder, the id as eight lower-case hexadecimal digits, the extension.
std::wstring CardProductFilename(uint32_t cardProductId);
std::wstring CardProductTypFilename(uint32_t cardProductId);
std::wstring CardProductMdxFilename(uint32_t cardProductId);
std::wstring CardProductTrailsFilename(uint32_t cardProductId);
// The same names in another folder (ending in "/"), for the extension given.
std::wstring CardCacheFilename(const std::wstring& folder, uint32_t cardProductId, const std::wstring& extension);

// Whether a cache file is stale: missing, of another version, without the trailer or
// unreadable. A stale file that exists is deleted. Never throws.
bool CheckFileNeedsReindex(const std::wstring& path, uint16_t expectedVersion);

}  // namespace gdx::Card
