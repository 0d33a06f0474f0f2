/*
 * Captures a field's number, total size and main base type, and writes them as three bytes in that
 * order.
 */
#include "FIT_FieldDefinition.h"

#include <ostream>

#include "FIT_BaseTypes.h"
#include "FIT_Field.h"

namespace fit {

FieldDefinition::FieldDefinition(const Field& field)
    : num_(field.GetNum()), size_(field.GetSize()), type_(field.GetType(SUBFIELD_INDEX_MAIN_FIELD)) {}

// A null pointer leaves the member initializers in force: 255, 0, 255.
FieldDefinition::FieldDefinition(const Field* field) {
  if (field != nullptr) *this = FieldDefinition(*field);
}

uint8_t FieldDefinition::Write(std::ostream& out) const {
  const char bytes[3] = {static_cast<char>(num_), static_cast<char>(size_), static_cast<char>(type_)};
  out.write(bytes, 3);
  return 3;
}

}  // namespace fit
