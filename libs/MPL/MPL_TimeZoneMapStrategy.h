// Opening the time-zone map: the map "TIMEZONE" in the image "tmaptz.img", through the image
// file as a read-only medium, the disk image on it and the image's maps database. A failure
// is written to the debug log and to the crash context, then passed on (an error of a kind
// derived from glo::Exception_t, such as the engine's, as a plain glo::Exception_t).
#pragma once

#include <memory>
#include <string>

#include "GLO_SmartPtr.h"
#include "MDB_Frame.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_MapsDatabase.h"

struct MDB_user_hndl_type_struct;

namespace mpl {

// The opened map "TIMEZONE": the engine's work area of the tile, opened with product id 1
// and no sort file over the image's database, which it keeps alive. Closed when it goes.
class TimeZoneMap_t {
 public:
  // mpl::MdbException_t when the engine cannot open the tile.
  explicit TimeZoneMap_t(MapsDatabase_t const& database);
  ~TimeZoneMap_t();
  TimeZoneMap_t(TimeZoneMap_t const&) = delete;
  TimeZoneMap_t& operator=(TimeZoneMap_t const&) = delete;

  MDB_work_area_tag_type* WorkArea() { return &mArea; }
  bool IsOpen() const { return mOpen; }

 private:
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  MDB_work_area_tag_type mArea{};
  bool mOpen = false;
};

// The strategy start-up registers with the maps data factory: the image file as a read-only
// medium, the disk image on it, the image's maps database, the map "TIMEZONE" in it.
class OpenTimeZoneMapStrategy_t : public OpenTimeZoneMapStrategyIntf_t {
 public:
  std::unique_ptr<TimeZoneMap_t> OpenTimeZoneMap(std::wstring const& imagePath) const override;
};

}  // namespace mpl
