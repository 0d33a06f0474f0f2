// The Japanese address level tables: not built yet. A source without them writes nothing.
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerJapanese {
[[noreturn]] void NotBuilt(unsigned line) { throw Exception_t(__FILE__, line, "Japanese address tables not built"); }
}  // namespace MDR_TrimmerJapanese

uint32_t Trimmer_t::pack_japan_addr_tbls(uint32_t) {
  if (mOldHdr.u32(604) == 0 && mOldHdr.u32(728) == 0) return 0;
  MDR_TrimmerJapanese::NotBuilt(__LINE__);
}
uint32_t Trimmer_t::pack_japan_addr_lvl(uint32_t, uint32_t, MDB_mdr_packed_japan_addr_dir_type&, JapanLevelFiles_t&) {
  MDR_TrimmerJapanese::NotBuilt(__LINE__);
}
uint32_t Trimmer_t::get_japan_addr_rnum(JapanLevelFiles_t&, uint32_t, uint32_t) {
  MDR_TrimmerJapanese::NotBuilt(__LINE__);
}
void Trimmer_t::set_japan_addr_rnum(JapanLevelFiles_t&, uint32_t, uint32_t, uint32_t) {
  MDR_TrimmerJapanese::NotBuilt(__LINE__);
}
void Trimmer_t::update_ha_first_rnums(JapanLevelFiles_t&, JapanForwardRefs_t&, uint32_t) {
  MDR_TrimmerJapanese::NotBuilt(__LINE__);
}

}  // namespace mdr
