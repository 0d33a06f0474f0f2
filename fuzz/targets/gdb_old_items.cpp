// The payload readers of the older record files (data versions 100 to 143): the old
// waypoint key, the old waypoint, the old route waypoint, the old route, the old track and
// the old geocache record. A failed read changes nothing; a whole read writes back and
// reads again to the same value (compared as written bytes).
//
// The old ground-overlay and overlay-file records (key and value), which are never
// written, are checked through the current items they become on import: a failed read
// changes nothing (the converted item's bytes), a whole one converts as the importer
// converts it.
//
// First byte: the data version, 100 + (byte mod 44). Second byte: bit 0 the header
// version (0: 101, with placeholders after absent optionals; 1: 102), bits 1 to 3 the
// reader (0 to 7). The rest is the payload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GDB_DocInfo.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_JnxTile.h"
#include "GDB_JnxTileId.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_OldOverlay.h"
#include "GDB_OldGeocacheData.h"
#include "GDB_OldRoute.h"
#include "GDB_OldTrack.h"
#include "GDB_OldWaypoint.h"
#include "GDB_String.h"
#include "TLX_FuzzSupport.h"

namespace gdb_old_items_fuzz {

using Bytes = std::vector<unsigned char>;

doc::Info_t Info(unsigned short dataVersion, unsigned short headerVersion) {
  doc::Info_t const& base = gdb::DatabaseInfo();
  return doc::Info_t(base.DocumentType(), doc::ApplicationDataVersion_t(dataVersion), base.BuildInfo(),
                     glo::Optional_t<doc::AppName_t>(L"Fuzz"), headerVersion);
}

template <class T>
Bytes Written(T const& value, doc::Info_t const& info) {
  bin::stringstream stream;
  doc::Output_t out(stream, info, L"");
  gdb::SetTextEncoding(out);
  value.Write(out);
  return stream.Buffer();
}

template <class T>
bool Read(Bytes const& bytes, doc::Info_t const& info, T& value) {
  bin::stringstream stream(bytes);
  doc::Input_t in(stream, info, false, L"");
  gdb::SetTextEncoding(in);
  value.Read(in);
  return stream.good();
}

// Values are compared by their bytes at the same data version without placeholders: the
// placeholder of an absent time holds the current time, which two writings need not share.
template <class T>
void RoundTrip(Bytes const& payload, doc::Info_t const& info, T const& start) {
  doc::Info_t const compared = Info(info.DataVersion().Version().Value(), 102);
  T value = start;
  Bytes const before = Written(value, compared);
  if (!Read(payload, info, value)) {
    tlx::fuzz::Check(Written(value, compared) == before, "a failed read changes nothing");
    return;
  }
  Bytes const bytes = Written(value, info);
  T again = start;
  tlx::fuzz::Check(Read(bytes, info, again), "a written value reads back");
  tlx::fuzz::Check(Written(again, compared) == Written(value, compared), "a value survives writing and reading");
}

Bytes Cat(Bytes first, Bytes const& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Reads an old overlay record's key and value; true when the stream is still good.
template <class Key, class Value>
bool ReadRecord(Bytes const& bytes, doc::Info_t const& info, Key& key, Value& value) {
  bin::stringstream stream(bytes);
  doc::Input_t in(stream, info, false, L"");
  key.Read(in);
  value.Read(in);
  return stream.good();
}

// The current item an old ground overlay becomes, as bytes of the current layout.
Bytes Converted(gdb::OldGroundOverlayId_t const& key, gdb::OldGroundOverlay_t const& old) {
  doc::Info_t const& current = gdb::DatabaseInfo();
  if (old.jnxTileMetadata.IsKnown()) {
    gdb::JnxTile_t const tile(old);
    if (tile.RelativeImagePath().empty()) return Bytes{};
    return Cat(Written(gdb::JnxTileId_t(key), current), Written(tile, current));
  }
  return Cat(Written(gdb::KmlGroundOverlayId_t(key), current), Written(gdb::KmlGroundOverlay_t(old), current));
}

Bytes Converted(gdb::OldOverlayDataId_t const& key, gdb::OldOverlayData_t const& old) {
  doc::Info_t const& current = gdb::DatabaseInfo();
  if (old.jnxMetadata.IsKnown())
    return Cat(Written(gdb::JnxOverlayDataId_t(key), current), Written(gdb::JnxOverlayData_t(old), current));
  return Cat(Written(gdb::KmlOverlayDataId_t(key), current), Written(gdb::KmlOverlayData_t(old), current));
}

template <class Key, class Value>
void Convert(Bytes const& payload, doc::Info_t const& info, Key const& startKey, Value const& start) {
  Key key = startKey;
  Value value = start;
  Bytes const before = Converted(startKey, value);
  if (!ReadRecord(payload, info, key, value)) {
    // The key is taken when it was read whole, before the value failed.
    tlx::fuzz::Check(Converted(startKey, value) == before, "a failed read changes nothing");
    return;
  }
  Converted(key, value);
}

}  // namespace gdb_old_items_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace gdb_old_items_fuzz;
  if (size < 2) return 0;
  unsigned short const version = static_cast<unsigned short>(100 + data[0] % 44);
  unsigned short const header = (data[1] & 1u) != 0 ? 102 : 101;
  unsigned const kind = (data[1] >> 1) & 7u;
  Bytes const payload(data + 2, data + size);
  doc::Info_t const info = Info(version, header);
  try {
    switch (kind) {
      case 0: {
        gdb::WaypointId100to143_t start(gdb::Name_t(L"start"));
        RoundTrip(payload, info, start);
        break;
      }
      case 1: {
        gdb::Waypoint100to143_t start;
        start.description = L"start";
        RoundTrip(payload, info, start);
        break;
      }
      case 2: {
        gdb::RouteWaypoint100to143_t start;
        start.key.name = gdb::Name_t(L"start");
        RoundTrip(payload, info, start);
        break;
      }
      case 3: {
        gdb::Route100to143_t start;
        start.description = L"start";
        RoundTrip(payload, info, start);
        break;
      }
      case 4: {
        gdb::Track100to143_t start;
        start.description = L"start";
        RoundTrip(payload, info, start);
        break;
      }
      case 5: {
        gdb::GeocacheData100to143_t start;
        start.id = L"start";
        RoundTrip(payload, info, start);
        break;
      }
      case 6: {
        gdb::OldGroundOverlay_t start;
        start.imagePath = L"start.png";
        start.drawOrder.Value(7);
        Convert(payload, info, gdb::OldGroundOverlayId_t{L"start"}, start);
        break;
      }
      default: {
        gdb::OldOverlayData_t start;
        start.path = L"start";
        start.groundOverlays.push_back(gdb::OldGroundOverlayId_t{L"g"});
        Convert(payload, info, gdb::OldOverlayDataId_t(gdb::Name_t(L"start")), start);
        break;
      }
    }
  } catch (base::except::Exception_t const&) {
    // A value read whole that cannot be written again (a time beyond 32 bits) is refused
    // by the writer with an exception, as it would be on export.
  }
  return 0;
}
