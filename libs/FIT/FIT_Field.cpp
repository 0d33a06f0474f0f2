/*
 * Keeps a field's raw values as one run of bytes plus a list of cumulative end offsets, and
 * converts them to and from numbers, text and bit slices as the profile entry directs. Read fills
 * both buffers from file bytes and the setters change them through StoreValue, while the typed
 * getters find an element through Value. Scaled and text access builds on this raw access: reading
 * divides by the scale and subtracts the offset, writing does the reverse. The two buffers must
 * change together, since each value starts where the one before it ends.
 */
#include "FIT_Field.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>
#include <ostream>

#include "FIT_BaseTypes.h"
#include "FIT_Unicode.h"

namespace fit {

namespace fit_field {

// These are compared with a profile type after BASE_TYPE_NUM_MASK is applied. The same number
// indexes baseTypeSizes and baseTypeInvalids, so the numbering must agree with the order of those
// tables.
constexpr uint8_t cNumEnum = 0, cNumSint8 = 1, cNumUint8 = 2, cNumSint16 = 3, cNumUint16 = 4, cNumSint32 = 5,
                  cNumUint32 = 6, cNumString = 7, cNumFloat32 = 8, cNumFloat64 = 9, cNumUint8z = 10,
                  cNumUint16z = 11, cNumUint32z = 12, cNumByte = 13;

// Truncates toward zero; values beyond the 64-bit range saturate and NaN gives 0, so the
// conversion is defined for every input.
int64_t TruncateToInt64(double value) {
  // NaN fails every comparison, so without this test it would pass both range checks and reach the
  // cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // The literal rounds to 2^63 as a double, the first value that no longer fits, so >= is needed
  // rather than >. The lower bound is exactly -2^63, which does fit.
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// An empty text counts as blank, since the loop finds nothing to object to. SetSTRINGValue relies
// on that to store the invalid value instead of 0.
bool IsBlank(const std::string& text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
  }
  return true;
}

// The number a text begins with (after white space and an optional sign), in the usual decimal
// or exponent notation, independent of the locale; 0 when the text does not begin with one.
// Words such as "inf" or "nan" are no number here (std::from_chars would take them).
template <typename T>
T LeadingNumber(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')) ++p;
  // The sign is only looked past for the check below; p stays on it so that a minus still reaches
  // from_chars.
  const char* digits = p < end && (*p == '+' || *p == '-') ? p + 1 : p;
  // The test against the end comes first, so a text that is empty or only a sign is never read
  // past its last character. This is also where "-inf" is turned away.
  if (digits == end || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return 0;
  // std::from_chars accepts a leading minus but not a plus, so "+12.5 km" is parsed from "12.5 km"
  // and gives 12.5.
  if (*p == '+') ++p;
  T value = 0;
  // Parsing stops at the first character that does not belong to the number. A lone "." and a
  // number out of range for T both report an error and so give 0.
  const auto result = std::from_chars(p, end, value);
  if (result.ec != std::errc()) return 0;
  return value;
}

}  // namespace fit_field

// The number is computed from the two members before it, so mesg_ and fieldIndex_ must stay
// declared ahead of num_ in the class.
Field::Field(uint16_t mesgNum, uint8_t fieldNum)
    : mesg_(Profile::GetMesg(mesgNum)),
      fieldIndex_(Profile::GetFieldIndex(mesgNum, fieldNum)),
      num_(EntryNum(mesg_, fieldIndex_)) {}

Field::Field(const std::string& mesgName, const std::string& fieldName)
    : mesg_(Profile::GetMesg(mesgName)),
      fieldIndex_(Profile::GetFieldIndex(mesgName, fieldName)),
      num_(EntryNum(mesg_, fieldIndex_)) {}

// Null means "use the main field": the callers fall back to the field entry, so an out-of-range
// sub index is not an error.
const Profile::SubFieldEntry* Field::SubEntry(uint16_t sub) const {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr || sub >= entry->numSubFields) return nullptr;
  return &entry->subFields[sub];
}

std::string Field::GetName(uint16_t sub) const {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr) return "unknown";
  const Profile::SubFieldEntry* subEntry = SubEntry(sub);
  return std::string(subEntry ? subEntry->name : entry->name);
}

