// The 17 folder images "folder_0" to "folder_16" of the user collections, loaded when
// first drawn.
#pragma once

#include "GDI_ImageList.h"

namespace gdb {

class FolderImageList_t : public gdi::ImageList_t {
 public:
  FolderImageList_t() : gdi::ImageList_t(L"folder_", L"", 17, L"tiff") {}
};

}  // namespace gdb
