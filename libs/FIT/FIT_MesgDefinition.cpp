/*
 * Derives a message's layout, compares layouts and writes them as definition messages. Each field
 * definition is built from the field itself, and Supports for a message first builds such a layout
 * and then compares the two.
 */
#include "FIT_MesgDefinition.h"

#include <ostream>

#include "FIT_BaseTypes.h"
#include "FIT_Mesg.h"

namespace fit {

MesgDefinition::MesgDefinition(const Mesg& mesg) : num_(mesg.GetNum()), localNum_(mesg.GetLocalNum()) {
  for (const Field& field : mesg.GetFields()) fields_.emplace_back(field);
}

FieldDefinition* MesgDefinition::GetField(uint8_t num) {
  return const_cast<FieldDefinition*>(static_cast<const MesgDefinition*>(this)->GetField(num));
}

const FieldDefinition* MesgDefinition::GetField(uint8_t num) const {
  // With duplicate numbers the first definition is the one found.
  for (const FieldDefinition& field : fields_) {
    if (field.GetNum() == num) return &field;
  }
  return nullptr;
}

FieldDefinition* MesgDefinition::GetFieldByIndex(uint16_t index) {
  return index < fields_.size() ? &fields_[index] : nullptr;
}

const FieldDefinition* MesgDefinition::GetFieldByIndex(uint16_t index) const {
  return index < fields_.size() ? &fields_[index] : nullptr;
}

// Field order and base types play no part, and extra fields here do no harm. A size of 4 supports
// a wanted 2, but not the reverse.
bool MesgDefinition::Supports(const MesgDefinition& def) const {
  if (num_ != def.num_ || localNum_ != def.localNum_) return false;
  for (const FieldDefinition& wanted : def.fields_) {
    const FieldDefinition* own = GetField(wanted.GetNum());
    if (own == nullptr || own->GetSize() < wanted.GetSize()) return false;
  }
  return true;
}

bool MesgDefinition::Supports(const Mesg& mesg) const { return Supports(MesgDefinition(mesg)); }

int MesgDefinition::Write(std::ostream& out) const {
  if (fields_.size() > 255) return 0;
  // 0x40 marks a definition message. The mask keeps a local number above 15 from disturbing the
  // flag bits. The global number goes low byte first: 300 is written as 0x2C, 0x01.
  const char header[6] = {static_cast<char>(0x40 | (localNum_ & 0x0F)),
                          0,
                          static_cast<char>(GetArch()),
                          static_cast<char>(num_ & 0xFF),
                          static_cast<char>(num_ >> 8),
                          static_cast<char>(fields_.size())};
  out.write(header, 6);
  int written = 6;
  // Each field adds 3, so five fields give 21 bytes.
  for (const FieldDefinition& field : fields_) written += field.Write(out);
  return written;
}

}  // namespace fit