uint8_t Field::GetType(uint16_t sub) const {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr) return 255;
  const Profile::SubFieldEntry* subEntry = SubEntry(sub);
  return subEntry ? subEntry->type : entry->type;
}

// Compares the whole type code, not the masked type number used for the table lookups in this
// file.
bool Field::IsSignedInteger(uint16_t sub) const {
  const uint8_t type = GetType(sub);
  return type == BASE_TYPE_SINT8 || type == BASE_TYPE_SINT16 || type == BASE_TYPE_SINT32;
}

std::string Field::GetUnits(uint16_t sub) const {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr) return std::string();
  const Profile::SubFieldEntry* subEntry = SubEntry(sub);
  return std::string(subEntry ? subEntry->units : entry->units);
}

// Without a profile entry the scale is 1 and the offset 0, which leave a raw value unchanged.
float Field::GetScale(uint16_t sub) const {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr) return 1.0f;
  const Profile::SubFieldEntry* subEntry = SubEntry(sub);
  return subEntry ? subEntry->scale : entry->scale;
}

float Field::GetOffset(uint16_t sub) const {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr) return 0.0f;
  const Profile::SubFieldEntry* subEntry = SubEntry(sub);
  return subEntry ? subEntry->offset : entry->offset;
}

uint16_t Field::GetNumSubFields() const {
  const Profile::FieldEntry* entry = Entry();
  return entry ? entry->numSubFields : 0;
}

const Profile::FieldComponent* Field::GetComponent(uint16_t index) const {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr || index >= entry->numComponents) return nullptr;
  return &entry->components[index];
}

const Profile::SubFieldEntry* Field::GetSubField(uint16_t index) const { return SubEntry(index); }

// The size is written only when the value exists, so test the pointer before using it. The pointer
// leads into bytes_, so use it before the field's values are next changed.
const uint8_t* Field::Value(uint8_t index, uint32_t& size) const {
  if (index >= ends_.size()) return nullptr;
  const uint32_t start = ValueStart(index);
  size = ends_[index] - start;
  return bytes_.data() + start;
}

// A new value ends where the bytes end now, so it has size 0. With ends {2} and a count of 3 the
// list becomes {2, 2, 2}.
void Field::EnsureValues(uint32_t count) {
  while (ends_.size() < count) ends_.push_back(bytes_.size());
}

// The value must exist before its start and end are looked up. When the size changes, its own end
// and all later ones shift: with ends {2, 4, 6}, putting 4 bytes in value 1 gives {2, 6, 8}.
void Field::StoreValue(uint8_t index, const void* data, uint32_t size) {
  EnsureValues(static_cast<uint32_t>(index) + 1);
  const uint32_t start = ValueStart(index);
  const uint32_t oldSize = ends_[index] - start;
  bytes_.replace(start, oldSize, static_cast<const uint8_t*>(data), size);
  if (size != oldSize) {
    const uint32_t count = ends_.size();
    for (uint32_t i = index; i < count; ++i) ends_[i] = ends_[i] - oldSize + size;
  }
}

