#include "WIN_SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "BASE_StackTrace.h"
#include "BASE_Utf.h"

namespace win {

namespace {

namespace fs = std::filesystem;

// The whole of a small text file; empty when it cannot be read.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Trim(std::string text) {
  // Firmware fields end in line feeds and sometimes in NULs (device-tree texts).
  while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '\0'))
    text.pop_back();
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// The first line of a sysfs attribute, trimmed.
std::string ReadAttribute(const std::string& path) { return Trim(ReadText(path)); }

bool ReadUnsigned(const std::string& path, uint64_t& value) {
  const std::string text = ReadAttribute(path);
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  return true;
}

bool Uname(utsname& names) { return uname(&names) == 0; }

// A value of /etc/os-release ("KEY=value" lines, the value perhaps quoted).
std::string OsReleaseValue(const std::string& key) {
  std::istringstream in(ReadText("/etc/os-release"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string value = Trim(line.substr(key.size() + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::string();
}

}  // namespace

bool OsVersionIsLeopardOrGreater() { return true; }
bool OsVersionIsSnowLeopardOrGreater() { return true; }
bool OsVersionIsLionOrGreater() { return true; }
namespace win_system_info {
std::atomic<bool> gOlderThanMountainLion{false};
}
bool OsVersionIsMountainLionOrGreater() { return !win_system_info::gOlderThanMountainLion.load(); }
void SetOsVersionOlderThanMountainLionForTesting(bool older) { win_system_info::gOlderThanMountainLion = older; }
bool OsVersionIsMavericksOrGreater() { return true; }

namespace win_system_info {
std::mutex gVersionIdLock;
std::optional<std::string> gVersionId;
}  // namespace win_system_info

std::string OsReleaseVersionId() {
  std::lock_guard<std::mutex> guard(win_system_info::gVersionIdLock);
  if (!win_system_info::gVersionId) win_system_info::gVersionId = OsReleaseValue("VERSION_ID");
  return *win_system_info::gVersionId;
}

void SetOsReleaseVersionIdForTesting(const std::string& versionId) {
  std::lock_guard<std::mutex> guard(win_system_info::gVersionIdLock);
  win_system_info::gVersionId = versionId;
}

namespace detail {

std::string CpuInfoValue(const std::string& cpuInfo, const std::string& key) {
  std::istringstream in(cpuInfo);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (Trim(line.substr(0, colon)) == key) return Trim(line.substr(colon + 1));
  }
  return std::string();
}

uint64_t MemTotalKilobytes(const std::string& memInfo) {
  const std::string value = CpuInfoValue(memInfo, "MemTotal");  // "16314868 kB"
  if (value.empty() || !std::isdigit(static_cast<unsigned char>(value[0]))) return 0;
  return std::strtoull(value.c_str(), nullptr, 10);
}

unsigned int CountPhysicalCores(const std::string& cpuFolder) {
  std::set<std::pair<uint64_t, uint64_t>> cores;
  std::error_code ec;
  for (fs::directory_iterator it(cpuFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 4 || name.compare(0, 3, "cpu") != 0 ||
        name.find_first_not_of("0123456789", 3) != std::string::npos)
      continue;
    uint64_t package = 0;
    uint64_t core = 0;
    const std::string topology = it->path().string() + "/topology/";
    if (!ReadUnsigned(topology + "physical_package_id", package) || !ReadUnsigned(topology + "core_id", core))
      continue;
    cores.emplace(package, core);
  }
  return static_cast<unsigned int>(cores.size());
}

uint64_t ProcessorHertz(const std::string& cpufreqFolder, const std::string& cpuInfo) {
  uint64_t kiloHertz = 0;
  if ((ReadUnsigned(cpufreqFolder + "/base_frequency", kiloHertz) ||
       ReadUnsigned(cpufreqFolder + "/cpuinfo_max_freq", kiloHertz)) &&
      kiloHertz > 0)
    return kiloHertz * 1000;
  const std::string megaHertz = CpuInfoValue(cpuInfo, "cpu MHz");
  if (megaHertz.empty()) return 0;
  std::istringstream in(megaHertz);
  in.imbue(std::locale::classic());
  double value = 0;
  if (!(in >> value) || value <= 0) return 0;
  return static_cast<uint64_t>(value * 1e6 + 0.5);
}

bool AnyPowerSourceOnBattery(const std::string& powerSupplyFolder) {
  std::error_code ec;
  for (fs::directory_iterator it(powerSupplyFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string folder = it->path().string() + "/";
    const std::string type = ReadAttribute(folder + "type");
    if (type != "Battery" && type != "UPS") continue;
    // Batteries of attached devices (mice, headsets) do not power the machine.
    if (ReadAttribute(folder + "scope") == "Device") continue;
    if (ReadAttribute(folder + "status") == "Discharging") return true;
  }
  return false;
}

std::string ThreePartVersion(const std::string& versionId) {
  unsigned long parts[3] = {0, 0, 0};
  size_t pos = 0;
  for (int i = 0; i < 3 && pos < versionId.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(versionId[pos]))) break;
    size_t used = 0;
    parts[i] = std::stoul(versionId.substr(pos), &used);
    pos += used;
    if (pos >= versionId.size() || versionId[pos] != '.') break;
    ++pos;
  }
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

}  // namespace detail

bool Is64bitKernel() {
  utsname names{};
  if (!Uname(names)) return false;
  const std::string machine = names.machine;
  return machine.find("64") != std::string::npos;
}

unsigned int NumberOfProcessors() {
  const long count = sysconf(_SC_NPROCESSORS_CONF);
  return count > 0 ? static_cast<unsigned int>(count) : 1;
}

unsigned int NumberOfPhysicalProcessors() {
  const unsigned int count = detail::CountPhysicalCores("/sys/devices/system/cpu");
  return count > 0 ? count : 1;
}

float ProcessorSpeedInGHz() {
  const uint64_t hertz = detail::ProcessorHertz("/sys/devices/system/cpu/cpu0/cpufreq", ReadText("/proc/cpuinfo"));
  return static_cast<float>(hertz) / 1000000000.0f;
}

uint64_t RamSizeKilobytes() { return detail::MemTotalKilobytes(ReadText("/proc/meminfo")); }

std::wstring ProcessorType() {
  const std::string cpuInfo = ReadText("/proc/cpuinfo");
  // x86 names the brand "model name"; other architectures use one of the others.
  for (const char* key : {"model name", "Processor", "cpu model", "cpu"}) {
    const std::string value = detail::CpuInfoValue(cpuInfo, key);
    if (!value.empty()) return base::string::FromUtf8(value);
  }
  return std::wstring();
}

std::string MachineModel() {
  std::string model = ReadAttribute("/sys/class/dmi/id/product_name");
  if (model.empty()) model = ReadAttribute("/proc/device-tree/model");
  return model;
}

std::wstring OsStr() {
  std::string name = OsReleaseValue("NAME");
  if (name.empty()) name = "Linux";
  std::string text = name + " " + detail::ThreePartVersion(OsReleaseValue("VERSION_ID")) + " kernel ";
  utsname names{};
  if (Uname(names)) text += std::string(names.sysname) + " " + names.release;
  else text += " ";
  return base::string::FromUtf8(text);
}

std::wstring ProcessorStr() {
  utsname names{};
  const std::string machine = Uname(names) ? names.machine : "";
  const std::string text =
      machine + " " + MachineModel() + " " + machine + std::to_string(NumberOfProcessors()) + " CPU(s)";
  return base::string::FromUtf8(text);
}

bool LaptopIsRunningOnBattery() { return detail::AnyPowerSourceOnBattery("/sys/class/power_supply"); }

std::wstring StackTrace() { return base::thread::StackTrace(); }

}  // namespace win
