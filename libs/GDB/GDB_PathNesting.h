// Whether one path lies below another, compared component by component (no links
// resolved, no file system read).
#pragma once

#include <filesystem>
#include <iterator>

namespace gdb {

// The number of components by which `inner` lies below `outer`: 0 when it is `outer`, -1
// when it does not lie there. A trailing separator of `outer` is no component, nor are the
// empty components of `inner` past it.
inline int ComponentsBelow(std::filesystem::path const& inner, std::filesystem::path const& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
    if (i == inner.end() || *i != *o) return -1;
  }
  int depth = 0;
  for (; i != inner.end(); ++i) {
    if (!i->empty()) ++depth;
  }
  return depth;
}

}  // namespace gdb
