// A track: an ordered series of timed trackpoints with display attributes, links, a
// cached summary, optional statistics reported by the recording device, a starting line,
// a sonar file, a video time index and item extensions.
//
// Storage. The points are kept in a list of storage segments (gdb::TrackSegment_t) of at
// most 100 points, each with its own running statistics, so that the statistics of any
// range only walk the partial segments at its ends. The first storage segment holds
// points 1 to at most 100. Every later one begins either with an overlap copy (a copy of
// the last point of the segment before it, NewSegment cleared), so that its statistics
// run on without a gap, or with a point whose NewSegment is set, which starts a new
// recording segment. The first point of a storage segment after the first is an overlap
// copy exactly when its NewSegment is clear. Every traversal (iterators, distance,
// indexing, the display line, counting) skips the overlap copies and nothing else; to
// callers a track is one sequence of points.
//
// Caches. SummaryValid covers Bounds, Area, AverageSpeed, TotalElapsedTime, Distance,
// PointCount, StartTime, Ascent and Descent; StatsValid covers the whole-track
// statistics; MetaDataValid covers the eight has-any flags; the display lines are built
// on demand and emptied whenever positions change. Beside them the track keeps, for the
// per-frame searches, a time index (GDB_TrackTimeIndex.h) that an edit inside storage
// segments brings up to date and any other change of the storage segments drops, the
// ascent and descent per batch of points (GDB_AscentBatches.h), which recognises
// unchanged batches by the versions of their storage segments and keeps where each
// storage segment starts, told of each edit as the fold is, and the whole-track fold
// of the storage segments' statistics in groups (GDB_TrackFold.h), told by each edit
// which storage segments it changed, so that an edit of one point refolds one group. RecalcStats takes the ascent and descent as due and computes them when they are
// first asked for (Ascent, Descent, Write): an insertion or erasure moves the batches
// after it, and a run of edits pays for that once. Even the const operations refresh
// these caches and load the points from the side file, so a track is used by one thread
// at a time.
//
// A track read from a file-backed document leaves its points in a side file until they
// are first touched (LazyLoadSegments); every operation that touches points loads them
// first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "GDB_Color.h"
#include "GDB_DeviceTrackStats.h"
#include "GDB_Extensions.h"
#include "GDB_Links.h"
#include "GDB_TrackLine.h"
#include "GDB_TrackSegment.h"
#include "GDB_Trackpoint.h"
#include "GEO_Box.h"
#include "GEO_Semidiff.h"
#include "GEO_Vector.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace thr {
class CancelRequested_t;
class Progress_t;
}  // namespace thr

namespace geo {
struct Circle_t;
}  // namespace geo

namespace gdb {

class AscentBatches_t;
struct Track100to143_t;
class TrackFilterIntf_t;
class TrackFold_t;
class TrackTimeIndex_t;

// Elevations and depths by position, supplied by the caller of SetTrackToMapElevation
// (for instance from map data).
class HeightIntf_t {
 public:
  virtual ~HeightIntf_t() = default;
  // Metres, unset when unknown at the position.
  virtual glo::Optional_t<double> Elevation(geo::Position_t const& position) = 0;
  virtual glo::Optional_t<double> Depth(geo::Position_t const& position) = 0;
};

class Track_t {
  template <bool IsConst>
  class Iterator_t;

 public:
  using Position_t = geo::Position_t;
  using Circle_t = geo::Circle_t;
  using Segments_t = std::list<TrackSegment_t>;
  using StartingLine_t = std::pair<Position_t, Position_t>;
  using iterator = Iterator_t<false>;
  using const_iterator = Iterator_t<true>;

  // An entry of the video time index (kept for the GPX layer; not part of the record).
  struct MovieTimeIndex_t {
    uint32_t MovieTime = 0;
    glo::Optional_t<uint32_t> TrackTime;
    uint32_t TrackSegmentIndex = 0;
  };

