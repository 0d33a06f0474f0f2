// Facts about the machine and the operating system for error and usage reports: the
// system version tests, processor and memory counts, the machine model, the power source
// and the two one-line descriptions of system and processor.
#pragma once

#include <cstdint>
#include <string>

namespace win {

// The version tests of the older desktop releases. Every supported system is newer than
// all of them, so each answers true.
bool OsVersionIsLeopardOrGreater();
bool OsVersionIsSnowLeopardOrGreater();
bool OsVersionIsLionOrGreater();
bool OsVersionIsMountainLionOrGreater();
bool OsVersionIsMavericksOrGreater();
// Makes OsVersionIsMountainLionOrGreater() answer false (true again when called with
// false), so that tests reach the code kept for the older systems.
void SetOsVersionOlderThanMountainLionForTesting(bool older);

// The distribution's release number, "VERSION_ID" of /etc/os-release ("12", "22.04"),
// read once per process; empty when there is none. The setter replaces it for later calls
// (tests stand in another release with it).
std::string OsReleaseVersionId();
void SetOsReleaseVersionIdForTesting(const std::string& versionId);

// True when the running kernel is a 64-bit one; false when that cannot be read.
bool Is64bitKernel();
// The logical processors; 1 when they cannot be counted.
unsigned int NumberOfProcessors();
// The physical cores; 1 when they cannot be counted.
unsigned int NumberOfPhysicalProcessors();
// The nominal processor clock in GHz; 0 when it cannot be read.
float ProcessorSpeedInGHz();
// The installed memory in kilobytes; 0 when it cannot be read.
uint64_t RamSizeKilobytes();
// The processor's brand text; empty when it cannot be read.
std::wstring ProcessorType();
// The machine's model name (UTF-8); empty when it cannot be read.
std::string MachineModel();

// "<system name> <major>.<minor>.<patch> kernel <kernel type> <kernel release>".
std::wstring OsStr();
// "<machine> <model> <architecture><processor count> CPU(s)": there is no blank between
// the architecture and the count.
std::wstring ProcessorStr();

// True when at least one power source of the system runs on battery power.
bool LaptopIsRunningOnBattery();

// The one-line log call of the libraries: "Log: <text>" on the console (standard error),
// and "Log: <text>" and a line feed in the process-wide debug log.
void Log(const std::wstring& text);
void Log(const std::string& text);

// The call stack of the calling thread as text.
std::wstring StackTrace();

namespace detail {
// The readers behind the facts above, over texts and folders that tests can supply.
// The value of the first "key : value" line of /proc/cpuinfo-style text with that key.
std::string CpuInfoValue(const std::string& cpuInfo, const std::string& key);
// MemTotal of /proc/meminfo-style text, in kilobytes; 0 when absent.
uint64_t MemTotalKilobytes(const std::string& memInfo);
// Distinct (package, core) pairs under a /sys/devices/system/cpu-style folder; 0 when none.
unsigned int CountPhysicalCores(const std::string& cpuFolder);
// The clock in hertz from a cpufreq folder (base_frequency, else cpuinfo_max_freq, both in
// kHz), else from "cpu MHz" of the cpuinfo text; 0 when neither holds one.
uint64_t ProcessorHertz(const std::string& cpufreqFolder, const std::string& cpuInfo);
// True when a battery or UPS under a /sys/class/power_supply-style folder discharges.
bool AnyPowerSourceOnBattery(const std::string& powerSupplyFolder);
// "<major>.<minor>.<patch>" of a VERSION_ID text such as "12" or "22.04".
std::string ThreePartVersion(const std::string& versionId);
}  // namespace detail

}  // namespace win
