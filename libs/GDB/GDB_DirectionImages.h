// The 14 direction images "directions_0" to "directions_13", loaded when first drawn.
#pragma once

#include "GDI_ImageList.h"

namespace gdb {

class DirectionImages_t : public gdi::ImageList_t {
 public:
  DirectionImages_t() : gdi::ImageList_t(L"directions_", L"", 14, L"tiff") {}
};

}  // namespace gdb
