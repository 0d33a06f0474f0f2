/*
 * Translates between waypoint symbol numbers and their GPX names in both directions. Two constant
 * arrays hold the names, and the place of a name in its array determines its number. Build turns
 * both arrays into one map, Symbols keeps that map for the whole run, and the two lookups read it
 * through Symbols. The directions treat a miss differently: an unknown number throws, while an
 * unknown name quietly becomes the plain waypoint. The map stores pointers to string literals, so
 * nothing has to be freed and the names stay valid.
 */
#include "GPXEX_Symbol.h"

#include <array>

#include "BASE_Exception.h"
#include "GLO_WString.h"

namespace gpxex {
namespace gpxex_symbol {

// Symbols 0 to 265, in order.
constexpr std::array<const wchar_t*, 266> kBuiltIn = {
    L"Anchor", L"Bell", L"Diamond, Green", L"Diamond, Red", L"Diver Down Flag 1",
    L"Diver Down Flag 2", L"Bank", L"Fishing Area", L"Gas Station", L"Horn",
    L"Residence", L"Restaurant", L"Light", L"Bar", L"Skull and Crossbones",
    L"Square, Green", L"Square, Red", L"Buoy, White", L"Waypoint", L"Shipwreck",
    L"Man Overboard", L"Navaid, Amber", L"Navaid, Black", L"Navaid, Blue", L"Navaid, Green",
    L"Navaid, Green/Red", L"Navaid, Green/White", L"Navaid, Orange", L"Navaid, Red",
    L"Navaid, Red/Green", L"Navaid, Red/White", L"Navaid, Violet", L"Navaid, White",
    L"Navaid, White/Green", L"Navaid, White/Red", L"Dot, White", L"Radio Beacon",
    L"Boat Ramp", L"Campground", L"Restroom", L"Shower", L"Drinking Water", L"Telephone",
    L"Medical Facility", L"Information", L"Parking Area", L"Park", L"Picnic Area",
    L"Scenic Area", L"Skiing Area", L"Swimming Area", L"Dam", L"Controlled Area",
    L"Danger Area", L"Restricted Area", L"Ball Park", L"Car", L"Hunting Area",
    L"Shopping Center", L"Lodging", L"Mine", L"Trail Head", L"Truck Stop", L"Exit",
    L"Flag", L"Circle with X", L"Mile Marker", L"Wendfold Point", L"Golf Course",
    L"City (Small)", L"City (Medium)", L"City (Large)", L"City (Capitol)",
    L"Amusement Park", L"Bowling", L"Car Rental", L"Car Repair", L"Fast Food",
    L"Fitness Center", L"Movie Theater", L"Museum", L"Pharmacy", L"Pizza", L"Post Office",
    L"RV Park", L"School", L"Stadium", L"Department Store", L"Zoo", L"Convenience Store",
    L"Live Theater", L"Scales", L"Toll Booth", L"Bridge", L"Building", L"Cemetery",
    L"Church", L"Civil", L"Crossing", L"Ghost Town", L"Levee", L"Military", L"Oil Field",
    L"Tunnel", L"Beach", L"Forest", L"Summit", L"Airport", L"Heliport", L"Private Field",
    L"Soft Field", L"Tall Tower", L"Short Tower", L"Glider Area", L"Ultralight Area",
    L"Parachute Area", L"Seaplane Base", L"Geocache", L"Geocache Found", L"Contact, Afro",
    L"Contact, Alien", L"Contact, Ball Cap", L"Contact, Big Ears", L"Contact, Biker",
    L"Contact, Bug", L"Contact, Cat", L"Contact, Dog", L"Contact, Dreadlocks",
    L"Contact, Female1", L"Contact, Female2", L"Contact, Female3", L"Contact, Goatee",
    L"Contact, Kung-Fu", L"Contact, Pig", L"Contact, Pirate", L"Contact, Ranger",
    L"Contact, Smiley", L"Contact, Spike", L"Contact, Sumo", L"Water Hydrant", L"Flag, Red",
    L"Flag, Blue", L"Flag, Green", L"Pin, Red", L"Pin, Blue", L"Pin, Green", L"Block, Red",
    L"Block, Blue", L"Block, Green", L"Bike Trail", L"Fishing Hot Spot Facility",
    L"Police Station", L"Ski Resort", L"Ice Skating", L"Wrecker", L"Anchor Prohibited",
    L"Beacon", L"Coast Guard", L"Reef", L"Weed Bed", L"Dropoff", L"Dock", L"Marina",
    L"Bait and Tackle", L"Stump", L"Circle, Red", L"Circle, Green", L"Circle, Blue",
    L"Diamond, Blue", L"Oval, Red", L"Oval, Green", L"Oval, Blue", L"Rectangle, Red",
    L"Rectangle, Green", L"Rectangle, Blue", L"Square, Blue",
    // 176 to 217: four letters and ten digits, each in red, green and blue.
    L"Letter A, Red", L"Letter A, Green", L"Letter A, Blue", L"Letter B, Red",
    L"Letter B, Green", L"Letter B, Blue", L"Letter C, Red", L"Letter C, Green",
    L"Letter C, Blue", L"Letter D, Red", L"Letter D, Green", L"Letter D, Blue",
    L"Number 0, Red", L"Number 0, Green", L"Number 0, Blue", L"Number 1, Red",
    L"Number 1, Green", L"Number 1, Blue", L"Number 2, Red", L"Number 2, Green",
    L"Number 2, Blue", L"Number 3, Red", L"Number 3, Green", L"Number 3, Blue",
    L"Number 4, Red", L"Number 4, Green", L"Number 4, Blue", L"Number 5, Red",
    L"Number 5, Green", L"Number 5, Blue", L"Number 6, Red", L"Number 6, Green",
    L"Number 6, Blue", L"Number 7, Red", L"Number 7, Green", L"Number 7, Blue",
    L"Number 8, Red", L"Number 8, Green", L"Number 8, Blue", L"Number 9, Red",
    L"Number 9, Green", L"Number 9, Blue",
    // 218 to 265.
    L"Triangle, Blue", L"Triangle, Green", L"Triangle, Red", L"Contact, Blonde",
    L"Contact, Clown", L"Contact, Glasses", L"Contact, Panda", L"Multi-Cache",
    L"Letterbox Cache", L"Puzzle Cache", L"Library", L"Ground Transportation", L"City Hall",
    L"Winery", L"ATV", L"Big Game", L"Blind", L"Blood Trail", L"Cover", L"Covey",
    L"Food Source", L"Furbearer", L"Lodge", L"Small Game", L"Animal Tracks", L"Treed Quarry",
    L"Tree Stand", L"Truck", L"Upland Game", L"Waterfowl", L"Water Source", L"Dog Running",
    L"Dog Pointing", L"Dog Treed", L"Dog Sitting", L"Dog Unknown", L"Bank, Euro",
    L"Bank, Pound", L"Bank, Yen", L"Sad Face", L"Favorite", L"Ferry", L"Funicular",
    L"Railway", L"Parking, Pay", L"Parking, Euro", L"Parking, Euro Pay", L"Hospital, Euro"};

// Symbols 500 to 563: "Custom 0" to "Custom 63".
constexpr std::array<const wchar_t*, 64> kCustom = {
    L"Custom 0",  L"Custom 1",  L"Custom 2",  L"Custom 3",  L"Custom 4",  L"Custom 5",
    L"Custom 6",  L"Custom 7",  L"Custom 8",  L"Custom 9",  L"Custom 10", L"Custom 11",
    L"Custom 12", L"Custom 13", L"Custom 14", L"Custom 15", L"Custom 16", L"Custom 17",
    L"Custom 18", L"Custom 19", L"Custom 20", L"Custom 21", L"Custom 22", L"Custom 23",
    L"Custom 24", L"Custom 25", L"Custom 26", L"Custom 27", L"Custom 28", L"Custom 29",
    L"Custom 30", L"Custom 31", L"Custom 32", L"Custom 33", L"Custom 34", L"Custom 35",
    L"Custom 36", L"Custom 37", L"Custom 38", L"Custom 39", L"Custom 40", L"Custom 41",
    L"Custom 42", L"Custom 43", L"Custom 44", L"Custom 45", L"Custom 46", L"Custom 47",
    L"Custom 48", L"Custom 49", L"Custom 50", L"Custom 51", L"Custom 52", L"Custom 53",
    L"Custom 54", L"Custom 55", L"Custom 56", L"Custom 57", L"Custom 58", L"Custom 59",
    L"Custom 60", L"Custom 61", L"Custom 62", L"Custom 63"};

// Joins both name arrays into one map keyed by symbol number. Numbers 266 to 499 get no entry, so
// a lookup there misses just as it does for a number above 563.
SymbolMap_t Build() {
  SymbolMap_t symbols;
  // The index is the symbol number: "Anchor" is 0 and "Waypoint" is 18. Adding or removing a name
  // in the middle would shift the number of every name behind it. The array size must match the
  // list as well, because a list that is too short still compiles and leaves null pointers at the
  // end.
  for (size_t i = 0; i < kBuiltIn.size(); ++i) symbols.emplace(gdb::Symbol_t(i), kBuiltIn[i]);
  for (size_t i = 0; i < kCustom.size(); ++i) {
    // Custom numbers are counted from the first custom symbol, so i = 63 gives 563, "Custom 63".
    // The cast keeps the sum in signed 32-bit arithmetic instead of size_t. emplace does not
    // replace an existing key, so the two number ranges must stay apart or a custom name would be
    // lost without notice.
    symbols.emplace(gdb::Symbol_t(gdb::gcFirstCustomSymbol + static_cast<int32_t>(i)), kCustom[i]);
  }
  return symbols;
}

}  // namespace gpxex_symbol

// Both lookups get the table here, so whichever runs first pays for building it. Threads that
// arrive during the build wait for it to finish.
const SymbolMap_t& Symbols() {
  // A function-local static: built once under the runtime's thread-safe initialisation;
  // an error while building leaves it unbuilt for the next call to try again.
  static const SymbolMap_t symbols = gpxex_symbol::Build();
  // The map is const and does not change after the build, so callers may read it at the same time
  // without a lock and may keep the reference.
  return symbols;
}

// Finds the name by key in the map. Callers that may hold a number without a name, such as 300,
// must be ready for the exception, as no substitute name is returned.
std::wstring SymbolName(gdb::Symbol_t symbol) {
  const SymbolMap_t& symbols = Symbols();
  const auto found = symbols.find(symbol);
  // This check has to come before found is used, since the end iterator must not be dereferenced.
  if (found == symbols.end()) {
    throw base::except::OutOfRange_t("libs/GPXEX/GPXEX_Symbol", 37, std::wstring());
  }
  // Builds a new std::wstring from the stored pointer, so the caller owns its copy and may change
  // it.
  return found->second;
}

// The map is ordered by number, so a name can only be found by walking through it, with up to 330
// comparisons for a name near the end or an unknown one. A name from SymbolName leads back to the
// same number as long as no two names differ only in case.
gdb::Symbol_t SymbolFromName(const std::wstring& name) {
  const glo::WNoCaseEqualTo_t equal;
  for (const auto& [symbol, symbolName] : Symbols()) {
    // The first match wins, and the walk goes upwards: "RESIDENCE" stops at 10. If a name were
    // entered twice, only its lower number would ever be returned.
    if (equal(name, symbolName)) return symbol;
  }
  // An empty or unknown name ends here and does not throw. The result is the same as for the name
  // "Waypoint", so a caller that must tell the two apart has to check the name itself.
  return gdb::gcWaypointSymbol;
}

}  // namespace gpxex
