// The second-layout tables still to build: state and country spelling tables with the
// blocked accelerator and the zone table, feature tables. Each throws until built.
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerV2Tables {
[[noreturn]] void NotBuilt(unsigned line) { throw Exception_t(__FILE__, line, "second layout not built"); }
}  // namespace MDR_TrimmerV2Tables

void Trimmer_t::pack_v2_feature_tbls(unsigned int&) { MDR_TrimmerV2Tables::NotBuilt(__LINE__); }
unsigned int Trimmer_t::create_blocked_sc_accel_tbl() { MDR_TrimmerV2Tables::NotBuilt(__LINE__); }
void Trimmer_t::pack_v2_cntry_alpha_and_spell_tbls(unsigned int, unsigned int&, unsigned int&) {
  MDR_TrimmerV2Tables::NotBuilt(__LINE__);
}
void Trimmer_t::pack_v2_state_alpha_and_spell_tbls(unsigned int, unsigned int&, unsigned int&) {
  MDR_TrimmerV2Tables::NotBuilt(__LINE__);
}
unsigned int Trimmer_t::pack_cntry_zone_tbl(unsigned int) { MDR_TrimmerV2Tables::NotBuilt(__LINE__); }

}  // namespace mdr
