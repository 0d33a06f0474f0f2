/*
 * Keeps the user's choices of distance, elevation and temperature unit and maps them to entries of
 * one constant converter table. Speed, pace and distance share the distance choice, depth follows
 * elevation, and grade has a single converter. The choices are loaded from the store on
 * construction; later changes are written back and then announced to the observers. Installing an
 * object makes it available both here and through the general unit settings.
 */
#include "MEASUREMENT_UserUnits.h"

#include <vector>

#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_UnitConverterTable.h"

namespace measurement {
namespace measurement_user_units {

// Values are kept in metres, metres per second, seconds per metre, a fraction for grades
// and degrees Celsius; each converter turns them into what the user reads.
struct Converters_t {
  Converters_t() {
    // Leaves `precisionThreshold` at its default of 10, so these converters write one decimal for
    // major values that round to less than 10.
    auto make = [](const wchar_t* major, const wchar_t* minor, double majorPerBase, double minorPerBase,
                   double transition, double offset = 0) {
      UnitConverter_t::Scale_t scale;
      scale.majorPerBase = majorPerBase;
      scale.minorPerBase = minorPerBase;
      scale.majorMinorTransition = transition;
      scale.offset = offset;
      return UnitConverter_t(major, minor, scale);
    };
    const double mile = 1609.344, foot = 0.3048, nauticalMile = 1852;
    // The position in each list is the unit's number, so the order must match the enums: miles,
    // kilometres, nautical miles. Miles take over from feet at a tenth of a mile, 160.9344 m or
    // 528 ft.
    distance = {make(L"mi", L"ft", 1 / mile, 1 / foot, 0.1 * mile), make(L"km", L"m", 0.001, 1, 1000),
                make(L"nm", L"ft", 1 / nauticalMile, 1 / foot, 0.1 * nauticalMile)};
    // Factors turn metres per second into units per hour: 10 m/s is 36 km/h. Both suffixes are
    // alike and the transition is 0, so size does not alter the unit shown.
    speed = {make(L"mph", L"mph", 3600 / mile, 3600 / mile, 0), make(L"km/h", L"km/h", 3.6, 3.6, 0),
             make(L"kn", L"kn", 3600 / nauticalMile, 3600 / nauticalMile, 0)};
    // A pace is held in seconds per distance unit: its text is that duration as m:ss (read
    // as minutes and seconds per unit, hence the "min/" suffix).
    pace = {make(L"min/mi", L"s/mi", mile, mile, 0), make(L"min/km", L"s/km", 1000, 1000, 0),
            make(L"min/nm", L"s/nm", nauticalMile, nauticalMile, 0)};
    elevation = {make(L"ft", L"ft", 1 / foot, 1 / foot, 0), make(L"m", L"m", 1, 1, 0)};
    // The offset is added after the factor: 20 °C is 20 * 1.8 + 32 = 68 °F.
    temperature = {make(L"°F", L"°F", 1.8, 1.8, 0, 32), make(L"°C", L"°C", 1, 1, 0)};
  }
  std::vector<UnitConverter_t> distance, speed, pace, elevation, temperature;
  // Grades are kept as fractions, so 0.05 is shown as 5 percent.
  UnitConverter_t grade{L"%", L"%", UnitConverter_t::Scale_t{100, 100, 0, 10, 0}};
};

// Built once on first use and not changed afterwards, so pointers into its vectors can be handed
// out and stay valid until the program ends.
const Converters_t& Table() {
  static const Converters_t table;
  return table;
}

std::mutex gInstalledLock;
std::shared_ptr<UserUnits_t> gInstalled;

}  // namespace measurement_user_units

using namespace measurement_user_units;

UserUnits_t::UserUnits_t(std::shared_ptr<UnitsStoreIntf_t> store, bool metricSystem) : mStore(std::move(store)) {
  // Takes the stored number if it lies in 0 to count - 1; otherwise the default of the measuring
  // system is used and written back. A stored distance of 3 is therefore replaced. Without a store
  // the default applies and nothing is saved.
  auto load = [this, metricSystem](int32_t& field, const char* key, int32_t count, int32_t metric, int32_t statute) {
    const std::optional<int64_t> stored = mStore ? mStore->Read(key) : std::nullopt;
    if (stored && *stored >= 0 && *stored < count) {
      field = static_cast<int32_t>(*stored);
      return;
    }
    field = metricSystem ? metric : statute;
    if (mStore) mStore->Write(key, field);
  };
  load(mDistance, cDistanceKey, 3, cDistUnitsMetric, cDistUnitsStatute);
  load(mElevation, cElevationKey, 2, cElevationMetres, cElevationFeet);
  load(mTemperature, cTemperatureKey, 2, cTemperatureCelsius, cTemperatureFahrenheit);
}

UserUnits_t::~UserUnits_t() = default;

// The index is not checked here. It stays in range because the constructor and `Change` are what
// set the fields, and both refuse numbers outside the list.
const UnitConverter_t* UserUnits_t::SpeedConverter() const { return &Table().speed[DistUnitsType()]; }
const UnitConverter_t* UserUnits_t::PaceConverter() const { return &Table().pace[DistUnitsType()]; }
const UnitConverter_t* UserUnits_t::ElevationConverter() const { return &Table().elevation[ElevUnitsType()]; }
const UnitConverter_t* UserUnits_t::GradeConverter() const { return &Table().grade; }
const UnitConverter_t* UserUnits_t::TemperatureConverter() const {
  return &Table().temperature[TemperatureUnitsType()];
}
const UnitConverter_t* UserUnits_t::DistanceConverter() const { return &Table().distance[DistUnitsType()]; }
const UnitConverter_t* UserUnits_t::DepthConverter() const {
  // Both unit sets number the statute unit 0 and the metric one 1.
  return &UnitConverterTable().DepthConverter(static_cast<DepthUnits_t>(ElevUnitsType()));
}

DistUnitsTypes_t UserUnits_t::DistUnitsType() const {
  std::lock_guard<std::mutex> lock(mLock);
  return static_cast<DistUnitsTypes_t>(mDistance);
}
ElevationUnits_t UserUnits_t::ElevUnitsType() const {
  std::lock_guard<std::mutex> lock(mLock);
  return static_cast<ElevationUnits_t>(mElevation);
}
TemperatureUnits_t UserUnits_t::TemperatureUnitsType() const {
  std::lock_guard<std::mutex> lock(mLock);
  return static_cast<TemperatureUnits_t>(mTemperature);
}

bool UserUnits_t::DistUnitsType(int32_t value) { return Change(mDistance, value, 3, cDistanceKey); }
bool UserUnits_t::ElevUnitsType(int32_t value) { return Change(mElevation, value, 2, cElevationKey); }
bool UserUnits_t::TemperatureUnitsType(int32_t value) { return Change(mTemperature, value, 2, cTemperatureKey); }

// Shared by the three setters. A number out of range changes nothing and gives false; the current
// number gives true without a write or a notification.
bool UserUnits_t::Change(int32_t& field, int32_t value, int32_t count, const char* key) {
  if (value < 0 || value >= count) return false;
  std::vector<std::function<void()>> observers;
  {
    std::lock_guard<std::mutex> lock(mLock);
    if (field == value) return true;
    field = value;
    if (mStore) mStore->Write(key, value);
    // The callbacks are copied under the lock and run after its release. One that reads a unit
    // takes `mLock` again, which would deadlock if it were still held here.
    for (const auto& entry : mObservers) observers.push_back(entry.second);
  }
  for (const auto& observer : observers) observer();
  return true;
}

void UserUnits_t::AddObserver(const void* observer, std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(mLock);
  // The pointer serves as a key alone and is not dereferenced. Adding the same observer again
  // replaces its callback.
  mObservers[observer] = std::move(callback);
}

void UserUnits_t::RemoveObserver(const void* observer) {
  std::lock_guard<std::mutex> lock(mLock);
  mObservers.erase(observer);
}

void InstallUserUnits(std::shared_ptr<UserUnits_t> units) {
  {
    // The inner block releases this lock before `SetUnits` takes its own, so the two are not held
    // together. A null pointer clears both places.
    std::lock_guard<std::mutex> lock(gInstalledLock);
    gInstalled = units;
  }
  SetUnits(std::move(units));
}

std::shared_ptr<UserUnits_t> UserUnits() {
  std::lock_guard<std::mutex> lock(gInstalledLock);
  return gInstalled;
}

}  // namespace measurement

namespace measurement {

// Depths are measured in the units of heights: feet in the statute set, metres in the
// metric one.
const UnitConverter_t& UnitConverterTable_t::DepthConverter(DepthUnits_t unit) const {
  // `at` checks the range: a unit of 2 throws std::out_of_range, and so does a negative one, which
  // the cast turns into a huge index.
  return measurement_user_units::Table().elevation.at(static_cast<std::size_t>(unit));
}

const UnitConverter_t& UnitConverterTable_t::ElevationConverter(ElevationUnits_t unit) const {
  return measurement_user_units::Table().elevation.at(static_cast<std::size_t>(unit));
}

const UnitConverterTable_t& UnitConverterTable() {
  // The object has no data of its own; its methods read the shared table above.
  static const UnitConverterTable_t table;
  return table;
}

}  // namespace measurement