bool Field::Read(const void* data, uint8_t size) {
  bytes_.clear();
  ends_.clear();
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const Profile::FieldEntry* entry = Entry();
  // Data for a field the profile lacks is cut into single bytes, like a byte array.
  const uint8_t typeNum = entry ? (entry->type & BASE_TYPE_NUM_MASK) : fit_field::cNumByte;

  if (typeNum == fit_field::cNumString) {
    // Split at NUL bytes. Empty strings count only when a non-empty one follows them.
    size_t pendingEmpty = 0;
    // The loop runs one step past the data so that a last string without a NUL is closed too;
    // atEnd keeps that step from reading bytes[size]. The bytes 'A' 0 0 'B' give "A", "" and "B"
    // with ends {2, 3, 5}, while 'A' 0 0 0 gives only "A".
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
      const bool atEnd = i == size;
      if (!atEnd && bytes[i] != 0) continue;
      if (i == start) {
        // An empty string is only counted here, because whether it is kept depends on what
        // follows.
        if (!atEnd) ++pendingEmpty;
      } else {
        const uint8_t nul = 0;
        // Each held-back empty string is stored as a single NUL, which keeps the position of the
        // strings after it.
        for (; pendingEmpty > 0; --pendingEmpty) AppendValue(&nul, 1);
        bytes_.append(bytes + start, i - start);
        // The NUL is added even when the data ended without one, and before the end is recorded,
        // so a string's size includes it.
        bytes_.push_back(0);
        ends_.push_back(bytes_.size());
      }
      start = i + 1;
    }
    return true;
  }

  // Type numbers beyond the tables are handled here as well, so the lookups below stay within
  // bounds.
  if (typeNum >= BASE_TYPES || typeNum == fit_field::cNumByte) {
    // A byte array is invalid only as a whole: FF FF gives no values, but FF 01 gives two, the FF
    // included. Data of size 0 leaves the flag true and gives none.
    bool allInvalid = true;
    for (uint8_t i = 0; i < size; ++i) allInvalid = allInvalid && bytes[i] == byteInvalid;
    if (allInvalid) return true;
    for (uint8_t i = 0; i < size; ++i) AppendValue(bytes + i, 1);
    return true;
  }

  const uint8_t elementSize = baseTypeSizes[typeNum];
  const void* invalid = baseTypeInvalids[typeNum];
  // The division drops a trailing partial element: 5 bytes of a 2-byte type give 2 elements.
  const uint32_t count = size / elementSize;
  switch (elementSize) {
    case 1:
      ReadElements<1>(bytes, count, invalid);
      break;
    case 2:
      ReadElements<2>(bytes, count, invalid);
      break;
    case 4:
      ReadElements<4>(bytes, count, invalid);
      break;
    default:
      ReadElements<8>(bytes, count, invalid);
      break;
  }
  return true;
}

// Takes room for every element, packs the valid ones to the front and then trims both buffers.
// Offsets count from 0, so the buffers must be empty on entry, as Read makes them. For 16-bit
// elements 1, FFFF, 2 with FFFF invalid, used goes 2, 2, 4 and the ends are {2, 4}: the 2 becomes
// value 1, so indexes may differ from positions in the file.
template <unsigned Size>
void Field::ReadElements(const uint8_t* bytes, uint32_t count, const void* invalid) {
  static_assert(Size == 1 || Size == 2 || Size == 4 || Size == 8);
  // Elements compare as whole numbers of their size.
  using Word = std::conditional_t<
      Size == 1, uint8_t, std::conditional_t<Size == 2, uint16_t, std::conditional_t<Size == 4, uint32_t, uint64_t>>>;
  Word invalidWord;
  std::memcpy(&invalidWord, invalid, Size);
  // The loop writes through these two raw pointers, so nothing may append to either buffer until
  // it is done.
  uint8_t* to = bytes_.append_space(static_cast<size_t>(count) * Size);
  uint32_t* ends = ends_.append_space(count);
  uint32_t used = 0;
  uint32_t values = 0;
  for (uint32_t k = 0; k < count; ++k) {
    Word word;
    // Copying avoids any alignment demand on the input. The comparison is on bits, so it also
    // works for floating-point patterns that are NaN, which never compare equal as numbers.
    std::memcpy(&word, bytes + static_cast<size_t>(k) * Size, Size);
    if (word == invalidWord) continue;  // an invalid element is no value
    std::memcpy(to + used, &word, Size);
    used += Size;
    ends[values++] = used;
  }
  // Gives back the room reserved for elements that were dropped.
  bytes_.resize(used);
  ends_.resize(values);
}

uint8_t Field::Write(std::ostream& out) const {
  // The values' bytes are stored back to back, in order.
  if (!bytes_.empty()) {
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  }
  return GetSize();
}