  // What a circle search found: a point inside the circle, or the start or the end of a
  // leg that passes through it.
  enum TrackSelection { PointInCircle = 0, LegStart = 1, LegEnd = 2 };

  // The largest number of points of a storage segment as built by push_back and DeFrag.
  static constexpr std::size_t mcSegmentSize = 100;

  // ---- Construction, copying, comparison ----

  // Every field at its default, a NullFilter_t as the filter.
  Track_t();
  // Copies every field; the filter is cloned (and restarted, see TrackFilterIntf_t). The
  // statistics are copied only when the source's are valid.
  Track_t(Track_t const& other);
  // As the copy, but the storage segments change hands instead of being copied; the other
  // track is left empty, as a new one.
  Track_t(Track_t&& other);
  Track_t& operator=(Track_t const& other);
  ~Track_t();
  // A track of copies of the points [first, last) of another track.
  Track_t(const_iterator first, const_iterator last);
  // A track of the older record files: its display flag, colour, description, links,
  // point count and point sequence (each storage segment's leading copy dropped), in
  // storage segments of its own (GDB_OldTrack.cpp).
  explicit Track_t(Track100to143_t const& old);

  // Display, Color, the storage segments point by point (overlap copies included) and
  // the links; loads the points of both tracks.
  bool equal(Track_t const& other) const;
  // PointCount, every storage segment by TrackSegment_t::FuzzyEquals, Display, Color and
  // the links.
  bool FuzzyEquals(Track_t const& other) const;
  // Detaches the track from its side file: loads the points, gives it a new
  // SegmentsGuid and forgets SegmentsPath, so that it is saved to a side file of its own.
  void Duplicate();
  // Deletes the side file named by SegmentsPath (when it names a file) and forgets the
  // path. A failed deletion throws base::file::Exception_t.
  void Cleanup();

  // ---- Traversal ----

  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  // The number of visible points from first up to last.
  static std::size_t distance(const_iterator first, const_iterator last);
  // The visible point with that index; an index not below PointCount (or past the last
  // point) throws base::except::OutOfRange_t.
  Trackpoint_t const& operator[](std::size_t index) const;
  // Both iterators of the same track, different, neither end(), a before b.
  static bool InOrder(const_iterator a, const_iterator b);
  bool empty() const;
  // The time of the last point; unset for an empty track.
  glo::Optional_t<glo::Time_t> EndTime() const;

  // ---- Changing points ----

  // Appends a point, starting a new storage segment when the last one is full (led by an
  // overlap copy) or when the point has NewSegment. The flag has no effect.
  void push_back(Trackpoint_t const& point, bool flag = true);
  // Inserts the point before pos (pos end(): push_back) and returns its iterator.
  // DeviceStats is dropped; PointCount is refreshed only by RecalcStats (recalc).
  iterator insert(iterator pos, Trackpoint_t const& point, bool recalc = true);
  // Replaces the point at it (and the overlap copy that repeats it).
  void update(iterator it, Trackpoint_t const& point);
  // Removes [first, last); DeviceStats is dropped; defragments when needed. Returns the
  // iterator of the point that followed the range.
  iterator erase(iterator first, iterator last, bool recalc = true);
  iterator erase(iterator it, bool recalc = true);
  // Removes [first, last) and nothing else is updated; returns the following point.
  iterator ErasePoints(iterator first, iterator last);
  // Moves the points [first, last) of other (another track) before pos.
  void splice(iterator pos, Track_t& other, iterator first, iterator last);
  // Reverses the order of the points (the recording breaks move with them). The summary
  // and the statistics are not recomputed.
  void reverse();
  // Removes every point and resets the summary; the has-any flags, Ascent, Descent,
  // DeviceStats and the other attributes stay.
  void clear();
  void PositionDataChanged();
  // Negates x and z of every acceleration sample.
  void RotateAccelerationValues180();
  // Replaces altitudes by the depth, or else the elevation, that heights gives for each
  // point's position.
  void SetTrackToMapElevation(HeightIntf_t& heights);

