// A chart point's navigation aid: the navaid record its local fields hold, with its buoy
// colour and its lights, each with its sectors.
#pragma once

#include <cstdint>
#include <vector>

#include "MDB_Marine.h"

struct MDB_work_area_tag_type;

namespace mpl {

class Map_t;
struct Point_t;

class Navaid_t {
 public:
  struct Light_t {
    MDB_lcl_navaid_light_type light;
    std::vector<MDB_lcl_navaid_light_sector_type> sectors;
  };

  // Reads the navaid the point's local fields hold over the map's work area; engine errors
  // throw MdbException_t with the engine's status (an offset of 0 or 0xFFFFFFFF among them).
  Navaid_t(Map_t const& map, Point_t const& point);

  uint8_t LightColor() const { return mLightColor; }
  uint8_t BuoyColor() const { return mBuoyColor; }
  MDB_lcl_navaid_type const& LocalNavaid() const { return mNavaid; }
  std::vector<Light_t> const& GetLights() const { return mLights; }

  // By local-field offset, then by light colour.
  bool LessThan(Navaid_t const& other) const;

 private:
  void InitLights();

  MDB_work_area_tag_type* mWorkArea;
  uint32_t mOffset;
  MDB_lcl_navaid_type mNavaid;
  uint8_t mBuoyColor = 0;
  uint8_t mLightColor = 0;
  std::vector<Light_t> mLights;
};

}  // namespace mpl
