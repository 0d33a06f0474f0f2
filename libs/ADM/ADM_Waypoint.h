// One waypoint record of an ADM file (a waypoint of a waypoint list or a route waypoint),
// with the waypoint class and display option codes and their tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "GDB_DisplayMode.h"
#include "GDB_WaypointType.h"
#include "GEO_Position.h"
#include "GLO_LookupTables.h"
#include "IOG_CodeTables.h"

namespace fil {
class FileIntf_t;
}
namespace gdb {
class Waypoint_t;
class WaypointId_t;
}  // namespace gdb

namespace adm {

class DescriptorTable_t;

// The class byte of a waypoint record, 0 to 12, paired with the waypoint types.
class WaypointClass_t {
 public:
  using Table_t = glo::TwoWayLookupTable_t<uint8_t, gdb::WaypointType_t::Type_t>;

  // A class outside 0 to 12 throws base::except::OutOfRange_t.
  explicit WaypointClass_t(uint8_t value = 0);

  uint8_t Class() const { return mClass; }
  gdb::WaypointType_t Value() const;
  // The class of the type; a type without a class gives class 0.
  void Value(gdb::WaypointType_t const& type);

  static const Table_t mcTable;

 private:
  uint8_t mClass;
};

// The display option of a waypoint record: 1 symbol only, 3 symbol and name, 5 symbol and
// description.
class DisplayOption_t {
 public:
  enum Dspl_t : int32_t { eSymbolOnly = 1, eSymbolAndName = 3, eSymbolAndDescription = 5 };
  using Table_t = glo::TwoWayLookupTable_t<Dspl_t, gdb::DisplayMode_t>;

  explicit DisplayOption_t(Dspl_t option = eSymbolAndName) : mOption(option) {}

  Dspl_t Option() const { return mOption; }
  gdb::DisplayMode_t Value() const;

  static const Table_t mcTable;

 private:
  Dspl_t mOption;
};

class Waypoint_t {
 public:
  using ExtFeatureId_t = std::array<uint8_t, 8>;

  // Decodes one record at the file's position by the table and leaves the file behind it.
  Waypoint_t(fil::FileIntf_t& file, DescriptorTable_t const& table);
  // The record of a database waypoint. A time that device time cannot hold throws
  // base::except::OutOfRange_t.
  Waypoint_t(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint);

  // Writes the record's fields in the table's order at the file's position.
  void Write(fil::FileIntf_t& file, DescriptorTable_t const& table) const;
  std::pair<gdb::WaypointId_t, gdb::Waypoint_t> ProduceGdbWaypoint() const;
  // Widens the table's text fields to this record's texts.
  void UpdateDTableStringSizes(DescriptorTable_t& table) const;

  // The decoded values, for the reader's checks and the tests.
  uint8_t MapIdentityForm() const { return mMapIdentityForm; }
  WaypointClass_t const& Class() const { return mClass; }
  geo::Position_t const& Position() const { return mPosition; }
  std::wstring const& Name() const { return mName; }
  std::wstring const& Identifier() const { return mIdentifier; }
  uint32_t Symbol() const { return mSymbol.Code(); }
  DisplayOption_t const& Display() const { return mDisplayOption; }
  uint32_t OldMapId() const { return mOldMapId; }
  uint32_t OldFeatureId() const { return mOldFeatureId; }
  ExtFeatureId_t const& OldExtFeatureId() const { return mOldExtFeatureId; }
  uint32_t Time() const { return mTime; }
  // A copy whose extended feature id is none (all 0xFF), as route waypoints are written.
  void ClearExtFeatureId() { mExtFeatureId.fill(0xFF); }

 private:
  uint8_t mMapIdentityForm = 0;
  WaypointClass_t mClass;
  geo::Position_t mPosition;
  std::wstring mName;
  std::wstring mDescription;
  iog::Smbl102_t mSymbol;
  DisplayOption_t mDisplayOption;
  float mDepth;
  std::wstring mIdentifier;
  std::wstring mAddress;
  std::wstring mCity;
  uint16_t mFeatureClass = 0;
  uint8_t mFeatureSubclass = 0;
  uint32_t mOldMapId = 0;
  uint32_t mOldFeatureId = 0xFFFFFFFF;
  ExtFeatureId_t mOldExtFeatureId;
  uint32_t mMapId = 0;
  uint32_t mFeatureId = 0xFFFFFFFF;
  ExtFeatureId_t mExtFeatureId;
  float mProximity;
  float mTemperature;
  uint32_t mTime = 0xFFFFFFFF;
};

}  // namespace adm
