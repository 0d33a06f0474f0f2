// A storage segment of a track: an ordered list of trackpoints and the statistics of the
// whole list, kept current on every change (incrementally at either end, recomputed after
// any other edit).
//
// The statistics of a run are a fold of leg statistics (two consecutive points). Every leg
// counts both of its ends in the heart-rate, cadence, pressure and power sums, so inner
// points count twice and the averages are averages over leg ends. Where the degenerate leg
// (p, p) sits depends on how the statistics came about: push_back includes that of the
// first point, push_front that of the point pushed first, a recomputation that of the last
// point. Gauges and views show exactly these averages.
//
// Every change of the points through this class gives the segment a new version number,
// unique in the process (a copy keeps the number of its source, whose points it
// shares), so that results computed from the points can be kept elsewhere and
// recognised as still valid. Points changed in place through the iterators must be
// followed by RecalcStats, which renews the statistics and the version.
//
// Beside the statistics the segment keeps the profile of its points (leg lengths and
// altitudes) for the ascent and descent, which walk the track's profile again whenever
// their batch boundaries move; it is kept with the version it belongs to.
#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <vector>

#include "GDB_Trackpoint.h"
#include "GEO_Box.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace gdb {

class TrackSegment_t {
 public:
  using Points_t = std::list<Trackpoint_t>;
  using iterator = Points_t::iterator;
  using const_iterator = Points_t::const_iterator;

  // Speeds in metres per second, distances and altitudes in metres, spans in seconds.
  // A maximum and its minimum are set together; a sum and its count are set together
  // with the extremes of the same quantity; a set count is never 0.
  class Stats_t {
   public:
    // Empty statistics: no box, nothing counted, every optional unset.
    Stats_t() = default;
    // The statistics of the leg from a to the following point b (a and b may be the same
    // point).
    Stats_t(Trackpoint_t const& a, Trackpoint_t const& b);

    // Merges the statistics of the run that directly follows this one; the first and
    // last points stay as they are.
    Stats_t& operator+=(Stats_t const& other);
    // Appends a following run (the merge, then the ends).
    void add_back(Stats_t const& other);
    // Prepends a preceding run.
    void add_front(Stats_t const& other);

    // Distance over elapsed time, when the elapsed time is set and not 0.
    glo::Optional_t<double> AverageSpeed() const;
    // Distance (stopped legs included) over moving time, when that is set and not 0.
    glo::Optional_t<double> MovingSpeed() const;
    // Altitude change from the first to the last point over the distance, a ratio, when
    // both ends have an altitude and the distance is at least 3 metres.
    glo::Optional_t<double> Grade() const;
    // The enclosed area in square metres (the run closed from its last point back to the
    // first), scaled as an equirectangular projection at the box's middle latitude.
    double Area() const;
    // Sum over count, rounded down.
    glo::Optional_t<double> AverageHeartRate() const;
    glo::Optional_t<double> AverageCadence() const;
    glo::Optional_t<double> AverageAmbientPressure() const;
    glo::Optional_t<double> AverageBarometricPressure() const;
    // Sum over count, rounded down.
    glo::Optional_t<double> AveragePower() const;

    // Empty for empty statistics.
    geo::Box_t Box;
    double Distance = 0.0;
    unsigned long long PointCount = 0;
    glo::Optional_t<glo::TimeSpan_t> ElapsedTime;
    glo::Optional_t<glo::TimeSpan_t> MovingTime;
    glo::Optional_t<glo::TimeSpan_t> StoppedTime;
    glo::Optional_t<double> MaxSpeed;
    glo::Optional_t<double> MinSpeed;
    glo::Optional_t<double> MaxSpeed3D;
    glo::Optional_t<double> MinSpeed3D;
    glo::Optional_t<double> MaxAltitude;
    glo::Optional_t<double> MinAltitude;
    glo::Optional_t<unsigned long long> HeartRateSum;
    glo::Optional_t<unsigned int> HeartRateCount;
    glo::Optional_t<unsigned char> MaxHeartRate;
    glo::Optional_t<unsigned char> MinHeartRate;
    glo::Optional_t<unsigned long long> CadenceSum;
    glo::Optional_t<unsigned int> CadenceCount;
    glo::Optional_t<unsigned char> MaxCadence;
    glo::Optional_t<unsigned char> MinCadence;
    glo::Optional_t<Trackpoint_t> FirstPoint;
    glo::Optional_t<Trackpoint_t> LastPoint;
    glo::Optional_t<double> AmbientPressureSum;
    glo::Optional_t<unsigned int> AmbientPressureCount;
    glo::Optional_t<double> MaxAmbientPressure;
    glo::Optional_t<double> MinAmbientPressure;
    glo::Optional_t<double> BarometricPressureSum;
    glo::Optional_t<unsigned int> BarometricPressureCount;
    glo::Optional_t<double> MaxBarometricPressure;
    glo::Optional_t<double> MinBarometricPressure;
    glo::Optional_t<double> MaxGrade;
    glo::Optional_t<double> MinGrade;
    glo::Optional_t<double> GradeSum;
    glo::Optional_t<unsigned int> GradeCount;
    glo::Optional_t<double> MinTemperature;
    glo::Optional_t<double> MaxTemperature;
    glo::Optional_t<double> MinAmbientTemperature;
    glo::Optional_t<double> MaxAmbientTemperature;
    glo::Optional_t<double> MinWaterTemperature;
    glo::Optional_t<double> MaxWaterTemperature;
    glo::Optional_t<unsigned short> MaxPower;
    glo::Optional_t<unsigned short> MinPower;
    glo::Optional_t<unsigned int> PowerSum;
    glo::Optional_t<unsigned int> PowerCount;
    // Running shoelace sum of the run's edges (longitude as x, latitude as y).
    double AreaSum = 0.0;

