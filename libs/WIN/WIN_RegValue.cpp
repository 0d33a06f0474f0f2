#include "WIN_RegValue.h"

#include "WIN_RegistryStore.h"

namespace win {

namespace reg_detail {

uint32_t ReadBytes(const RegKey_t& key, const std::wstring& name, void* buffer, uint32_t size) {
  return RegistryUtils::GetRegistryValue(key.Root(), key.Path().c_str(), name.c_str(), buffer, size);
}

ReadResult_t Stored_t<unsigned int>::TryRead(const RegKey_t& key, const std::wstring& name,
                                            std::optional<unsigned int>& out) {
  if (!key.ValueExists(name)) return ReadResult_t::kMissing;
  unsigned int value = 0;
  if (!RegistryUtils::GetRegistryValue(key.Root(), key.Path().c_str(), name.c_str(), value))
    return ReadResult_t::kWrongForm;
  out = value;
  return ReadResult_t::kRead;
}

void Stored_t<unsigned int>::Read(const RegKey_t& key, const std::wstring& name, std::optional<unsigned int>& out) {
  // The integer read never throws; a failed read leaves the value as it is.
  TryRead(key, name, out);
}

void Stored_t<unsigned int>::Write(const RegKey_t& key, const std::wstring& name, const unsigned int& value) {
  RegistryUtils::SetRegistryValue(key.Root(), key.Path().c_str(), name.c_str(), value);
}

ReadResult_t Stored_t<std::wstring>::TryRead(const RegKey_t& key, const std::wstring& name,
                                            std::optional<std::wstring>& out) {
  if (!key.ValueExists(name)) return ReadResult_t::kMissing;
  TXString text;
  const bool ok = RegistryUtils::GetRegistryValue(key.Root(), key.Path().c_str(), name.c_str(), text);
  // An entry of another form reads as the empty text, and counts as set.
  out = text.ToWString();
  return ok ? ReadResult_t::kRead : ReadResult_t::kWrongForm;
}

void Stored_t<std::wstring>::Read(const RegKey_t& key, const std::wstring& name, std::optional<std::wstring>& out) {
  TryRead(key, name, out);
}

void Stored_t<std::wstring>::Write(const RegKey_t& key, const std::wstring& name, const std::wstring& value) {
  RegistryUtils::SetRegistryValue(key.Root(), key.Path().c_str(), name.c_str(), TXString(value));
}

}  // namespace reg_detail

namespace {

// The stored byte of a one-byte value (0 when the entry is missing, not data or longer).
uint8_t StoredByte(const RegValue_t<bool>& value) {
  uint8_t byte = 0;
  reg_detail::ReadBytes(value.Key(), value.Name(), &byte, 1);
  return byte;
}

}  // namespace

std::wstring TextSetting(const RegKey_t& key, const std::wstring& name, const std::wstring& fallback) {
  const ConstRegValue_t<std::wstring> setting(key, name, gcRegQuietRead);
  std::wstring value = setting.TryGet(fallback);
  return value.empty() ? fallback : value;
}

Registry_t::Registry_t() : Registry_t(SettingsKey()) {}

Registry_t::Registry_t(const RegKey_t& key)
    : mUseLocalTime(key, L"UseLocalTime", true, gcRegQuietRead),
      mUserUtcOffset(key, L"UserUtcOffset", glo::TimeSpan_t(0.0), gcRegQuietRead),
      mUserTimeZoneId(key, L"UserTimeZoneId", std::nullopt, gcRegQuietRead),
      mShowDebug(key, L"ShowDebug", std::nullopt, gcRegQuietRead),
      mShowUsbDebug(key, L"ShowUsbDebug", std::nullopt, gcRegQuietRead) {
  // Booleans whose stored byte is neither 0 nor 1 are repaired: "UseLocalTime" takes its
  // default again; the other two, without a default, lose their entry and stay unset.
  if (StoredByte(mUseLocalTime) > 1) mUseLocalTime.SetToDefault();
  for (RegValue_t<bool>* value : {&mShowDebug, &mShowUsbDebug})
    if (value->IsSet() && StoredByte(*value) > 1) value->SetToDefault();
}

Registry_t& Registry() {
  // Never destroyed: the debug log may read it while the process ends. It writes
  // nothing itself; the store's own exit handler writes pending changes.
  static Registry_t* const sRegistry = new Registry_t();
  return *sRegistry;
}

}  // namespace win
