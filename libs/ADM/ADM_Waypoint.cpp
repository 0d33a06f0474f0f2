/*
 * Converts one waypoint between its file record and the database, for the waypoint lists as well
 * as for the points of routes. A descriptor table drives both directions: its order is the order
 * of the bytes, and the width of each number field is checked before the value is read or written.
 * The constructors fill the members from a file or from the database, and Write or
 * ProduceGdbWaypoint passes them on. Codes for class, display and symbol are translated through
 * two-way tables, with a fallback for values that have no entry. The field numbers must agree in
 * reading, Write and UpdateDTableStringSizes.
 */
#include "ADM_Waypoint.h"

#include <cstring>

#include "ADM_Exception.h"
#include "ADM_FileLayout.h"
#include "BASE_Exception.h"
#include "FIL_FileIntf.h"
#include "GDB_Name.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GLO_Time.h"

namespace adm {

namespace adm_waypoint {

constexpr const char* gcSource = "libs/ADM/impl/ADM_Waypoint";

using ClassPair_t = WaypointClass_t::Table_t::Pair_t;
using Type_t = gdb::WaypointType_t::Type_t;

// Pairs of file code and database type. The two orders differ: codes 1 to 5 are types 8 to 12, and
// codes 6 to 12 are types 1 to 7. Each code and each type occurs once, so a search from either
// side has one answer.
const ClassPair_t mcArray[] = {{0, Type_t(0)},  {1, Type_t(8)},  {2, Type_t(9)},  {3, Type_t(10)}, {4, Type_t(11)},
                               {5, Type_t(12)}, {6, Type_t(1)},  {7, Type_t(2)},  {8, Type_t(3)},  {9, Type_t(4)},
                               {10, Type_t(5)}, {11, Type_t(6)}, {12, Type_t(7)}};

using DisplayPair_t = DisplayOption_t::Table_t::Pair_t;
const DisplayPair_t mcDisplayArray[] = {{DisplayOption_t::eSymbolOnly, gdb::gcSymbolOnly},
                                        {DisplayOption_t::eSymbolAndName, gdb::gcSymbolAndName},
                                        {DisplayOption_t::eSymbolAndDescription, gdb::gcSymbolAndDescription}};

// Covers the types that have the class codes 1 to 5 in the table above.
bool IsMapType(gdb::WaypointType_t const& type) { return type.Type() >= 8 && type.Type() <= 12; }

void Widen(Descriptor_t& descriptor, std::wstring const& text, uint16_t line) {
  WidenTextField(descriptor, text, gcSource, line);
}

}  // namespace adm_waypoint

// The 13 and the 3 are the lengths of the arrays and have to change with them.
const WaypointClass_t::Table_t WaypointClass_t::mcTable(adm_waypoint::mcArray, 13);
const DisplayOption_t::Table_t DisplayOption_t::mcTable(adm_waypoint::mcDisplayArray, 3);

// Refusing values above 12 keeps to the codes in mcTable, on which Value relies.
WaypointClass_t::WaypointClass_t(uint8_t value) : mClass(value) {
  if (value > 12) throw base::except::OutOfRange_t("impl/ADM_WaypointClass", 39, L"waypoint class");
}

gdb::WaypointType_t WaypointClass_t::Value() const {
  // Used without a test for the end, because the table has an entry for every class from 0 to 12.
  return gdb::WaypointType_t(mcTable.FindByFirst(mClass)->second);
}

void WaypointClass_t::Value(gdb::WaypointType_t const& type) {
  auto it = mcTable.FindBySecond(type.Type());
  // A type without an entry becomes class 0, which reads back as type 0.
  mClass = it == mcTable.end() ? 0 : it->first;
}

gdb::DisplayMode_t DisplayOption_t::Value() const {
  auto it = mcTable.FindByFirst(mOption);
  return it == mcTable.end() ? gdb::gcSymbolAndName : it->second;
}

Waypoint_t::Waypoint_t(fil::FileIntf_t& file, DescriptorTable_t const& table)
    : mDepth(gcNoValue), mProximity(gcNoValue), mTemperature(gcNoValue) {
  using namespace adm_waypoint;
  // Both ids stay at 0xFF in every byte if the table has neither field 45 nor field 62.
  mOldExtFeatureId.fill(0xFF);
  mExtFeatureId.fill(0xFF);
  for (Descriptor_t const& d : table.Descriptors()) {
    switch (d.Field) {
      case 0:
        // A width other than the number of bytes read would shift all the fields behind it, so it
        // is checked first, here and in the cases below.
        VerifySizesEqual(1, d.Width, gcSource, 120);
        mMapIdentityForm = ReadU8(file);
        break;
      case 1:
        VerifySizesEqual(4, d.Width, gcSource, 126);
        // A latitude beyond a pole throws out of this constructor; the route reader catches that
        // and drops the waypoint.
        mPosition.Lat(static_cast<geo::Semicircle_t>(ReadU32(file)));
        break;
      case 2:
        VerifySizesEqual(4, d.Width, gcSource, 134);
        mPosition.Lon(static_cast<geo::Semicircle_t>(ReadU32(file)));
        break;
      case 20: mName = ReadFixedSizeString(file, d.Width); break;
      case 21: mDescription = ReadFixedSizeString(file, d.Width); break;
      case 40: mIdentifier = ReadFixedSizeString(file, d.Width); break;
      case 41: mAddress = ReadFixedSizeString(file, d.Width); break;
      case 42: mCity = ReadFixedSizeString(file, d.Width); break;
      case 22:
        VerifySizesEqual(2, d.Width, gcSource, 148);
        {
          // A symbol that the device table does not know is the waypoint dot.
          const uint16_t code = ReadU16(file);
          mSymbol = iog::Smbl102_t(iog::Smbl102_t::ValueOf(code) ? code : 18);
        }
        break;
      case 23: {
        VerifySizesEqual(1, d.Width, gcSource, 167);
        const uint8_t bits = ReadU8(file);
        // Bit 0 has to be set together with bit 1 for the name or bit 2 for the description, and
        // the name is tested first. So 3 and 7 give the name, 5 the description, and 1, 2, 4 or 6
        // the symbol only.
        if ((bits & 3) == 3)
          mDisplayOption = DisplayOption_t(DisplayOption_t::eSymbolAndName);
        else if ((bits & 5) == 5)
          mDisplayOption = DisplayOption_t(DisplayOption_t::eSymbolAndDescription);
        else
          mDisplayOption = DisplayOption_t(DisplayOption_t::eSymbolOnly);
        break;
      }
      case 24:
        VerifySizesEqual(4, d.Width, gcSource, 174);
        mDepth = ReadReal(file);
        break;
      case 25:
        VerifySizesEqual(4, d.Width, gcSource, 178);
        mTemperature = ReadReal(file);
        break;
      case 26:
        VerifySizesEqual(4, d.Width, gcSource, 184);
        mTime = ReadU32(file);
        break;
      case 43:
        VerifySizesEqual(2, d.Width, gcSource, 200);
        mFeatureClass = ReadU16(file);
        break;
      case 44:
        VerifySizesEqual(1, d.Width, gcSource, 205);
        mFeatureSubclass = ReadU8(file);
        break;
      case 45:
        // The 16 bytes are the older form of the three ids in one field: 4 for the map, 4 for the
        // feature and 8 for the extended id, read in this order.
        VerifySizesEqual(16, d.Width, gcSource, 213);
        mOldMapId = ReadU32(file);
        mOldFeatureId = ReadU32(file);
        for (uint8_t& b : mOldExtFeatureId) b = ReadU8(file);
        break;
      case 60:
        VerifySizesEqual(4, d.Width, gcSource, 223);
        mMapId = ReadU32(file);
        break;
      case 61:
        VerifySizesEqual(4, d.Width, gcSource, 227);
        mFeatureId = ReadU32(file);
        break;
      case 62:
        VerifySizesEqual(8, d.Width, gcSource, 233);
        for (uint8_t& b : mExtFeatureId) b = ReadU8(file);
        break;
      case 63: {
        VerifySizesEqual(1, d.Width, gcSource, 243);
        const uint8_t value = ReadU8(file);
        try {
          mClass = WaypointClass_t(value);
        } catch (const base::except::OutOfRange_t&) {
          // Caught here because the exception, if it left the constructor, would make the route
          // reader drop the whole waypoint for one bad class.
          mClass = WaypointClass_t(0);
        }
        break;
      }
      case 100:
        VerifySizesEqual(4, d.Width, gcSource, 258);
        mProximity = ReadReal(file);
        break;
      // Skipping by the width in the table keeps the later fields in step.
      default: SkipField(file, d.Width); break;
    }
  }
}

// The key's name fills both name and identifier, so the key is found again whichever of them
// ProduceGdbWaypoint picks. The identity form is 0 for user waypoints and 2 for others, the value
// at which the current ids are taken on reading. The old and the current ids receive the same
// values.
Waypoint_t::Waypoint_t(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint)
    : mMapIdentityForm(key.Type().IsUser() ? 0 : 2),
      mPosition(waypoint.Position()),
      mName(key.NameRef().Str()),
      mDescription(waypoint.Description()),
      mIdentifier(key.NameRef().Str()),
      mAddress(waypoint.StreetAddress()),
      mCity(waypoint.City()),
      mFeatureClass(waypoint.FeatureClass()),
      mFeatureSubclass(waypoint.FeatureSubClass()),
      mOldMapId(waypoint.MapId()),
      mOldFeatureId(waypoint.FeatureId()),
      mOldExtFeatureId(waypoint.ExtFeatureId().Bytes()),
      mMapId(waypoint.MapId()),
      mFeatureId(waypoint.FeatureId()),
      mExtFeatureId(waypoint.ExtFeatureId().Bytes()) {
  mClass.Value(key.Type());
  auto symbol = iog::Smbl102_t::mcTable.FindBySecond(waypoint.Symbol());
  // A symbol without a device code is written as code 36.
  mSymbol = iog::Smbl102_t(symbol == iog::Smbl102_t::mcTable.end() ? 36 : symbol->first);
  auto display = DisplayOption_t::mcTable.FindBySecond(waypoint.DisplayMode());
  mDisplayOption =
      DisplayOption_t(display == DisplayOption_t::mcTable.end() ? DisplayOption_t::eSymbolAndName : display->first);
  mDepth = RealField(waypoint.Depth());
  mProximity = RealField(waypoint.Proximity());
  mTemperature = RealField(waypoint.Temperature());
  // The value 0xFFFFFFFF marks an unknown creation time, and ProduceGdbWaypoint tests for the same
  // value.
  mTime = waypoint.CreationTime().IsKnown() ? glo::GpsTime_t(waypoint.CreationTime().Value()).Value() : 0xFFFFFFFF;
}

// The table must be the one already widened and stored in the file, since readers find the field
// borders through it.
void Waypoint_t::Write(fil::FileIntf_t& file, DescriptorTable_t const& table) const {
  using namespace adm_waypoint;
  for (Descriptor_t const& d : table.Descriptors()) {
    switch (d.Field) {
      case 0:
        VerifySizesEqual(1, d.Width, gcSource, 285);
        WriteU8(file, mMapIdentityForm);
        break;
      case 1:
        VerifySizesEqual(4, d.Width, gcSource, 291);
        WriteU32(file, static_cast<uint32_t>(mPosition.Lat()));
        break;
      case 2:
        VerifySizesEqual(4, d.Width, gcSource, 298);
        WriteU32(file, static_cast<uint32_t>(mPosition.Lon()));
        break;
      case 20: WriteFixedSizeString(file, mName, d.Width); break;
      case 21: WriteFixedSizeString(file, mDescription, d.Width); break;
      case 40: WriteFixedSizeString(file, mIdentifier, d.Width); break;
      case 41: WriteFixedSizeString(file, mAddress, d.Width); break;
      case 42: WriteFixedSizeString(file, mCity, d.Width); break;
      case 22:
        VerifySizesEqual(2, d.Width, gcSource, 311);
        WriteU16(file, static_cast<uint16_t>(mSymbol.Code()));
        break;
      case 23:
        VerifySizesEqual(1, d.Width, gcSource, 320);
        WriteU8(file, static_cast<uint8_t>(mDisplayOption.Option()));
        break;
      case 24:
        VerifySizesEqual(4, d.Width, gcSource, 325);
        WriteReal(file, mDepth);
        break;
      case 25:
        VerifySizesEqual(4, d.Width, gcSource, 329);
        WriteReal(file, mTemperature);
        break;
      case 26:
        VerifySizesEqual(4, d.Width, gcSource, 335);
        WriteU32(file, mTime);
        break;
      case 43:
        VerifySizesEqual(2, d.Width, gcSource, 350);
        WriteU16(file, mFeatureClass);
        break;
      case 44:
        VerifySizesEqual(1, d.Width, gcSource, 355);
        WriteU8(file, mFeatureSubclass);
        break;
      case 60:
        VerifySizesEqual(4, d.Width, gcSource, 359);
        WriteU32(file, mMapId);
        break;
      case 61:
        VerifySizesEqual(4, d.Width, gcSource, 363);
        WriteU32(file, mFeatureId);
        break;
      case 62:
        VerifySizesEqual(8, d.Width, gcSource, 369);
        for (uint8_t b : mExtFeatureId) WriteU8(file, b);
        break;
      case 63:
        VerifySizesEqual(1, d.Width, gcSource, 379);
        WriteU8(file, mClass.Class());
        break;
      case 100:
        VerifySizesEqual(4, d.Width, gcSource, 385);
        WriteReal(file, mProximity);
        break;
      // Field 45 has no case here although the reader accepts it, so a table used for writing must
      // not contain it.
      default: base::except::Assert_t(gcSource, 390);
    }
  }
}

std::pair<gdb::WaypointId_t, gdb::Waypoint_t> Waypoint_t::ProduceGdbWaypoint() const {
  const gdb::WaypointType_t type = mClass.Value();
  // Map types take their key from the identifier, all others from the name. Class code 3 is type
  // 10 and uses the identifier; class code 6 is type 1 and uses the name.
  const gdb::WaypointId_t key(gdb::Name_t(adm_waypoint::IsMapType(type) ? mIdentifier : mName), type, false);
  gdb::Waypoint_t waypoint;
  waypoint.Position(mPosition);
  waypoint.UpdateTimeStamp();
  waypoint.Description(mDescription);
  waypoint.UpdateTimeStamp();
  auto symbol = iog::Smbl102_t::mcTable.FindByFirst(mSymbol.Code());
  // A symbol code without an entry in the table becomes the general waypoint symbol.
  waypoint.Symbol(symbol == iog::Smbl102_t::mcTable.end() ? gdb::gcWaypointSymbol : symbol->second);
  waypoint.UpdateTimeStamp();
  waypoint.DisplayMode(mDisplayOption.Value());
  waypoint.UpdateTimeStamp();
  waypoint.Depth(RealValue(mDepth));
  waypoint.Proximity(RealValue(mProximity));
  waypoint.Temperature(RealValue(mTemperature));
  waypoint.UpdateTimeStamp();
  // The mark for an unknown time has to be sorted out before the conversion, which would otherwise
  // take it for a time. The inner test then leaves the creation time unset for values that the
  // conversion itself reports as unknown.
  if (mTime != 0xFFFFFFFF) {
    const glo::Optional_t<glo::Time_t> time = glo::GpsTime_t(mTime);
    if (time.IsKnown()) waypoint.CreationTime(time);
  }
  waypoint.UpdateTimeStamp();
  // For user waypoints the address, city, feature class and ids are left unset, even if the record
  // held them.
  if (!type.IsUser()) {
    waypoint.StreetAddress(mAddress);
    waypoint.City(mCity);
    waypoint.FeatureClass(mFeatureClass);
    waypoint.FeatureSubClass(mFeatureSubclass);
    // Form 2 selects the ids from the fields 60 to 62, any other form those from field 45. One
    // flag decides for all three, so a waypoint never mixes ids of both forms.
    const bool current = mMapIdentityForm == 2;
    waypoint.MapId(current ? mMapId : mOldMapId);
    waypoint.FeatureId(current ? mFeatureId : mOldFeatureId);
    waypoint.ExtFeatureId(gdb::ExtFeatureId_t(current ? mExtFeatureId : mOldExtFeatureId));
  }
  return {key, waypoint};
}

// Called for each record of a list on the same table, before that table is written, so that its
// widths suit the texts of all of them. Routes pass their waypoint table through here too.
void Waypoint_t::UpdateDTableStringSizes(DescriptorTable_t& table) const {
  for (Descriptor_t& d : table.Descriptors()) {
    switch (d.Field) {
      case 20: adm_waypoint::Widen(d, mName, 505); break;
      case 21: adm_waypoint::Widen(d, mDescription, 514); break;
      case 40: adm_waypoint::Widen(d, mIdentifier, 523); break;
      case 41: adm_waypoint::Widen(d, mAddress, 532); break;
      case 42: adm_waypoint::Widen(d, mCity, 541); break;
      // Number fields keep their widths, which Write compares with fixed sizes.
      default: break;
    }
  }
}

}  // namespace adm
