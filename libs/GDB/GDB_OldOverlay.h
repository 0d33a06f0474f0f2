// The overlay items of the older record files (data versions below 144), as their reader
// hands them over: the ground overlays and overlay records that KML overlays and
// raster-tile overlays both were stored as. The current item types are built from them by
// their conversion constructors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GDB_Key.h"
#include "GDB_Name.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_PositionWithAlt.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace gdb {

// The old key of a ground overlay or of a raster tile.
struct OldGroundOverlayId_t {
  std::wstring text;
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
  };

  struct Icon_t {
    glo::Optional_t<std::wstring> href;
    glo::Optional_t<RefreshMode_t> refreshMode;
    glo::Optional_t<float> viewRefreshTime;
    glo::Optional_t<float> viewBoundScale;
    glo::Optional_t<std::wstring> viewFormat;
    glo::Optional_t<std::wstring> httpQuery;
  };

  struct DegreesBox_t {
    glo::Optional_t<double> north;
    glo::Optional_t<double> south;
    glo::Optional_t<double> east;
    glo::Optional_t<double> west;
    glo::Optional_t<double> rotation;
  };

  // Only on the tiles of raster-tile overlays.
  struct JnxTileMetadata_t {
    double resolution = 0;
    uint32_t layerId = 0;
    uint16_t imageWidth = 0;
    uint16_t imageHeight = 0;
    std::wstring text;
    geo::BoxWithAlt_t box;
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
  uint32_t imageFileSize = 0;
  geo::BoxWithAlt_t imageBox;
  geo::BoxWithAlt_t clipBox;
  glo::Optional_t<JnxTileMetadata_t> jnxTileMetadata;
};

// The old key of an overlay record.
class OldOverlayDataId_t : public Key_t {
 public:
  OldOverlayDataId_t() = default;
  explicit OldOverlayDataId_t(Name_t const& name) : mName(name) {}
  // The name form of the key in collection files below data version 130; the key
  // changes only when the name was read whole.
  void Read(doc::Input_t& in) { mName.Read(in); }
  Name_t Name() const override { return mName; }
  std::wstring String() const override { return L"Overlay: " + mName.Str(); }

 private:
  Name_t mName;
};

struct OldOverlayData_t {
  struct ProviderLayer_t {
    std::wstring name;
    std::wstring copyright;
    std::wstring description;
    uint32_t id = 0;
  };
  // Only on raster-tile overlays.
  struct JnxMetadata_t {
    std::wstring productName;
    std::wstring copyright;
    std::wstring description;
    std::wstring text;
    uint16_t number = 0;
    geo::BoxWithAlt_t box;
    std::vector<ProviderLayer_t> layers;
  };

  std::vector<OldGroundOverlayId_t> groundOverlays;
  geo::BoxWithAlt_t box;
  std::wstring path;
  uint32_t downloadableCount = 0;
  bool downloadsFinished = false;
  glo::Optional_t<glo::Time_t> addedTime;
  glo::Optional_t<JnxMetadata_t> jnxMetadata;
};

}  // namespace gdb
