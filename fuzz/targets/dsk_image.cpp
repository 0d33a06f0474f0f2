// Bytes taken as a map disk image through dsk::Disk_t: every partition opened, every
// directory listed and every file read, in pieces, through Read and through the read window,
// which must agree; a second disk object over another medium lists the same. Only the
// library's errors may come out, never a crash. Masked images are tried with the mask that
// their first byte (reserved, zero before masking) gives away. Seeds: the generator's
// images, damaged ones included (tools/dsk/make_dsk_fixtures.py --seeds).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "DSK_Media.h"
#include "TLX_FuzzSupport.h"

namespace dsk_image_fuzz {

// The input as a read-only medium.
class BytesMedia_t : public dsk::Media_t {
 public:
  BytesMedia_t(const uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
  uint64_t Size() const override { return mSize; }
  void Write(const void*, unsigned long) override { tlx::fuzz::Check(false, "nothing is written to a read-only image"); }
  uint64_t Read(void* out, unsigned long n) override {
    const uint64_t count = mPosition >= mSize ? 0 : std::min<uint64_t>(n, mSize - mPosition);
    if (count) std::memcpy(out, mData + mPosition, count);
    mPosition += count;
    return count;
  }
  void Seek(unsigned long position) override { mPosition = position; }
  const std::wstring& Name() const override { return mName; }
  bool IsReadOnly() const override { return true; }
  bool IsBandwidthLimited() const override { return false; }

 private:
  const uint8_t* mData;
  std::size_t mSize;
  uint64_t mPosition = 0;
  std::wstring mName = L"fuzz.img";
};

// Bytes read per input at most, so that a damaged size cannot make one input run for long.
constexpr uint64_t kReadBudget = 8u << 20;

void ReadFile(dsk::File_t& file, uint64_t& budget) {
  const uint64_t size = file.Size();
  std::vector<unsigned char> piece(65536);
  try {
    for (uint64_t at = 0; at < size && budget > 0;) {
      const uint64_t n = std::min<uint64_t>({size - at, piece.size(), budget});
      file.AbsoluteSeek(at);
      file.Read(piece.data(), n);
      // The read window shows the same bytes.
      file.AbsoluteSeek(at);
      const unsigned char* window = nullptr;
      unsigned int back = 0;
      const unsigned int ahead = file.GetBuffer(&window, &back);
      if (ahead > 0) {
        tlx::fuzz::Check(window != nullptr && back >= 1 && back <= 512, "a window around the position");
        tlx::fuzz::Check(std::memcmp(window, piece.data(), std::min<uint64_t>(ahead, n)) == 0,
                         "the window holds what Read gives");
      }
      at += n;
      budget -= n;
    }
  } catch (const base::except::Exception_t&) {
  }
}

unsigned long Walk(const dsk::Directory_t& directory, uint64_t& budget, unsigned depth) {
  unsigned long entries = 0;
  for (dsk::DirIterator_t it = directory.begin(); it != directory.end(); ++it) {
    ++entries;
    if (it.Key().empty()) continue;
    try {
      if (it.IsDirectory()) {
        tlx::fuzz::Check(depth < 100, "directories nest within bounds");
        entries += Walk(directory.SubDirectory(it.Key()), budget, depth + 1);
      } else {
        dsk::File_t file(it.Key(), directory, dsk::File_t::eRead);
        ReadFile(file, budget);
      }
    } catch (const base::except::Exception_t&) {
    }
  }
  return entries;
}

// The entries of every partition that opens; -1 for one that does not.
std::vector<long> ReadDisk(dsk::Disk_t& disk, uint64_t& budget) {
  std::vector<long> counts;
  disk.Version();
  disk.Date();
  disk.Time();
  disk.PartNumber();
  disk.UnpartitionedSectors();
  for (unsigned long p = 0; p < disk.PartitionCount(); ++p) {
    try {
      dsk::Partition_t* partition = disk.GetPartition(p);
      counts.push_back(static_cast<long>(Walk(partition->RootDirectory(), budget, 0)));
      tlx::fuzz::Check(partition->UsedSpace() + partition->AvailableSpace() >= partition->UsedSpace(), "space adds up");
    } catch (const base::except::Exception_t&) {
      counts.push_back(-1);
    }
  }
  try {
    disk.IsPreprogrammed();
  } catch (const base::except::Exception_t&) {
  }
  return counts;
}

void TryImage(const uint8_t* data, std::size_t size, uint8_t mask) {
  uint64_t budget = kReadBudget;
  try {
    glo::SmartPtr_t<dsk::Media_t> media(new BytesMedia_t(data, size));
    dsk::DiskPtr_t disk(new dsk::Disk_t(media, 8, mask));
    const std::vector<long> counts = ReadDisk(*disk, budget);
    budget = kReadBudget;
    dsk::DiskPtr_t copy(new dsk::Disk_t(*disk, glo::SmartPtr_t<dsk::Media_t>(new BytesMedia_t(data, size))));
    tlx::fuzz::Check(ReadDisk(*copy, budget) == counts, "a second disk object lists the same");
  } catch (const base::except::Exception_t&) {
  }
}

}  // namespace dsk_image_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  dsk_image_fuzz::TryImage(data, size, 0);
  if (size > 0 && data[0] != 0) dsk_image_fuzz::TryImage(data, size, data[0]);
  return 0;
}
