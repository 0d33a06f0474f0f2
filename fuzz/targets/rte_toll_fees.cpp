// Bytes as a fee database: opened read-only as a map data file, registered under the fee
// databases' class for the thread, and fees asked for a spread of tolls, positions, times
// and vehicle kinds through a route configuration. Only the lookup's status codes may come
// out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "MDB_RouteConfig.h"
#include "MDB_SqlFileSystem.h"
#include "MDB_TollFees.h"
#include "TLX_FuzzSupport.h"

namespace rte_toll_fees_fuzz {

void Ask(uint8_t const* data, std::size_t size) {
  date_type date;
  date.year = 2026, date.month = 12, date.day = 16;
  uint32_t const tolls[] = {0, 7, 0xFFFFFFFF};
  scposn_type const places[] = {{0, 0}, {1 << 29, -(1 << 30)}};
  for (uint32_t toll : tolls) {
    for (scposn_type const& at : places) {
      for (int minute : {0, 600, 1439}) {
        time_type time;
        time.hour = static_cast<int16_t>(minute / 60), time.minute = static_cast<uint8_t>(minute % 60);
        time.second = size > 0 ? data[0] % 60 : 0;
        uint32_t fee = 0x1234;
        uint16_t currency = 0x56;
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        cfg.date = &date, cfg.time = &time;
        cfg.vehicle_kind = size > 1 ? data[1] : 1;
        unsigned const s = MDB_dtf_get_fee(&cfg, toll, &at, &fee, &currency);
        tlx::fuzz::Check(s == 0 || s == 1 || s == 3, "status code");
      }
    }
  }
}

}  // namespace rte_toll_fees_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace rte_toll_fees_fuzz;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  std::string const path = (scratch / "fees.db").string();
  tlx::fuzz::WriteFile(path, data, size);
  mdb::SqlFileSystem_t registry;
  auto file = std::make_shared<mdb::SqlFile_t>(path.c_str());
  if (!file->Open(0)) return 0;
  registry.AddFile(file);
  mdb::SetThreadSqlFileSystem(&registry);
  Ask(data, size);
  mdb::SetThreadSqlFileSystem(nullptr);
  registry.RemoveAllFiles();
  return 0;
}