// Copies the first sizeof(T) bytes in host order, which reads the stored layout correctly on a
// little-endian machine. A longer value yields its low bytes: reading 0x1234 as one byte gives
// 0x34. A shorter one yields the invalid value, never a partial number.
template <typename T>
T Field::GetLittleEndian(uint8_t index, T invalid) const {
  uint32_t size = 0;
  const uint8_t* value = Value(index, size);
  if (value == nullptr || size < sizeof(T)) return invalid;
  T result;
  std::memcpy(&result, value, sizeof(T));
  return result;
}

// The stored element takes the size of T, not that of the profile's type. After a one-byte store
// into a 16-bit field, GetUINT16Value finds too few bytes and answers invalid.
template <typename T>
void Field::SetLittleEndian(T value, uint8_t index) {
  StoreValue(index, &value, sizeof(T));
}

// In these getters the name alone picks the width, the signedness and the answer for a missing
// value; the field's own type is not consulted, so the caller must choose the one that matches.
uint8_t Field::GetENUMValue(uint8_t index, uint16_t) const { return GetLittleEndian<uint8_t>(index, enumInvalid); }
uint8_t Field::GetBYTEValue(uint8_t index, uint16_t) const { return GetLittleEndian<uint8_t>(index, byteInvalid); }
uint8_t Field::GetUINT8Value(uint8_t index, uint16_t) const { return GetLittleEndian<uint8_t>(index, uint8Invalid); }
int8_t Field::GetSINT8Value(uint8_t index, uint16_t) const { return GetLittleEndian<int8_t>(index, sint8Invalid); }
uint8_t Field::GetUINT8ZValue(uint8_t index, uint16_t) const { return GetLittleEndian<uint8_t>(index, uint8zInvalid); }
int16_t Field::GetSINT16Value(uint8_t index, uint16_t) const { return GetLittleEndian<int16_t>(index, sint16Invalid); }
uint16_t Field::GetUINT16Value(uint8_t index, uint16_t) const { return GetLittleEndian<uint16_t>(index, uint16Invalid); }
uint16_t Field::GetUINT16ZValue(uint8_t index, uint16_t) const {
  return GetLittleEndian<uint16_t>(index, uint16zInvalid);
}
int32_t Field::GetSINT32Value(uint8_t index, uint16_t) const { return GetLittleEndian<int32_t>(index, sint32Invalid); }
uint32_t Field::GetUINT32Value(uint8_t index, uint16_t) const { return GetLittleEndian<uint32_t>(index, uint32Invalid); }
uint32_t Field::GetUINT32ZValue(uint8_t index, uint16_t) const {
  return GetLittleEndian<uint32_t>(index, uint32zInvalid);
}

// These setters do not look at the profile type either, and they apply no scale or offset.
void Field::SetENUMValue(uint8_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }
void Field::SetBYTEValue(uint8_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }
void Field::SetUINT8Value(uint8_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }
void Field::SetSINT8Value(int8_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }
void Field::SetUINT8ZValue(uint8_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }
void Field::SetSINT16Value(int16_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }
void Field::SetUINT16Value(uint16_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }
void Field::SetUINT16ZValue(uint16_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }
void Field::SetSINT32Value(int32_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }
void Field::SetUINT32Value(uint32_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }
void Field::SetUINT32ZValue(uint32_t value, uint8_t index, uint16_t) { SetLittleEndian(value, index); }

