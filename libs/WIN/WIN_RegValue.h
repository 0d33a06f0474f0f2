// Typed settings values: a value with a name under a settings key, read once when the
// object is built, written back on each change, with an optional default that is stored
// when nothing is stored yet. And win::Registry_t, the platform layer's own settings.
//
// Stored forms (entry named by the value name, in the key's dictionary):
//   bool, unsigned char          data, 1 byte (a boolean as 0 or 1)
//   unsigned short               data, 2 bytes little-endian
//   int, float, enumerations     data, 4 bytes little-endian (floats as IEEE-754 single)
//   double, glo::TimeSpan_t      data, 8 bytes, IEEE-754 double (a time span in seconds)
//   glo::Time_t                  data, 8 bytes, signed seconds since 1970
//   unsigned int                 the store's integer form (4 bytes of data; a number reads too)
//   std::wstring                 a property-list string
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "GLO_Time.h"
#include "WIN_RegKey.h"

namespace win {

namespace reg_detail {

// How a read of the stored entry went, without building an error.
enum class ReadResult_t { kMissing, kRead, kWrongForm };

template <class U>
void PutLittleEndian(U bits, uint8_t* out) {
  for (size_t i = 0; i < sizeof(U); ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <class U>
U GetLittleEndian(const uint8_t* in) {
  U bits = 0;
  for (size_t i = 0; i < sizeof(U); ++i) bits |= static_cast<U>(static_cast<U>(in[i]) << (8 * i));
  return bits;
}

// The data form of a fixed-size value.
template <class T, class Enable = void>
struct DataCodec_t;

template <>
struct DataCodec_t<bool> {
  static constexpr uint32_t kSize = 1;
  static void Encode(bool v, uint8_t* out) { out[0] = v ? 1 : 0; }
  static bool Decode(const uint8_t* in) { return in[0] != 0; }
};

template <class T>
struct DataCodec_t<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static constexpr uint32_t kSize = sizeof(T);
  using Bits_t = std::make_unsigned_t<
      typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type>;
  static void Encode(T v, uint8_t* out) { PutLittleEndian(static_cast<Bits_t>(v), out); }
  static T Decode(const uint8_t* in) { return static_cast<T>(GetLittleEndian<Bits_t>(in)); }
};

template <class T>
struct DataCodec_t<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  static constexpr uint32_t kSize = sizeof(T);
  using Bits_t = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  static void Encode(T v, uint8_t* out) { PutLittleEndian(std::bit_cast<Bits_t>(v), out); }
  static T Decode(const uint8_t* in) { return std::bit_cast<T>(GetLittleEndian<Bits_t>(in)); }
};

template <>
struct DataCodec_t<glo::TimeSpan_t> {
  static constexpr uint32_t kSize = 8;
  static void Encode(const glo::TimeSpan_t& v, uint8_t* out) { DataCodec_t<double>::Encode(v.Seconds(), out); }
  static glo::TimeSpan_t Decode(const uint8_t* in) { return glo::TimeSpan_t(DataCodec_t<double>::Decode(in)); }
};

template <>
struct DataCodec_t<glo::Time_t> {
  static constexpr uint32_t kSize = 8;
  static void Encode(const glo::Time_t& v, uint8_t* out) {
    PutLittleEndian(static_cast<uint64_t>(static_cast<int64_t>(v.Seconds())), out);
  }
  static glo::Time_t Decode(const uint8_t* in) {
    return glo::Time_t(static_cast<long>(static_cast<int64_t>(GetLittleEndian<uint64_t>(in))));
  }
};

// Reads and writes one value in its stored form. The data types go through the key's
// byte read; unsigned int and std::wstring through the store's integer and text forms.
template <class T>
struct Stored_t {
  // Reads without throwing. A wrong form is reported, not raised.
  static ReadResult_t TryRead(const RegKey_t& key, const std::wstring& name, std::optional<T>& out);
  // As the value objects read: a wrong form throws RegError_t (from RegKey_t).
  static void Read(const RegKey_t& key, const std::wstring& name, std::optional<T>& out);
  static void Write(const RegKey_t& key, const std::wstring& name, const T& value);
};

// The byte read of the store for one entry: 0xFFFFFFFF missing, 0 not data, else length.
uint32_t ReadBytes(const RegKey_t& key, const std::wstring& name, void* buffer, uint32_t size);

template <class T>
ReadResult_t Stored_t<T>::TryRead(const RegKey_t& key, const std::wstring& name, std::optional<T>& out) {
  uint8_t bytes[DataCodec_t<T>::kSize] = {};
  const uint32_t length = ReadBytes(key, name, bytes, sizeof bytes);
  if (length == 0xFFFFFFFFu) return ReadResult_t::kMissing;
  if (length == 0) return ReadResult_t::kWrongForm;
  // Longer data is not copied: the value reads as zero.
  out = DataCodec_t<T>::Decode(bytes);
  return ReadResult_t::kRead;
}

template <class T>
void Stored_t<T>::Read(const RegKey_t& key, const std::wstring& name, std::optional<T>& out) {
  uint8_t bytes[DataCodec_t<T>::kSize] = {};
  key.GetBinaryValue(name, bytes, sizeof bytes);
  out = DataCodec_t<T>::Decode(bytes);
}

template <class T>
void Stored_t<T>::Write(const RegKey_t& key, const std::wstring& name, const T& value) {
  uint8_t bytes[DataCodec_t<T>::kSize];
  DataCodec_t<T>::Encode(value, bytes);
  key.SetBinaryValue(name, bytes, sizeof bytes);
}

template <>
struct Stored_t<unsigned int> {
  static ReadResult_t TryRead(const RegKey_t& key, const std::wstring& name, std::optional<unsigned int>& out);
  static void Read(const RegKey_t& key, const std::wstring& name, std::optional<unsigned int>& out);
  static void Write(const RegKey_t& key, const std::wstring& name, const unsigned int& value);
};

template <>
struct Stored_t<std::wstring> {
  static ReadResult_t TryRead(const RegKey_t& key, const std::wstring& name, std::optional<std::wstring>& out);
  static void Read(const RegKey_t& key, const std::wstring& name, std::optional<std::wstring>& out);
  static void Write(const RegKey_t& key, const std::wstring& name, const std::wstring& value);
};

}  // namespace reg_detail

// Asks a typed value to read its stored entry without building any error: a wrong form
// leaves it unset (or takes the default) as a caught error would, but nothing is logged.
// The platform layer's own settings are read this way, because the debug log reads them
// while an error is being logged.
struct RegQuietRead_t {};
inline constexpr RegQuietRead_t gcRegQuietRead{};

template <class T>
class ConstRegValue_t {
 public:
  // Reads the stored value; an unreadable one leaves the value unset.
  ConstRegValue_t(const RegKey_t& key, const std::wstring& name) : mKey(key), mName(name) {
    try {
      Refresh();
    } catch (const RegException_t&) {
    }
  }
  ConstRegValue_t(const RegKey_t& key, const std::wstring& name, RegQuietRead_t) : mKey(key), mName(name) {
    TryRefresh();
  }
  virtual ~ConstRegValue_t() = default;
  ConstRegValue_t(const ConstRegValue_t&) = default;
  ConstRegValue_t& operator=(const ConstRegValue_t&) = default;

