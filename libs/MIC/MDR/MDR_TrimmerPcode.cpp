// The trimmer's postal-code tables: not built yet; each packer ends the trim with an error.
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerPcode {
[[noreturn]] void NotBuilt(unsigned line) { throw Exception_t(__FILE__, line, "postal-code tables not built"); }
}  // namespace MDR_TrimmerPcode

uint32_t Trimmer_t::pack_addr_pcode_tbl(uint32_t) { MDR_TrimmerPcode::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_pcode_fndr_blk_tbl(uint32_t) { MDR_TrimmerPcode::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_pcode_fndr_tbl(uint32_t) { MDR_TrimmerPcode::NotBuilt(__LINE__); }

}  // namespace mdr