  // The mean deviation of the storage segments from 100 points is above 20 % (and the
  // setting "SegmentHandling" is not 2).
  bool DeFragNeeded() const;
  // Restores storage segments of exactly 100 points (the last may hold fewer); nothing
  // when the setting "SegmentHandling" is 2.
  void DeFrag();

  // ---- Filtered appending ----

  void InitFilter();
  // The filter becomes a restarted clone of filter.
  void ChangeFilter(TrackFilterIntf_t const& filter);
  // Appends through the filter; true when the call removed a point.
  bool FilteredAppend(Trackpoint_t const& point, bool recalc = true);

  // ---- Summary, statistics and metadata ----

  void RecalcStats() const;
  void UpdateTrackStats() const { RecalcStats(); }
  // The whole-track statistics (recomputed when stale) with the device's values laid over.
  TrackSegment_t::Stats_t const& Stats() const;
  TrackSegment_t::Stats_t const& StatsNoRecalc() const;
  glo::Optional_t<double> Ascent() const;
  glo::Optional_t<double> Descent() const;
  void RecalcAscentDescent() const;
  void RecalcMetaData() const;
  void UpdateMetaData(Trackpoint_t const& point) const;
  void UpdateMetaData(const_iterator first, const_iterator last) const;
  bool ContainsAnyDepthInfo() const;
  bool ContainsAnyAltitudeInfo() const;
  bool ContainsAnyTimeInfo() const;
  bool ContainsAnyTempInfo() const;
  bool ContainsAnyHeartRateInfo() const;
  bool ContainsAnyCadenceInfo() const;
  bool ContainsAnyAmibentPressureInfo() const;
  bool ContainsAnyBarometricPressureInfo() const;
  // The storage segments whose first point has NewSegment clear, the first included.
  std::size_t PerformanceSegmentsCount() const;

  // Summary values as last computed (RecalcStats) or read.
  double Area() const { return mArea; }
  glo::Optional_t<double> const& AverageSpeed() const { return mAverageSpeed; }
  // Empty for a track without points.
  geo::Box_t const& Bounds() const { return mBounds; }
  glo::Optional_t<glo::TimeSpan_t> const& TotalElapsedTime() const { return mTotalElapsedTime; }
  double Distance() const { return mDistance; }
  unsigned long long PointCount() const { return mPointCount; }
  glo::Optional_t<glo::Time_t> const& StartTime() const { return mStartTime; }
  bool SummaryValid() const { return mSummaryValid; }
  bool StatsValid() const { return mStatsValid; }
  bool MetaDataValid() const { return mMetaDataValid; }

  // ---- Other attributes ----

