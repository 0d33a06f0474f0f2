#include "FND_PropertyList.h"

#include <errno.h>
#include <plist/plist.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "FND_RegularFile.h"
#include "BASE_Number.h"

namespace fnd {

// ---------------------------------------------------------------------------------------
// Values

PlistValue_t::PlistValue_t() : mStorage(std::make_unique<PlistDictionary_t>()) {}
PlistValue_t::PlistValue_t(Storage_t storage) : mStorage(std::move(storage)) {}
PlistValue_t::~PlistValue_t() = default;
PlistValue_t::PlistValue_t(const PlistValue_t& other) : mStorage(CopyStorage(other.mStorage)) {}
PlistValue_t::PlistValue_t(PlistValue_t&& other) noexcept = default;
PlistValue_t& PlistValue_t::operator=(PlistValue_t&& other) noexcept = default;

PlistValue_t& PlistValue_t::operator=(const PlistValue_t& other) {
  if (this != &other) mStorage = CopyStorage(other.mStorage);
  return *this;
}

PlistValue_t::Storage_t PlistValue_t::CopyStorage(const Storage_t& storage) {
  if (const auto* array = std::get_if<std::unique_ptr<PlistArray_t>>(&storage))
    return std::make_unique<PlistArray_t>(**array);
  if (const auto* dict = std::get_if<std::unique_ptr<PlistDictionary_t>>(&storage))
    return std::make_unique<PlistDictionary_t>(**dict);
  return std::visit(
      [](const auto& v) -> Storage_t {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::unique_ptr<PlistArray_t>> ||
                      std::is_same_v<V, std::unique_ptr<PlistDictionary_t>>)
          return Storage_t();  // handled above
        else
          return v;
      },
      storage);
}

PlistValue_t PlistValue_t::Boolean(bool value) { return PlistValue_t(Storage_t(std::in_place_type<bool>, value)); }
PlistValue_t PlistValue_t::Integer(int64_t value) { return PlistValue_t(Storage_t(std::in_place_type<int64_t>, value)); }
PlistValue_t PlistValue_t::Real(double value) { return PlistValue_t(Storage_t(std::in_place_type<double>, value)); }
PlistValue_t PlistValue_t::String(std::string value) {
  return PlistValue_t(Storage_t(std::in_place_type<std::string>, std::move(value)));
}
PlistValue_t PlistValue_t::Data(PlistData_t value) {
  return PlistValue_t(Storage_t(std::in_place_type<PlistData_t>, std::move(value)));
}
PlistValue_t PlistValue_t::Data(const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  return Data(size == 0 ? PlistData_t() : PlistData_t(p, p + size));
}
PlistValue_t PlistValue_t::Date(PlistDate_t value) { return PlistValue_t(Storage_t(std::in_place_type<PlistDate_t>, value)); }
PlistValue_t PlistValue_t::Array(PlistArray_t value) {
  return PlistValue_t(Storage_t(std::make_unique<PlistArray_t>(std::move(value))));
}
PlistValue_t PlistValue_t::Dictionary(PlistDictionary_t value) {
  return PlistValue_t(Storage_t(std::make_unique<PlistDictionary_t>(std::move(value))));
}

PlistValue_t::Type_t PlistValue_t::Type() const {
  switch (mStorage.index()) {
    case 0: return Type_t::kBoolean;
    case 1: return Type_t::kInteger;
    case 2: return Type_t::kReal;
    case 3: return Type_t::kString;
    case 4: return Type_t::kData;
    case 5: return Type_t::kDate;
    case 6: return Type_t::kArray;
    default: return Type_t::kDictionary;
  }
}

