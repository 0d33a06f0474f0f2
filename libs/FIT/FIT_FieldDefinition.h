// The three-byte description of one field in a FIT definition message: field number, size in
// bytes and base type byte.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace fit {

class Field;

class FieldDefinition {
 public:
  FieldDefinition() = default;
  // Number, total size of the values and main base type of the field; a null field gives the
  // default definition.
  explicit FieldDefinition(const Field& field);
  explicit FieldDefinition(const Field* field);

  uint8_t GetNum() const { return num_; }
  uint8_t GetSize() const { return size_; }
  uint8_t GetType() const { return type_; }
  void SetNum(uint8_t num) { num_ = num; }
  void SetSize(uint8_t size) { size_ = size; }
  void SetType(uint8_t type) { type_ = type; }

  bool operator==(const FieldDefinition& other) const = default;

  // Writes number, size and base type; returns 3.
  uint8_t Write(std::ostream& out) const;

 private:
  uint8_t num_ = 255;
  uint8_t size_ = 0;
  uint8_t type_ = 255;
};

}  // namespace fit
