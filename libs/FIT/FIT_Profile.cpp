/*
 * Answers lookups in the static profile tables by number and by name. Number lookups go through
 * one shared index, built on first use, that maps a global message number to a table position and
 * a message position plus field number to a field position. Name lookups scan the tables in order
 * and return the first match. Failed searches yield an out-of-range position, which the
 * pointer-returning methods turn into null.
 */
#include "FIT_Profile.h"

#include "FIT_ProfileIndex.h"

#include <vector>

namespace fit {

namespace fit_profile {

constexpr uint16_t cNotFound = 0xFFFF;

// Exact, case-sensitive comparison of the whole text with a table name.
bool NameEquals(std::string_view tableName, const std::string& name) { return tableName == name; }

// The lookups by number (FIT_ProfileIndex.h), also behind the lookups of the Profile class.
class NumIndex {
 public:
  // Sizes the message table by the largest global number, plus one so that this number is itself a
  // valid slot. Each message gets 256 field slots, one for every uint8_t value, so a field number
  // needs no range check.
  NumIndex() {
    uint16_t maxNum = 0;
    for (const Profile::MesgEntry& mesg : Profile::mesgs) maxNum = mesg.num > maxNum ? mesg.num : maxNum;
    mesgByNum_.assign(static_cast<size_t>(maxNum) + 1, cNotFound);
    fieldByNum_.assign(static_cast<size_t>(Profile::MESG_MESGS) * 256, cNotFound);
    // Both loops run backwards so that, if a number occurs twice, the earliest entry is written
    // last and wins, in line with a forward search.
    for (uint16_t m = Profile::MESG_MESGS; m-- > 0;) {
      const Profile::MesgEntry& mesg = Profile::mesgs[m];
      mesgByNum_[mesg.num] = m;
      for (uint16_t f = mesg.numFields; f-- > 0;) fieldByNum_[m * 256u + mesg.fields[f].num] = f;
    }
  }

  uint16_t MesgIndex(uint16_t num) const {
    // An unknown number gives MESG_MESGS here, not cNotFound, so callers test the result against
    // the table length.
    if (num >= mesgByNum_.size() || mesgByNum_[num] == cNotFound) return Profile::MESG_MESGS;
    return mesgByNum_[num];
  }
  const Profile::MesgEntry* Mesg(uint16_t num) const {
    const uint16_t index = MesgIndex(num);
    return index < Profile::MESG_MESGS ? &Profile::mesgs[index] : nullptr;
  }
  // Points at the 256 slots of one message, indexed by field number; unused slots hold cNotFound.
  // mesgIndex must be below MESG_MESGS, so a failed MesgIndex result has to be caught first.
  const uint16_t* FieldIndexes(uint16_t mesgIndex) const { return &fieldByNum_[mesgIndex * 256u]; }
  uint16_t FieldIndex(const Profile::MesgEntry* mesg, uint8_t fieldNum) const {
    if (mesg == nullptr) return cNotFound;
    // The subtraction recovers the table position, so mesg must point into Profile::mesgs.
    // Position 3 with field number 7 reads slot 3 * 256 + 7 = 775.
    return fieldByNum_[static_cast<size_t>(mesg - Profile::mesgs) * 256u + fieldNum];
  }

