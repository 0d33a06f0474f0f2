// The second layout of the search index and the fast name-lookup file: not built yet.
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerV2 {
[[noreturn]] void NotBuilt(unsigned line) { throw Exception_t(__FILE__, line, "second layout not built"); }
}  // namespace MDR_TrimmerV2

uint32_t Trimmer_t::est_v2_size(uint32_t) { MDR_TrimmerV2::NotBuilt(__LINE__); }
void Trimmer_t::do_v2_packing(unsigned int*) { MDR_TrimmerV2::NotBuilt(__LINE__); }
void Trimmer_t::set_v2_cntry_ranges() { MDR_TrimmerV2::NotBuilt(__LINE__); }
void Trimmer_t::set_v2_state_ranges() { MDR_TrimmerV2::NotBuilt(__LINE__); }
void Trimmer_t::bit_pack_buffer(unsigned char*, unsigned int*, unsigned char*, unsigned int, unsigned int) {
  MDR_TrimmerV2::NotBuilt(__LINE__);
}
unsigned char Trimmer_t::get_bit_size(unsigned int) { MDR_TrimmerV2::NotBuilt(__LINE__); }
unsigned int Trimmer_t::pack_v2_city_and_city_lloc_tbls(unsigned int, unsigned int&) {
  MDR_TrimmerV2::NotBuilt(__LINE__);
}
unsigned int Trimmer_t::get_sc_spl_match_for_city(unsigned int, unsigned int) { MDR_TrimmerV2::NotBuilt(__LINE__); }
void Trimmer_t::pack_v2_feature_tbls(unsigned int&) { MDR_TrimmerV2::NotBuilt(__LINE__); }
void Trimmer_t::pack_fbn_file() { MDR_TrimmerV2::NotBuilt(__LINE__); }
unsigned int Trimmer_t::create_blocked_sc_accel_tbl() { MDR_TrimmerV2::NotBuilt(__LINE__); }
void Trimmer_t::pack_v2_cntry_alpha_and_spell_tbls(unsigned int, unsigned int&, unsigned int&) {
  MDR_TrimmerV2::NotBuilt(__LINE__);
}
void Trimmer_t::pack_v2_state_alpha_and_spell_tbls(unsigned int, unsigned int&, unsigned int&) {
  MDR_TrimmerV2::NotBuilt(__LINE__);
}
unsigned int Trimmer_t::pack_cntry_zone_tbl(unsigned int) { MDR_TrimmerV2::NotBuilt(__LINE__); }

}  // namespace mdr
