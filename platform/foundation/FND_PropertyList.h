// Property-list values: booleans, integers, reals, strings, data, dates, arrays and
// dictionaries, held by value (copying a value copies every nested array and dictionary),
// and their files in the XML or binary property-list format.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fnd {

class PlistValue_t;

using PlistData_t = std::vector<uint8_t>;
using PlistArray_t = std::vector<PlistValue_t>;
// Keys are UTF-8 and compared exactly (case-sensitive).
using PlistDictionary_t = std::map<std::string, PlistValue_t>;

// A point in time, in seconds since 1970-01-01 00:00:00 UTC.
struct PlistDate_t {
  double secondsSince1970 = 0.0;
  bool operator==(const PlistDate_t& o) const { return secondsSince1970 == o.secondsSince1970; }
};

class PlistValue_t {
 public:
  enum class Type_t { kBoolean, kInteger, kReal, kString, kData, kDate, kArray, kDictionary };

  // An empty dictionary.
  PlistValue_t();
  ~PlistValue_t();
  PlistValue_t(const PlistValue_t& other);
  PlistValue_t(PlistValue_t&& other) noexcept;
  PlistValue_t& operator=(const PlistValue_t& other);
  PlistValue_t& operator=(PlistValue_t&& other) noexcept;

  static PlistValue_t Boolean(bool value);
  static PlistValue_t Integer(int64_t value);
  static PlistValue_t Real(double value);
  // UTF-8 text.
  static PlistValue_t String(std::string value);
  static PlistValue_t Data(PlistData_t value);
  static PlistValue_t Data(const void* bytes, size_t size);
  static PlistValue_t Date(PlistDate_t value);
  static PlistValue_t Array(PlistArray_t value = {});
  static PlistValue_t Dictionary(PlistDictionary_t value = {});

  Type_t Type() const;

  // The value when it is of that type, else null. The pointers stay valid until the
  // value is changed or destroyed.
  const bool* GetBoolean() const;
  const int64_t* GetInteger() const;
  const double* GetReal() const;
  const std::string* GetString() const;
  const PlistData_t* GetData() const;
  const PlistDate_t* GetDate() const;
  const PlistArray_t* GetArray() const;
  PlistArray_t* GetArray();
  const PlistDictionary_t* GetDictionary() const;
  PlistDictionary_t* GetDictionary();

  bool operator==(const PlistValue_t& other) const;
  bool operator!=(const PlistValue_t& other) const { return !(*this == other); }

 private:
  using Storage_t = std::variant<bool, int64_t, double, std::string, PlistData_t, PlistDate_t,
                                 std::unique_ptr<PlistArray_t>, std::unique_ptr<PlistDictionary_t>>;
  explicit PlistValue_t(Storage_t storage);
  static Storage_t CopyStorage(const Storage_t& storage);

  Storage_t mStorage;
};

enum class PlistFormat_t { kXml, kBinary };

// Reads a property list in either format; nothing when the bytes are not one, with the
// reason in `error` when given. A date beyond the range written below (or not a number)
// reads as the date it would be written as. A list in which a key or a string holds a NUL character or
// is not UTF-8 is refused as damaged.
std::optional<PlistValue_t> ParsePropertyList(std::string_view bytes, std::string* error = nullptr);
// Dates are written from 1000-01-01T00:00:00Z to 9999-12-31T23:59:59Z: a date outside is
// written as that limit, a date that is not a number as 2001-01-01T00:00:00Z. The XML form
// keeps whole seconds (cut towards 2001); the binary form keeps the date exactly, so a date
// read from a binary list is written back unchanged. Strings and keys end at a NUL.
std::string SerializePropertyList(const PlistValue_t& value, PlistFormat_t format);

// Reads the file; nothing when it cannot be read, is not a regular file (a named pipe is
// refused without waiting for a writer) or holds no property list (the reason goes to
// `error` when given).
std::optional<PlistValue_t> ReadPropertyListFile(const std::string& path, std::string* error = nullptr);

// Replaces the file with the value through WriteFileAtomically (FND_AtomicFile.h), so a
// reader sees either the old or the new contents, never a partial one; the file gets mode
// 0600. Missing folders on the way are created (mode 0700). False, with the reason in
// `error`, when that fails; the old file is then left as it was.
bool WritePropertyListFile(const std::string& path, const PlistValue_t& value, PlistFormat_t format,
                           std::string* error = nullptr);

}  // namespace fnd
