#include "UPD_Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "WIN_Folders.h"
#include "WIN_SystemInfo.h"

namespace upd_settings {

const wchar_t* const kUpdateFolder = L"Talvex Software Updates";
const wchar_t* const kDefaultServer = L"www.talvex.com";
constexpr int kDefaultPort = 443;
constexpr double kSecondsPerDay = 24.0 * 60.0 * 60.0;

// A text value of the maker's local-machine key, or the default when the key or the value
// is missing or unreadable.
std::wstring LocalMachineText(const wchar_t* name, const wchar_t* fallback) {
  try {
    if (!win::TalvexLocalMachineKeyExists()) return fallback;
    win::ConstRegValue_t<std::wstring> value(win::TalvexLocalMachineKey(), name);
    return value.IsSet() ? value.Get() : std::wstring(fallback);
  } catch (const win::RegException_t&) {
    return fallback;
  }
}

// Makes the folder and its missing parents, owner-only; a folder that exists is kept.
void MakeFolders(const std::wstring& folder) {
  const std::string path = base::string::ToUtf8(folder);
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) BASE_THROW(upd::UpdateFailure_t);
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) BASE_THROW(upd::UpdateFailure_t);
}

std::wstring UpdateFolder() {
  const std::wstring folder = win::TempPath() + kUpdateFolder + L"/";
  MakeFolders(folder);
  return folder;
}

void RemoveFile(const std::wstring& path) {
  try {
    const std::string bytes = base::string::ToUtf8(path);
    struct stat info {};
    if (lstat(bytes.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) unlink(bytes.c_str());
  } catch (...) {
  }
}

// A path computed once; a failure is raised again on the next call.
std::wstring Once(std::mutex& lock, std::wstring& cache, std::wstring (*make)()) {
  std::lock_guard<std::mutex> guard(lock);
  if (cache.empty()) cache = make();
  return cache;
}

}  // namespace upd_settings

