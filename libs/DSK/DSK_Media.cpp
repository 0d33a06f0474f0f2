#include "DSK_Media.h"

namespace dsk {

Media_t::~Media_t() = default;

MediaPrompterIntf_t::~MediaPrompterIntf_t() = default;

}  // namespace dsk
