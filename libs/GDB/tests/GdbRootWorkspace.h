// One application workspace for every test of this program that may fix the root folder of
// the tiles' relative image paths: the root is taken from the workspace of its first use in
// the process, so whichever of these tests runs first fixes it to this folder and the others
// find it there.
#pragma once

#include "TLX_TestFolder.h"

namespace gdbtest {

inline tlx::test::TempFolder_t& RootWorkspace() {
  static tlx::test::TempFolder_t folder("gdbroots");
  return folder;
}

}  // namespace gdbtest