 private:
  std::vector<uint16_t> mesgByNum_;
  std::vector<uint16_t> fieldByNum_;
};

const NumIndex& Index() {
  // Built on the first call and kept afterwards; the language guarantees a single initialization
  // even when threads arrive together.
  static const NumIndex index;
  return index;
}

uint16_t FieldIndexByNum(const Profile::MesgEntry* mesg, uint8_t fieldNum) {
  return Index().FieldIndex(mesg, fieldNum);
}

// A sub-field's name gives the position of the field that owns it. Fields are tried in order, each
// with its sub-fields before the next field, so an earlier field's sub-field beats a later field
// of the same name.
uint16_t FieldIndexByName(const Profile::MesgEntry* mesg, const std::string& fieldName) {
  if (mesg == nullptr) return cNotFound;
  for (uint16_t i = 0; i < mesg->numFields; ++i) {
    const Profile::FieldEntry& field = mesg->fields[i];
    if (NameEquals(field.name, fieldName)) return i;
    for (uint16_t j = 0; j < field.numSubFields; ++j) {
      if (NameEquals(field.subFields[j].name, fieldName)) return i;
    }
  }
  return cNotFound;
}

}  // namespace fit_profile

uint16_t profile_index::MesgIndex(uint16_t num) { return fit_profile::Index().MesgIndex(num); }

const uint16_t* profile_index::FieldIndexes(uint16_t mesgIndex) {
  return fit_profile::Index().FieldIndexes(mesgIndex);
}

const Profile::MesgEntry* Profile::GetMesg(uint16_t num) { return fit_profile::Index().Mesg(num); }

const Profile::MesgEntry* Profile::GetMesg(const std::string& name) {
  for (const MesgEntry& mesg : mesgs) {
    if (fit_profile::NameEquals(mesg.name, name)) return &mesg;
  }
  return nullptr;
}

uint16_t Profile::GetFieldIndex(uint16_t num, uint8_t fieldNum) {
  // Mesg gives null for an unknown number, which FieldIndex turns into cNotFound.
  const fit_profile::NumIndex& index = fit_profile::Index();
  return index.FieldIndex(index.Mesg(num), fieldNum);
}

uint16_t Profile::GetFieldIndex(const std::string& mesgName, const std::string& fieldName) {
  return fit_profile::FieldIndexByName(GetMesg(mesgName), fieldName);
}

const Profile::FieldEntry* Profile::GetField(uint16_t num, uint8_t fieldNum) {
  const MesgEntry* mesg = GetMesg(num);
  const uint16_t index = fit_profile::FieldIndexByNum(mesg, fieldNum);
  // The null test must come first, as it guards the read of numFields. The range test then catches
  // cNotFound.
  if (mesg == nullptr || index >= mesg->numFields) return nullptr;
  return &mesg->fields[index];
}

const Profile::FieldEntry* Profile::GetField(const std::string& mesgName, const std::string& fieldName) {
  const MesgEntry* mesg = GetMesg(mesgName);
  const uint16_t index = fit_profile::FieldIndexByName(mesg, fieldName);
  if (mesg == nullptr || index >= mesg->numFields) return nullptr;
  return &mesg->fields[index];
}

uint16_t Profile::GetSubFieldIndex(const std::string& mesgName, const std::string& fieldName,
                                   const std::string& subFieldName) {
  // fieldName may itself be a sub-field's name, since GetField then resolves to the owning field.
  const FieldEntry* field = GetField(mesgName, fieldName);
  if (field == nullptr) return fit_profile::cNotFound;
  for (uint16_t i = 0; i < field->numSubFields; ++i) {
    if (fit_profile::NameEquals(field->subFields[i].name, subFieldName)) return i;
  }
  return fit_profile::cNotFound;
}

const Profile::SubFieldEntry* Profile::GetSubField(uint16_t num, uint8_t fieldNum, uint16_t subFieldIndex) {
  const FieldEntry* field = GetField(num, fieldNum);
  // The range test also turns the selector values above 0xFFFD into null, as they are not
  // positions.
  if (field == nullptr || subFieldIndex >= field->numSubFields) return nullptr;
  return &field->subFields[subFieldIndex];
}

const Profile::SubFieldEntry* Profile::GetSubField(const std::string& mesgName, const std::string& fieldName,
                                                   const std::string& subFieldName) {
  const FieldEntry* field = GetField(mesgName, fieldName);
  if (field == nullptr) return nullptr;
  const uint16_t index = GetSubFieldIndex(mesgName, fieldName, subFieldName);
  // A name that matches no sub-field arrives as cNotFound and is stopped here before it can index
  // the array.
  if (index >= field->numSubFields) return nullptr;
  return &field->subFields[index];
}

}  // namespace fit