namespace upd {

UpdateFailure_t::UpdateFailure_t(const char* file, uint16_t line) : win::Error_t(file, line) {}

Registry_t::Registry_t() : Registry_t(win::SettingsKey()) {}

Registry_t::Registry_t(const win::RegKey_t& key)
    : mHideBetaDialogVersion(key, L"HideBetaDialogVersion", std::nullopt, win::gcRegQuietRead),
      mDaysBetweenUpdateChecks(key, L"DaysBetweenUpdateChecks", 1u, win::gcRegQuietRead),
      mDaysBetweenDeviceUpdateChecks(key, L"DaysBetweenDeviceUpdateChecks", 1u, win::gcRegQuietRead),
      mDBU(key, L"DBU", win::gcRegQuietRead),
      mHavePromptedForUpdate(key, L"HavePromptedForUpdate", false, win::gcRegQuietRead),
      mDevices(key, L"Devices"),
      mKey(key) {
  win::ConstRegValue_t<glo::Time_t> last(key, L"LastCheckForUpdate", win::gcRegQuietRead);
  if (last.IsSet()) mLastCheckForUpdate = last.Get();
}

glo::Optional_t<glo::Time_t> Registry_t::GetLastCheckForUpdate() const { return mLastCheckForUpdate; }

void Registry_t::SetLastCheckForUpdate() { SetLastCheckForUpdate(glo::Time_t()); }

void Registry_t::SetLastCheckForUpdate(const glo::Time_t& now) {
  mLastCheckForUpdate = now;
  try {
    win::reg_detail::Stored_t<glo::Time_t>::Write(mKey, L"LastCheckForUpdate", now);
  } catch (...) {
  }
}

glo::Optional_t<glo::Time_t> Registry_t::GetLastCheckForDeviceUpdate(uint32_t unitId) const {
  try {
    const std::wstring name = std::to_wstring(unitId);
    if (!mDevices.SubKeyExists(name)) return {};
    win::ConstRegValue_t<glo::Time_t> value(win::RegKey_t(mDevices, name), L"LastCheckForUpdate");
    if (!value.IsSet()) return {};
    return value.Get();
  } catch (const win::RegException_t&) {
    return {};
  }
}

void Registry_t::SetLastCheckForDeviceUpdate(uint32_t unitId) { SetLastCheckForDeviceUpdate(unitId, glo::Time_t()); }

void Registry_t::SetLastCheckForDeviceUpdate(uint32_t unitId, const glo::Time_t& now) {
  try {
    win::reg_detail::Stored_t<glo::Time_t>::Write(win::RegKey_t(mDevices, std::to_wstring(unitId)),
                                                  L"LastCheckForUpdate", now);
  } catch (const win::RegException_t&) {
  }
}

Registry_t& Registry() {
  static Registry_t registry;
  return registry;
}

namespace detail {

bool IsDue(const glo::Optional_t<glo::Time_t>& lastCheck, unsigned int days, const glo::Time_t& now) {
  if (!lastCheck.IsKnown()) return true;
  const double elapsed = static_cast<double>(now.Seconds()) - static_cast<double>(lastCheck.Value().Seconds());
  return !(static_cast<double>(days) * upd_settings::kSecondsPerDay > elapsed);
}

}  // namespace detail

bool IsTimeForSoftwareUpdate() {
  Registry_t& registry = Registry();
  return detail::IsDue(registry.GetLastCheckForUpdate(), registry.mDaysBetweenUpdateChecks.TryGet(1), glo::Time_t());
}

bool IsTimeForDeviceSoftwareUpdate(uint32_t unitId) {
  Registry_t& registry = Registry();
  return detail::IsDue(registry.GetLastCheckForDeviceUpdate(unitId),
                       registry.mDaysBetweenDeviceUpdateChecks.TryGet(1), glo::Time_t());
}

std::wstring FilePath() { return upd_settings::LocalMachineText(L"UpdateUrlPath", L"support/"); }
std::wstring PCUpdateServletName() {
  return upd_settings::LocalMachineText(L"UpdatePCUpdateServletName", L"PCSoftwareUpdate.jsp");
}
std::wstring WebFetcherServletName() {
  return upd_settings::LocalMachineText(L"WebFetcherServletName", L"WFSoftwareUpdate.jsp");
}

std::wstring UpdateWebServer() {
  try {
    return win::TextSetting(win::SettingsKey(), L"UpdateWebServer", upd_settings::kDefaultServer);
  } catch (...) {
  }
  return upd_settings::kDefaultServer;
}

int UpdateServerPort() {
  try {
    win::ConstRegValue_t<unsigned int> value(win::SettingsKey(), L"UpdateServerPort", win::gcRegQuietRead);
    if (value.IsSet() && value.Get() > 0 && value.Get() <= 65535) return static_cast<int>(value.Get());
  } catch (...) {
  }
  return upd_settings::kDefaultPort;
}

std::wstring LocalSoftwareUpdatePath(const std::wstring& name) { return upd_settings::UpdateFolder() + name; }

std::wstring LocalSoftwareUpdatePath() {
  static std::mutex lock;
  static std::wstring path;
  return upd_settings::Once(lock, path, [] {
    return LocalSoftwareUpdatePath(base::system::AppMetaData().ProductName() + L".exe");
  });
}

std::wstring LocalSoftwareUpdateResponsePath() {
  static std::mutex lock;
  static std::wstring path;
  return upd_settings::Once(lock, path, [] {
    return LocalSoftwareUpdatePath(base::system::AppMetaData().ProductName() + L".udr");
  });
}

std::wstring LocalFirmwareFolder() {
  const std::wstring folder = upd_settings::UpdateFolder() + base::system::AppMetaData().ProductName() + L"/";
  upd_settings::MakeFolders(folder);
  return folder;
}

std::wstring LocalFirmwareUpdatePath(const std::wstring& name) { return LocalFirmwareFolder() + name; }

std::wstring LocalFirmwareUpdateResponsePath(const std::wstring& name) { return LocalFirmwareFolder() + name + L".udr"; }

std::wstring LocalFirmwareUpdatePath() {
  static std::mutex lock;
  static std::wstring path;
  return upd_settings::Once(lock, path, [] { return upd_settings::UpdateFolder() + L"Update.RGN"; });
}

void RemoveOldSoftwareUpdate() {
  try {
    RemoveOldSoftwareUpdate(LocalSoftwareUpdatePath());
  } catch (const glo::Exception_t&) {
  }
}
void RemoveOldSoftwareUpdate(const std::wstring& path) { upd_settings::RemoveFile(path); }
void RemoveOldSoftwareUpdateResponse() {
  try {
    RemoveOldSoftwareUpdateResponse(LocalSoftwareUpdateResponsePath());
  } catch (const glo::Exception_t&) {
  }
}
void RemoveOldSoftwareUpdateResponse(const std::wstring& path) { upd_settings::RemoveFile(path); }
void RemoveOldFirmwareUpdateFile(const std::wstring& path) { upd_settings::RemoveFile(path); }
void RemoveOldFirmwareUpdate() {
  try {
    upd_settings::RemoveFile(LocalFirmwareUpdatePath());
  } catch (const glo::Exception_t&) {
  }
}

std::wstring AdjustPartNumber(const std::wstring& partNumber, const std::wstring& ending) {
  if (ending.size() > partNumber.size()) return partNumber + ending;
  return partNumber.substr(0, partNumber.size() - ending.size()) + ending;
}

std::vector<std::wstring> SystemPartNumberEndings() {
  const std::string versionId = win::OsReleaseVersionId();
  size_t digits = 0;
  while (digits < versionId.size() && versionId[digits] >= '0' && versionId[digits] <= '9') ++digits;
  std::vector<std::wstring> endings;
  if (digits == 0 || digits > 2) return endings;
  const int first = std::atoi(versionId.substr(0, digits).c_str());
  for (int k = 0; k < 4 && first - k >= 1; ++k) {
    const int n = first - k;
    endings.push_back((n < 10 ? L"0" : L"") + std::to_wstring(n));
  }
  return endings;
}

std::vector<std::wstring> OSPartNumbers(const std::wstring& partNumber) {
  std::vector<std::wstring> numbers;
  for (const std::wstring& ending : SystemPartNumberEndings()) numbers.push_back(AdjustPartNumber(partNumber, ending));
  return numbers;
}

std::wstring GetEstimatedDownloadTimeString(uint32_t kilobytes, bool fastLine) {
  const double rate = fastLine ? 32768.0 : 4608.0;
  return glo::TimeSpan_t(static_cast<double>(kilobytes) * 1024.0 / rate).Duration(true);
}

bool StartInstaller(const std::wstring& /*path*/) { return false; }

}  // namespace upd
