// The junction-view image file a map product family may carry, opened for reading through
// the product file factory.
#pragma once

#include "GLO_AutoPtr.h"

namespace fil {
class FileIntf_t;
}

namespace mpl {

// The family's junction-view file, or an empty pointer when the product directory has no
// such family or the family names no junction-view file; errors of the opening pass on.
glo::AutoPtr<fil::FileIntf_t> JunctionViewFile(unsigned short familyId);
// The same for the family id in the upper 16 bits of id.
glo::AutoPtr<fil::FileIntf_t> JunctionViewFile(unsigned id);

}  // namespace mpl
