// The overlay items of the older record files (data versions below 144), as their reader
// hands them over: the ground overlays and overlay records that KML overlays and
// raster-tile overlays both were stored as. The current item types are built from them by
// their conversion constructors.
//
// Only data versions 126 to 143 store them; below 126 the value readers read nothing and
// leave their target as it was. Every value reader fills a fresh value and takes it only
// when the stream is still good after the last field, so a record cut short leaves its
// target unchanged and the caller sees the failed stream. An altitude or refresh mode
// beyond the three KML modes fails the stream too. They are never written.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GDB_Key.h"
#include "GDB_Name.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_PositionWithAlt.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
}

namespace gdb {

// The old key of a ground overlay or of a raster tile.
struct OldGroundOverlayId_t {
  std::wstring text;

  // One text of the geodata text form (UTF-8 from data version 109 on).
  void Read(doc::Input_t& in);
};

struct OldGroundOverlay_t {
  // The modes in the order of KML's altitude modes (clamp to ground, relative to ground,
  // absolute) and of its refresh modes (on change, on interval, on expire).
  enum AltitudeMode_t : uint32_t { clampToGround = 0, relativeToGround = 1, absolute = 2 };
  enum RefreshMode_t : uint32_t { onChange = 0, onInterval = 1, onExpire = 2 };

  struct LookAtType_t {
    glo::Optional_t<geo::PositionWithAlt_t> position;
    glo::Optional_t<double> heading;
    glo::Optional_t<double> tilt;
    glo::Optional_t<double> range;

    void Read(doc::Input_t& in);
  };

  struct Icon_t {
    glo::Optional_t<std::wstring> href;
    glo::Optional_t<RefreshMode_t> refreshMode;
    glo::Optional_t<float> viewRefreshTime;
    glo::Optional_t<float> viewBoundScale;
    glo::Optional_t<std::wstring> viewFormat;
    glo::Optional_t<std::wstring> httpQuery;

    void Read(doc::Input_t& in);
  };

  struct DegreesBox_t {
    glo::Optional_t<double> north;
    glo::Optional_t<double> south;
    glo::Optional_t<double> east;
    glo::Optional_t<double> west;
    glo::Optional_t<double> rotation;

    void Read(doc::Input_t& in);
  };

  // Only on the tiles of raster-tile overlays.
  struct JnxTileMetadata_t {
    double resolution = 0;
    uint32_t layerId = 0;
    uint16_t imageWidth = 0;
    uint16_t imageHeight = 0;
    std::wstring text;
    geo::BoxWithAlt_t box;

    void Read(doc::Input_t& in);
  };

  glo::Optional_t<std::wstring> name;
  bool visibility = true;
  glo::Optional_t<bool> open;
  glo::Optional_t<std::wstring> address;
  glo::Optional_t<std::wstring> phoneNumber;
  glo::Optional_t<std::wstring> snippet;
  glo::Optional_t<std::wstring> description;
  glo::Optional_t<LookAtType_t> lookAt;
  glo::Optional_t<std::wstring> styleURL;
  glo::Optional_t<uint32_t> color;
  glo::Optional_t<int32_t> drawOrder;
  glo::Optional_t<Icon_t> icon;
  glo::Optional_t<double> altitude;
  glo::Optional_t<AltitudeMode_t> altitudeMode;
  glo::Optional_t<DegreesBox_t> latLonBox;
  std::wstring filePath;
  std::wstring imagePath;
  bool relative = false;
  bool downloadable = false;
  int32_t downloadState = 0;
  float imageWidth = 0;
  float imageHeight = 0;
  // As stored; the current items keep its low 32 bits.
  uint64_t imageFileSize = 0;
  geo::BoxWithAlt_t imageBox;
  geo::BoxWithAlt_t clipBox;
  glo::Optional_t<JnxTileMetadata_t> jnxTileMetadata;

  void Read(doc::Input_t& in);
};

// The old key of an overlay record.
class OldOverlayDataId_t : public Key_t {
 public:
  OldOverlayDataId_t() = default;
  explicit OldOverlayDataId_t(Name_t const& name) : mName(name) {}
  Name_t Name() const override { return mName; }
  std::wstring String() const override { return L"KML overlay: " + mName.Str(); }

  // The name form of the key (old record files, and collection files below data version
  // 130): one text of the geodata text form made into a name (trimmed, with its upper-case
  // key); the key changes only when the name was read whole.
  void Read(doc::Input_t& in);

 private:
  Name_t mName;
};

struct OldOverlayData_t {
  struct ProviderLayer_t {
    std::wstring name;
    std::wstring copyright;
    std::wstring description;
    uint32_t id = 0;

    void Read(doc::Input_t& in);
  };
  using JnxProviderLayer_t = ProviderLayer_t;
  // An entry of the raster metadata's keyed table, which this system does not interpret:
  // read so that its bytes are consumed, and kept as read.
  struct OpaqueEntry_t {
    uint32_t first = 0;
    uint32_t key = 0;
    geo::BoxWithAlt_t box;
    uint32_t third = 0;
    int32_t fourth = 0;
    uint32_t fifth = 0;
    uint32_t sixth = 0;
    uint32_t seventh = 0;
    std::vector<unsigned char> bytes;

    void Read(doc::Input_t& in);
  };
  // Only on raster-tile overlays.
  struct JnxMetadata_t {
    std::wstring productName;
    std::wstring copyright;
    std::wstring description;
    std::wstring text;
    uint16_t number = 0;
    geo::BoxWithAlt_t box;
    // One per layer number, in stored order; a later layer of a number replaces the
    // earlier one in its place.
    std::vector<ProviderLayer_t> layers;
    // Keyed by each entry's second field; a later entry of a key replaces the earlier.
    std::map<uint32_t, OpaqueEntry_t> table;

    // The fourth text only from data version 127 on.
    void Read(doc::Input_t& in);
  };

  std::vector<OldGroundOverlayId_t> groundOverlays;
  geo::BoxWithAlt_t box;
  std::wstring path;
  uint32_t downloadableCount = 0;
  bool downloadsFinished = false;
  glo::Optional_t<glo::Time_t> addedTime;
  glo::Optional_t<JnxMetadata_t> jnxMetadata;

  void Read(doc::Input_t& in);
};

}  // namespace gdb
