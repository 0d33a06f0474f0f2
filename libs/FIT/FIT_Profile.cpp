#include "FIT_Profile.h"


namespace fit {

namespace fit_profile {

constexpr uint16_t cNotFound = 0xFFFF;

// Exact, case-sensitive comparison of the whole text with a table name.
bool NameEquals(std::string_view tableName, const std::string& name) { return tableName == name; }

uint16_t FieldIndexByNum(const Profile::MesgEntry* mesg, uint8_t fieldNum) {
  if (mesg == nullptr) return cNotFound;
  for (uint16_t i = 0; i < mesg->numFields; ++i) {
    if (mesg->fields[i].num == fieldNum) return i;
  }
  return cNotFound;
}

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

const Profile::MesgEntry* Profile::GetMesg(uint16_t num) {
  for (const MesgEntry& mesg : mesgs) {
    if (mesg.num == num) return &mesg;
  }
  return nullptr;
}

const Profile::MesgEntry* Profile::GetMesg(const std::string& name) {
  for (const MesgEntry& mesg : mesgs) {
    if (fit_profile::NameEquals(mesg.name, name)) return &mesg;
  }
  return nullptr;
}

uint16_t Profile::GetFieldIndex(uint16_t num, uint8_t fieldNum) {
  return fit_profile::FieldIndexByNum(GetMesg(num), fieldNum);
}

uint16_t Profile::GetFieldIndex(const std::string& mesgName, const std::string& fieldName) {
  return fit_profile::FieldIndexByName(GetMesg(mesgName), fieldName);
}

const Profile::FieldEntry* Profile::GetField(uint16_t num, uint8_t fieldNum) {
  const MesgEntry* mesg = GetMesg(num);
  const uint16_t index = fit_profile::FieldIndexByNum(mesg, fieldNum);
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
  const FieldEntry* field = GetField(mesgName, fieldName);
  if (field == nullptr) return fit_profile::cNotFound;
  for (uint16_t i = 0; i < field->numSubFields; ++i) {
    if (fit_profile::NameEquals(field->subFields[i].name, subFieldName)) return i;
  }
  return fit_profile::cNotFound;
}

const Profile::SubFieldEntry* Profile::GetSubField(uint16_t num, uint8_t fieldNum, uint16_t subFieldIndex) {
  const FieldEntry* field = GetField(num, fieldNum);
  if (field == nullptr || subFieldIndex >= field->numSubFields) return nullptr;
  return &field->subFields[subFieldIndex];
}

const Profile::SubFieldEntry* Profile::GetSubField(const std::string& mesgName, const std::string& fieldName,
                                                   const std::string& subFieldName) {
  const FieldEntry* field = GetField(mesgName, fieldName);
  if (field == nullptr) return nullptr;
  const uint16_t index = GetSubFieldIndex(mesgName, fieldName, subFieldName);
  if (index >= field->numSubFields) return nullptr;
  return &field->subFields[index];
}

}  // namespace fit