namespace fit_field {

// The element in `raw`; false when it is the type's invalid value.
template <typename Value_t>
bool TakeRaw(Value_t value, Value_t invalid, double& raw) {
  // The output is set even when the result is false, so callers must test the result first. A
  // double holds every integer of up to 32 bits exactly.
  raw = value;
  return value != invalid;
}

// The raw integer element of an integer-typed field, or false when it has no value.
bool RawInteger(const Field& field, uint8_t typeNum, uint8_t index, double& raw) {
  // The getters answer a missing element with the invalid value, so the one comparison in TakeRaw
  // covers both absent and stored-invalid elements.
  switch (typeNum) {
    case cNumEnum:
    case cNumUint8:
    case cNumByte:
      return TakeRaw<uint8_t>(field.GetUINT8Value(index, SUBFIELD_INDEX_MAIN_FIELD), uint8Invalid, raw);
    case cNumSint8:
      return TakeRaw<int8_t>(field.GetSINT8Value(index, SUBFIELD_INDEX_MAIN_FIELD), sint8Invalid, raw);
    case cNumUint8z:
      return TakeRaw<uint8_t>(field.GetUINT8ZValue(index, SUBFIELD_INDEX_MAIN_FIELD), uint8zInvalid, raw);
    case cNumSint16:
      return TakeRaw<int16_t>(field.GetSINT16Value(index, SUBFIELD_INDEX_MAIN_FIELD), sint16Invalid, raw);
    case cNumUint16:
      return TakeRaw<uint16_t>(field.GetUINT16Value(index, SUBFIELD_INDEX_MAIN_FIELD), uint16Invalid, raw);
    case cNumUint16z:
      return TakeRaw<uint16_t>(field.GetUINT16ZValue(index, SUBFIELD_INDEX_MAIN_FIELD), uint16zInvalid, raw);
    case cNumSint32:
      return TakeRaw<int32_t>(field.GetSINT32Value(index, SUBFIELD_INDEX_MAIN_FIELD), sint32Invalid, raw);
    case cNumUint32:
      return TakeRaw<uint32_t>(field.GetUINT32Value(index, SUBFIELD_INDEX_MAIN_FIELD), uint32Invalid, raw);
    case cNumUint32z:
      return TakeRaw<uint32_t>(field.GetUINT32ZValue(index, SUBFIELD_INDEX_MAIN_FIELD), uint32zInvalid, raw);
    // Strings, floating-point types and unknown type numbers have no raw integer.
    default:
      return false;
  }
}

}  // namespace fit_field

float Field::GetFLOAT32Value(uint8_t index, uint16_t sub) const {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr) return float32Invalid;
  const uint8_t typeNum = entry->type & BASE_TYPE_NUM_MASK;
  float raw;
  if (typeNum == fit_field::cNumFloat32) {
    uint32_t size = 0;
    const uint8_t* value = Value(index, size);
    if (value == nullptr || size < 4) return float32Invalid;
    int32_t bits;
    std::memcpy(&bits, value, 4);
    if (bits == sint32Invalid) return float32Invalid;
    std::memcpy(&raw, value, 4);
  } else if (typeNum == fit_field::cNumFloat64) {
    // The result already has scale and offset applied, so it is returned here instead of reaching
    // the formula at the end.
    const double value = GetFLOAT64Value(index, sub);
    return value == float64Invalid ? float32Invalid : static_cast<float>(value);
  } else {
    double rawInteger;
    if (!fit_field::RawInteger(*this, typeNum, index, rawInteger)) return float32Invalid;
    // A float has 24 significant bits, so large 32-bit values are rounded: 16777217 becomes
    // 16777216. GetFLOAT64Value keeps them exact.
    raw = static_cast<float>(rawInteger);
  }
  // With scale 5 and offset 500, a raw 3000 gives 3000 / 5 - 500 = 100.
  return raw / GetScale(sub) - GetOffset(sub);
}

double Field::GetFLOAT64Value(uint8_t index, uint16_t sub) const {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr) return float64Invalid;
  const uint8_t typeNum = entry->type & BASE_TYPE_NUM_MASK;
  double raw;
  if (typeNum == fit_field::cNumFloat32) {
    // Each of the two floating-point getters hands over only the other's type, so they cannot call
    // each other endlessly. Scale and offset are already in this result.
    return static_cast<double>(GetFLOAT32Value(index, sub));
  } else if (typeNum == fit_field::cNumFloat64) {
    uint32_t size = 0;
    const uint8_t* value = Value(index, size);
    if (value == nullptr || size < 8) return float64Invalid;
    std::memcpy(&raw, value, 8);
  } else if (!fit_field::RawInteger(*this, typeNum, index, raw)) {
    return float64Invalid;
  }
  return raw / static_cast<double>(GetScale(sub)) - static_cast<double>(GetOffset(sub));
}

