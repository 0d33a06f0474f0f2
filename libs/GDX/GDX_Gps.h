// A GPS unit reached over its link protocol (USB). It sends its tracks through the
// database form of ReceiveDatabase.
#pragma once

#include <string>

#include "GDX_Device.h"

namespace gdx {

class Gps_t : public Device_t {
 public:
  ~Gps_t() override;

  virtual std::wstring ModelDescription() const = 0;
};

}  // namespace gdx
