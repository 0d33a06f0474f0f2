// The geodata settings: the speed below which a track counts as stopped, how the segments
// of GPX tracks are handled, and the waypoint preferences, of which the name base and the
// longest waypoint name go to every new geodata database.
//
// Every value is read once when the object is made; a missing value is written with its
// default at that moment. Stored forms: "MovingSpeedThreshold" and "Name" are texts,
// "Waypoint Name Length" the store's integer form, the others four raw bytes (signed
// 32-bit little-endian).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "GDB_DisplayMode.h"
#include "GDB_Symbol.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace gdb {

class Name_t;

// How the segments of a GPX track are read: 0 all into one track (storage re-chunked as
// usual), 1 one track per segment, 2 one track with the segment starts marked (and the
// storage segments never re-chunked).
enum SegmentHandling_t : int32_t {};

// The preferences of new waypoints, under the key "Waypoint" of the settings key.
class WaypointPreferences_t {
 public:
  // Whether the user's own options apply: 0 or 1.
  enum Choices_t : int32_t {};

  // Makes the six values in order, each writing its default when nothing is stored, then
  // resets (and writes back) a stored "Symbol", "ViaSymbol", "Display" or "User's Options"
  // that is out of range.
  explicit WaypointPreferences_t(win::RegKey_t& key);

  win::RegValue_t<std::wstring>& Name() { return mName; }
  win::RegValue_t<Symbol_t>& Symbol() { return mSymbol; }
  win::RegValue_t<Symbol_t>& ViaSymbol() { return mViaSymbol; }
  win::RegValue_t<DisplayMode_t>& Display() { return mDisplay; }
  win::RegValue_t<Choices_t>& UserOptions() { return mUserOptions; }
  win::RegValue_t<unsigned int>& WaypointNameLength() { return mWaypointNameLength; }
  win::RegValue_t<std::wstring> const& Name() const { return mName; }
  win::RegValue_t<unsigned int> const& WaypointNameLength() const { return mWaypointNameLength; }

 private:
  win::RegValue_t<std::wstring> mName;
  win::RegValue_t<Symbol_t> mSymbol;
  win::RegValue_t<Symbol_t> mViaSymbol;
  win::RegValue_t<DisplayMode_t> mDisplay;
  win::RegValue_t<Choices_t> mUserOptions;
  win::RegValue_t<unsigned int> mWaypointNameLength;
};

class Registry_t {
 public:
  // Makes the waypoint preferences under the child key "Waypoint", then
  // "MovingSpeedThreshold" (default "0.25") and "SegmentHandling" (default 0) under the
  // given key.
  explicit Registry_t(win::RegKey_t& settings);

  // Metres per second: the stored text as a number, 0.25 when it is none. Computed on
  // the first call and kept, so a later change of the text takes effect at the next start.
  double MovingSpeedThreshold() const;

  // The name base and the waypoint name length for a new geodata database. A stored
  // length below the database's minimum of 3 (the setting has no range check) gives 3
  // and is logged, so that a damaged setting cannot stop the program.
  Name_t DatabaseName() const;
  unsigned int DatabaseWaypointNameLength() const;

  win::RegKey_t const& WaypointKey() const { return mWaypointKey; }
  WaypointPreferences_t& WaypointPreferences() { return mWaypointPreferences; }
  WaypointPreferences_t const& WaypointPreferences() const { return mWaypointPreferences; }
  win::RegValue_t<std::wstring>& MovingSpeedThresholdText() { return mMovingSpeedThreshold; }
  win::RegValue_t<SegmentHandling_t>& SegmentHandling() { return mSegmentHandling; }
  win::RegValue_t<SegmentHandling_t> const& SegmentHandling() const { return mSegmentHandling; }

 private:
  win::RegKey_t mWaypointKey;
  WaypointPreferences_t mWaypointPreferences;
  win::RegValue_t<std::wstring> mMovingSpeedThreshold;
  win::RegValue_t<SegmentHandling_t> mSegmentHandling;
  mutable std::once_flag mThresholdOnce;
  mutable double mThreshold = 0.25;
};

// The process-wide settings over the settings key, made on the first call (thread-safe).
// Making them also makes them the source of the moving-speed threshold of the track
// statistics and of the "SegmentHandling" setting of the GPX layer and track storage.
Registry_t& Registry();

}  // namespace gdb