  bool Display() const { return mDisplay; }
  void Display(bool display) { mDisplay = display; }
  Color_t Color() const { return mColor; }
  void Color(Color_t color) { mColor = color; }
  std::wstring const& Description() const { return mDescription; }
  void Description(std::wstring const& description) { mDescription = description; }
  Links_t const& Links() const { return mLinks; }
  void AddLinks(Links_t const& links);
  void RemoveLinks(Links_t const& links);
  void ReplaceLink(std::wstring const& oldLink, std::wstring const& newLink);
  glo::Optional_t<std::wstring> const& Text1() const { return mText1; }
  glo::Optional_t<std::wstring> const& Text2() const { return mText2; }
  glo::Optional_t<std::wstring> const& Text3() const { return mText3; }
  void Text1(glo::Optional_t<std::wstring> const& text) { mText1 = text; }
  void Text2(glo::Optional_t<std::wstring> const& text) { mText2 = text; }
  void Text3(glo::Optional_t<std::wstring> const& text) { mText3 = text; }
  glo::Optional_t<StartingLine_t> const& StartingLine() const { return mStartingLine; }
  // Widens Bounds by the line's box while the summary is valid.
  void StartingLine(StartingLine_t const& line);
  glo::Optional_t<std::wstring> SonarFileName() const { return mSonarFileName; }
  void SonarFileName(std::wstring const& path) { mSonarFileName.Value(path); }
  // The unit that recorded the track (its name without software version) and its part
  // number, stamped when the track is read from a unit; kept in memory only.
  glo::Optional_t<std::wstring> const& DeviceName() const { return mDeviceName; }
  void DeviceName(glo::Optional_t<std::wstring> const& name) { mDeviceName = name; }
  glo::Optional_t<std::wstring> const& DevicePartNumber() const { return mDevicePartNumber; }
  void DevicePartNumber(glo::Optional_t<std::wstring> const& partNumber) { mDevicePartNumber = partNumber; }
  glo::Optional_t<DeviceTrackStats_t> const& DeviceStats() const { return mDeviceStats; }
  void DeviceStats(glo::Optional_t<DeviceTrackStats_t> const& stats) { mDeviceStats = stats; }
  std::wstring const& MoviePath() const { return mMoviePath; }
  void MoviePath(std::wstring const& path) { mMoviePath = path; }
  std::vector<MovieTimeIndex_t> const& MovieTimeIndex() const { return mMovieTimeIndex; }
  // Appends an entry unless an equal one (all three values) exists.
  void AddMovieTimeIndex(uint32_t movieTime, glo::Optional_t<uint32_t> const& trackTime, uint32_t trackSegmentIndex);
  Extensions_t const& Extensions() const { return mExtensions; }
  Extensions_t& Extensions() { return mExtensions; }
  // Appends Description and every link to text, without separators.
  void SearchStr(std::wstring& text) const;
  // The leg from the point at it to the next point (its start, its length in metres and
  // its initial heading); unset for the last point. it must not be end() (a failed
  // assertion otherwise).
  glo::Optional_t<geo::Vector_t> LegVector(const_iterator it) const;

  // The storage segments (loaded first).
  Segments_t const& Segments() const;
  // Whether the storage segment is led by an overlap copy: it is not the first one and
  // its first point has NewSegment clear.
  static bool IsOverlapLed(Segments_t const& segments, Segments_t::const_iterator segment);
  // The lookup tables of the time and distance searches (loaded first; built on first
  // use after a change of the points).
  TrackTimeIndex_t& TimeIndex() const;
  // Whether the last interpolation of this track (InterpolatedTrackStats) was asked
  // outside the fraction range; the track keeps it so that the note about it is written
  // once per run and dies with the track. Copies start clear.
  bool InterpolationOutOfRange() const { return mInterpolationOutOfRange; }
  void InterpolationOutOfRange(bool outside) const { mInterpolationOutOfRange = outside; }
  std::string const& SegmentsGuid() const { return mSegmentsGuid; }
  bool SegmentsNotLoaded() const { return mSegmentsNotLoaded; }
  bool SegmentsModified() const { return mSegmentsModified; }
  std::wstring const& SegmentsPath() const { return mSegmentsPath; }
  // Saving is two steps. Write puts changed points into a side file under a new name and
  // leaves the file of the old points (or of an emptied track) in place, so a record
  // stored before still names a complete file; those files are listed here. Once the
  // record that Write produced is stored, DropSupersededSegments deletes them (never the
  // file the track names now). When storing failed, keep them: the next stored save drops
  // them. The list belongs to the track object that wrote the record: a copy starts with
  // an empty one, an assignment keeps the target's.
  std::vector<std::wstring> const& SupersededSegments() const { return mSupersededSegments; }
  // A failed deletion throws base::file::Exception_t after the others were tried; the
  // files not deleted stay listed. A file in `named` (sorted: the side files that stored
  // records, or records kept for undo, name) is not deleted but dropped from the list.
  void DropSupersededSegments(std::vector<std::wstring> const& named = {}) const;

  // ---- Display lines ----

  // The base line, built first when empty.
  TrackLine_t const& TrackLine() const;
  // The line for a display scale: a zoom line above 800 (built when empty), else the
  // base line.
  TrackLine_t const& TrackLine(double const& scale) const;
  void UpdateTrackLine() const;
  void UpdateZoomLine(TrackZoomLevel_t level) const;
  void InvalidateTrackLines() const;

