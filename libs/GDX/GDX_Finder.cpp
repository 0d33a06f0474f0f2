#include "GDX_Finder.h"

namespace gdx {

FinderIntf_t::~FinderIntf_t() = default;

}  // namespace gdx
