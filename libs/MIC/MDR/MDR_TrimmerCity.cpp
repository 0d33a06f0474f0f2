// The trimmer's city and address tables: not built yet; each packer ends the trim with an error.
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerCity {
[[noreturn]] void NotBuilt(unsigned line) { throw Exception_t(__FILE__, line, "city and address tables not built"); }
}  // namespace MDR_TrimmerCity

uint32_t Trimmer_t::pack_addr_city_tbl(uint32_t) { MDR_TrimmerCity::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_addr_lloc_tbl(uint32_t, uint8_t) { MDR_TrimmerCity::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_addr_lloc_ndx(uint32_t) { MDR_TrimmerCity::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_prefix_token_tbls(uint32_t) { MDR_TrimmerCity::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_suffix_token_tbls(uint32_t) { MDR_TrimmerCity::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_word_delim_str(uint32_t) { MDR_TrimmerCity::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_addr_frmt_tbl(uint32_t) { MDR_TrimmerCity::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_japan_addr_to_poi_tbl(uint32_t) { MDR_TrimmerCity::NotBuilt(__LINE__); }
unsigned Trimmer_t::get_lloc_rec(MDB_mdr_work_area_type*, MDB_mdr_ustreet_type*, uint32_t, uint8_t) { MDR_TrimmerCity::NotBuilt(__LINE__); }

}  // namespace mdr
