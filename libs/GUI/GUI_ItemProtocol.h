// The items of the kit's outline views: each gives a display name and the combined value
// (image, name and progress) that the kit's image-and-text cell shows.
#pragma once

#include <string>

#include "GUI_ProgressTextFieldCell.h"

class GUIItemProtocol {
 public:
  virtual ~GUIItemProtocol();
  virtual std::wstring name() const = 0;
  virtual GUIProgressCellValue_t imageNameAndProgress() const = 0;
};
