// The trimmer's state and country tables: not built yet; each packer ends the trim with an error.
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerState {
[[noreturn]] void NotBuilt(unsigned line) { throw Exception_t(__FILE__, line, "state and country tables not built"); }
}  // namespace MDR_TrimmerState

int Trimmer_t::fill_state_rnum_list(bool) { MDR_TrimmerState::NotBuilt(__LINE__); }
int Trimmer_t::fill_cntry_rnum_list(bool) { MDR_TrimmerState::NotBuilt(__LINE__); }
void Trimmer_t::pack_state_alpha_tbls(uint32_t, uint32_t&, uint32_t&) { MDR_TrimmerState::NotBuilt(__LINE__); }
void Trimmer_t::pack_cntry_alpha_tbls(uint32_t, uint32_t&, uint32_t&) { MDR_TrimmerState::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_state_alpha_tbl(uint32_t) { MDR_TrimmerState::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_cntry_alpha_tbl(uint32_t) { MDR_TrimmerState::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_state_city_tbl(uint32_t) { MDR_TrimmerState::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_cntry_city_tbl(uint32_t) { MDR_TrimmerState::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_cntry_state_tbl(uint32_t) { MDR_TrimmerState::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_state_pcode_fndr_tbl(uint32_t) { MDR_TrimmerState::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_cntry_pcode_fndr_tbl(uint32_t) { MDR_TrimmerState::NotBuilt(__LINE__); }

}  // namespace mdr
