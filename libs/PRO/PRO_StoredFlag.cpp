#include "PRO_StoredFlag.h"

namespace pro {

bool RepairStoredFlag(win::RegValue_t<bool>& flag, bool repaired) {
  unsigned char byte = 0;
  // A value of another length copies nothing and counts as 0, as the typed value reads it.
  win::reg_detail::ReadBytes(flag.Key(), flag.Name(), &byte, 1);
  if (byte <= 1) return false;
  flag.Set(repaired);
  return true;
}

}  // namespace pro