  // ---- Stream form and side file (GDB_TrackStream.cpp) ----

  void Write(doc::Output_t& out) const;
  void Read(doc::Input_t& in);
  // Loads the points from the side file when SegmentsNotLoaded is set.
  void LazyLoadSegments() const;
  void CleanupSonarFile() const;

  // ---- Simplification, range statistics, proximity and time searches ----
  // (GDB_TrackAlgorithms.cpp; each is described at its free form in GDB_TrackAlgorithms.h)

  void DouglasFilter(iterator first, iterator last, unsigned maxPoints, thr::Progress_t& progress,
                     thr::CancelRequested_t const& cancel, double const& tolerance);
  void DouglasFilter(iterator first, iterator last, double const& positionTolerance,
                     double const& altitudeTolerance, double const& speedTolerance, thr::Progress_t& progress,
                     thr::CancelRequested_t const& cancel);
  TrackSegment_t::Stats_t Stats(const_iterator first, const_iterator last) const;
  TrackSegment_t::Stats_t Stats(const_iterator it) const;
  bool AscentDescent(const_iterator first, const_iterator last, double& ascent, double& descent) const;
  std::vector<Segments_t::const_iterator> ClosestPoints(Position_t const& position, geo::Semidiff_t const& span) const;
  const_iterator ClosestPoint(Position_t const& position, glo::Time_t const& time) const;
  const_iterator ClosestPoint(Circle_t const& circle) const;
  iterator ClosestPoint(Circle_t const& circle, TrackSelection* selection);
  std::pair<const_iterator, double> ClosestLine(Circle_t const& circle) const;
  std::pair<iterator, double> ClosestLine(Circle_t const& circle);
  bool ClosestPosition(Circle_t const& circle, Position_t& position, const_iterator& leg, double& fraction) const;
  bool ClosestPosition(const_iterator first, const_iterator last, Circle_t const& circle,
                       Position_t& position, const_iterator& leg, double& fraction) const;
  bool IntersectsWith(Circle_t const& circle) const;
  const_iterator PointAtOrGreaterThanTimeOffset(glo::TimeSpan_t const& offset, glo::TimeSpan_t& pointOffset) const;
  const_iterator PointAtOrGreaterThanTimeOffset(glo::TimeSpan_t const& offset) const;
  const_iterator PointAtOrLessThanTimeOffset(glo::TimeSpan_t const& offset, glo::TimeSpan_t& pointOffset) const;
  const_iterator PointAtOrLessThanTimeOffset(glo::TimeSpan_t const& offset) const;
  void PointsSurroundingTimeOffset(glo::TimeSpan_t const& offset, const_iterator& before, const_iterator& after,
                                   float& fraction) const;
  glo::Optional_t<double> FindTimeIntoTrackByDistance(double distance) const;

 private:
  friend class TrackFilterIntf_t;

