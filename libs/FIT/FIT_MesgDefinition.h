// The layout that a FIT definition message announces for a local message number: the global
// message number and, per field, its number, size and base type. A value type.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "FIT_FieldDefinition.h"

namespace fit {

class Mesg;

class MesgDefinition {
 public:
  MesgDefinition() = default;
  // One field definition per field of the message, in the message's order.
  explicit MesgDefinition(const Mesg& mesg);

  uint16_t GetNum() const { return num_; }
  void SetNum(uint16_t num) { num_ = num; }
  uint8_t GetLocalNum() const { return localNum_; }
  void SetLocalNum(uint8_t localNum) { localNum_ = localNum; }

  void AddField(const FieldDefinition& field) { fields_.push_back(field); }
  void ClearFields() { fields_.clear(); }
  int GetNumFields() const { return static_cast<int>(fields_.size()); }
  std::vector<FieldDefinition>& GetFields() { return fields_; }
  const std::vector<FieldDefinition>& GetFields() const { return fields_; }
  FieldDefinition* GetField(uint8_t num);
  const FieldDefinition* GetField(uint8_t num) const;
  FieldDefinition* GetFieldByIndex(uint16_t index);
  const FieldDefinition* GetFieldByIndex(uint16_t index) const;

  bool operator==(const MesgDefinition& other) const = default;

  // True when this definition can carry everything `def` (or the message) describes: same
  // global and local number, and for each of its fields one of the same number at least as large.
  bool Supports(const MesgDefinition& def) const;
  bool Supports(const Mesg& mesg) const;

  // Writes the definition message; returns the bytes written, 6 + 3 per field. A definition of
  // more than 255 fields cannot be expressed: nothing is written and the result is 0.
  int Write(std::ostream& out) const;

 private:
  uint16_t num_ = 0xFFFF;
  uint8_t localNum_ = 0;
  std::vector<FieldDefinition> fields_;
};

}  // namespace fit
