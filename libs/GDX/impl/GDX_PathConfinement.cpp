#include "impl/GDX_PathConfinement.h"

#include <filesystem>
#include <system_error>

#include "BASE_String.h"

namespace gdx::detail {
namespace gdx_path_confinement {

namespace fs = std::filesystem;

// Whether every component of the folder starts the candidate and no ".." follows.
bool Below(const fs::path& folder, const fs::path& candidate) {
  auto c = candidate.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f) {
    if (f->empty()) continue;  // the empty last component of a folder ending in "/"
    if (c == candidate.end() || *f != *c) return false;
    ++c;
  }
  for (; c != candidate.end(); ++c) {
    if (*c == "..") return false;
  }
  return true;
}

}  // namespace gdx_path_confinement

bool PathStaysInside(const std::wstring& folder, const std::wstring& path) {
  namespace pc = gdx_path_confinement;
  if (folder.empty() || path.empty()) return false;
  const pc::fs::path root = pc::fs::path(base::string::StringWithWString(folder)).lexically_normal();
  const pc::fs::path target = pc::fs::path(base::string::StringWithWString(path)).lexically_normal();
  if (!pc::Below(root, target)) return false;
  std::error_code error;
  const pc::fs::path realRoot = pc::fs::weakly_canonical(root, error);
  if (error) return false;
  const pc::fs::path realTarget = pc::fs::weakly_canonical(target, error);
  if (error) return false;
  return pc::Below(realRoot, realTarget);
}

}  // namespace gdx::detail
