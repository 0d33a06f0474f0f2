// dsk::Disk_t: a map disk image opened (or created) on a medium, with up to four
// partitions that open on first use. dsk::Partition_t is a partition of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DSK_Geometry.h"
#include "DSK_Media.h"
#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace dsk {

class DiskImpl_t;
class Directory_t;
class PartitionParams_t;

class Partition_t {
 public:
  virtual ~Partition_t();
  // Formats with a root directory of that many blocks, root read-only.
  virtual void Format(uint16_t rootDirectoryBlocks) = 0;
  // Formats with a root directory sized for files of these sizes, root read-only.
  virtual void Format(const std::vector<unsigned long>& fileSizes) = 0;
  // Formats with a root directory of about a tenth of the partition, root writable.
  virtual void FormatForUserData() = 0;
  // The root directory (a formatted partition has one).
  virtual Directory_t RootDirectory() const = 0;
  // Free and allocated blocks x block size.
  virtual uint64_t AvailableSpace() const = 0;
  virtual uint64_t UsedSpace() const = 0;
  virtual std::wstring Label() const = 0;
};

class Disk_t : public glo::NonCopyable_t, public glo::RefCounter_t {
 public:
  // Opens the image on the medium; its bytes are unmasked with the mask (0 for images of
  // this system). dsk::BadStream_t when the first sector is malformed. Callers pass 64
  // blocks of cache per partition for map images, 8 for short looks.
  Disk_t(const glo::SmartPtr_t<Media_t>& media, uint64_t cacheCapacity, uint8_t mask = 0);
  // A new, empty image of that geometry for the medium; nothing is written until a
  // partition is created.
  Disk_t(const glo::SmartPtr_t<Media_t>& media, uint64_t cacheCapacity, const Geometry_t& geometry);
  // A second disk object for the same image over another medium (for another thread):
  // the first-sector state is copied, the partitions open anew on first use.
  Disk_t(const Disk_t& source, const glo::SmartPtr_t<Media_t>& media);
  // Writes what changed (see DiskImpl_t) and releases the medium; errors are swallowed.
  ~Disk_t() override;

  // Writes what changed so far, as the destructor does, but with errors reported: a writer
  // that must know its image is complete calls it before letting the disk go.
  void Flush();

  unsigned long PartitionCount() const;
  // Opens partition i on first use (i below the count: a broken precondition otherwise).
  Partition_t* GetPartition(unsigned long i);
  const Partition_t* GetPartition(unsigned long i) const;

  // Capacity of the geometry and sectors not yet given to a partition.
  uint32_t Size() const;
  uint32_t UnpartitionedSectors() const;
  // "3.05", "3/7/13", "9:5:7" (creation time in UTC).
  std::wstring Version() const;
  std::wstring Date() const;
  std::wstring Time() const;
  const std::wstring& PartNumber() const;
  bool IsPreprogrammed() const;
  const std::wstring& Pathname() const;
  glo::SmartPtr_t<Media_t>& Media();
  // The label of partition 0.
  std::wstring Label() const;

  // Set the header's version (major x 100 + minor) and part number; written when the disk
  // is closed after a partition was written.
  void Version(short version);
  void PartNumber(const std::wstring& partNumber);
  // Adds a partition behind the existing ones (dsk::DiskFull_t when it does not fit);
  // it must then be formatted.
  Partition_t* CreatePartition(const std::wstring& label, const PartitionParams_t& params, bool userImage);
  // Shrinks the last partition to its highest used block (dsk::DiskFull_t when nothing
  // can be given up).
  void PartitionMagic();

  DiskImpl_t& Impl() const { return *mImpl; }

 private:
  std::unique_ptr<DiskImpl_t> mImpl;
};

using DiskPtr_t = glo::SmartPtr_t<Disk_t>;

}  // namespace dsk
