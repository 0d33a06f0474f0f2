/*
 * Translates route preferences into the engine's route configuration record. The record is first
 * initialised as a whole, by the engine for an activity or from a shared default for a road
 * vehicle, and the preferences are then written over it; assigning the default later would wipe
 * them. Later steps may override earlier ones, as one activity kind does with the calculation
 * type. The map product's data format decides which bytes hold the road class avoidances. The
 * result owns its record but points at the caller's avoid boxes.
 */
#include "ART_RouteConfig.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "GDB_RoutePreferences.h"
#include "MDB_Coordinates.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "WIN_SystemInfo.h"

namespace art {

namespace art_route_config {

enum class Branch_t { Road, Activity };

// The branch decides how value is read: the same number means different things for a road vehicle
// and for an activity.
struct Vehicle_t {
  Branch_t branch;
  uint8_t value;    // the vehicle class (road) or the activity kind
  uint8_t subKind;  // activity only
};

// Vehicle types 0 to 18 of the profiles to the engine's vehicle class or activity kind.
Vehicle_t VehicleOf(int32_t type) {
  // Several types share a value and differ in subKind: types 4, 11 and 12 are all activity 4, with
  // 0, 1 and 2. Type 17 is treated like 6, and unknown types fall back to road class 0.
  switch (type) {
    case 1: case 2: case 3: case 7: case 8: case 9: case 10: return {Branch_t::Road, static_cast<uint8_t>(type), 0};
    case 4: return {Branch_t::Activity, 4, 0};
    case 5: return {Branch_t::Activity, 5, 0};
    case 6: case 17: return {Branch_t::Road, 6, 0};
    case 11: return {Branch_t::Activity, 4, 1};
    case 12: return {Branch_t::Activity, 4, 2};
    case 13: return {Branch_t::Activity, 5, 1};
    case 14: return {Branch_t::Activity, 5, 2};
    case 15: return {Branch_t::Activity, 11, 0};
    case 16: return {Branch_t::Activity, 11, 1};
    case 18: return {Branch_t::Road, 11, 0};
    default: return {Branch_t::Road, 0, 0};
  }
}

uint8_t Avoid(bool avoided, uint8_t level) { return avoided ? level : 0; }

// Rounded to the nearest whole number, halves away from zero, kept in 16 bits.
uint16_t Speed(double value) {
  double const r = std::round(value);
  // Written as a negated test so that NaN gives 0 along with zero and negatives. 49.5 becomes 50,
  // and 70000 is held at 65535.
  if (!(r > 0)) return 0;
  return r >= 65535.0 ? uint16_t{65535} : static_cast<uint16_t>(r);
}

// Drops the fraction instead of rounding: 399.9 becomes 399. NaN and negatives give 0, large
// values 65535.
uint16_t Truncated16(double value) {
  if (!(value > 0)) return 0;
  return value >= 65535.0 ? uint16_t{65535} : static_cast<uint16_t>(value);
}

void ApplyTruck(MDB_rte_cfg_type& cfg, gdb::RoutePreferencesIntf_t const& p) {
  // A truck type with no limits at all is calculated as an ordinary vehicle; one nonzero value is
  // enough to switch the truck fields on.
  bool const none = p.Height() == 0.0 && p.Length() == 0.0 && p.Width() == 0.0 && p.Weight() == 0.0 &&
                    p.WeightPerAxle() == 0.0 && p.NumberOfTrailers() == 0 && static_cast<int32_t>(p.HazmatType()) == 0;
  if (none) {
    cfg.is_truck = 0;
    return;
  }
  cfg.is_truck = 1;
  // A height of exactly 0 is written as 1 when some other limit is set, so an unset height does
  // not reach the engine as 0.
  cfg.height_cm = p.Height() == 0.0 ? uint16_t{1} : Truncated16(p.Height() * 100);
  cfg.length_cm = Truncated16(p.Length() * 100);
  cfg.width_cm = Truncated16(p.Width() * 100);
  // Scaled to hundreds: a weight of 7550 gives 75.5 and is stored as 75.
  cfg.weight_100kg = Truncated16(p.Weight() * 0.01);
  cfg.axle_weight_100kg = Truncated16(p.WeightPerAxle() * 0.01);
  cfg.trailers = p.NumberOfTrailers();
  cfg.tunnel_flag = 0;
  int32_t const hazmat = static_cast<int32_t>(p.HazmatType());
  if (hazmat >= 0 && hazmat <= 9) {
    // Nonzero types move up by one, so 1 becomes 2 and 9 becomes 10; the engine value 1 is not
    // produced here.
    cfg.hazmat = hazmat == 0 ? uint8_t{0} : static_cast<uint8_t>(hazmat + 1);
  } else {
    win::Log(std::string("WARNING: Bad hazmat type passed to ART_RouteConfig::GetMDBHazmatFromHazmatType type set to "
                         "default MDB_RTE_TRANSPORT_HAZARD_NONE."));
    cfg.hazmat = 0;
  }
}

}  // namespace art_route_config

RouteConfig_t::RouteConfig_t() : MDB_rte_cfg_type{} {}

// The list is released with free(), so it must be null or come from the C allocator, and no two
// records may hold the same one.
RouteConfig_t::~RouteConfig_t() { std::free(avoid_seg_list); }

namespace route_config {
uint8_t& NewFormInterstates(MDB_rte_cfg_type& cfg) { return cfg.tail_bytes[5]; }
uint8_t& NewFormMajorHighways(MDB_rte_cfg_type& cfg) { return cfg.tail_bytes[6]; }
uint8_t& NewFormStateHighways(MDB_rte_cfg_type& cfg) { return cfg.tail_bytes[7]; }
uint8_t& NewFormResidential(MDB_rte_cfg_type& cfg) { return cfg.tail_bytes[8]; }
// The index is folded into three bytes: 0, 1 and 2 give offsets 9, 10 and 11, and 3 wraps back to
// 9.
uint8_t& UnpavedAvoidance(MDB_rte_cfg_type& cfg, int which) { return cfg.tail_bytes[9 + (which & 3) % 3]; }
uint8_t& ClimbingPathAvoidance(MDB_rte_cfg_type& cfg) { return cfg.tail_bytes[12]; }
uint8_t& CableCarAvoidance(MDB_rte_cfg_type& cfg) { return cfg.tail_bytes[13]; }
uint8_t& RoundaboutAvoidance(MDB_rte_cfg_type& cfg) { return cfg.tail_bytes[14]; }
uint8_t& CurvyRoadsFlag(MDB_rte_cfg_type& cfg) { return cfg.rsvd_00f; }
uint8_t& FurtherFlag(MDB_rte_cfg_type& cfg, int which) { return cfg.rsvd_122[which & 1]; }
}  // namespace route_config

MDB_rte_cfg_type const& DefaultRouteConfig() {
  static MDB_rte_cfg_type record{};
  static std::once_flag once;
  // The engine fills the shared record once, even when several threads ask at the same time; after
  // that it is just read and copied.
  std::call_once(once, [] { MDB_init_route_config(&record); });
  return record;
}

glo::AutoPtr<RouteConfig_t> RouteConfig(gdb::RoutePreferencesIntf_t const& preferences, uint32_t productId,
                                        std::vector<MDB_bbox_type> const& avoidBoxes) {
  uint32_t const format = static_cast<uint32_t>(tdb::ProductDir().FindProduct(productId).DataFormat());
  return RouteConfigForDataFormat(preferences, format, avoidBoxes);
}

glo::AutoPtr<RouteConfig_t> RouteConfigForDataFormat(gdb::RoutePreferencesIntf_t const& p, uint32_t dataFormat,
                                                     std::vector<MDB_bbox_type> const& avoidBoxes) {
  namespace rc = route_config;
  using art_route_config::Avoid;
  glo::AutoPtr<RouteConfig_t> result(new RouteConfig_t());
  RouteConfig_t& cfg = *result;
  // An alias of the result's base part, not a copy: what is written through rec is what the caller
  // receives.
  MDB_rte_cfg_type& rec = cfg;
  art_route_config::Vehicle_t const vehicle = art_route_config::VehicleOf(static_cast<int32_t>(p.VehicleType()));

  if (vehicle.branch == art_route_config::Branch_t::Activity) {
    MDB_init_route_config_activity(&rec, vehicle.value, vehicle.subKind);
    // Only the preferences that are set change the activity's own defaults.
    if (p.AvoidClimbingPaths()) rc::ClimbingPathAvoidance(rec) = 0xff;
    if (p.AvoidCableCars()) rc::CableCarAvoidance(rec) = 0xff;
    if (p.AvoidFerries()) rec.avoid_ferries = 0xff;
    if (p.AvoidRoundabouts()) rc::RoundaboutAvoidance(rec) = 0xfe;
    // Activity 4 gets a level one below the 0xff used for the others.
    if (p.AvoidNarrowRoads()) rec.narrow_level = vehicle.value == 4 ? 0xfe : 0xff;
    if (p.AvoidUnpavedRoads())
      for (int i = 0; i < 3; ++i) rc::UnpavedAvoidance(rec, i) = 0xff;
    rec.elevation_mode = p.ElevationType() != 0 ? 3 : 2;
  } else {
    rec = DefaultRouteConfig();
    // The assignment above copied the pointer too. Without this reset the destructor would free
    // the default record's list.
    rec.avoid_seg_list = nullptr;  // the engine buffer belongs to no copy
    rec.vehicle_kind = vehicle.value;
    using Cat = gdb::RoutePreferencesIntf_t::CustomSpeedCat_t;
    // Six speed slots are fed from five categories, the last one twice. They land in slots 2 to 7;
    // slots 0 and 1 keep the default.
    static constexpr int kCategories[6] = {0, 1, 2, 3, 4, 4};
    for (int e = 0; e < 6; ++e) rec.custom_speeds[2 + e] = art_route_config::Speed(p.CustomSpeed(Cat(kCategories[e])));
    // Written whether set or not: an avoidance the default carries is cleared.
    rc::ClimbingPathAvoidance(rec) = Avoid(p.AvoidClimbingPaths(), 0xff);
    rc::CableCarAvoidance(rec) = Avoid(p.AvoidCableCars(), 0xff);
    rec.avoid_ferries = Avoid(p.AvoidFerries(), 0xff);
    rc::RoundaboutAvoidance(rec) = Avoid(p.AvoidRoundabouts(), 0xfe);
    rec.narrow_level = Avoid(p.AvoidNarrowRoads(), 0xff);
    // Unlike the bytes above, these three keep the default's values when the preference is off.
    if (p.AvoidUnpavedRoads())
      for (int i = 0; i < 3; ++i) rc::UnpavedAvoidance(rec, i) = 0xff;
    rec.elevation_mode = p.ElevationType() != 0 ? 3 : 1;
  }

  // Road classes: the newer data formats have their own avoidance bytes. The old form's
  // bytes are residential, state highways, major highways, interstates.
  bool const newForm = dataFormat != 0;
  // Format 0 uses the old bytes. An avoidance that is not set leaves the initial value in both
  // forms.
  if (p.AvoidInterstates()) (newForm ? rc::NewFormInterstates(rec) : rec.road_class_avoid[3]) = 0xff;
  if (p.AvoidMajorHighways()) {
    if (newForm) rc::NewFormMajorHighways(rec) = 0xfe; else rec.road_class_avoid[2] = 0xff;
  }
  if (p.AvoidStateHighways()) {
    if (newForm) rc::NewFormStateHighways(rec) = 0xfe; else rec.road_class_avoid[1] = 0xff;
  }
  if (p.AvoidResidentialRoads()) {
    if (newForm) rc::NewFormResidential(rec) = 0xfe; else rec.road_class_avoid[0] = 0xff;
  }

  // Calculation mode: the fastest flag is the cost model (1 fastest time, 0 shortest
  // distance), the second time flag the time penalties of the shortest search.
  switch (static_cast<int32_t>(p.CalcType())) {
    case 0: rec.cost_model = 1; break;
    case 1: rec.cost_model = 0; rec.shortest_penalties = 0; break;
    case 2: rec.cost_model = 0; rc::CurvyRoadsFlag(rec) = 1; break;
    default:
      win::Log(std::string("WARNING: Preference with bad calculation mode passed to art::RouteConfig. Setting to eFastest."));
      rec.cost_model = 1;
      break;
  }
  // No road vehicle maps to value 4, so this catches just activity 4. It comes after the switch in
  // order to replace the cost model chosen there.
  if (vehicle.value == 4) {
    rec.cost_model = 0;
    rec.shortest_penalties = 0;
  }

  // A minimum, not a fixed value: smaller counts are raised to 255 and larger ones are kept.
  if (rec.map_slot_cnt <= 254) rec.map_slot_cnt = 255;
  rc::FurtherFlag(rec, 0) = 1;
  rc::FurtherFlag(rec, 1) = 1;

  rec.avoid_carpool = p.AvoidCarpoolLanes() ? 1 : 0;
  rec.allow_uturns = p.AvoidUTurns() ? 0 : 1;
  rec.ignore_seasonal = p.AvoidSeasonalClosures() ? 0 : 1;
  // Ignoring seasonal closures also switches off the timed restriction fields; otherwise they keep
  // their initial values.
  if (!p.AvoidSeasonalClosures()) {
    rec.timed_restr_always = 0;
    rec.timed_restr_cost = 0;
  }
  rec.toll_factor = p.AvoidTollRoads() ? 2 : 1;
  // Applies to both branches, in addition to the unpaved avoidance bytes set earlier.
  rec.unpaved_factor = p.AvoidUnpavedRoads() ? 20 : 1;

  int32_t const type = static_cast<int32_t>(p.VehicleType());
  if (type == 6 || type == 17)
    art_route_config::ApplyTruck(rec, p);
  else
    rec.is_truck = 0;

  if (!avoidBoxes.empty()) {
    // The count is stored in 16 bits, so at most 65535 boxes can be passed.
    rec.avoid_area_cnt = static_cast<uint16_t>(avoidBoxes.size());
    rec.avoid_area_cost = 0xFFFFFFFF;
    // The boxes are not copied, so the caller's vector must stay alive and unchanged for as long
    // as the configuration is used.
    rec.avoid_areas = avoidBoxes.data();
  }
  return result;
}

}  // namespace art
