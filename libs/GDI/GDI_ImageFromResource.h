// Small images of the program's resources by name: the application's named images (the
// "Images" folder of the resources, as PNG) come first, then a resource file of the
// given type.
#pragma once

#include <string>

namespace gdi {

class CoreGraphicsImage_t;

// The image called `name` (which may carry a subfolder before its last "/"): the named
// image "<resources>/Images/<name>.png", else the resource "<resources>/<name>.<type>".
// False when neither exists or can be decoded.
bool TryImageFromResource(const std::wstring& name, const std::wstring& type, CoreGraphicsImage_t& image);

// The same, with a fully transparent 16 by 16 image when there is none.
CoreGraphicsImage_t ImageFromResource(const std::wstring& name, const std::wstring& type);

}  // namespace gdi
