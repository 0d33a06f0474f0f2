// One FIT data message in memory: its profile entry (none for a message unknown to the profile),
// its local message number and its fields in the order they were added, at most one per field
// number. A value type. Typed getters and setters choose the field's reading through the
// sub-field selector: SUBFIELD_INDEX_MAIN_FIELD, SUBFIELD_INDEX_ACTIVE_SUBFIELD or a position.
// Nothing here throws: missing values read as the type's invalid value.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "FIT_BaseTypes.h"
#include "FIT_Field.h"
#include "FIT_Profile.h"

namespace fit {

class MesgDefinition;

class Mesg {
 public:
  Mesg() = default;
  explicit Mesg(Profile::MESG_INDEX index);
  explicit Mesg(const std::string& name);
  explicit Mesg(uint16_t num);

  bool IsValid() const { return entry_ != nullptr; }
  uint16_t GetNum() const { return entry_ ? entry_->num : 0xFFFF; }
  std::string GetName() const { return entry_ ? std::string(entry_->name) : std::string("unknown"); }
  uint8_t GetLocalNum() const { return localNum_; }
  // Values above 15 are ignored.
  void SetLocalNum(uint8_t localNum);

  uint16_t GetNumFields() const { return static_cast<uint16_t>(fields_.size()); }
  const std::vector<Field>& GetFields() const { return fields_; }
  Field* GetFieldByIndex(uint16_t index);
  const Field* GetFieldByIndex(uint16_t index) const;
  Field* GetField(uint8_t num);
  const Field* GetField(uint8_t num) const;
  // By the field's name, or by the name of one of its sub-fields while that sub-field is active.
  Field* GetField(const std::string& name);
  const Field* GetField(const std::string& name) const;
  bool HasField(int num) const;
  // Appends a copy unless a field with that number exists.
  void AddField(const Field& field);
  void AddField(Field&& field);
  // Room for that many fields without reallocation (the decoder knows the count in advance).
  void ReserveFields(uint16_t count) { fields_.reserve(count); }
  // Makes this an empty message of profile position `index` (none when out of range) with local
  // number 0, keeping the room of its field list: the decoder refills one message per record.
  void Restart(Profile::MESG_INDEX index) {
    entry_ = index < Profile::MESG_MESGS ? &Profile::mesgs[index] : nullptr;
    localNum_ = 0;
    fields_.clear();
  }
  // The field with that number, made from the profile when missing; null when the profile does
  // not define it.
  Field* AddField(uint8_t num);
  // Replaces the field with that number in place, or appends it.
  void SetField(const Field& field);
  // Copies every field of a message with the same global number into this one.
  void SetFields(const Mesg& mesg);
  uint8_t GetFieldNumValues(uint8_t num, uint16_t sub) const;

  // Whether the reading `sub` applies: always for the two selectors, otherwise when one of the
  // sub-field's maps matches a reference field of this message.
  bool CanSupportSubField(const Field* field, uint16_t sub) const;
  bool CanSupportSubField(uint8_t num, uint16_t sub) const;
  uint16_t GetActiveSubFieldIndex(uint8_t num) const;
  uint16_t GetActiveSubFieldIndexByFieldIndex(uint16_t index) const;

  uint8_t GetFieldENUMValue(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  uint8_t GetFieldBYTEValue(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  int8_t GetFieldSINT8Value(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  uint8_t GetFieldUINT8Value(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  uint8_t GetFieldUINT8ZValue(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  int16_t GetFieldSINT16Value(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  uint16_t GetFieldUINT16Value(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  uint16_t GetFieldUINT16ZValue(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  int32_t GetFieldSINT32Value(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  uint32_t GetFieldUINT32Value(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  uint32_t GetFieldUINT32ZValue(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  float GetFieldFLOAT32Value(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  double GetFieldFLOAT64Value(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;
  std::wstring GetFieldSTRINGValue(uint8_t num, uint8_t arrayIndex, uint16_t sub) const;

  void SetFieldENUMValue(uint8_t num, uint8_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldBYTEValue(uint8_t num, uint8_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldSINT8Value(uint8_t num, int8_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldUINT8Value(uint8_t num, uint8_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldUINT8ZValue(uint8_t num, uint8_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldSINT16Value(uint8_t num, int16_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldUINT16Value(uint8_t num, uint16_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldUINT16ZValue(uint8_t num, uint16_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldSINT32Value(uint8_t num, int32_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldUINT32Value(uint8_t num, uint32_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldUINT32ZValue(uint8_t num, uint32_t value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldFLOAT32Value(uint8_t num, float value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldFLOAT64Value(uint8_t num, double value, uint8_t arrayIndex, uint16_t sub);
  void SetFieldSTRINGValue(uint8_t num, const std::wstring& value, uint8_t arrayIndex, uint16_t sub);

  // Writes the message as a FIT data message laid out by def (or by a definition made from the
  // message when def is null), filling missing bytes with the invalid value of the definition's
  // base type. Returns the bytes written including the header byte, 0 on failure.
  uint8_t Write(std::ostream& out, const MesgDefinition* def = nullptr) const;

 private:
  bool MapsMatch(const Profile::SubFieldEntry* subField) const;
  template <typename T, typename Getter>
  T GetTyped(uint8_t num, uint8_t arrayIndex, uint16_t sub, T invalid, Getter getter) const;
  template <typename T, typename Setter>
  void SetTyped(uint8_t num, T value, uint8_t arrayIndex, uint16_t sub, Setter setter);

  const Profile::MesgEntry* entry_ = nullptr;
  uint8_t localNum_ = 0;
  std::vector<Field> fields_;
};

}  // namespace fit
