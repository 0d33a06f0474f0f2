// The first sectors of a map disk image: the image header, the boot record of a partition,
// the partition table, the first image sector that holds all three, and the first sector
// of partitions 1-3. Every record is read and written little-endian over a 512-byte
// sector in memory; the packed part number is six bits a character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DSK_Geometry.h"
#include "GLO_Time.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace dsk {

class Media_t;

// Packs the text (codes 32-95) into the 6-bit form, writing backwards from the last byte
// of the field; bits no character covers are left as they were.
void PackString(const std::wstring& text, unsigned char* lastByte);
// The length x 4 / 3 characters of the field whose last byte is given.
std::wstring UnpackString(const unsigned char* lastByte, uint32_t length);

// Bytes 0-63 of the first image sector.
class ImageHeader_t {
 public:
  // For reading.
  ImageHeader_t();
  // A new image: version 0, flags 1, part number "000-00000-00", created now.
  explicit ImageHeader_t(const Geometry_t& geometry);

  // Both throw dsk::BadStream_t on a malformed header.
  void Read(bin::istream& in);
  void Write(bin::ostream& out) const;

  // "3.05" for 305.
  std::wstring Version() const;
  // month/day/year mod 100 of the creation time (UTC), without leading zeros.
  std::wstring Date() const;
  // hour:minute:second, without leading zeros.
  std::wstring Time() const;
  const std::wstring& PartNumber() const { return mPartNumber; }

  int16_t VersionNumber() const { return mVersion; }
  void SetVersion(int16_t version) { mVersion = version; }
  void SetPartNumber(const std::wstring& partNumber) { mPartNumber = partNumber; }
  uint8_t Flags() const { return mFlags; }
  void SetFlags(uint8_t flags) { mFlags = flags; }
  const glo::Time_t& Created() const { return mCreated; }
  const Geometry_t& Geometry() const { return mGeometry; }

 private:
  int16_t mVersion = 0;
  uint8_t mFlags = 0;
  std::wstring mPartNumber = L"000-00000-00";
  glo::Time_t mCreated;
  Geometry_t mGeometry;
};

// The boot record of a partition, 67 bytes at byte 64 of its first sector.
class BootRecord_t {
 public:
  static constexpr uint8_t mcFirstDirectorySector = 8;
  static constexpr std::size_t mcLabelLength = 50;

  BootRecord_t() = default;
  // A new record: first directory sector 8.
  BootRecord_t(uint16_t blockCount, const std::wstring& label, const Geometry_t& geometry, uint8_t blockShift);

  // dsk::BadStream_t on a wrong tag, sector-size exponent or block exponent.
  void Read(bin::istream& in);
  void Write(bin::ostream& out) const;

  uint8_t FirstDirectorySector() const { return mFirstDirectorySector; }
  const std::wstring& Label() const { return mLabel; }
  uint16_t Heads() const { return mHeads; }
  uint16_t Sectors() const { return mSectors; }
  uint8_t BlockExponent() const { return mBlockExponent; }
  uint8_t BlockShift() const { return mBlockShift; }
  uint16_t BlockCount() const { return mBlockCount; }
  void SetBlockCount(uint16_t count) { mBlockCount = count; }
  uint64_t BlockSize() const { return mBlockSize; }

 private:
  uint8_t mFirstDirectorySector = mcFirstDirectorySector;
  std::wstring mLabel;
  uint16_t mHeads = 1;
  uint16_t mSectors = 1;
  uint8_t mBlockExponent = 9;
  uint8_t mBlockShift = 0;
  uint16_t mBlockCount = 0;
  uint64_t mBlockSize = 512;
};

// One 16-byte entry of the partition table.
class PartitionDescriptor_t {
 public:
  PartitionDescriptor_t() = default;
  PartitionDescriptor_t(uint32_t start, uint32_t count, const Geometry_t& geometry)
      : mStart(start), mCount(count), mGeometry(geometry) {}

  // dsk::BadStream_t on a boot indicator or type other than 0, or cylinder/head/sector
  // fields that disagree with the sector fields.
  void Read(bin::istream& in, const Geometry_t& geometry);
  void Write(bin::ostream& out) const;
  void Resize(uint32_t count, const Geometry_t& geometry);

  uint32_t Start() const { return mStart; }
  uint32_t Count() const { return mCount; }

 private:
  uint32_t mStart = 0;
  uint32_t mCount = 0;
  Geometry_t mGeometry;
};

// The partition table: at most four descriptors, contiguous from sector 0.
class PartitionRecord_t {
 public:
  static constexpr uint16_t mcSignature = 0xAA55;

  // Skips the 315 reserved bytes, reads the four slots and the signature.
  void Read(bin::istream& in, const Geometry_t& geometry);
  // The 315 reserved bytes, four slots and the signature.
  void Write(bin::ostream& out) const;
  // A descriptor behind the last one (broken preconditions: a count of 0, a fifth one, a
  // partition that would be sector 0 alone).
  void Append(uint32_t count, const Geometry_t& geometry);

  const std::vector<PartitionDescriptor_t>& Descriptors() const { return mDescriptors; }
  std::vector<PartitionDescriptor_t>& Descriptors() { return mDescriptors; }

 private:
  std::vector<PartitionDescriptor_t> mDescriptors;
};

// The first sector of the image: header, boot record of partition 0, partition table, and
// the image's mask byte.
class FirstImageSector_t {
 public:
  // A new image: empty partition table, mask 0.
  explicit FirstImageSector_t(const Geometry_t& geometry);
  // Reads sector 0 of the medium and unmasks it with the mask (dsk::BadStream_t when
  // malformed).
  explicit FirstImageSector_t(Media_t& media, uint8_t mask = 0);
  // Parses a 512-byte sector in memory, unmasking a copy with the mask.
  FirstImageSector_t(const unsigned char* sector, uint8_t mask);

  void Write(bin::ostream& out) const;
  // 512 bytes, never masked.
  void Write(unsigned char* sector) const;
  // Sectors of the geometry not given to a partition.
  uint32_t UnpartitionedSectors() const;
  // Appends a descriptor and sets bit 0 of the image flags to the user-image flag.
  void AppendPartition(uint32_t count, bool userImage);

  ImageHeader_t& Header() { return mHeader; }
  const ImageHeader_t& Header() const { return mHeader; }
  BootRecord_t& Boot() { return mBoot; }
  const BootRecord_t& Boot() const { return mBoot; }
  PartitionRecord_t& Partitions() { return mPartitions; }
  const PartitionRecord_t& Partitions() const { return mPartitions; }
  uint8_t Mask() const { return mMask; }

 private:
  void Parse(const unsigned char* sector);

  ImageHeader_t mHeader;
  BootRecord_t mBoot;
  PartitionRecord_t mPartitions;
  uint8_t mMask = 0;
};

// The first sector of partitions 1-3: 64 zero bytes, the boot record, 381 zero bytes.
class FirstPartitionSector_t {
 public:
  explicit FirstPartitionSector_t(const BootRecord_t& boot) : mBoot(boot) {}
  // Reads and unmasks the sector at the start sector, then its boot record.
  FirstPartitionSector_t(Media_t& media, uint64_t startSector, uint8_t mask);

  void Write(bin::ostream& out) const;
  void Write(unsigned char* sector) const;
  const BootRecord_t& Boot() const { return mBoot; }

 private:
  BootRecord_t mBoot;
};

}  // namespace dsk