   private:
    // Everything of the merge but the joining edge and the end points.
    void Merge(Stats_t const& other);
  };

  TrackSegment_t() = default;
  explicit TrackSegment_t(Trackpoint_t const& point);
  // Copies the points of a range of any trackpoint iterators and computes the statistics.
  template <class It>
  TrackSegment_t(It first, It last) : mPoints(first, last) {
    RecalcStats();
  }

  Points_t const& points() const { return mPoints; }
  // Computed again on the first call after an erasure (erasing is frequent while a track
  // is thinned; the statistics are read far less often).
  Stats_t const& stats() const {
    if (mStatsStale) {
      mStats = CalcAllStats();
      mStatsStale = false;
    }
    return mStats;
  }
  // What the ascent and descent read of the stored points: the lengths in metres of the
  // legs between consecutive points (geo::Distance, as the statistics of each leg measure
  // it; the leg ending at point i is Legs[i - 1]) and each point's altitude (Altitudes[i],
  // meaningful where AltitudeKnown[i] is 1). Computed on the first call after a change,
  // unless a recomputation of the statistics or push_back left it current.
  struct Profile_t {
    std::vector<double> Legs;
    std::vector<double> Altitudes;
    std::vector<uint8_t> AltitudeKnown;
    // The points whose AltitudeKnown is 0 (readers skip the flags when there are none).
    std::size_t UnknownAltitudes = 0;
  };
  Profile_t const& Profile() const;
  // Whether Profile() has nothing to compute (it then only reads, and may be called on
  // several threads at once).
  bool ProfileCurrent() const { return mProfileVersion != 0 && mProfileVersion == mVersion; }
  const_iterator begin() const { return mPoints.begin(); }
  const_iterator end() const { return mPoints.end(); }
  iterator begin() { return mPoints.begin(); }
  iterator end() { return mPoints.end(); }
  bool empty() const { return mPoints.empty(); }
  std::size_t size() const { return mPoints.size(); }

  void push_back(Trackpoint_t const& point);
  void push_front(Trackpoint_t const& point);
  // Inserts before the position; returns the new point's iterator.
  iterator insert(iterator position, Trackpoint_t const& point);
  // Erases the one point (nothing for the end position); returns the following position.
  iterator erase(iterator position);
  // Erases [first, last) when it is not empty; returns last.
  iterator erase(iterator first, iterator last);
  // Moves the points [first, last) of other before the position.
  void splice(iterator position, TrackSegment_t& other, iterator first, iterator last);
  // Removes the first point (nothing for an empty segment).
  void pop_front();

  void RecalcStats();
  // The version of the points (see above); 0 for a segment that never held a point.
  uint64_t Version() const { return mVersion; }

  // The kinds of optional values that occur among the points, as bits.
  enum ValueKind_t : uint16_t {
    kDepth = 1,
    kAltitude = 2,
    kTime = 4,
    kTemperature = 8,  // the device's, the air's or the water's
    kHeartRate = 16,
    kCadence = 32,
    kAmbientPressure = 64,
    kBarometricPressure = 128,
  };
  static uint16_t ValueKinds(Trackpoint_t const& point);
  // Of all points, and of all but the first (a segment led by an overlap copy); kept
  // until the next change.
  uint16_t ValueKinds(bool withFirst) const;

  // The legs from each point of [first, last) to its successor (the last point of the
  // segment makes the leg to itself); when last is not the end, the point last counts too.
  Stats_t CalcStats(const_iterator first, const_iterator last) const;
  // The statistics of the points [first, last).
  Stats_t Stats(const_iterator first, const_iterator last) const;

  // Same number of points, each pair equal by Trackpoint_t::operator==.
  bool equal(TrackSegment_t const& other) const;
  // Same number of points, each pair equal by Trackpoint_t::FuzzyEquals.
  bool FuzzyEquals(TrackSegment_t const& other) const;

 private:
  // A new version after a change of the points.
  void Changed();
  // CalcStats of the whole list; keeps the profile (with the leg lengths it measured) for
  // the current version.
  Stats_t CalcAllStats() const;
  // Starts the profile of the current version afresh, room for the points reserved.
  void StartProfile() const;
  // Appends a point's altitude to the profile.
  void AddProfileAltitude(Trackpoint_t const& point) const;

  Points_t mPoints;
  mutable Stats_t mStats;
  mutable bool mStatsStale = false;
  uint64_t mVersion = 0;
  mutable bool mKindsValid = false;
  mutable uint16_t mKindsAll = 0;
  mutable uint16_t mKindsAfterFirst = 0;
  // The profile and the version it belongs to (0: none).
  mutable Profile_t mProfile;
  mutable uint64_t mProfileVersion = 0;
};

// The speed of the leg from a to b over the absolute time between them (great-circle
// distance); unset when a time is missing or both are equal.
glo::Optional_t<double> LegSpeed(Trackpoint_t const& a, Trackpoint_t const& b);

}  // namespace gdb
