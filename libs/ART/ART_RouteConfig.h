// The engine's route configuration for one leg, made from a route's or a profile's route
// preferences, a map product and the areas the user wants to avoid; and the process-wide
// default configuration used when no preferences are given.
#pragma once

#include <cstdint>
#include <vector>

#include "GLO_AutoPtr.h"
#include "MDB_RouteConfig.h"

struct MDB_bbox_type;

namespace gdb {
class RoutePreferencesIntf_t;
}

namespace art {

// The engine record, owned on the heap. Destroying it first frees the engine-owned buffer
// the record may point to (its avoided link sections), then the record.
struct RouteConfig_t : MDB_rte_cfg_type {
  RouteConfig_t();
  ~RouteConfig_t();
  RouteConfig_t(RouteConfig_t const&) = delete;
  RouteConfig_t& operator=(RouteConfig_t const&) = delete;
};

// The configuration for `preferences` on the product `productId` (which the product
// directory must hold). The record points into `avoidBoxes`, which must stay unchanged and
// alive as long as the record is used.
glo::AutoPtr<RouteConfig_t> RouteConfig(gdb::RoutePreferencesIntf_t const& preferences, uint32_t productId,
                                        std::vector<MDB_bbox_type> const& avoidBoxes);
// The same for a product whose data-format value is already known (0: the old form of the
// road-class avoidances).
glo::AutoPtr<RouteConfig_t> RouteConfigForDataFormat(gdb::RoutePreferencesIntf_t const& preferences,
                                                     uint32_t dataFormat,
                                                     std::vector<MDB_bbox_type> const& avoidBoxes);

// The default record, filled by the engine on first use; callers copy it.
MDB_rte_cfg_type const& DefaultRouteConfig();

// Where the record keeps the values that the preferences set and that have no field of
// that name in the engine's declaration: the road-class avoidance bytes of the newer
// data format, the avoidance bytes of climbing paths, cable cars and roundabouts, the
// three unpaved-road avoidance bytes, the curvy-roads flag and the two further flags.
namespace route_config {
uint8_t& NewFormInterstates(MDB_rte_cfg_type& cfg);
uint8_t& NewFormMajorHighways(MDB_rte_cfg_type& cfg);
uint8_t& NewFormStateHighways(MDB_rte_cfg_type& cfg);
uint8_t& NewFormResidential(MDB_rte_cfg_type& cfg);
uint8_t& ClimbingPathAvoidance(MDB_rte_cfg_type& cfg);
uint8_t& CableCarAvoidance(MDB_rte_cfg_type& cfg);
uint8_t& RoundaboutAvoidance(MDB_rte_cfg_type& cfg);
uint8_t& UnpavedAvoidance(MDB_rte_cfg_type& cfg, int which);  // which 0 to 2
uint8_t& CurvyRoadsFlag(MDB_rte_cfg_type& cfg);
uint8_t& FurtherFlag(MDB_rte_cfg_type& cfg, int which);  // which 0 or 1
}  // namespace route_config

}  // namespace art
