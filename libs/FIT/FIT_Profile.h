// The FIT profile: the decoder's built-in catalogue of FIT messages, their fields, the
// alternative readings of fields (sub-fields) and the bit slices of packed fields (components).
// The table itself is generated at build time from tools/fit/fit_profile.txt; this header only
// declares it. The table is constant data, so any thread may read it at any time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "FIT_ProfileMesgIndex.h"

namespace fit {

class Profile {
 public:
  // A message's position in `mesgs`, not its global message number (record is position 33,
  // global number 20). MESG_MESGS is the number of messages.
  using MESG_INDEX = profile_mesg_index::Value;
  using enum profile_mesg_index::Value;

  // One condition under which a sub-field applies: the reference field of the same message,
  // read in its units and rounded, equals refFieldValue.
  struct SubFieldMap {
    int32_t refFieldValue;
    uint8_t refFieldNum;
  };

  // One bit slice of a packed field, stored into field `num` of the same message
  // (255: the slice is stepped over).
  struct FieldComponent {
    float scale;
    float offset;
    uint8_t num;
    uint8_t bits;
    uint8_t accumulate;
  };

  // One alternative reading of a field.
  struct SubFieldEntry {
    const SubFieldMap* maps;
    std::string_view name;
    std::string_view units;
    float scale;
    float offset;
    uint8_t numMaps;
    uint8_t type;
  };

  // One field of a message. `type` is the base type byte (0x84 for uint16).
  struct FieldEntry {
    const FieldComponent* components;
    const SubFieldEntry* subFields;
    std::string_view name;
    std::string_view units;
    float scale;
    float offset;
    uint16_t numComponents;
    uint16_t numSubFields;
    uint8_t num;
    uint8_t type;
  };

  // One message; `fields` is null exactly when numFields is 0.
  struct MesgEntry {
    const FieldEntry* fields;
    std::string_view name;
    uint16_t num;
    uint16_t numFields;
  };

  static const MesgEntry mesgs[MESG_MESGS];

  // Names and units are literals: their views stay valid and end in a NUL.
  // Lookups: pointers into the table, or null; positions, or 0xFFFF. None allocates or throws.
  static const MesgEntry* GetMesg(uint16_t num);
  static const MesgEntry* GetMesg(const std::string& name);
  static uint16_t GetFieldIndex(uint16_t num, uint8_t fieldNum);
  static uint16_t GetFieldIndex(const std::string& mesgName, const std::string& fieldName);
  static const FieldEntry* GetField(uint16_t num, uint8_t fieldNum);
  static const FieldEntry* GetField(const std::string& mesgName, const std::string& fieldName);
  static uint16_t GetSubFieldIndex(const std::string& mesgName, const std::string& fieldName,
                                   const std::string& subFieldName);
  static const SubFieldEntry* GetSubField(uint16_t num, uint8_t fieldNum, uint16_t subFieldIndex);
  static const SubFieldEntry* GetSubField(const std::string& mesgName, const std::string& fieldName,
                                          const std::string& subFieldName);
};

}  // namespace fit