const bool* PlistValue_t::GetBoolean() const { return std::get_if<bool>(&mStorage); }
const int64_t* PlistValue_t::GetInteger() const { return std::get_if<int64_t>(&mStorage); }
const double* PlistValue_t::GetReal() const { return std::get_if<double>(&mStorage); }
const std::string* PlistValue_t::GetString() const { return std::get_if<std::string>(&mStorage); }
const PlistData_t* PlistValue_t::GetData() const { return std::get_if<PlistData_t>(&mStorage); }
const PlistDate_t* PlistValue_t::GetDate() const { return std::get_if<PlistDate_t>(&mStorage); }
const PlistArray_t* PlistValue_t::GetArray() const {
  const auto* p = std::get_if<std::unique_ptr<PlistArray_t>>(&mStorage);
  return p ? p->get() : nullptr;
}
PlistArray_t* PlistValue_t::GetArray() {
  auto* p = std::get_if<std::unique_ptr<PlistArray_t>>(&mStorage);
  return p ? p->get() : nullptr;
}
const PlistDictionary_t* PlistValue_t::GetDictionary() const {
  const auto* p = std::get_if<std::unique_ptr<PlistDictionary_t>>(&mStorage);
  return p ? p->get() : nullptr;
}
PlistDictionary_t* PlistValue_t::GetDictionary() {
  auto* p = std::get_if<std::unique_ptr<PlistDictionary_t>>(&mStorage);
  return p ? p->get() : nullptr;
}

bool PlistValue_t::operator==(const PlistValue_t& other) const {
  if (mStorage.index() != other.mStorage.index()) return false;
  if (const auto* a = GetArray()) return *a == *other.GetArray();
  if (const auto* d = GetDictionary()) return *d == *other.GetDictionary();
  return mStorage == other.mStorage;
}

// ---------------------------------------------------------------------------------------
// Conversion to and from libplist nodes

namespace fnd_property_list {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr double kPlistEpochIn1970 = 978307200.0;
// Deeper nesting than this is refused when reading, so a damaged file cannot exhaust the
// stack.
constexpr int kMaxDepth = 512;

struct PlistFree_t {
  void operator()(void* p) const { plist_free(p); }
};
using PlistPtr_t = std::unique_ptr<void, PlistFree_t>;

// The dates a property list can hold here: from 1000-01-01T00:00:00Z to
// 9999-12-31T23:59:59Z, the range whose XML form has the four-digit year other readers
// expect, in seconds since 1970.
constexpr double kEarliestDate = -30610224000.0;
constexpr double kLatestDate = 253402300799.0;

// libplist's own date calls hand a date over as whole seconds in 32 bits plus microseconds
// cut (not rounded) from the stored float: through them a read-write cycle would lose a
// microsecond and a date outside 1932..2069 would read wrong. Both formats store the date
// as a float of seconds since 2001, and libplist keeps it so; a date therefore goes in and
// out through a binary list holding that date alone, whose object is the marker 0x33
// followed by the 8-byte big-endian float.
constexpr size_t kLoneDateHeader = 8;      // "bplist00"
constexpr size_t kLoneDateObject = 9;      // the marker and the float
constexpr size_t kLoneDateTrailer = 32;    // sizes, object count, top object, table offset
constexpr size_t kLoneDateSize = kLoneDateHeader + kLoneDateObject + 1 + kLoneDateTrailer;
constexpr unsigned char kDateMarker = 0x33;

// A date node holding exactly that many seconds since 2001.
plist_t NewDateNode(double secondsSince2001) {
  unsigned char bytes[kLoneDateSize] = {'b', 'p', 'l', 'i', 's', 't', '0', '0', kDateMarker};
  uint64_t bits = 0;
  std::memcpy(&bits, &secondsSince2001, sizeof bits);
  for (size_t i = 0; i < 8; ++i) bytes[kLoneDateHeader + 1 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  const size_t table = kLoneDateHeader + kLoneDateObject;  // one offset: the object's
  bytes[table] = kLoneDateHeader;
  const size_t trailer = table + 1;
  bytes[trailer + 6] = 1;          // offsets take one byte
  bytes[trailer + 7] = 1;          // object references take one byte
  bytes[trailer + 15] = 1;         // one object, the top one (object 0)
  bytes[trailer + 31] = table;     // where the offset table starts
  plist_t node = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(bytes), kLoneDateSize, &node);
  return node;
}

// The seconds since 2001 a date node holds, exactly.
std::optional<double> DateNodeSeconds(plist_t node) {
  PlistPtr_t alone(plist_copy(node));
  char* out = nullptr;
  uint32_t length = 0;
  plist_to_bin(alone.get(), &out, &length);
  std::optional<double> seconds;
  const auto* bytes = reinterpret_cast<const unsigned char*>(out);
  if (bytes && length == kLoneDateSize && bytes[kLoneDateHeader] == kDateMarker) {
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) bits = bits << 8 | bytes[kLoneDateHeader + 1 + i];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    seconds = value;
  }
  plist_to_bin_free(out);
  return seconds;
}

