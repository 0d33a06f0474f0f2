// The second-layout table still to build: the feature tables. It throws until built.
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerV2Tables {
[[noreturn]] void NotBuilt(unsigned line) { throw Exception_t(__FILE__, line, "second layout not built"); }
}  // namespace MDR_TrimmerV2Tables

void Trimmer_t::pack_v2_feature_tbls(unsigned int&) { MDR_TrimmerV2Tables::NotBuilt(__LINE__); }

}  // namespace mdr
