// Bytes taken as a map disk image through dsk::Disk_t: every partition opened, every
// directory listed and every file read, in pieces, through Read and through the read window,
// which must agree; a second disk object over another medium lists the same; then a copy
// is written into (files created, rewritten, cut and removed, the last partition shrunk).
// Only the library's errors may come out, never a crash. Masked images are tried with the
// mask that their first byte (reserved, zero before masking) gives away. Seeds: the
// generator's images, damaged ones included (tools/dsk/make_dsk_fixtures.py --seeds).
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
// A copy of the input: read-only, or writable and growing as blocks are written behind its end.
class CopyMedia_t : public dsk::Media_t {
 public:
  CopyMedia_t(const uint8_t* data, std::size_t size, bool readOnly)
      : mBytes(data, data + size), mReadOnly(readOnly) {}
  uint64_t Size() const override { return mBytes.size(); }
  void Write(const void* in, unsigned long n) override {
    tlx::fuzz::Check(!mReadOnly, "nothing is written to a read-only image");
    if (mPosition + n > mBytes.size()) mBytes.resize(mPosition + n);
    std::memcpy(mBytes.data() + mPosition, in, n);
    mPosition += n;
  }
  uint64_t Read(void* out, unsigned long n) override {
    const uint64_t count = mPosition >= mBytes.size() ? 0 : std::min<uint64_t>(n, mBytes.size() - mPosition);
    if (count) std::memcpy(out, mBytes.data() + mPosition, count);
    mPosition += count;
    return count;
  }
  void Seek(unsigned long position) override { mPosition = position; }
  const std::wstring& Name() const override { return mName; }
  bool IsReadOnly() const override { return mReadOnly; }
  bool IsBandwidthLimited() const override { return false; }

 private:
  std::vector<uint8_t> mBytes;
  bool mReadOnly;
  uint64_t mPosition = 0;
  std::wstring mName = L"fuzz.img";
};

// Bytes read per input at most, so that a damaged size cannot make one input run for long.
constexpr uint64_t kReadBudget = 8u << 20;
// Inputs up to this size are also written into (a copy of them).
constexpr std::size_t kWrittenImageSize = 4u << 20;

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

// Writes into every partition that opens, as the user-data writer does on a unit's image:
// a new file, each existing file by turns rewritten, appended to and cut, or removed, a
// sub-directory made and removed; then the tree is read again and the last partition
// shrunk, and the disk closed. Only the library's errors may come out.
void WriteImage(const uint8_t* data, std::size_t size, uint8_t mask, uint64_t& budget) {
  const std::vector<unsigned char> bytes(3000, 0x5A);
  try {
    glo::SmartPtr_t<dsk::Media_t> media(new CopyMedia_t(data, size, false));
    dsk::DiskPtr_t disk(new dsk::Disk_t(media, 8, mask));
    for (unsigned long p = 0; p < disk->PartitionCount(); ++p) {
      try {
        dsk::Directory_t root = disk->GetPartition(p)->RootDirectory();
        std::vector<std::wstring> names;
        for (dsk::DirIterator_t it = root.begin(); it != root.end(); ++it) {
          if (!it.Key().empty() && !it.IsDirectory()) names.push_back(it.Key());
        }
        try {
          dsk::File_t file(L"NEW.BIN", root, dsk::File_t::eWrite, disk);
          file.Write(bytes.data(), bytes.size());
        } catch (const base::except::Exception_t&) {
        }
        for (std::size_t i = 0; i < names.size() && i < 16; ++i) {
          try {
            if (i % 3 == 2) {
              root.RemoveFile(names[i]);
              continue;
            }
            dsk::File_t file(names[i], root, i % 3 == 0 ? dsk::File_t::eWrite : dsk::File_t::eAppend, disk);
            file.Write(bytes.data(), 1 + (i * 977) % bytes.size());
            file.AbsoluteSeek(file.Size() / 2);
            file.Truncate();
          } catch (const base::except::Exception_t&) {
          }
        }
        try {
          root.CreateDirectory(L"NEWDIR");
          root.RemoveDirectory(L"NEWDIR");
        } catch (const base::except::Exception_t&) {
        }
        Walk(root, budget, 0);
      } catch (const base::except::Exception_t&) {
      }
    }
    if (disk->PartitionCount() > 0) disk->PartitionMagic();
  } catch (const base::except::Exception_t&) {
  }
}

void TryImage(const uint8_t* data, std::size_t size, uint8_t mask) {
  uint64_t budget = kReadBudget;
  try {
    glo::SmartPtr_t<dsk::Media_t> media(new CopyMedia_t(data, size, true));
    dsk::DiskPtr_t disk(new dsk::Disk_t(media, 8, mask));
    const std::vector<long> counts = ReadDisk(*disk, budget);
    budget = kReadBudget;
    dsk::DiskPtr_t copy(new dsk::Disk_t(*disk, glo::SmartPtr_t<dsk::Media_t>(new CopyMedia_t(data, size, true))));
    tlx::fuzz::Check(ReadDisk(*copy, budget) == counts, "a second disk object lists the same");
  } catch (const base::except::Exception_t&) {
  }
  budget = kReadBudget;
  if (size <= kWrittenImageSize) WriteImage(data, size, mask, budget);
}

}  // namespace dsk_image_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  dsk_image_fuzz::TryImage(data, size, 0);
  if (size > 0 && data[0] != 0) dsk_image_fuzz::TryImage(data, size, data[0]);
  return 0;
}
