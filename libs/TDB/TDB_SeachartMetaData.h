// The metadata record of a marine chart product: feature flags, resolution range, dynamic
// isobaths and elevation layers. Two record versions: the current one and an older one
// that carries three opaque values and the flags only.
#pragma once

#include <cstdint>
#include <vector>

#include "GLO_AutoPtr.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace tdb {

// The common face of both record versions. Holders work through this type and use the two Is
// queries to learn which version they have before asking for resolutions, isobaths or layers.
class SeachartMetaDataIntf_t {
 public:
  struct DynamicIsobathData_t {
    uint16_t key = 0;
    uint8_t first = 0;
    uint8_t second = 0;
    // Ordered by key alone.
    bool operator<(const DynamicIsobathData_t& other) const { return key < other.key; }
    // Compares the three fields, unlike the ordering: entries with key 10 but different values are
    // unequal, yet a set treats them as duplicates.
    bool operator==(const DynamicIsobathData_t& other) const = default;
  };
  struct DemLayerData_t {
    uint8_t layer = 0;
    uint32_t size = 0;
    bool operator==(const DemLayerData_t& other) const = default;
  };

  // Virtual because Clone hands out copies through this base type.
  virtual ~SeachartMetaDataIntf_t() = default;
  virtual void Clear() = 0;
  // Gives a new object of the same version with the same contents, so a holder can copy a record
  // without knowing its version.
  virtual glo::AutoPtr<SeachartMetaDataIntf_t> Clone() const = 0;
  virtual bool IsSeachartMetaData() const = 0;
  virtual bool IsOldSeachartMetaData() const = 0;
  // Takes the fields in the order Write puts them; a change to one needs the same change to the
  // other.
  virtual void Read(bin::istream& stream) = 0;
  virtual void Write(bin::ostream& stream) const = 0;
  virtual bool HasMapsetFullCoverage() const = 0;
  virtual bool HasSatelliteImagery() const = 0;
  virtual bool HasDem() const = 0;
  virtual bool HasAutoguidance() const = 0;
  virtual bool HasFishingContour() const = 0;
  virtual bool HasValueAddedInfo() const = 0;
  virtual bool HasAdvancedTextAttributes() const = 0;
  virtual bool HasMixedScaleImagery() const = 0;
  virtual bool HasDynamicIsobaths() const = 0;
  virtual uint8_t MinResolution() const = 0;
  virtual uint8_t MaxResolution() const = 0;
  virtual std::vector<DynamicIsobathData_t> DynamicIsobaths() const = 0;
  virtual std::vector<DemLayerData_t> DemLayers() const = 0;
};

// The feature flags both versions share. The resolution, isobath and layer queries are
// answered by the current version only; here they are broken preconditions.
class SeachartMetaDataBase_t : public SeachartMetaDataIntf_t {
 public:
  void Clear() override { mFlags = 0; }
  // Both kind queries answer false here, and each concrete version overrides its own one to true.
  bool IsSeachartMetaData() const override { return false; }
  bool IsOldSeachartMetaData() const override { return false; }
  // Each feature is one bit of the flags word: flags of 0x5 have bits 0 and 2 set, so full
  // coverage and elevation data are reported and the others are not.
  bool HasMapsetFullCoverage() const override { return Bit(0); }
  bool HasSatelliteImagery() const override { return Bit(1); }
  bool HasDem() const override { return Bit(2); }
  bool HasAutoguidance() const override { return Bit(3); }
  bool HasFishingContour() const override { return Bit(4); }
  bool HasValueAddedInfo() const override { return Bit(5); }
  // The numbering jumps from 5 to 9; bits 6 to 8 have no query here but are still kept in the
  // flags word and written back.
  bool HasAdvancedTextAttributes() const override { return Bit(9); }
  bool HasMixedScaleImagery() const override { return Bit(10); }
  bool HasDynamicIsobaths() const override { return Bit(11); }
  uint8_t MinResolution() const override;
  uint8_t MaxResolution() const override;
  std::vector<DynamicIsobathData_t> DynamicIsobaths() const override;
  std::vector<DemLayerData_t> DemLayers() const override;

  uint32_t Flags() const { return mFlags; }
  void Flags(uint32_t flags) { mFlags = flags; }

 protected:
  // The bit number must lie in 0 to 31, the width of the word. With flags 0x804, bit 11 shifts
  // down to 1 and gives true, while bit 10 gives 2, whose lowest bit is 0, so false.
  bool Bit(int bit) const { return (mFlags >> bit) & 1u; }
  uint32_t mFlags = 0;
};

class SeachartMetaData_t : public SeachartMetaDataBase_t {
 public:
  void Clear() override;
  glo::AutoPtr<SeachartMetaDataIntf_t> Clone() const override;
  bool IsSeachartMetaData() const override { return true; }
  void Read(bin::istream& stream) override;
  void Write(bin::ostream& stream) const override;
  uint8_t MinResolution() const override { return mMinResolution; }
  uint8_t MaxResolution() const override { return mMaxResolution; }
  // Hands out a copy, so changing the result leaves the record alone; the Isobaths accessor below
  // edits it in place.
  std::vector<DynamicIsobathData_t> DynamicIsobaths() const override { return mIsobaths; }
  std::vector<DemLayerData_t> DemLayers() const override { return mLayers; }

  void MinResolution(uint8_t value) { mMinResolution = value; }
  void MaxResolution(uint8_t value) { mMaxResolution = value; }
  // Direct access to the stored list. Whoever fills it must keep the keys ascending and unique,
  // since Write puts the entries out as they stand without sorting.
  std::vector<DynamicIsobathData_t>& Isobaths() { return mIsobaths; }
  std::vector<DemLayerData_t>& Layers() { return mLayers; }

 private:
  uint8_t mMinResolution = 0;
  uint8_t mMaxResolution = 0;
  std::vector<DynamicIsobathData_t> mIsobaths;  // ascending by key, keys unique
  std::vector<DemLayerData_t> mLayers;          // record order
};

class OldSeachartMetaData_t : public SeachartMetaDataBase_t {
 public:
  void Clear() override;
  glo::AutoPtr<SeachartMetaDataIntf_t> Clone() const override;
  bool IsOldSeachartMetaData() const override { return true; }
  void Read(bin::istream& stream) override;
  void Write(bin::ostream& stream) const override;
  // This version has none of these features, whatever its flags say.
  bool HasAdvancedTextAttributes() const override { return false; }
  bool HasMixedScaleImagery() const override { return false; }
  bool HasDynamicIsobaths() const override { return false; }

  // Points at the three values inside this object, so it is valid only as long as the object
  // lives.
  const uint16_t* Values() const { return mValues; }

 private:
  // Carried through Read and Write unchanged and not interpreted here.
  uint16_t mValues[3] = {0, 0, 0};
};

}  // namespace tdb