  // Loads the points when they are still in the side file.
  void Load() const {
    if (mSegmentsNotLoaded) {
      DropIndexes();
      LazyLoadSegments();
    }
  }
  void Touched();
  // Touched for an edit that changed the points of one or two storage segments in place
  // and left every storage segment where it was (the fold refolds their groups alone).
  void TouchedSegments(TrackSegment_t const* first, TrackSegment_t const* second = nullptr);
  // The fold, the time index and the ascent batches' index of the storage segments follow
  // a change of the points of one or two storage segments in place.
  void ChangedInPlace(TrackSegment_t const* first, TrackSegment_t const* second) const;
  // Forgets the time index and has the fold and the ascent batches look at every storage
  // segment again; every change of the storage segments calls it (or TouchedSegments).
  void DropIndexes() const;
  // RecalcStats from the fold as the edits left it (RecalcStats itself looks at every
  // storage segment, for changes made in place through the iterators).
  void RecalcSummary() const;
  // Raises the has-any flags of the value kinds (TrackSegment_t::ValueKind_t bits).
  void AddValueKinds(uint16_t kinds) const;
  static std::size_t VisibleCount(Segments_t const& segments, Segments_t::const_iterator segment);
  // After the points [first, last) left the track: the rules that keep the overlap copy
  // of last's storage segment right (see ErasePoints).
  void Rejoin(Segments_t::iterator F, Segments_t::iterator L, TrackSegment_t::iterator lastPoint);
  void CopyFrom(Track_t const& other);
  // The fold of the storage segments, brought up to date.
  TrackFold_t& Fold() const;
  // The points that the iterators visit, from the fold.
  std::size_t VisibleFromFold() const;
  // Computes the ascent and descent that RecalcAscentDescent left due.
  void SettleAscent() const;
  // Before an edit that changes points without recomputing the summary, or that may
  // leave the track without an ascent to compute (no altitude, fewer than two points):
  // the due ascent and descent are computed from the points as they are, as they would
  // have been by the last RecalcStats. `removed`: the points the edit removes or
  // replaces at most (SIZE_MAX: it may change any).
  void SettleAscentBefore(std::size_t removed) const;
  void ComputeAscentDescent() const;
  iterator ErasePointsOnly(iterator first, iterator last);

  bool mDisplay = true;
  Color_t mColor = gcDefaultColor;
  std::wstring mDescription;
  Links_t mLinks;
  glo::Optional_t<std::wstring> mText1;
  glo::Optional_t<std::wstring> mText2;
  glo::Optional_t<std::wstring> mText3;
  glo::Optional_t<StartingLine_t> mStartingLine;
  mutable double mArea = 0.0;
  mutable glo::Optional_t<double> mAverageSpeed;
  mutable geo::Box_t mBounds;
  mutable glo::Optional_t<glo::TimeSpan_t> mTotalElapsedTime;
  mutable double mDistance = 0.0;
  mutable unsigned long long mPointCount = 0;
  mutable glo::Optional_t<glo::Time_t> mStartTime;
  mutable bool mMetaDataValid = false;
  mutable bool mAnyDepth = false;
  mutable bool mAnyAltitude = false;
  mutable bool mAnyTime = false;
  mutable bool mAnyTemperature = false;
  mutable bool mAnyHeartRate = false;
  mutable bool mAnyCadence = false;
  mutable bool mAnyAmbientPressure = false;
  mutable bool mAnyBarometricPressure = false;
  mutable bool mSummaryValid = false;
  mutable bool mStatsValid = false;
  mutable TrackSegment_t::Stats_t mStats;
  mutable TrackLine_t mTrackLine;
  mutable std::vector<TrackLine_t> mZoomLines;
  mutable Segments_t mSegments;
  mutable std::string mSegmentsGuid;
  mutable bool mSegmentsNotLoaded = false;
  mutable bool mSegmentsModified = false;
  mutable std::wstring mSegmentsPath;
  // Not part of CopyFrom: see SupersededSegments.
  mutable std::vector<std::wstring> mSupersededSegments;
  std::unique_ptr<TrackFilterIntf_t> mFilter;
  glo::Optional_t<DeviceTrackStats_t> mDeviceStats;
  glo::Optional_t<std::wstring> mDeviceName;
  glo::Optional_t<std::wstring> mDevicePartNumber;
  glo::Optional_t<std::wstring> mSonarFileName;
  mutable glo::Optional_t<double> mAscent;
  mutable glo::Optional_t<double> mDescent;
  std::wstring mMoviePath;
  std::vector<MovieTimeIndex_t> mMovieTimeIndex;
  Extensions_t mExtensions;
  mutable std::unique_ptr<AscentBatches_t> mAscentBatches;
  mutable std::unique_ptr<TrackFold_t> mFold;
  // RecalcStats left the ascent and descent to be computed when asked for.
  mutable bool mAscentPending = false;
  mutable std::unique_ptr<TrackTimeIndex_t> mTimeIndex;
  mutable bool mInterpolationOutOfRange = false;
};

// A position in a track: a storage segment and a point of it; the end iterator holds the
// position past the last storage segment and no point. Steps skip the overlap copies.
template <bool IsConst>
class Track_t::Iterator_t {
 public:
  using TrackPtr_t = std::conditional_t<IsConst, Track_t const*, Track_t*>;
  using SegmentIt_t = std::conditional_t<IsConst, Segments_t::const_iterator, Segments_t::iterator>;
  using PointIt_t = std::conditional_t<IsConst, TrackSegment_t::const_iterator, TrackSegment_t::iterator>;
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = Trackpoint_t;
  using difference_type = std::ptrdiff_t;
  using pointer = std::conditional_t<IsConst, Trackpoint_t const*, Trackpoint_t*>;
  using reference = std::conditional_t<IsConst, Trackpoint_t const&, Trackpoint_t&>;

