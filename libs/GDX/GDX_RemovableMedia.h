// A mounted removable volume (a memory card, a stick) as a device.
#pragma once

#include <string>
#include <vector>

#include "GDX_Device.h"

namespace gdx {

class RemovableMedia_t : public Device_t {
 public:
  ~RemovableMedia_t() override;

  // The absolute paths of the files with the extension that a recursive search of the
  // folder finds on the volume; when there is none, the one path of the file named by the
  // default name with that extension in the folder.
  virtual std::vector<std::wstring> LocationsForXfer(const std::wstring& extension, const std::wstring& folder,
                                                     const std::wstring& defaultName) const = 0;
};

}  // namespace gdx