std::wstring Field::GetSTRINGValue(uint8_t index, uint16_t sub) const {
  const Profile::FieldEntry* entry = Entry();
  uint32_t size = 0;
  const uint8_t* value = Value(index, size);
  if (entry == nullptr || value == nullptr) return std::wstring();
  if ((entry->type & BASE_TYPE_NUM_MASK) == fit_field::cNumString) {
    // The search is bounded by the size, so a value without a NUL, such as an empty one, is not
    // read past its end.
    size_t length = 0;
    while (length < size && value[length] != 0) ++length;
    return Unicode::Encode_UTF8ToBase(std::string(reinterpret_cast<const char*>(value), length));
  }
  // Nine decimals, as printf's "%.9f" writes them in the C locale.
  char text[400];
  const double real = GetFLOAT64Value(index, sub);
  // The largest double has 309 digits before the point; with sign, point and nine decimals it
  // still fits the buffer.
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, real, std::chars_format::fixed, 9);
  std::string number(text, written.ec == std::errc() ? written.ptr : text);
  // Only digits after a point may be trimmed. 12.5 is written "12.500000000" and becomes "12.5";
  // 100 becomes "100." and then "100", as the point stops the loop before the whole number's own
  // zeros.
  if (number.find('.') != std::string::npos) {
    while (!number.empty() && number.back() == '0') number.pop_back();
    if (!number.empty() && number.back() == '.') number.pop_back();
  }
  // The text is plain ASCII, so widening it character by character is enough.
  return std::wstring(number.begin(), number.end());
}

// Callers must have checked that the entry exists and that its type is in the tables. The casts
// keep the low bits, which preserves negative numbers in two's complement: -2 in a 16-bit field is
// stored as FE FF and GetSINT16Value returns -2.
void Field::StoreInteger(int64_t raw, uint8_t index) {
  const uint8_t typeNum = Entry()->type & BASE_TYPE_NUM_MASK;
  switch (baseTypeSizes[typeNum]) {
    case 1:
      SetUINT8Value(static_cast<uint8_t>(raw), index, SUBFIELD_INDEX_MAIN_FIELD);
      break;
    case 2:
      SetUINT16Value(static_cast<uint16_t>(raw), index, SUBFIELD_INDEX_MAIN_FIELD);
      break;
    default:
      SetUINT32Value(static_cast<uint32_t>(raw), index, SUBFIELD_INDEX_MAIN_FIELD);
      break;
  }
}

void Field::SetFLOAT32Value(float value, uint8_t index, uint16_t sub) {
  SetFLOAT64Value(static_cast<double>(value), index, sub);
}

void Field::SetFLOAT64Value(double value, uint8_t index, uint16_t sub) {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr) return;
  const uint8_t typeNum = entry->type & BASE_TYPE_NUM_MASK;
  // The inverse of the getters' formula: 100 with scale 5 and offset 500 gives (100 + 500) * 5 =
  // 3000.
  const double raw = (value + static_cast<double>(GetOffset(sub))) * static_cast<double>(GetScale(sub));
  // Floating-point fields keep the fraction and integer fields lose it. String fields and unknown
  // types are left as they were.
  if (typeNum == fit_field::cNumFloat32) {
    SetLittleEndian(static_cast<float>(raw), index);
  } else if (typeNum == fit_field::cNumFloat64) {
    SetLittleEndian(raw, index);
  } else if (typeNum != fit_field::cNumString && typeNum < BASE_TYPES) {
    StoreInteger(fit_field::TruncateToInt64(raw), index);
  }
}

