#include "DSK_Disk.h"

#include <array>
#include <charconv>
#include <cwctype>
#include <utility>

#include "BASE_Exception.h"
#include "DSK_Directory.h"
#include "DSK_DirectoryImpl.h"
#include "DSK_PartitionParams.h"
#include "DSK_PrivPartition.h"

namespace dsk {

namespace DSK_Disk {

// Factory-made map images known by part number, and map families known by the number of
// entries their factory images hold in the root directory. The map maker's own lists are
// not available to this system: these are placeholders of the same shape (ten part
// numbers, 26 pairs) that no image of this system carries.
const std::array<const wchar_t*, 10>& FactoryPartNumbers() {
  static const std::array<const wchar_t*, 10> numbers = {
      L"999-99900-00", L"999-99900-01", L"999-99900-02", L"999-99900-03", L"999-99900-04",
      L"999-99900-05", L"999-99900-06", L"999-99900-07", L"999-99900-08", L"999-99900-09"};
  return numbers;
}

const std::array<std::pair<uint16_t, uint32_t>, 26>& FactoryFamilies() {
  static const std::array<std::pair<uint16_t, uint32_t>, 26> pairs = [] {
    std::array<std::pair<uint16_t, uint32_t>, 26> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      table[i] = {static_cast<uint16_t>(65000 + i / 2), static_cast<uint32_t>(1000 + i)};
    }
    return table;
  }();
  return pairs;
}

bool EqualIgnoringCase(const std::wstring& a, const wchar_t* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  }
  return i == a.size() && b[i] == 0;
}

}  // namespace DSK_Disk

Disk_t::Disk_t(const glo::SmartPtr_t<Media_t>& media, uint64_t cacheCapacity, uint8_t mask)
    : mImpl(std::make_unique<DiskImpl_t>(media, cacheCapacity, mask)) {}

Disk_t::Disk_t(const glo::SmartPtr_t<Media_t>& media, uint64_t cacheCapacity, const Geometry_t& geometry)
    : mImpl(std::make_unique<DiskImpl_t>(media, cacheCapacity, geometry)) {}

Disk_t::Disk_t(const Disk_t& source, const glo::SmartPtr_t<Media_t>& media)
    : mImpl(std::make_unique<DiskImpl_t>(*source.mImpl, media)) {}

Disk_t::~Disk_t() = default;

void Disk_t::Flush() { mImpl->Flush(); }

unsigned long Disk_t::PartitionCount() const { return mImpl->PartitionCount(); }

Partition_t* Disk_t::GetPartition(unsigned long i) { return &mImpl->Partition(i); }

const Partition_t* Disk_t::GetPartition(unsigned long i) const { return &mImpl->Partition(i); }

uint32_t Disk_t::Size() const { return mImpl->FirstSector().Header().Geometry().Capacity(); }

uint32_t Disk_t::UnpartitionedSectors() const { return mImpl->FirstSector().UnpartitionedSectors(); }

std::wstring Disk_t::Version() const { return mImpl->FirstSector().Header().Version(); }

std::wstring Disk_t::Date() const { return mImpl->FirstSector().Header().Date(); }

std::wstring Disk_t::Time() const { return mImpl->FirstSector().Header().Time(); }

const std::wstring& Disk_t::PartNumber() const { return mImpl->FirstSector().Header().PartNumber(); }

const std::wstring& Disk_t::Pathname() const { return mImpl->Media().Name(); }

glo::SmartPtr_t<Media_t>& Disk_t::Media() { return mImpl->MediaPtr(); }

std::wstring Disk_t::Label() const { return mImpl->FirstSector().Boot().Label(); }

void Disk_t::Version(short version) { mImpl->FirstSector().Header().SetVersion(version); }

void Disk_t::PartNumber(const std::wstring& partNumber) { mImpl->FirstSector().Header().SetPartNumber(partNumber); }

Partition_t* Disk_t::CreatePartition(const std::wstring& label, const PartitionParams_t& params, bool userImage) {
  return &mImpl->CreatePartition(label, params, userImage);
}

void Disk_t::PartitionMagic() { mImpl->PartitionMagic(); }

bool Disk_t::IsPreprogrammed() const {
  const ImageHeader_t& header = mImpl->FirstSector().Header();
  if ((header.Flags() & 1) == 0) return true;
  const std::wstring& name = Pathname();
  const std::size_t slash = name.find_last_of(L"/\\");
  if (DSK_Disk::EqualIgnoringCase(slash == std::wstring::npos ? name : name.substr(slash + 1), L"TMAPPROM.IMG")) {
    return true;
  }
  for (const wchar_t* number : DSK_Disk::FactoryPartNumbers()) {
    if (header.PartNumber() == number) return true;
  }
  if (PartitionCount() == 0) return false;
  const Directory_t root = mImpl->Partition(0).RootDirectory();
  for (DirIterator_t it = root.begin(); it != root.end(); ++it) {
    const std::wstring& entry = it.Key();
    if (entry.find(L".MDR") == std::wstring::npos) continue;
    const std::wstring family = entry.substr(0, entry.find(L'.'));
    if (family.empty()) return false;
    std::string digits;
    for (wchar_t c : family) {
      if (c < L'0' || c > L'9') return false;
      digits.push_back(static_cast<char>(c));
    }
    uint16_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    const uint32_t count = root.NumFiles();
    for (const auto& [familyId, entries] : DSK_Disk::FactoryFamilies()) {
      if (familyId == id && entries == count) return true;
    }
    return false;
  }
  return false;
}

}  // namespace dsk
