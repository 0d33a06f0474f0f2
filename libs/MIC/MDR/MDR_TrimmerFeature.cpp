// The trimmer's feature and phone tables: not built yet; each packer ends the trim with an error.
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerFeature {
[[noreturn]] void NotBuilt(unsigned line) { throw Exception_t(__FILE__, line, "feature and phone tables not built"); }
}  // namespace MDR_TrimmerFeature

uint32_t Trimmer_t::pack_feat_tbl(uint32_t) { MDR_TrimmerFeature::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_feat_ndx(uint32_t) { MDR_TrimmerFeature::NotBuilt(__LINE__); }
void Trimmer_t::pack_feat_grp_and_hdr_tbls(uint32_t, uint32_t&, uint32_t&) { MDR_TrimmerFeature::NotBuilt(__LINE__); }
void Trimmer_t::pack_feat_flist_tbls(uint32_t, uint32_t&, uint32_t&) { MDR_TrimmerFeature::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_phone_num_tbls(uint32_t, bool) { MDR_TrimmerFeature::NotBuilt(__LINE__); }
uint32_t Trimmer_t::pack_phone_acode_tbl(uint32_t) { MDR_TrimmerFeature::NotBuilt(__LINE__); }
uint32_t Trimmer_t::get_feat_city_rnum(uint32_t) const { MDR_TrimmerFeature::NotBuilt(__LINE__); }

}  // namespace mdr
