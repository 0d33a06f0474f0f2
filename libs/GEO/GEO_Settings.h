// The position-format settings: the datum chosen for position display (WGS 84 unless the
// user chose another), kept under "Position Format" of the program's settings key.
#pragma once

#include <atomic>
#include <cstdint>

#include "GEO_Datum.h"
#include "WIN_RegKey.h"

namespace geo {

class Settings_t {
 public:
  // Reads "Datum" under the key, writing WGS 84 when nothing usable is stored.
  explicit Settings_t(const win::RegKey_t& key);

  Datums_t Datum() const { return static_cast<Datums_t>(mDatum.load()); }
  // Stores the choice at once.
  void Datum(Datums_t datum);

 private:
  win::RegKey_t mKey;
  std::atomic<int32_t> mDatum{cDatumWGS84};
};

// The process-wide settings over the program's settings key, made on the first call.
Settings_t& Settings();

}  // namespace geo
