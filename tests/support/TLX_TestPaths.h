// Where the tests find the source tree (scripts, data files, resources): the test environment
// passes it at run time, so that nothing compiled depends on the folder the tree was cloned
// into (and compiled objects can be shared between clones).
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tlx::test {

// The top of the source tree, from TLX_SOURCE_DIR in the environment.
inline const std::string& SourceDir() {
  static const std::string dir = [] {
    const char* value = std::getenv("TLX_SOURCE_DIR");
    if (!value || !*value) throw std::runtime_error("TLX_SOURCE_DIR is not set: run the tests through ctest");
    return std::string(value);
  }();
  return dir;
}

}  // namespace tlx::test
