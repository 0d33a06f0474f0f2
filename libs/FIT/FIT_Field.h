// One field of a FIT message: a field entry of the profile together with the raw values read
// from a file. Name, number, base type, units, scale, offset, components and sub-fields are read
// from the profile each time; only the values are held here.
//
// A numeric value holds the bytes of one element in little-endian order; a string value holds
// its UTF-8 bytes followed by one NUL; a byte-array field holds one value per byte. The values'
// bytes are kept back to back, with where each value ends, inside the field while they are few
// and short (the usual case), so that making and copying a field rarely allocates.
// Missing or short values answer with the invalid value of the type asked for; nothing throws.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "FIT_Profile.h"
#include "FIT_SmallBuffer.h"

namespace fit {

class Field {
 public:
  Field() = default;
  // Inline: the decoder makes one per field value.
  Field(Profile::MESG_INDEX mesgIndex, uint16_t fieldIndex)
      : mesg_(mesgIndex < Profile::MESG_MESGS ? &Profile::mesgs[mesgIndex] : nullptr),
        fieldIndex_(fieldIndex),
        num_(EntryNum(mesg_, fieldIndex)) {}
  Field(uint16_t mesgNum, uint8_t fieldNum);
  Field(const std::string& mesgName, const std::string& fieldName);

  // True when the field index names a field (0xFFFF does not).
  bool IsValid() const { return fieldIndex_ != 0xFFFF; }
  uint16_t GetIndex() const { return fieldIndex_; }

  // Profile queries; `sub` below the number of sub-fields selects that sub-field's reading,
  // any other value the main field's.
  uint8_t GetNum() const { return num_; }
  std::string GetName(uint16_t sub) const;
  uint8_t GetType(uint16_t sub) const;
  bool IsSignedInteger(uint16_t sub) const;
  std::string GetUnits(uint16_t sub) const;
  float GetScale(uint16_t sub) const;
  float GetOffset(uint16_t sub) const;
  uint16_t GetNumComponents() const {
    const Profile::FieldEntry* entry = Entry();
    return entry ? entry->numComponents : 0;
  }
  uint16_t GetNumSubFields() const;
  const Profile::FieldComponent* GetComponent(uint16_t index) const;
  const Profile::SubFieldEntry* GetSubField(uint16_t index) const;
  // Total bytes of all values and number of values, both modulo 256 (0 without a profile entry).
  uint8_t GetSize() const { return Entry() ? static_cast<uint8_t>(bytes_.size()) : 0; }
  uint8_t GetNumValues() const { return Entry() ? static_cast<uint8_t>(ends_.size()) : 0; }

  // Replaces all values by those in the size bytes at data, cut by the profile's main base type
  // (not the file's); invalid elements are dropped. Returns true.
  bool Read(const void* data, uint8_t size);
  // Writes every byte of every value in order; returns GetSize().
  uint8_t Write(std::ostream& out) const;

  // The stored element as a little-endian number, without scale or offset; `sub` is not used.
  uint8_t GetENUMValue(uint8_t index, uint16_t sub) const;
  uint8_t GetBYTEValue(uint8_t index, uint16_t sub) const;
  uint8_t GetUINT8Value(uint8_t index, uint16_t sub) const;
  int8_t GetSINT8Value(uint8_t index, uint16_t sub) const;
  uint8_t GetUINT8ZValue(uint8_t index, uint16_t sub) const;
  int16_t GetSINT16Value(uint8_t index, uint16_t sub) const;
  uint16_t GetUINT16Value(uint8_t index, uint16_t sub) const;
  uint16_t GetUINT16ZValue(uint8_t index, uint16_t sub) const;
  int32_t GetSINT32Value(uint8_t index, uint16_t sub) const;
  uint32_t GetUINT32Value(uint8_t index, uint16_t sub) const;
  uint32_t GetUINT32ZValue(uint8_t index, uint16_t sub) const;
  // The value in its units: raw / scale(sub) - offset(sub).
  float GetFLOAT32Value(uint8_t index, uint16_t sub) const;
  double GetFLOAT64Value(uint8_t index, uint16_t sub) const;
  // The text of a string value (UTF-16 units), or a number printed without trailing zeros.
  std::wstring GetSTRINGValue(uint8_t index, uint16_t sub) const;

