/*
 * Takes a map feature's ids out of the engine's 16-byte identifier and streams them in the form
 * that the data version asks for. Bytes 0 to 3 of the identifier give the map id, bytes 4 to 7 the
 * link id for some kinds of feature, and bytes 8 to 15 the extended id. MapIds_t streams that
 * extended id between its own fields.
 */
#include "GDB_MapIds.h"

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_map_ids {

constexpr unsigned short gcFirstVersion = 144;
// From this data version the ids carry a validity flag.
constexpr unsigned short gcFlagVersion = 154;

// Shifting byte by byte makes the result independent of the machine's byte order and of alignment:
// the bytes 78 56 34 12 give 0x12345678. The caller must leave four bytes from `at` on.
uint32_t LittleEndian32(MDB_tmap_id_type const& id, std::size_t at) {
  return static_cast<uint32_t>(id.bytes[at]) | static_cast<uint32_t>(id.bytes[at + 1]) << 8 |
         static_cast<uint32_t>(id.bytes[at + 2]) << 16 | static_cast<uint32_t>(id.bytes[at + 3]) << 24;
}

}  // namespace gdb_map_ids

ExtFeatureId_t::ExtFeatureId_t(MDB_tmap_id_type const& id) {
  for (std::size_t i = 0; i < mBytes.size(); ++i) mBytes[i] = id.bytes[8 + i];
}

void ExtFeatureId_t::Read(bin::istream& in) {
  // The local array keeps the old id whole when the stream ends after, say, five of the eight
  // bytes.
  Bytes_t read{};
  for (uint8_t& byte : read) in >> byte;
  if (in.good()) mBytes = read;
}

void ExtFeatureId_t::Write(bin::ostream& out) const {
  for (uint8_t byte : mBytes) out << byte;
}

void ExtFeatureId_t::Read(doc::Input_t& in) { Read(in.Stream()); }
void ExtFeatureId_t::Write(doc::Output_t& out) const { Write(out.Stream()); }

MapIds_t::MapIds_t(uint16_t featureClass, uint8_t featureSubClass, uint32_t featureId, MDB_tmap_id_type const& id)
    : mFeatureClass(featureClass),
      mFeatureSubClass(featureSubClass),
      mMapId(gdb_map_ids::LittleEndian32(id, 0)),
      mFeatureId(featureId),
      mExtFeatureId(id) {
  // The extended id is already set by the initialiser list, so this is byte 8 of the engine's
  // identifier. For other kinds the link id keeps its default, gcNoId.
  const uint8_t kind = mExtFeatureId.Bytes()[0];
  if (kind == 1 || kind == 15) mLinkId = gdb_map_ids::LittleEndian32(id, 4);
}

bool MapIds_t::Equals(MapIds_t const& other) const {
  return mFeatureClass == other.mFeatureClass && mFeatureSubClass == other.mFeatureSubClass &&
         mMapId == other.mMapId && mLinkId == other.mLinkId && mFeatureId == other.mFeatureId &&
         mExtFeatureId == other.mExtFeatureId;
}

void MapIds_t::Read(doc::Input_t& in) {
  using namespace gdb_map_ids;
  if (DataVersion(in) < gcFirstVersion) {
    // Thrown before this method takes anything from the stream or changes the ids.
    BASE_THROW(doc::InvalidVersionException_t, DataVersion(in), gcFirstVersion,
               L"Map ids are stored from data version 1.44 on.");
  }
  bin::istream& s = in.Stream();
  MapIds_t fresh;
  if (DataVersion(in) >= gcFlagVersion) {
    bool valid = false;
    s >> valid;
    if (!valid) {
      // Commits the defaults, so ids held from before are replaced rather than kept.
      CommitIfGood(in, *this, std::move(fresh));
      return;
    }
  }
  s >> fresh.mMapId >> fresh.mFeatureId;
  fresh.mExtFeatureId.Read(s);
  s >> fresh.mFeatureClass >> fresh.mFeatureSubClass >> fresh.mLinkId;
  CommitIfGood(in, *this, std::move(fresh));
}

void MapIds_t::Write(doc::Output_t& out) const {
  using namespace gdb_map_ids;
  BASE_ASSERT(DataVersion(out) >= gcFirstVersion);
  bin::ostream& s = out.Stream();
  if (DataVersion(out) >= gcFlagVersion) {
    // From the flag version on, ids that are not valid lose their other fields: feature class 5
    // with map id 0 is stored as the flag alone and reads back as class 0. Below that version
    // there is no flag, and the fields are written as they are.
    const bool valid = IsValid();
    s << valid;
    if (!valid) return;
  }
  s << mMapId << mFeatureId;
  mExtFeatureId.Write(s);
  s << mFeatureClass << mFeatureSubClass << mLinkId;
}

}  // namespace gdb
