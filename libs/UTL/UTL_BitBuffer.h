// UTL::bit_buffer: appends unsigned fields of 0 to 32 bits to a caller-owned byte container,
// least significant bit first (or most significant first in the reverse form), and drops
// whole bytes from the front once the caller has written them out. The buffer never owns the
// container. With count_only set it writes nothing and only counts, a dry run that measures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace UTL {

template <class Container = std::vector<unsigned char>>
class bit_buffer {
 public:
  explicit bit_buffer(Container* bytes_, bool count_only_ = false) : count_only(count_only_), bytes(bytes_) {}
  virtual ~bit_buffer() = default;
  bit_buffer(bit_buffer const&) = delete;
  bit_buffer& operator=(bit_buffer const&) = delete;

  // Appends the low `bits` bits of value, least significant first; the number of bytes the call
  // opened.
  uint32_t append_value(uint32_t value, uint32_t bits) {
    if (reverse) return reverse_append_value(value, bits);
    bit_count += bits;
    uint32_t opened = 0;
    uint64_t rest = value;
    while (bits > 0) {
      opened += open_byte();
      uint32_t const n = bits < 8u - bit_pos ? bits : 8u - bit_pos;
      if (!count_only) {
        unsigned const mask = ((1u << n) - 1u) << bit_pos;
        auto& b = (*bytes)[byte_index];
        b = static_cast<unsigned char>((b & ~mask) | ((static_cast<unsigned>(rest) << bit_pos) & mask));
      }
      rest >>= n;
      bit_pos = static_cast<uint8_t>(bit_pos + n);
      bits -= n;
    }
    return opened;
  }

  // Appends the low `bits` bits of value, most significant first.
  uint32_t reverse_append_value(uint32_t value, uint32_t bits) {
    bit_count += bits;
    uint32_t opened = 0;
    while (bits > 0) {
      opened += open_byte();
      uint32_t const n = bits < 8u - bit_pos ? bits : 8u - bit_pos;
      uint32_t const r = bits - n;
      if (!count_only) {
        unsigned const field = static_cast<unsigned>((uint64_t{value} >> r) & ((1u << n) - 1u));
        auto& b = (*bytes)[byte_index];
        b = static_cast<unsigned char>(b | (field << (8u - bit_pos - n)));
      }
      bit_pos = static_cast<uint8_t>(bit_pos + n);
      bits = r;
    }
    return opened;
  }

  // Drops the first n bytes, or everything when n bytes cover all bits written.
  void clear_lead_bytes(uint32_t n) {
    uint32_t const whole = bit_count / 8;
    if (whole < n || (whole == n && bit_count % 8 == 0)) {
      bit_count = 0;
      if (!count_only) bytes->clear();
      byte_index = 0;
      bit_pos = 8;
      return;
    }
    bit_count -= 8 * n;
    byte_index -= n;
    if (!count_only) bytes->erase(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(n));
  }

  bool count_only = false;
  uint32_t bit_count = 0;
  Container* bytes = nullptr;
  typename Container::size_type byte_index = 0;
  uint8_t bit_pos = 8;
  bool reverse = false;

 private:
  uint32_t open_byte() {
    if (bit_pos != 8) return 0;
    if (!count_only) {
      byte_index = bytes->size();
      bytes->push_back(0);
    }
    bit_pos = 0;
    return 1;
  }
};

}  // namespace UTL