  // Store the value's little-endian bytes as value `index`, appending empty values up to it.
  void SetENUMValue(uint8_t value, uint8_t index, uint16_t sub);
  void SetBYTEValue(uint8_t value, uint8_t index, uint16_t sub);
  void SetUINT8Value(uint8_t value, uint8_t index, uint16_t sub);
  void SetSINT8Value(int8_t value, uint8_t index, uint16_t sub);
  void SetUINT8ZValue(uint8_t value, uint8_t index, uint16_t sub);
  void SetSINT16Value(int16_t value, uint8_t index, uint16_t sub);
  void SetUINT16Value(uint16_t value, uint8_t index, uint16_t sub);
  void SetUINT16ZValue(uint16_t value, uint8_t index, uint16_t sub);
  void SetSINT32Value(int32_t value, uint8_t index, uint16_t sub);
  void SetUINT32Value(uint32_t value, uint8_t index, uint16_t sub);
  void SetUINT32ZValue(uint32_t value, uint8_t index, uint16_t sub);
  // Store a value in its units: raw = (value + offset(sub)) * scale(sub), truncated.
  void SetFLOAT32Value(float value, uint8_t index, uint16_t sub);
  void SetFLOAT64Value(double value, uint8_t index, uint16_t sub);
  // Store a text: UTF-8 for string fields; for numeric fields the number it begins with,
  // rounded half away from zero (an empty or blank text stores the invalid value).
  void SetSTRINGValue(const std::wstring& value, uint8_t index, uint16_t sub);

  // Bits bitOffset .. bitOffset + bits - 1 of the values' bytes taken as one little-endian bit
  // string; 0xFFFFFFFF when there are not enough bits (or more than 32 are asked for).
  uint32_t GetBitsValue(uint16_t bitOffset, uint8_t bits) const;
  // The same slice as a two's-complement number of `bits` bits; 0x7FFFFFFF when there is none.
  int32_t GetBitsSignedValue(uint16_t bitOffset, uint8_t bits) const;

 private:
  static uint8_t EntryNum(const Profile::MesgEntry* mesg, uint16_t fieldIndex) {
    return mesg != nullptr && fieldIndex < mesg->numFields ? mesg->fields[fieldIndex].num : 255;
  }
  // Inline: messages look fields up by number many times per message.
  const Profile::FieldEntry* Entry() const {
    if (mesg_ == nullptr || fieldIndex_ >= mesg_->numFields) return nullptr;
    return &mesg_->fields[fieldIndex_];
  }
  const Profile::SubFieldEntry* SubEntry(uint16_t sub) const;
  uint32_t NumStoredValues() const { return ends_.size(); }
  uint32_t ValueStart(uint32_t index) const { return index == 0 ? 0 : ends_[index - 1]; }
  // The bytes of value `index` and their count, or null when there is no such value.
  const uint8_t* Value(uint8_t index, uint32_t& size) const;
  void AppendValue(const uint8_t* data, uint32_t size) {
    bytes_.append(data, size);
    ends_.push_back(bytes_.size());
  }
  // Appends empty values until there are `count`.
  void EnsureValues(uint32_t count);
  // Replaces value `index` by `size` bytes, appending empty values up to it.
  void StoreValue(uint8_t index, const void* data, uint32_t size);
  // Read for `count` elements of a numeric type of Size bytes.
  template <unsigned Size>
  void ReadElements(const uint8_t* bytes, uint32_t count, const void* invalid);
  template <typename T>
  T GetLittleEndian(uint8_t index, T invalid) const;
  template <typename T>
  void SetLittleEndian(T value, uint8_t index);
  void StoreInteger(int64_t raw, uint8_t index);

  const Profile::MesgEntry* mesg_ = nullptr;
  uint16_t fieldIndex_ = 0xFFFF;
  // The profile entry's field number (255 without an entry): messages compare it a lot.
  uint8_t num_ = 255;
  // All values' bytes back to back; ends_[i] is where value i ends in bytes_.
  SmallBuffer<uint8_t, 16> bytes_;
  SmallBuffer<uint32_t, 4> ends_;
};

}  // namespace fit
