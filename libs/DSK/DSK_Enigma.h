// dsk::Enigma_t: the byte-mask transform of an image. Every byte on the medium is the
// image byte exclusive-or the mask; masking and unmasking are the same operation and a mask
// of 0 leaves the bytes unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dsk {

// The filler of bytes beyond the end of the medium, of released blocks and of cut files.
constexpr unsigned char gcNoData = 0xFF;

template <class T>
class Enigma_t {
 public:
  explicit Enigma_t(T mask = 0) : mMask(mask) {}

  T Mask() const { return mMask; }

  // Masks (or unmasks) n bytes in place, eight at a time.
  void Apply(unsigned char* bytes, std::size_t n) const {
    if (mMask == 0) return;
    uint64_t wide = 0x0101010101010101ull * static_cast<unsigned char>(mMask);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      word ^= wide;
      std::memcpy(bytes + i, &word, 8);
    }
    for (; i < n; ++i) bytes[i] = static_cast<unsigned char>(bytes[i] ^ mMask);
  }

 private:
  T mMask;
};

}  // namespace dsk
