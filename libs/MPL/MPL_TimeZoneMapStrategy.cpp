#include "MPL_TimeZoneMapStrategy.h"

#include <algorithm>

#include "BASE_Utf.h"
#include "DSK_Disk.h"
#include "DSK_Exception.h"
#include "FIL_Exception.h"
#include "GLO_Blackbox.h"
#include "GLO_Exception.h"
#include "MPL_Exception.h"
#include "MPL_FileMedia.h"
#include "MPL_Map.h"
#include "THR_Cancel.h"
#include "WIN_SystemInfo.h"

namespace mpl {

namespace mpl_time_zone_map_strategy {

// Every lookup that the zone-area cache does not answer walks the map's subdivision records
// and areas, which lie all over the image: with 64 blocks of the shipped world map (8.4 MB
// in 32 KB blocks) cached, three lookups in four at random places reloaded a block through
// a system call. A small image keeps every block it has read instead, so that each block is
// read from the file once per thread (the cache's capacity is a bound, not an allocation).
constexpr uint64_t kDiskCacheBlocks = 64;
constexpr uint64_t kWholeImageLimit = uint64_t{32} << 20;
constexpr uint64_t kSmallestBlock = 512;

uint64_t CacheBlocks(uint64_t imageBytes) {
  if (imageBytes > kWholeImageLimit) return kDiskCacheBlocks;
  return std::max(kDiskCacheBlocks, imageBytes / kSmallestBlock + 1);
}

}  // namespace mpl_time_zone_map_strategy

Map_t OpenTimeZoneMapStrategy_t::OpenTimeZoneMap(std::wstring const& imagePath) const {
  std::string const narrowPath = base::string::ToUtf8(imagePath);
  try {
    thr::CancelRequestedFunctor_t const never;
    glo::SmartPtr_t<dsk::Media_t> const medium(new FileMedia_t(imagePath, true, std::wstring(), never));
    glo::SmartPtr_t<dsk::Disk_t> const disk(
        new dsk::Disk_t(medium, mpl_time_zone_map_strategy::CacheBlocks(medium->Size())));
    MapsDatabase_t const database(glo::SmartPtr_t<MapsDatabaseIntf_t const>(new MapsDatabaseImage_t(disk)));
    return Map_t(1, database, L"TIMEZONE", std::wstring());
  } catch (fil::FileNotFound_t const& e) {
    win::Log(L"Failed to open time zone map '" + imagePath + L"': " + e.Message());
    glo::Blackbox().Add("Failed to open time zone map.  Time zone file was not found.");
    throw fil::FileNotFound_t(e);
  } catch (dsk::BadImageHeader_t const& e) {
    win::Log(L"Failed to read time zone image.  Bad Image Header for '" + imagePath + L"'");
    glo::Blackbox().Add("Failed to read time zone map.  Bad image header for '" + narrowPath);
    throw dsk::BadImageHeader_t(e);
  } catch (dsk::BadStream_t const& e) {
    win::Log(L"Failed to read time zone map.  Bad Image Stream for '" + imagePath + L"': " + e.Message());
    glo::Blackbox().Add("Failed to read time zone map.Bad Image Stream for '" + narrowPath);
    throw dsk::BadStream_t(e);
  } catch (glo::Exception_t const& e) {
    win::Log(L"Failed to retrieve time zone map for '" + imagePath + L"': " + e.Message());
    glo::Blackbox().Add("Failed to read time zone map.  BadStream for '" + narrowPath);
    throw glo::Exception_t(e);
  }
}

}  // namespace mpl
