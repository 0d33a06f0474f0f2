// Images of the program's bundle resources by name: a name may carry a subfolder before
// its last "/" ("Shields/3" is the picture 3 of the folder Shields).
#pragma once

#include <string>

#include "GLO_AutoPtr.h"

namespace gdi {

class CoreGraphicsImage_t;

// The resource `name` of the type (see CoreGraphicsImage_t::Load); a missing or
// undecodable resource gives a fully transparent 16 by 16 image and a log line. Other
// errors pass. The module is not used: every resource lives in the main bundle.
glo::AutoPtr<CoreGraphicsImage_t> ImageFromResource(const std::wstring& module, const std::wstring& name,
                                                    const std::wstring& type);

// The same without the stand-in: false, with the image unchanged, when there is none.
bool TryImageFromResource(const std::wstring& name, const std::wstring& type, CoreGraphicsImage_t& image);

}  // namespace gdi
