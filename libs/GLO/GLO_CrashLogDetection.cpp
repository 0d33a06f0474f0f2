#include "GLO_CrashLogDetection.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "GLO_CrashHandler.h"
#include "WIN_SystemInfo.h"

namespace err {

namespace glo_crash_log_detection {

namespace fs = std::filesystem;

// The newest "<program>_*.crash" file's name (by modification time, then by name, whose
// UTC time part sorts the same way); empty when there is none.
std::string NewestCrashFile(const std::string& folder, const std::string& programName) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return {};
  const std::string prefix = programName + "_";
  const std::string suffix = ".crash";
  std::string newest;
  fs::file_time_type newestTime{};
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::error_code fileError;
    if (!it->is_regular_file(fileError)) continue;
    const fs::file_time_type time = it->last_write_time(fileError);
    if (fileError) continue;
    if (newest.empty() || time > newestTime || (time == newestTime && name > newest)) {
      newest = name;
      newestTime = time;
    }
  }
  return newest;
}

}  // namespace glo_crash_log_detection

bool DetectCrashLogAtStart(const std::string& programName, const std::string& recordFile,
                           const std::string& crashFolder) {
  namespace detail = glo_crash_log_detection;
  const std::string folder = crashFolder.empty() ? glo::CrashReportFolder() : crashFolder;
  const std::string newest = detail::NewestCrashFile(folder, programName);
  if (newest.empty()) return false;
  std::string recorded;
  {
    std::ifstream in(recordFile);
    if (in) std::getline(in, recorded);
  }
  if (recorded == newest) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(recordFile).parent_path(), error);
  std::ofstream out(recordFile, std::ios::trunc);
  out << newest << '\n';
  if (!out.flush()) win::Log("WARNING: could not record the crash log " + newest + " in " + recordFile);
  return true;
}

}  // namespace err
