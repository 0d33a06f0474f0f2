#include "FIT_Accumulator.h"

namespace fit {

uint32_t AccumulatedField::Accumulate(uint32_t value, uint8_t bits) {
  // Widths of 32 bits and more keep every bit (a shift by 32 would be undefined).
  const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
  accumulatedValue_ += (value - lastValue_) & mask;
  lastValue_ = value;
  return accumulatedValue_;
}

uint32_t Accumulator::Accumulate(uint16_t mesgNum, uint8_t fieldNum, uint8_t componentIndex, uint32_t value,
                                 uint8_t bits) {
  for (AccumulatedField& field : fields_) {
    if (field.Matches(mesgNum, fieldNum, componentIndex)) return field.Accumulate(value, bits);
  }
  fields_.emplace_back(mesgNum, fieldNum, componentIndex);
  return fields_.back().Accumulate(value, bits);
}

}  // namespace fit
