/*
 * Stores a chart product's metadata as a binary record and reads it back, in a current and an
 * older layout. In both layouts Write must emit the fields in the order Read takes them; the flags
 * lead the current record and close the older one. The base version ends resolution, isobath and
 * layer queries in an assertion, so a caller holding the interface checks the record's kind first.
 */
#include "TDB_SeachartMetaData.h"

#include <set>

#include "BASE_Exception.h"
#include "BIN_Stream.h"

namespace tdb {

uint8_t SeachartMetaDataBase_t::MinResolution() const { ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__)); }
uint8_t SeachartMetaDataBase_t::MaxResolution() const { ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__)); }
std::vector<SeachartMetaDataIntf_t::DynamicIsobathData_t> SeachartMetaDataBase_t::DynamicIsobaths() const {
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}
std::vector<SeachartMetaDataIntf_t::DemLayerData_t> SeachartMetaDataBase_t::DemLayers() const {
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

void SeachartMetaData_t::Clear() {
  // The shared flags are reset by the base, so a flag left over from an earlier record cannot
  // survive.
  SeachartMetaDataBase_t::Clear();
  mMinResolution = 0;
  mMaxResolution = 0;
  mIsobaths.clear();
  mLayers.clear();
}

glo::AutoPtr<SeachartMetaDataIntf_t> SeachartMetaData_t::Clone() const {
  return glo::AutoPtr<SeachartMetaDataIntf_t>(new SeachartMetaData_t(*this));
}

// A stream that is not good on entry leaves the record untouched. One that fails later keeps what
// was read whole before the failure.
void SeachartMetaData_t::Read(bin::istream& stream) {
  if (!stream.good()) return;
  stream >> mFlags >> mMinResolution >> mMaxResolution;
  uint8_t count = 0;
  stream >> count;
  if (!stream.good()) return;
  // The first entry of a key stays; the set keeps them ascending.
  std::set<DynamicIsobathData_t> isobaths;
  // Entries go through a set ordered by key alone: keys 30, 10, 30 end up as 10, 30, with the
  // values of the first 30.
  for (unsigned i = 0; i < count && stream.good(); ++i) {
    DynamicIsobathData_t entry;
    stream >> entry.key >> entry.first >> entry.second;
    // Tested after the read, so a half-read entry is dropped.
    if (stream.good()) isobaths.insert(entry);
  }
  mIsobaths.assign(isobaths.begin(), isobaths.end());
  uint8_t layers = 0;
  stream >> layers;
  if (!stream.good()) return;
  for (unsigned i = 0; i < layers && stream.good(); ++i) {
    DemLayerData_t entry;
    stream >> entry.layer >> entry.size;
    if (stream.good()) mLayers.push_back(entry);
  }
}

void SeachartMetaData_t::Write(bin::ostream& stream) const {
  stream << mFlags << mMinResolution << mMaxResolution;
  stream << static_cast<uint8_t>(mIsobaths.size());
  for (const DynamicIsobathData_t& entry : mIsobaths) stream << entry.key << entry.first << entry.second;
  stream << static_cast<uint8_t>(mLayers.size());
  for (const DemLayerData_t& entry : mLayers) stream << entry.layer << entry.size;
}

void OldSeachartMetaData_t::Clear() {
  SeachartMetaDataBase_t::Clear();
  mValues[0] = mValues[1] = mValues[2] = 0;
}

glo::AutoPtr<SeachartMetaDataIntf_t> OldSeachartMetaData_t::Clone() const {
  return glo::AutoPtr<SeachartMetaDataIntf_t>(new OldSeachartMetaData_t(*this));
}

// The three values come before the flags here, so the two layouts cannot read each other's
// records.
void OldSeachartMetaData_t::Read(bin::istream& stream) {
  if (!stream.good()) return;
  stream >> mValues[0] >> mValues[1] >> mValues[2] >> mFlags;
}

void OldSeachartMetaData_t::Write(bin::ostream& stream) const {
  stream << mValues[0] << mValues[1] << mValues[2] << mFlags;
}

}  // namespace tdb
