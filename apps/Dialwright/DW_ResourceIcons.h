// Icons of the designer's panels, named as the layouts name them ("Icn_Graph.pdf"): the
// program ships them as vector drawings (SVG) under the same base name among its resources.
#pragma once

#include <string>

namespace app {

// The full path of the icon resource of that name: the SVG file of its base name, else its
// PNG file, else a file of the name itself; empty when there is none.
std::wstring IconResourcePath(const std::wstring& name);

}  // namespace app
