// Keys made unique by a number added to an existing key's name. Each copies every field
// of the key it starts from and changes only the name; the new name is trimmed and its
// comparison key built anew. Numbers are plain decimal, with a minus sign when negative.
#pragma once

namespace gdb {

class JnxOverlayDataId_t;
class KmlOverlayDataId_t;
class RouteId_t;
class TrackId_t;
class WaypointId_t;

// The name cut so that name and number together fit `maximumLength` characters (nothing
// of the name left when the number alone reaches it), then the number directly, without
// separator or leading zeros. A shorter name is not padded.
WaypointId_t NumberedWptKey(WaypointId_t const& key, int number, unsigned int maximumLength);
// The name, a blank and the number.
RouteId_t NumberedRteKey(RouteId_t const& key, int number);
// The name, a blank and the number with leading zeros to at least three digits.
TrackId_t NumberedTrkKey(TrackId_t const& key, int number);
// The name, a blank and the number.
KmlOverlayDataId_t NumberedKovlKey(KmlOverlayDataId_t const& key, int number);
JnxOverlayDataId_t NumberedJovlKey(JnxOverlayDataId_t const& key, int number);

}  // namespace gdb