  Iterator_t() = default;
  Iterator_t(TrackPtr_t track, SegmentIt_t segment, PointIt_t point)
      : mTrack(track), mSegment(segment), mPoint(point), mEnd(false) {}
  // The end iterator of the track.
  explicit Iterator_t(TrackPtr_t track) : mTrack(track), mSegment(track->mSegments.end()) {}
  // An iterator converts to a const_iterator.
  template <bool Other, class = std::enable_if_t<IsConst && !Other>>
  Iterator_t(Iterator_t<Other> const& other)  // NOLINT: implicit like the standard iterators
      : mTrack(other.mTrack), mSegment(other.mSegment), mPoint(other.mPoint), mEnd(other.mEnd) {}

  reference operator*() const { return *mPoint; }
  pointer operator->() const { return &*mPoint; }

  Iterator_t& operator++() {
    if (mEnd) return *this;
    auto& segments = mTrack->mSegments;
    ++mPoint;
    while (mPoint == mSegment->end()) {
      ++mSegment;
      if (mSegment == segments.end()) {
        *this = Iterator_t(mTrack);
        return *this;
      }
      mPoint = mSegment->begin();
      if (IsOverlapLed(segments, mSegment)) ++mPoint;
    }
    return *this;
  }
  Iterator_t operator++(int) {
    Iterator_t old = *this;
    ++*this;
    return old;
  }
  Iterator_t& operator--() { return *this = *this - 1; }
  Iterator_t operator--(int) {
    Iterator_t old = *this;
    --*this;
    return old;
  }

  // n visible points on; past the last point gives end().
  Iterator_t operator+(std::size_t n) const {
    Iterator_t it = *this;
    if (it.mEnd) return it;
    auto& segments = mTrack->mSegments;
    while (n > 0) {
      while (n > 0 && std::next(it.mPoint) != it.mSegment->end()) {
        ++it.mPoint;
        --n;
      }
      if (n == 0) break;
      // At the last point of the storage segment: on to the next one with visible points.
      for (++it.mSegment;; ++it.mSegment) {
        if (it.mSegment == segments.end()) return Iterator_t(mTrack);
        const std::size_t visible = VisibleCount(segments, it.mSegment);
        if (visible == 0) continue;
        if (n > visible) {
          n -= visible;
          continue;
        }
        it.mPoint = it.mSegment->begin();
        if (IsOverlapLed(segments, it.mSegment)) ++it.mPoint;
        --n;
        break;
      }
    }
    return it;
  }
  // n visible points back; end() counts back from the end; the first point is the limit.
  Iterator_t operator-(std::size_t n) const {
    Iterator_t it = *this;
    if (n == 0) return it;
    auto& segments = mTrack->mSegments;
    if (it.mEnd) {
      // The last visible point.
      auto s = segments.end();
      for (;;) {
        if (s == segments.begin()) return it;
        --s;
        if (VisibleCount(segments, s) != 0) break;
      }
      it = Iterator_t(mTrack, s, std::prev(s->end()));
      --n;
    }
    while (n > 0) {
      auto first = it.mSegment->begin();
      if (IsOverlapLed(segments, it.mSegment)) ++first;
      while (n > 0 && it.mPoint != first) {
        --it.mPoint;
        --n;
      }
      if (n == 0) break;
      // At the first visible point of the storage segment: back to the one before.
      auto s = it.mSegment;
      for (;;) {
        if (s == segments.begin()) return it;
        --s;
        const std::size_t visible = VisibleCount(segments, s);
        if (visible == 0) continue;
        if (n > visible) {
          n -= visible;
          it = Iterator_t(mTrack, s, s->begin());
          if (IsOverlapLed(segments, s)) ++it.mPoint;
          if (s == segments.begin()) return it;
          continue;
        }
        it = Iterator_t(mTrack, s, std::prev(s->end()));
        --n;
        break;
      }
    }
    return it;
  }

