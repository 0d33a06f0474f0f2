// Laps of an activity: a lap list of one lap type, held as an extension of a track.
#pragma once

#include <memory>
#include <vector>

#include "BASE_Extensions.h"

namespace telemetry {

// The kind of a lap list: 0 for laps read from an activity file, 1 for laps found by
// automatic lap detection.
using LapType_t = unsigned int;

class LapIntf_t {
 public:
  virtual ~LapIntf_t() = default;
  // Seconds since 1970-01-01 UTC, on the time scale of the track times.
  virtual double StartTime() const = 0;
  virtual double EndTime() const = 0;
  virtual std::unique_ptr<LapIntf_t> Clone() const = 0;
};

class Lap_t : public LapIntf_t {
 public:
  Lap_t(double const& start, double const& end) : mStart(start), mEnd(end) {}
  double StartTime() const override { return mStart; }
  double EndTime() const override { return mEnd; }
  std::unique_ptr<LapIntf_t> Clone() const override { return std::make_unique<Lap_t>(*this); }

 private:
  double mStart;
  double mEnd;
};

class LapsData_t : public base::containers::Extension_t {
 public:
  using Laps_t = std::vector<std::unique_ptr<LapIntf_t>>;

  static const char* ExtensionId() { return "2B134619-DC54-49E4-983F-967BE9F9C7AE"; }

  // An empty list of laps of the type (the extension sets make their records with no
  // argument).
  explicit LapsData_t(LapType_t lapType = 0) : mLapType(lapType) {}
  // Copies the lap type and every lap.
  LapsData_t(LapsData_t const& other);
  LapsData_t& operator=(LapsData_t const&) = delete;

  std::shared_ptr<base::containers::Extension_t> Clone() const override;
  bool IsSerializable() const override { return false; }

  // Appends a copy of the lap; no sorting, no duplicate check.
  virtual void AddLap(LapIntf_t const& lap);
  virtual Laps_t const& Laps() const { return mLaps; }
  virtual LapType_t LapType() const { return mLapType; }

 private:
  LapType_t mLapType;
  Laps_t mLaps;
};

}  // namespace telemetry
