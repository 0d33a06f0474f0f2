// The reference from a geodata item to a feature of an installed map: the map engine's
// 16-byte feature identifier, its 8-byte extended part (ExtFeatureId_t) and the ids a
// waypoint keeps of the feature it was taken from (MapIds_t).
#pragma once

#include <array>
#include <cstdint>

#include "MDB_TmapId.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin
namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

// Eight bytes naming a feature inside its map; all 0xFF when unset.
class ExtFeatureId_t {
 public:
  using Bytes_t = std::array<uint8_t, 8>;

  ExtFeatureId_t() { Clear(); }
  explicit ExtFeatureId_t(Bytes_t const& bytes) : mBytes(bytes) {}
  // Bytes 8 to 15 of the engine's identifier.
  explicit ExtFeatureId_t(MDB_tmap_id_type const& id);

  Bytes_t const& Bytes() const { return mBytes; }
  // The first byte is 31 or 33.
  bool IsRouteNode() const { return mBytes[0] == 31 || mBytes[0] == 33; }
  void Clear() { mBytes.fill(0xFF); }

  bool operator==(ExtFeatureId_t const& other) const = default;

  // The eight bytes in order; Read changes the id only when all eight were read.
  void Read(bin::istream& in);
  void Write(bin::ostream& out) const;
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  Bytes_t mBytes;
};

// The map feature a waypoint stands for, or the feature a route shaping point lies on.
//
// Stream form (data version 144 on): from 154 a flag byte, 1 when the ids are valid, and
// nothing more after a 0 (read as the defaults); then u32 map id, u32 feature id, the
// extended feature id, u16 feature class, u8 feature subclass, u32 link id.
class MapIds_t {
 public:
  static constexpr uint32_t gcNoId = 0xFFFFFFFF;

  MapIds_t() = default;
  MapIds_t(uint16_t featureClass, uint8_t featureSubClass, uint32_t mapId, uint32_t linkId, uint32_t featureId,
           ExtFeatureId_t const& extFeatureId)
      : mFeatureClass(featureClass),
        mFeatureSubClass(featureSubClass),
        mMapId(mapId),
        mLinkId(linkId),
        mFeatureId(featureId),
        mExtFeatureId(extFeatureId) {}
  // Map id and extended id from the engine's identifier; its link id only for features
  // whose extended id begins with 1 or 15.
  MapIds_t(uint16_t featureClass, uint8_t featureSubClass, uint32_t featureId, MDB_tmap_id_type const& id);

  uint16_t FeatureClass() const { return mFeatureClass; }
  void FeatureClass(uint16_t value) { mFeatureClass = value; }
  uint8_t FeatureSubClass() const { return mFeatureSubClass; }
  void FeatureSubClass(uint8_t value) { mFeatureSubClass = value; }
  uint32_t MapId() const { return mMapId; }
  void MapId(uint32_t value) { mMapId = value; }
  uint32_t LinkId() const { return mLinkId; }
  void LinkId(uint32_t value) { mLinkId = value; }
  uint32_t FeatureId() const { return mFeatureId; }
  void FeatureId(uint32_t value) { mFeatureId = value; }
  ExtFeatureId_t const& ExtFeatureId() const { return mExtFeatureId; }
  void ExtFeatureId(ExtFeatureId_t const& value) { mExtFeatureId = value; }

  // A map id, and a link id or a feature id.
  bool IsValid() const { return mMapId != 0 && !(mLinkId == gcNoId && mFeatureId == gcNoId); }
  // The extended id's first byte, bit 1 ignored, is 0x0D.
  bool IsShapingPoint() const { return (mExtFeatureId.Bytes()[0] & 0xFD) == 0x0D; }
  // All six fields equal.
  bool Equals(MapIds_t const& other) const;

  // Below data version 144 reading throws doc::InvalidVersionException_t (the version is
  // the document's) and writing is a failed assertion. Read changes the ids only when the
  // stream is still good afterwards.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  uint16_t mFeatureClass = 0;
  uint8_t mFeatureSubClass = 0;
  uint32_t mMapId = 0;
  uint32_t mLinkId = gcNoId;
  uint32_t mFeatureId = gcNoId;
  ExtFeatureId_t mExtFeatureId;
};

}  // namespace gdb