  // Both the end() of the same track, or both at the same point.
  bool Equals(Iterator_t const& other) const {
    if (mEnd || other.mEnd) return mEnd == other.mEnd && mTrack == other.mTrack;
    return &*mPoint == &*other.mPoint;
  }
  bool operator==(Iterator_t const& other) const { return Equals(other); }
  bool operator!=(Iterator_t const& other) const { return !Equals(other); }

  bool IsEnd() const { return mEnd; }
  TrackPtr_t Track() const { return mTrack; }
  // The storage segment and the point within it (not for end()).
  SegmentIt_t Segment() const { return mSegment; }
  PointIt_t Point() const { return mPoint; }

 private:
  template <bool>
  friend class Iterator_t;
  friend class Track_t;

  TrackPtr_t mTrack = nullptr;
  SegmentIt_t mSegment{};
  PointIt_t mPoint{};
  bool mEnd = true;
};

// The interface through which FilteredAppend appends points. Current is the track's last
// point after the last call, LastKept the last point the filter decided to keep; Restart
// (set at construction) makes the next call take both from the track's last point.
class TrackFilterIntf_t {
 public:
  virtual ~TrackFilterIntf_t() = default;
  // Appends the point to the track as the filter decides; true when the call removed a
  // point from the track.
  virtual bool Filter(Track_t& track, Trackpoint_t const& point, bool recalc) = 0;
  // A heap copy with the same state.
  virtual std::unique_ptr<TrackFilterIntf_t> Clone() const = 0;

  bool Restarting() const { return mRestart; }
  // Makes the next call anchor Current and LastKept on the track's last point. A track
  // restarts every filter it clones, so that no filter holds positions of another track.
  void Restart() { mRestart = true; }

 protected:
  TrackFilterIntf_t() = default;
  TrackFilterIntf_t(TrackFilterIntf_t const&) = default;
  TrackFilterIntf_t& operator=(TrackFilterIntf_t const&) = default;

  bool mRestart = true;
  Track_t::iterator mCurrent;
  Track_t::iterator mLastKept;
};

// Appends every point.
class NullFilter_t : public TrackFilterIntf_t {
 public:
  bool Filter(Track_t& track, Trackpoint_t const& point, bool recalc) override;
  std::unique_ptr<TrackFilterIntf_t> Clone() const override;
};

// Keeps a point only when the path travelled along the raw points since the last kept
// point reaches MinDistance (metres); until then the newest point replaces the previous
// provisional one, so the track always ends with the newest point.
class DistanceFilter_t : public TrackFilterIntf_t {
 public:
  explicit DistanceFilter_t(double minDistance) : mMinDistance(minDistance) {}
  bool Filter(Track_t& track, Trackpoint_t const& point, bool recalc) override;
  std::unique_ptr<TrackFilterIntf_t> Clone() const override;

  double MinDistance() const { return mMinDistance; }
  double Accumulated() const { return mAccumulated; }

 private:
  double mMinDistance;
  double mAccumulated = 0.0;
};

}  // namespace gdb