  // Reads the stored value when there is an entry; a missing entry leaves the cached
  // value as it is. A data value of the wrong form throws RegError_t.
  void Refresh() const {
    if (!mKey.ValueExists(mName)) return;
    reg_detail::Stored_t<T>::Read(mKey, mName, mValue);
    CachedValueChanged();
  }
  // As Refresh() but never throws and builds no error: false when the entry has the wrong
  // form (the cached value is then unchanged).
  bool TryRefresh() const noexcept {
    try {
      const reg_detail::ReadResult_t result = reg_detail::Stored_t<T>::TryRead(mKey, mName, mValue);
      if (result == reg_detail::ReadResult_t::kRead) CachedValueChanged();
      return result != reg_detail::ReadResult_t::kWrongForm;
    } catch (...) {
      return false;
    }
  }

  // The cached value; throws RegException_t naming "\<value name>" when it is unset.
  const T& Get() const {
    // A fixed source position, so the error text and log line do not depend on the build.
    if (!mValue) throw RegException_t("libs/WIN/WIN_ConstRegValue", 98, L"\\" + mName);
    return *mValue;
  }
  // The cached value, or fallback when it is unset. Never throws.
  T TryGet(const T& fallback) const noexcept {
    try {
      return mValue ? *mValue : fallback;
    } catch (...) {
      return fallback;
    }
  }
  bool IsSet() const { return mValue.has_value(); }

