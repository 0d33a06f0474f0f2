/*
 * Derives numbered variants of existing keys by joining the name's text and the number and passing
 * the result through Name_t, which trims it and rebuilds the comparison key. The route variant
 * copies the whole key and replaces its name, while the others construct a new key, with type and
 * flag carried over for waypoints and tracks.
 */
#include "GDB_NumberedKeys.h"

#include <string>

#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_RouteId.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"

namespace gdb {

namespace gdb_numberedkeys {

std::wstring Spaced(Name_t const& name, std::wstring const& number) { return name.Str() + L" " + number; }

// The number with at least three digits after any minus sign.
std::wstring ThreeDigits(int number) {
  // The wider type lets the lowest int be negated without overflow. Zeros are added before the
  // sign, so -7 gives "-007", while 1234 stays as it is.
  long long const value = number;
  std::wstring digits = std::to_wstring(value < 0 ? -value : value);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), L'0');
  return value < 0 ? L"-" + digits : digits;
}

}  // namespace gdb_numberedkeys

WaypointId_t NumberedWptKey(WaypointId_t const& key, int number, unsigned int maximumLength) {
  std::wstring const digits = std::to_wstring(number);
  // The comparison keeps the unsigned subtraction from wrapping. With a maximum of 10, the number
  // 12 leaves 8 characters for the name; with a maximum of 1 it leaves none, and the number is
  // still written whole. A minus sign counts as a character.
  std::size_t const room = maximumLength > digits.size() ? maximumLength - digits.size() : 0;
  return WaypointId_t(Name_t(key.Name().Str().substr(0, room) + digits), key.Type(), key.Flag());
}

RouteId_t NumberedRteKey(RouteId_t const& key, int number) {
  RouteId_t numbered = key;
  numbered.Name(Name_t(gdb_numberedkeys::Spaced(key.Name(), std::to_wstring(number))));
  return numbered;
}

TrackId_t NumberedTrkKey(TrackId_t const& key, int number) {
  TrackId_t numbered(Name_t(gdb_numberedkeys::Spaced(key.Name(), gdb_numberedkeys::ThreeDigits(number))),
                     key.Type().Type());
  // The constructor call above takes only name and type, so the flag has to be carried over
  // separately.
  numbered.Flag(key.Flag());
  return numbered;
}

KmlOverlayDataId_t NumberedKovlKey(KmlOverlayDataId_t const& key, int number) {
  return KmlOverlayDataId_t(Name_t(gdb_numberedkeys::Spaced(key.Name(), std::to_wstring(number))));
}

JnxOverlayDataId_t NumberedJovlKey(JnxOverlayDataId_t const& key, int number) {
  return JnxOverlayDataId_t(Name_t(gdb_numberedkeys::Spaced(key.Name(), std::to_wstring(number))));
}

}  // namespace gdb