void Field::SetSTRINGValue(const std::wstring& value, uint8_t index, uint16_t sub) {
  const Profile::FieldEntry* entry = Entry();
  if (entry == nullptr) return;
  const uint8_t typeNum = entry->type & BASE_TYPE_NUM_MASK;
  // The value exists from here on, even when nothing can be stored in it.
  EnsureValues(static_cast<uint32_t>(index) + 1);
  const std::string text = Unicode::Encode_BaseToUTF8(value);
  if (typeNum == fit_field::cNumString) {
    // The text with its NUL (a std::string keeps one after its last character).
    StoreValue(index, text.c_str(), static_cast<uint32_t>(text.size() + 1));
    return;
  }
  // Types outside the tables have neither a size nor an invalid value to look up.
  if (typeNum >= BASE_TYPES) return;
  if (fit_field::IsBlank(text)) {
    // No number at all: the value is absent.
    StoreValue(index, baseTypeInvalids[typeNum], baseTypeSizes[typeNum]);
    return;
  }
  // Floating-point fields need no rounding, so SetFLOAT64Value can apply scale and offset and
  // store the result.
  if (typeNum == fit_field::cNumFloat32) {
    SetFLOAT64Value(static_cast<double>(fit_field::LeadingNumber<float>(text)), index, sub);
  } else if (typeNum == fit_field::cNumFloat64) {
    SetFLOAT64Value(fit_field::LeadingNumber<double>(text), index, sub);
  } else {
    double raw = (fit_field::LeadingNumber<double>(text) + static_cast<double>(GetOffset(sub))) *
                 static_cast<double>(GetScale(sub));
    // SetFLOAT64Value would truncate, so integers are handled here with half added away from zero
    // first: 2.5 becomes 3 and -2.5 becomes -3. It also absorbs products that land just under a
    // whole number, as "12.34" with scale 100 might, so that 1234 is stored.
    raw = raw >= 0.0 ? raw + 0.5 : raw - 0.5;
    StoreInteger(fit_field::TruncateToInt64(raw), index);
  }
}

uint32_t Field::GetBitsValue(uint16_t bitOffset, uint8_t bits) const {
  if (ends_.empty() || bits > 32) return uint32Invalid;
  // Worked out in size_t because offset plus length can exceed 16 bits. For offset 12 and 8 bits,
  // end is 20, firstByte 1 and lastByte 3.
  const size_t end = static_cast<size_t>(bitOffset) + bits;
  const size_t firstByte = bitOffset / 8;
  const size_t lastByte = (end + 7) / 8;  // one past the last byte needed
  // Gather the (at most five) bytes that hold the slice; a value without bytes counts as 0xFF.
  uint64_t gathered = 0;
  // Counts bytes across all values, so a slice may begin in one value and end in another.
  size_t position = 0;
  for (uint32_t v = 0; v < ends_.size(); ++v) {
    const uint32_t start = ValueStart(v);
    const uint32_t size = ends_[v] - start;
    const uint8_t* value = bytes_.data() + start;
    // A value without bytes still takes up one position, which shifts the values after it
    // accordingly.
    const size_t count = size == 0 ? 1 : size;
    for (size_t i = 0; i < count && position < lastByte; ++i, ++position) {
      if (position >= firstByte) {
        const uint8_t byte = size == 0 ? 0xFF : value[i];
        // The first needed byte lands in the lowest bits. With bytes 00 50 0A, offset 12 and 8
        // bits, this gathers 0x0A50; the final shift by 4 and the mask give 0xA5.
        gathered |= static_cast<uint64_t>(byte) << (8 * (position - firstByte));
      }
    }
    if (position >= lastByte) break;
  }
  // A slice that runs past the stored bytes is refused whole: two bytes hold 16 bits, so an end of
  // 20 gives the invalid value.
  if (position * 8 < end) return uint32Invalid;
  const uint64_t mask = bits == 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
  return static_cast<uint32_t>((gathered >> (bitOffset % 8)) & mask);
}

int32_t Field::GetBitsSignedValue(uint16_t bitOffset, uint8_t bits) const {
  const uint32_t value = GetBitsValue(bitOffset, bits);
  if (value == uint32Invalid) return sint32Invalid;
  // A length of 0 has no sign bit, and testing for one would shift by a negative count. A full 32
  // bits is already in two's complement.
  if (bits == 0 || bits >= 32) return static_cast<int32_t>(value);
  // When the top bit of the slice is set, 2^bits is subtracted: the 4-bit slice 13 becomes 13 - 16
  // = -3. The 64-bit arithmetic is needed for 31 bits, where 2^31 does not fit an int32_t.
  if (value & (1u << (bits - 1))) return static_cast<int32_t>(static_cast<int64_t>(value) - (int64_t{1} << bits));
  return static_cast<int32_t>(value);
}

}  // namespace fit
