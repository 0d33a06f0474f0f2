#include "MDB_RouteConfig.h"

#include <type_traits>

static_assert(sizeof(MDB_rte_cfg_type) == 648, "the route configuration is a 648-byte record");
static_assert(sizeof(_MDB_rte_multi_config_type) == 160, "the transit configuration is a 160-byte record");
static_assert(std::is_trivially_copyable_v<MDB_rte_cfg_type>);

uint8_t const MDB_rte_dflt_speeds_mph[8] = {5, 13, 25, 35, 45, 58, 67, 80};

void MDB_init_route_config(MDB_rte_cfg_type* cfg) {
  *cfg = MDB_rte_cfg_type{};
}

void MDB_init_route_config_max_distance(MDB_rte_cfg_type* cfg, uint32_t max_distance) {
  MDB_init_route_config(cfg);
  cfg->max_distance = max_distance;
}

void MDB_init_route_config_ped(MDB_rte_cfg_type* cfg) {
  MDB_init_route_config(cfg);
}

void MDB_init_route_config_ped_dist(MDB_rte_cfg_type* cfg, uint32_t a, uint32_t b) {
  (void)a;
  (void)b;
  MDB_init_route_config_ped(cfg);
}

void MDB_init_route_config_activity(MDB_rte_cfg_type* cfg, uint8_t kind, uint8_t subkind) {
  MDB_init_route_config(cfg);
  cfg->vehicle_kind = kind;
  cfg->vehicle_subkind = subkind;
}

void MDB_rte_multi_init_config(_MDB_rte_multi_config_type* mcfg, date_type const* date, time_type const* time) {
  *mcfg = _MDB_rte_multi_config_type{};
  if (date) mcfg->departDate = *date;
  if (time) mcfg->departTime = *time;
}

uint8_t mdb_rte_link_type_level(MDB_rte_cfg_type const* cfg, uint8_t link_type) {
  return link_type < 15 ? cfg->link_type_level[link_type] : cfg->link_type_level[0];
}