// The seconds since 2001 to store for a date: a date outside the range is stored as the
// nearest end of it, a date that is not a number as the reference date. For a date read
// from a file (the sum of the reference date and the stored float) the subtraction is
// exact, so a read-write cycle writes back the same bits.
double DateToPlist(double secondsSince1970) {
  if (std::isnan(secondsSince1970)) return 0;
  return std::clamp(secondsSince1970, kEarliestDate, kLatestDate) - kPlistEpochIn1970;
}

plist_t ToNode(const PlistValue_t& value) {
  switch (value.Type()) {
    case PlistValue_t::Type_t::kBoolean: return plist_new_bool(*value.GetBoolean() ? 1 : 0);
    case PlistValue_t::Type_t::kInteger: return plist_new_uint(static_cast<uint64_t>(*value.GetInteger()));
    case PlistValue_t::Type_t::kReal: return plist_new_real(*value.GetReal());
    case PlistValue_t::Type_t::kString: return plist_new_string(value.GetString()->c_str());
    case PlistValue_t::Type_t::kData: {
      const PlistData_t& d = *value.GetData();
      return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case PlistValue_t::Type_t::kDate: {
      plist_t node = NewDateNode(DateToPlist(value.GetDate()->secondsSince1970));
      return node ? node : plist_new_date(0, 0);
    }
    case PlistValue_t::Type_t::kArray: {
      plist_t node = plist_new_array();
      for (const PlistValue_t& item : *value.GetArray()) plist_array_append_item(node, ToNode(item));
      return node;
    }
    case PlistValue_t::Type_t::kDictionary: {
      plist_t node = plist_new_dict();
      for (const auto& [key, item] : *value.GetDictionary()) plist_dict_set_item(node, key.c_str(), ToNode(item));
      return node;
    }
  }
  return plist_new_dict();
}

// libplist stops the process (an assertion) when asked for a string or a key as a C string
// while it holds a NUL character, and it offers no way to read a key with its length. Its
// XML writer, though, writes every key and string with its full length, so a NUL anywhere
// in the written form means a key or a string holds one. Such a list is refused before any
// key is read.
bool HoldsNul(plist_t root) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root, &xml, &length);
  const bool nul = xml && std::memchr(xml, '\0', length) != nullptr;
  plist_to_xml_free(xml);
  return nul;
}

bool IsUtf8(std::string_view text) {
  std::wstring ignored;
  return base::string::TryFromUtf8(text, ignored);
}

// Reads a libplist tree into values. Every string and key is UTF-8 without a NUL, as the
// value type promises, or the list is refused.
struct Reader_t {
  std::string error;

  std::optional<PlistValue_t> Fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return std::nullopt;
  }

  std::optional<PlistValue_t> Read(plist_t node, int depth) {
    if (!node) return Fail("an entry is missing");
    if (depth > kMaxDepth) return Fail("the nesting is deeper than " + std::to_string(kMaxDepth) + " levels");
    switch (plist_get_node_type(node)) {
      case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PlistValue_t::Boolean(b != 0);
      }
      case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return PlistValue_t::Integer(static_cast<int64_t>(v));
      }
      case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return PlistValue_t::Real(v);
      }
      case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text) return PlistValue_t::String(std::string());
        if (std::memchr(text, '\0', length)) return Fail("a string holds a NUL character");
        if (!IsUtf8(std::string_view(text, length))) return Fail("a string is not UTF-8");
        return PlistValue_t::String(std::string(text, length));
      }
      case PLIST_DATA: {
        uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        return PlistValue_t::Data(p, p ? static_cast<size_t>(length) : 0);
      }
      case PLIST_DATE: {
        const std::optional<double> seconds = DateNodeSeconds(node);
        if (!seconds) return Fail("a date cannot be read");
        // A stored float beyond the dates a list can hold here (or not a number) reads as
        // the date it would be written as, so that what is read is what a save writes back.
        double date = kPlistEpochIn1970 + *seconds;
        date = std::isnan(date) ? kPlistEpochIn1970 : std::clamp(date, kEarliestDate, kLatestDate);
        return PlistValue_t::Date(PlistDate_t{date});
      }
      case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return PlistValue_t::Integer(static_cast<int64_t>(v));
      }
      case PLIST_ARRAY: {
        PlistArray_t items;
        const uint32_t n = plist_array_get_size(node);
        items.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
          auto item = Read(plist_array_get_item(node, i), depth + 1);
          if (!item) return std::nullopt;
          items.push_back(std::move(*item));
        }
        return PlistValue_t::Array(std::move(items));
      }
      case PLIST_DICT: {
        // Keys hold no NUL here: HoldsNul() ran on the whole list first.
        PlistDictionary_t entries;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
          char* key = nullptr;
          plist_t item = nullptr;
          plist_dict_next_item(node, it, &key, &item);
          if (!item) {
            std::free(key);
            break;
          }
          std::string name = key ? key : "";
          std::free(key);
          if (!IsUtf8(name)) {
            std::free(it);
            return Fail("a key is not UTF-8");
          }
          auto v = Read(item, depth + 1);
          if (!v) {
            std::free(it);
            return std::nullopt;
          }
          entries.insert_or_assign(std::move(name), std::move(*v));
        }
        std::free(it);
        return PlistValue_t::Dictionary(std::move(entries));
      }
      default:
        return Fail("it holds an entry of an unknown type");
    }
  }
};

