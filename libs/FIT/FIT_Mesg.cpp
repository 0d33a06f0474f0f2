/*
 * Keeps a message's fields in a vector searched linearly by number, and reads, changes and writes
 * them with the help of the profile. The typed accessors are generated by one macro and go through
 * GetTyped and SetTyped, which first ask CanSupportSubField and then turn the active selector into
 * a concrete position. That choice rests on MapsMatch, which looks at main values of fields in the
 * same message, so reference fields must be set before a sub-field that depends on them is read or
 * written. Write follows the order of a definition, not that of the vector.
 */
#include "FIT_Mesg.h"

#include <cmath>
#include <ostream>
#include <utility>

#include "FIT_MesgDefinition.h"

namespace fit {

namespace fit_mesg {

// A reference value rounded half away from zero and truncated to a signed 32-bit number;
// false for the invalid value and anything else outside that range.
bool RoundReference(double value, int32_t& rounded) {
  // NaN needs its own test: it would fail both range comparisons below and reach the cast, whose
  // result would then be undefined.
  if (std::isnan(value) || value == float64Invalid) return false;
  // The cast drops the fraction, so the shift by a half does the rounding: 2.4 becomes 2.9 and
  // gives 2, 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3.
  const double r = value >= 0.0 ? value + 0.5 : value - 0.5;
  if (r >= 2147483648.0 || r <= -2147483649.0) return false;
  rounded = static_cast<int32_t>(r);
  return true;
}

}  // namespace fit_mesg

Mesg::Mesg(Profile::MESG_INDEX index) : entry_(index < Profile::MESG_MESGS ? &Profile::mesgs[index] : nullptr) {}

Mesg::Mesg(const std::string& name) : entry_(Profile::GetMesg(name)) {}

Mesg::Mesg(uint16_t num) : entry_(Profile::GetMesg(num)) {}

void Mesg::SetLocalNum(uint8_t localNum) {
  if (localNum <= 15) localNum_ = localNum;
}

Field* Mesg::GetFieldByIndex(uint16_t index) { return index < fields_.size() ? &fields_[index] : nullptr; }

const Field* Mesg::GetFieldByIndex(uint16_t index) const {
  return index < fields_.size() ? &fields_[index] : nullptr;
}

Field* Mesg::GetField(uint8_t num) {
  // Casting const away is valid here because this overload runs only on a non-const message, whose
  // fields are therefore mutable.
  return const_cast<Field*>(static_cast<const Mesg*>(this)->GetField(num));
}

const Field* Mesg::GetField(uint8_t num) const {
  for (const Field& field : fields_) {
    if (field.GetNum() == num) return &field;
  }
  return nullptr;
}

Field* Mesg::GetField(const std::string& name) {
  return const_cast<Field*>(static_cast<const Mesg*>(this)->GetField(name));
}

// The first field in message order wins. A sub-field name finds its parent field, and only while
// its maps match, so the same name can stop matching once a reference field changes.
const Field* Mesg::GetField(const std::string& name) const {
  for (const Field& field : fields_) {
    if (field.GetName(SUBFIELD_INDEX_MAIN_FIELD) == name) return &field;
    for (uint16_t j = 0; j < field.GetNumSubFields(); ++j) {
      if (field.GetName(j) == name && CanSupportSubField(&field, j)) return &field;
    }
  }
  return nullptr;
}

// Takes an int so that numbers outside 0 to 255 are refused before the cast; otherwise 256 would
// wrap to field 0.
bool Mesg::HasField(int num) const {
  if (num < 0 || num > 255) return false;
  return GetField(static_cast<uint8_t>(num)) != nullptr;
}

void Mesg::AddField(const Field& field) {
  if (GetField(field.GetNum()) == nullptr) fields_.push_back(field);
}

void Mesg::AddField(Field&& field) {
  if (GetField(field.GetNum()) == nullptr) fields_.push_back(std::move(field));
}

// The pointer refers to an element of the vector, so appending another field can invalidate it
// unless room was reserved.
Field* Mesg::AddField(uint8_t num) {
  if (Field* existing = GetField(num)) return existing;
  if (entry_ == nullptr) return nullptr;
  Field field(entry_->num, num);
  if (!field.IsValid()) return nullptr;
  fields_.push_back(field);
  return &fields_.back();
}

void Mesg::SetField(const Field& field) {
  if (Field* existing = GetField(field.GetNum())) {
    *existing = field;
  } else {
    fields_.push_back(field);
  }
}

void Mesg::SetFields(const Mesg& mesg) {
  // Messages without a profile entry both report 0xFFFF and so count as having the same number.
  if (mesg.GetNum() != GetNum()) return;
  for (const Field& field : mesg.fields_) SetField(field);
}

uint8_t Mesg::GetFieldNumValues(uint8_t num, uint16_t sub) const {
  const Field* field = GetField(num);
  if (field == nullptr || !CanSupportSubField(num, sub)) return 0;
  return field->GetNumValues();
}

// One matching map is enough, and a map whose reference field is absent is skipped rather than
// ending the search. With no maps, or a null sub-field, the answer is false.
bool Mesg::MapsMatch(const Profile::SubFieldEntry* subField) const {
  if (subField == nullptr) return false;
  for (uint8_t i = 0; i < subField->numMaps; ++i) {
    const Profile::SubFieldMap& map = subField->maps[i];
    const Field* reference = GetField(map.refFieldNum);
    if (reference == nullptr) continue;
    int32_t value;
    if (fit_mesg::RoundReference(reference->GetFLOAT64Value(0, SUBFIELD_INDEX_MAIN_FIELD), value) &&
        value == map.refFieldValue) {
      return true;
    }
  }
  return false;
}

bool Mesg::CanSupportSubField(const Field* field, uint16_t sub) const {
  // The selectors lie above 0xFFFD and name no particular sub-field, so they pass even for a null
  // field.
  if (sub > 0xFFFD) return true;
  if (field == nullptr) return false;
  return MapsMatch(field->GetSubField(sub));
}

bool Mesg::CanSupportSubField(uint8_t num, uint16_t sub) const {
  if (sub > 0xFFFD) return true;
  return MapsMatch(Profile::GetSubField(GetNum(), num, sub));
}

// Takes the sub-fields from the profile, so it works before the field has been added. The first
// match in profile order wins, and the main field is the fallback.
uint16_t Mesg::GetActiveSubFieldIndex(uint8_t num) const {
  const Profile::FieldEntry* entry = Profile::GetField(GetNum(), num);
  if (entry == nullptr) return SUBFIELD_INDEX_MAIN_FIELD;
  for (uint16_t i = 0; i < entry->numSubFields; ++i) {
    if (MapsMatch(&entry->subFields[i])) return i;
  }
  return SUBFIELD_INDEX_MAIN_FIELD;
}

// Unlike the lookup by number, this one asks the stored field itself for its sub-fields.
uint16_t Mesg::GetActiveSubFieldIndexByFieldIndex(uint16_t index) const {
  const Field* field = GetFieldByIndex(index);
  if (field == nullptr) return SUBFIELD_INDEX_MAIN_FIELD;
  for (uint16_t i = 0; i < field->GetNumSubFields(); ++i) {
    if (MapsMatch(field->GetSubField(i))) return i;
  }
  return SUBFIELD_INDEX_MAIN_FIELD;
}

// A missing field and a sub-field that does not apply both give the invalid value. The active
// selector is resolved here because only the message can see the reference fields; the getter
// receives a position or the main selector.
template <typename T, typename Getter>
T Mesg::GetTyped(uint8_t num, uint8_t arrayIndex, uint16_t sub, T invalid, Getter getter) const {
  const Field* field = GetField(num);
  if (field == nullptr || !CanSupportSubField(num, sub)) return invalid;
  if (sub == SUBFIELD_INDEX_ACTIVE_SUBFIELD) sub = GetActiveSubFieldIndex(num);
  return (field->*getter)(arrayIndex, sub);
}

template <typename T, typename Setter>
void Mesg::SetTyped(uint8_t num, T value, uint8_t arrayIndex, uint16_t sub, Setter setter) {
  // Checked before AddField, so a refused sub-field does not leave a newly created field behind.
  if (!CanSupportSubField(num, sub)) return;
  Field* field = AddField(num);
  if (field == nullptr) return;
  if (sub == SUBFIELD_INDEX_ACTIVE_SUBFIELD) sub = GetActiveSubFieldIndex(num);
  (field->*setter)(value, arrayIndex, sub);
}

#define FIT_MESG_TYPED_ACCESSORS(NAME, TYPE, PARAM, INVALID)                                     \
  TYPE Mesg::GetField##NAME##Value(uint8_t num, uint8_t arrayIndex, uint16_t sub) const {        \
    return GetTyped<TYPE>(num, arrayIndex, sub, INVALID, &Field::Get##NAME##Value);              \
  }                                                                                              \
  void Mesg::SetField##NAME##Value(uint8_t num, PARAM value, uint8_t arrayIndex, uint16_t sub) { \
    SetTyped<PARAM>(num, value, arrayIndex, sub, &Field::Set##NAME##Value);                      \
  }

FIT_MESG_TYPED_ACCESSORS(ENUM, uint8_t, uint8_t, enumInvalid)
FIT_MESG_TYPED_ACCESSORS(BYTE, uint8_t, uint8_t, byteInvalid)
FIT_MESG_TYPED_ACCESSORS(SINT8, int8_t, int8_t, sint8Invalid)
FIT_MESG_TYPED_ACCESSORS(UINT8, uint8_t, uint8_t, uint8Invalid)
FIT_MESG_TYPED_ACCESSORS(UINT8Z, uint8_t, uint8_t, uint8zInvalid)
FIT_MESG_TYPED_ACCESSORS(SINT16, int16_t, int16_t, sint16Invalid)
FIT_MESG_TYPED_ACCESSORS(UINT16, uint16_t, uint16_t, uint16Invalid)
FIT_MESG_TYPED_ACCESSORS(UINT16Z, uint16_t, uint16_t, uint16zInvalid)
FIT_MESG_TYPED_ACCESSORS(SINT32, int32_t, int32_t, sint32Invalid)
FIT_MESG_TYPED_ACCESSORS(UINT32, uint32_t, uint32_t, uint32Invalid)
FIT_MESG_TYPED_ACCESSORS(UINT32Z, uint32_t, uint32_t, uint32zInvalid)
FIT_MESG_TYPED_ACCESSORS(FLOAT32, float, float, float32Invalid)
FIT_MESG_TYPED_ACCESSORS(FLOAT64, double, double, float64Invalid)
FIT_MESG_TYPED_ACCESSORS(STRING, std::wstring, const std::wstring&, std::wstring())

#undef FIT_MESG_TYPED_ACCESSORS

uint8_t Mesg::Write(std::ostream& out, const MesgDefinition* def) const {
  const char header = static_cast<char>(localNum_ & 0x0F);
  out.write(&header, 1);
  // Declared outside the branch because def may point to it until the end of the method.
  MesgDefinition own;
  if (def == nullptr) {
    own = MesgDefinition(*this);
    def = &own;
  }
  unsigned written = 1;
  // The definition decides order and content: message fields it does not list are left out, and
  // listed fields the message lacks are filled entirely. A return of 0 from inside the loop leaves
  // the bytes already written in the stream.
  for (const FieldDefinition& fieldDef : def->GetFields()) {
    const Field* field = GetField(fieldDef.GetNum());
    unsigned n = 0;
    if (field != nullptr) {
      n = field->Write(out);
      if (n == 0) return 0;
    }
    written += n;
    const unsigned size = fieldDef.GetSize();
    if (n >= size) continue;  // a longer field is written whole
    const uint8_t typeNum = fieldDef.GetType() & BASE_TYPE_NUM_MASK;
    if (typeNum >= BASE_TYPES) return 0;
    // Fill the rest with the invalid value's bytes, continuing where the field's bytes ended.
    const unsigned typeSize = baseTypeSizes[typeNum];
    const char* invalid = static_cast<const char*>(baseTypeInvalids[typeNum]);
    // Filler keeps in step with the element size. With a 2-byte type, 2 bytes written and a
    // defined size of 6, k runs 0, 1, 0, 1 and adds two whole invalid elements.
    for (unsigned k = n % typeSize; n < size; ++n, ++written, k = (k + 1) % typeSize) out.write(&invalid[k], 1);
  }
  return static_cast<uint8_t>(written);
}

}  // namespace fit
