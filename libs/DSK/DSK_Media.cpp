#include "DSK_Media.h"

namespace dsk {

Media_t::~Media_t() = default;

MediaPrompterIntf_t::~MediaPrompterIntf_t() = default;

bool MediaPrompter_t::Ask(const std::wstring&, const std::wstring&) const { return true; }

}  // namespace dsk
