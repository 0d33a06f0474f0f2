// The identity of a storage device, for telling whether two device objects found by two
// searches are the same unit: a numeric unit id, a volume path and a text unit id (for a
// removable medium, its volume root and its card id), each of which may be unknown. Two ids
// are equal when all three parts are equal (unknown equals unknown).
#pragma once

#include <string>

#include "GLO_Optional.h"

namespace win {

class UniqueDeviceId_t {
 public:
  UniqueDeviceId_t() = default;
  UniqueDeviceId_t(const glo::Optional_t<unsigned int>& unitId, const glo::Optional_t<std::wstring>& volumePath,
                   const glo::Optional_t<std::wstring>& textUnitId)
      : mUnitId(unitId), mVolumePath(volumePath), mTextUnitId(textUnitId) {}

  const glo::Optional_t<unsigned int>& UnitId() const { return mUnitId; }
  const glo::Optional_t<std::wstring>& VolumePath() const { return mVolumePath; }
  const glo::Optional_t<std::wstring>& TextUnitId() const { return mTextUnitId; }

  bool operator==(const UniqueDeviceId_t& other) const {
    return Same(mUnitId, other.mUnitId) && Same(mVolumePath, other.mVolumePath) &&
           Same(mTextUnitId, other.mTextUnitId);
  }
  bool operator!=(const UniqueDeviceId_t& other) const { return !(*this == other); }
  // An order for keyed lists of devices: part by part, an unknown part first.
  bool operator<(const UniqueDeviceId_t& other) const {
    if (!Same(mUnitId, other.mUnitId)) return Less(mUnitId, other.mUnitId);
    if (!Same(mVolumePath, other.mVolumePath)) return Less(mVolumePath, other.mVolumePath);
    return Less(mTextUnitId, other.mTextUnitId);
  }

 private:
  template <class T>
  static bool Same(const glo::Optional_t<T>& a, const glo::Optional_t<T>& b) {
    if (a.IsKnown() != b.IsKnown()) return false;
    return !a.IsKnown() || a.Value() == b.Value();
  }

  template <class T>
  static bool Less(const glo::Optional_t<T>& a, const glo::Optional_t<T>& b) {
    if (a.IsKnown() != b.IsKnown()) return !a.IsKnown();
    return a.IsKnown() && a.Value() < b.Value();
  }

  glo::Optional_t<unsigned int> mUnitId;
  glo::Optional_t<std::wstring> mVolumePath;
  glo::Optional_t<std::wstring> mTextUnitId;
};

}  // namespace win
