// Rolling counters carried in narrow bit slices of packed fields (a 12-bit distance, an 8-bit
// cycle count) are turned back into running totals: each new slice value adds its difference to
// the previous one, modulo the slice width, to the total.
#pragma once

#include <cstdint>
#include <vector>

namespace fit {

// One accumulated component: the key (message number, number of the field carrying the
// component, component index), the last raw value and the running total.
class AccumulatedField {
 public:
  AccumulatedField(uint16_t mesgNum, uint8_t fieldNum, uint8_t componentIndex)
      : mesgNum_(mesgNum), fieldNum_(fieldNum), componentIndex_(componentIndex) {}

  bool Matches(uint16_t mesgNum, uint8_t fieldNum, uint8_t componentIndex) const {
    return mesgNum_ == mesgNum && fieldNum_ == fieldNum && componentIndex_ == componentIndex;
  }
  // Adds (value - last) modulo 2^bits to the total and returns the total.
  uint32_t Accumulate(uint32_t value, uint8_t bits);

 private:
  uint16_t mesgNum_;
  uint8_t fieldNum_;
  uint8_t componentIndex_;
  uint32_t lastValue_ = 0;
  uint32_t accumulatedValue_ = 0;
};

class Accumulator {
 public:
  // The running total of that component after `value`; the component's record is made on its
  // first occurrence (last value 0, total 0).
  uint32_t Accumulate(uint16_t mesgNum, uint8_t fieldNum, uint8_t componentIndex, uint32_t value, uint8_t bits);

 private:
  std::vector<AccumulatedField> fields_;
};

}  // namespace fit