  const RegKey_t& Key() const { return mKey; }
  const std::wstring& Name() const { return mName; }

 protected:
  // The change notice: called after the cached value was set or read anew, except while
  // the value is being built (a subclass reads the built value in its own constructor).
  // A subclass may mirror the value here, e.g. for readers on other threads.
  virtual void CachedValueChanged() const {}

  RegKey_t mKey;
  std::wstring mName;
  mutable std::optional<T> mValue;
};

template <class T>
class RegValue_t : public ConstRegValue_t<T> {
 public:
  // Reads the stored value; when none is stored (or the stored one cannot be read) and a
  // default is given, the default becomes the value and is written. Without a default, an
  // unreadable stored value throws RegError_t.
  RegValue_t(const RegKey_t& key, const std::wstring& name, std::optional<T> defaultValue = std::nullopt)
      : ConstRegValue_t<T>(key, name), mDefault(std::move(defaultValue)) {
    try {
      this->Refresh();
      if (!this->mValue && mDefault) Set(*mDefault);
    } catch (const RegException_t&) {
      if (!mDefault) throw;
      Set(*mDefault);
    }
  }
  // As above, reading quietly (see RegQuietRead_t): an unreadable stored value without a
  // default leaves the value unset instead of throwing.
  RegValue_t(const RegKey_t& key, const std::wstring& name, std::optional<T> defaultValue, RegQuietRead_t)
      : ConstRegValue_t<T>(key, name, gcRegQuietRead), mDefault(std::move(defaultValue)) {
    if (!this->mValue && mDefault) Set(*mDefault);
  }
  ~RegValue_t() override = default;
  RegValue_t(const RegValue_t&) = default;
  RegValue_t& operator=(const RegValue_t&) = default;

  void Set(const T& value) {
    this->mValue = value;
    this->CachedValueChanged();
    Flush();
  }
  // Writes the cached value in its stored form; nothing when unset.
  void Flush() {
    if (this->mValue) reg_detail::Stored_t<T>::Write(this->mKey, this->mName, *this->mValue);
  }
  // With a default, Set(default); without one, unsets the value and deletes the entry.
  void SetToDefault() {
    if (mDefault) {
      Set(*mDefault);
    } else {
      this->mValue.reset();
      this->CachedValueChanged();
      this->mKey.Delete(this->mName);
    }
  }
  const std::optional<T>& Default() const { return mDefault; }

 private:
  std::optional<T> mDefault;
};

// The text stored under the name in the key, read quietly (see RegQuietRead_t), or
// fallback when the entry is missing, empty or of another form.
std::wstring TextSetting(const RegKey_t& key, const std::wstring& name, const std::wstring& fallback);

// The platform layer's own settings, under the settings key.
class Registry_t {
 public:
  // Builds the values on SettingsKey(), storing the defaults of "UseLocalTime" and
  // "UserUtcOffset" when they are missing, and repairs stored booleans whose byte is
  // neither 0 nor 1. Never throws for a stored value of the wrong form: the values are
  // read quietly (see RegQuietRead_t).
  Registry_t();
  // The same on another key.
  explicit Registry_t(const RegKey_t& key);

  RegValue_t<bool>& UseLocalTime() { return mUseLocalTime; }
  RegValue_t<glo::TimeSpan_t>& UserUtcOffset() { return mUserUtcOffset; }
  RegValue_t<std::wstring>& UserTimeZoneId() { return mUserTimeZoneId; }
  RegValue_t<bool>& ShowDebug() { return mShowDebug; }
  RegValue_t<bool>& ShowUsbDebug() { return mShowUsbDebug; }
  const RegValue_t<bool>& ShowDebug() const { return mShowDebug; }
  const RegValue_t<bool>& ShowUsbDebug() const { return mShowUsbDebug; }

 private:
  RegValue_t<bool> mUseLocalTime;
  RegValue_t<glo::TimeSpan_t> mUserUtcOffset;
  RegValue_t<std::wstring> mUserTimeZoneId;
  RegValue_t<bool> mShowDebug;
  RegValue_t<bool> mShowUsbDebug;
};

// The process-wide settings of the platform layer, built on first use; never throws for
// a stored value of the wrong form. Code that runs while an error is logged reads
// "ShowDebug" as Registry().ShowDebug().TryGet(false).
Registry_t& Registry();

}  // namespace win
