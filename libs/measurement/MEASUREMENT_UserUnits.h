// The user's own unit choices: one unit for distance (with speed and pace), one for
// elevation and one for temperature, kept in a settings store and given to the gauges as
// the process-wide units. A change of a choice is stored at once and told to the observers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "MEASUREMENT_Units.h"

namespace measurement {

// The enumeration numbers are the item indexes of the preferences' unit pop-ups.
enum DistUnitsTypes_t : int32_t { cDistUnitsStatute = 0, cDistUnitsMetric = 1, cDistUnitsNautical = 2 };
enum ElevationUnits_t : int32_t { cElevationFeet = 0, cElevationMetres = 1 };
enum TemperatureUnits_t : int32_t { cTemperatureFahrenheit = 0, cTemperatureCelsius = 1 };

// Where the choices are kept between runs (the program's settings; tests keep them in memory).
class UnitsStoreIntf_t {
 public:
  virtual ~UnitsStoreIntf_t() = default;
  virtual std::optional<int64_t> Read(const std::string& key) const = 0;
  virtual void Write(const std::string& key, int64_t value) = 0;
};

class UserUnits_t : public UnitsIntf_t {
 public:
  // Settings keys of the three choices.
  static constexpr char cDistanceKey[] = "DistanceUnits";
  static constexpr char cElevationKey[] = "ElevationUnits";
  static constexpr char cTemperatureKey[] = "TemperatureUnits";

  // Reads the choices from the store. A choice the store lacks (first start) or holds out
  // of range is taken from the unit set of the locale's measurement system (metric or
  // statute) and stored.
  UserUnits_t(std::shared_ptr<UnitsStoreIntf_t> store, bool metricSystem);
  ~UserUnits_t() override;

  const UnitConverter_t* SpeedConverter() const override;
  const UnitConverter_t* PaceConverter() const override;
  const UnitConverter_t* ElevationConverter() const override;
  const UnitConverter_t* GradeConverter() const override;
  const UnitConverter_t* TemperatureConverter() const override;
  const UnitConverter_t* DistanceConverter() const override;
  const UnitConverter_t* DepthConverter() const override;

  // The current choices as their enumeration numbers.
  DistUnitsTypes_t DistUnitsType() const;
  ElevationUnits_t ElevUnitsType() const;
  TemperatureUnits_t TemperatureUnitsType() const;
  // Store a new choice and, when it differs from the stored one, tell the observers.
  // A value outside the enumeration is refused (false) and changes nothing.
  bool DistUnitsType(int32_t value);
  bool ElevUnitsType(int32_t value);
  bool TemperatureUnitsType(int32_t value);

  // Observers are called on the thread that changed a choice, after the change.
  void AddObserver(const void* observer, std::function<void()> callback);
  void RemoveObserver(const void* observer);

 private:
  bool Change(int32_t& field, int32_t value, int32_t count, const char* key);

  std::shared_ptr<UnitsStoreIntf_t> mStore;
  mutable std::mutex mLock;
  int32_t mDistance = cDistUnitsMetric;
  int32_t mElevation = cElevationMetres;
  int32_t mTemperature = cTemperatureCelsius;
  std::map<const void*, std::function<void()>> mObservers;
};

// Installs the user's units as the process-wide units (Units()) and keeps them for
// UserUnits(); nullptr removes both.
void InstallUserUnits(std::shared_ptr<UserUnits_t> units);
// The installed user units; null before InstallUserUnits.
std::shared_ptr<UserUnits_t> UserUnits();

}  // namespace measurement
