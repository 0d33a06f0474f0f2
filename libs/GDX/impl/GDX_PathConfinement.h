// Whether a path named by a device stays inside a folder: after "." and ".." are resolved
// and the links of its existing part are followed.
#pragma once

#include <string>

namespace gdx::detail {

bool PathStaysInside(const std::wstring& folder, const std::wstring& path);

}  // namespace gdx::detail