bool MakeFolders(const std::string& folder, std::string* error) {
  if (folder.empty()) return true;
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    partial = folder.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      if (error) *error = "cannot create " + partial + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace fnd_property_list

std::optional<PlistValue_t> ParsePropertyList(std::string_view bytes, std::string* error) {
  auto refuse = [error](const std::string& why) -> std::optional<PlistValue_t> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.empty()) return refuse("it is empty");
  if (bytes.size() > UINT32_MAX) return refuse("it is too large");
  const auto length = static_cast<uint32_t>(bytes.size());
  const bool binary = plist_is_binary(bytes.data(), length) != 0;
  // XML cannot hold a NUL character at all, and libplist would keep one inside a string.
  if (!binary && std::memchr(bytes.data(), '\0', bytes.size())) return refuse("it holds a NUL character");
  plist_t root = nullptr;
  if (binary) {
    plist_from_bin(bytes.data(), length, &root);
  } else {
    // libplist reads the numbers of XML with the thread's locale: the C locale's point.
    const base::number::CLocaleScope_t c;
    plist_from_xml(bytes.data(), length, &root);
  }
  fnd_property_list::PlistPtr_t holder(root);
  if (!root) return refuse("it is not a property list");
  if (fnd_property_list::HoldsNul(root)) return refuse("a key or a string holds a NUL character");
  fnd_property_list::Reader_t reader;
  auto value = reader.Read(root, 0);
  if (!value) return refuse(reader.error);
  return value;
}

std::string SerializePropertyList(const PlistValue_t& value, PlistFormat_t format) {
  fnd_property_list::PlistPtr_t node(fnd_property_list::ToNode(value));
  char* out = nullptr;
  uint32_t length = 0;
  std::string result;
  if (format == PlistFormat_t::kBinary) {
    plist_to_bin(node.get(), &out, &length);
    if (out) result.assign(out, length);
    plist_to_bin_free(out);
  } else {
    const base::number::CLocaleScope_t c;
    plist_to_xml(node.get(), &out, &length);
    if (out) result.assign(out, length);
    plist_to_xml_free(out);
  }
  return result;
}

std::optional<PlistValue_t> ReadPropertyListFile(const std::string& path, std::string* error) {
  std::string bytes;
  if (!ReadRegularFile(path, bytes)) {
    if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string why;
  auto value = ParsePropertyList(bytes, &why);
  if (!value && error) *error = path + " holds no readable property list: " + why;
  return value;
}

bool WritePropertyListFile(const std::string& path, const PlistValue_t& value, PlistFormat_t format,
                           std::string* error) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  if (!fnd_property_list::MakeFolders(folder, error)) return false;

  const std::string bytes = SerializePropertyList(value, format);
  if (bytes.empty()) {
    if (error) *error = "cannot encode the property list for " + path;
    return false;
  }
  return WriteFileAtomically(path, bytes, error, 0600);
}

}  // namespace fnd
