// The local side of the update client: its settings record, the settings that place the
// update service's servlets and server, whether a program or a device check is due, the
// folder of downloaded update files and saved answers, the part-number helpers and the
// estimated download time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_Time.h"
#include "WIN_Error.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace upd {

// A local update file or folder could not be made.
class UpdateFailure_t : public win::Error_t {
 public:
  UpdateFailure_t(const char* file, uint16_t line);
};

// The update client's settings under the program's settings key.
class Registry_t {
 public:
  Registry_t();
  // The same on another key (tests).
  explicit Registry_t(const win::RegKey_t& key);

  // The program's last check: the value read when the record was made or stored since.
  glo::Optional_t<glo::Time_t> GetLastCheckForUpdate() const;
  // Stores the current time (or `now`); a failed write keeps it in the record only.
  void SetLastCheckForUpdate();
  void SetLastCheckForUpdate(const glo::Time_t& now);
  // A unit's last check, read from the store on every call; unset when none is stored.
  glo::Optional_t<glo::Time_t> GetLastCheckForDeviceUpdate(uint32_t unitId) const;
  // Stores the current time (or `now`) for the unit; a failed write is lost.
  void SetLastCheckForDeviceUpdate(uint32_t unitId);
  void SetLastCheckForDeviceUpdate(uint32_t unitId, const glo::Time_t& now);

  win::RegValue_t<std::wstring> mHideBetaDialogVersion;
  win::RegValue_t<unsigned int> mDaysBetweenUpdateChecks;
  glo::Optional_t<glo::Time_t> mLastCheckForUpdate;
  win::RegValue_t<unsigned int> mDaysBetweenDeviceUpdateChecks;
  win::ConstRegValue_t<bool> mDBU;
  win::RegValue_t<bool> mHavePromptedForUpdate;
  win::RegKey_t mDevices;

 private:
  win::RegKey_t mKey;
};

// The process-wide record, made on first use over win::SettingsKey().
Registry_t& Registry();

bool IsTimeForSoftwareUpdate();
bool IsTimeForDeviceSoftwareUpdate(uint32_t unitId);

namespace detail {
// The schedule rule: due when nothing is stored, else unless days × 86400 seconds is
// greater than now − last check.
bool IsDue(const glo::Optional_t<glo::Time_t>& lastCheck, unsigned int days, const glo::Time_t& now);
}  // namespace detail

// Servlet settings of the maker's local-machine key, read on every call: "UpdateUrlPath"
// ("support/"), "UpdatePCUpdateServletName" ("PCSoftwareUpdate.jsp") and
// "WebFetcherServletName" ("WFSoftwareUpdate.jsp").
std::wstring FilePath();
std::wstring PCUpdateServletName();
std::wstring WebFetcherServletName();
// The update web server of the same key: "UpdateWebServer" (the maker's web host) and
// "UpdateServerPort" (443: the service is reached over https unless a port is stored).
std::wstring UpdateWebServer();
int UpdateServerPort();

// Files and folders below "<user's temporary folder>/Talvex Software Updates/"; each call
// makes the folder it names (UpdateFailure_t when it cannot).
std::wstring LocalSoftwareUpdatePath(const std::wstring& name);
std::wstring LocalSoftwareUpdatePath();
std::wstring LocalSoftwareUpdateResponsePath();
std::wstring LocalFirmwareFolder();
std::wstring LocalFirmwareUpdatePath(const std::wstring& name);
std::wstring LocalFirmwareUpdateResponsePath(const std::wstring& name);
std::wstring LocalFirmwareUpdatePath();

// Each deletes the file at its path when one exists; nothing ever leaves them.
void RemoveOldSoftwareUpdate();
void RemoveOldSoftwareUpdate(const std::wstring& path);
void RemoveOldSoftwareUpdateResponse();
void RemoveOldSoftwareUpdateResponse(const std::wstring& path);
void RemoveOldFirmwareUpdateFile(const std::wstring& path);
void RemoveOldFirmwareUpdate();

// The part number without its last ending.size() characters, followed by the ending.
std::wstring AdjustPartNumber(const std::wstring& partNumber, const std::wstring& ending);
// The two-digit endings of the part numbers that fit the running system, newest first:
// the first number n of the distribution's release ("VERSION_ID"), then n − 1, down to
// four entries and never below 1 ("12" gives 12, 11, 10, 09; "3" gives 03, 02, 01); none
// when the release names no number.
std::vector<std::wstring> SystemPartNumberEndings();
// The part number adjusted with each of SystemPartNumberEndings(), in that order.
std::vector<std::wstring> OSPartNumbers(const std::wstring& partNumber);

// kilobytes × 1024 ÷ (32768 bytes/s on the fast line, else 4608) as a duration text.
std::wstring GetEstimatedDownloadTimeString(uint32_t kilobytes, bool fastLine);

// Starts nothing: the application update controller hands packages over itself.
bool StartInstaller(const std::wstring& path);

}  // namespace upd
