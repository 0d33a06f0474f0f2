/*
 * Converts the first sector of an image to and from an image header, a boot record and a partition
 * record, field by field through binary streams. The parts take 64, 67 and 381 bytes, 512
 * together, so a Read and its Write must cover the same number of bytes or everything behind them
 * shifts. Reading unmasks the sector, then refuses malformed values with BadStream_t; writing
 * produces unmasked bytes. The header is read first because its geometry is needed to check the
 * partition triplets. A later partition has its boot record at the same offset, 64, with zeros
 * around it.
 */
#include "DSK_FirstImageSector.h"

#include <cstring>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_MemStream.h"
#include "DSK_Enigma.h"
#include "DSK_Exception.h"
#include "DSK_Media.h"

namespace dsk {

namespace DSK_FirstImageSector {

// Exactly six bytes without a terminating zero; they are compared and written by length, so string
// functions must not be used on them.
constexpr char kBootTag[6] = {'T', 'A', 'L', 'V', 'E', 'X'};
// Written into each header, but skipped unchecked when a header is read.
constexpr char kCarriedBlock[6] = {'D', 'S', 'K', 'I', 'M', 'G'};
// Blocks above 16 MiB are refused when read: no image this system makes uses them, and a
// block is held in memory whole.
constexpr uint8_t kLargestBlockExponent = 24;

// The exception carries the position of this line, whichever check failed.
void Fail() { BASE_THROW(BadStream_t); }

// A cylinder/head/sector triplet of a partition descriptor.
struct Position_t {
  uint8_t head = 0;
  uint8_t sectorAndHighCylinder = 0;
  uint8_t lowCylinder = 0;

  // The cylinder has ten bits, its top two in bits 6 and 7 of the sector byte, and sectors count
  // from 1. With 2 heads of 32 sectors, head 1, sector byte 0x41 and low cylinder 2 mean cylinder
  // 258, sector 1: 258 * 64 + 32 + 0 = 16544. From() turns 16544 back into the same three bytes.
  uint32_t Sector(const Geometry_t& geometry) const {
    const uint32_t cylinder = lowCylinder | (static_cast<uint32_t>(sectorAndHighCylinder & 0xC0) << 2);
    const uint32_t sector = sectorAndHighCylinder & 0x3F;
    return cylinder * geometry.SectorsPerCylinder() + static_cast<uint32_t>(head) * geometry.Sectors() + sector - 1;
  }
  // The descriptors this system makes always fit their geometry; one read from a damaged
  // image may not (the reader takes the triplets as they come), so a sector that has no
  // triplet is a malformed image, refused when the first sector would be written again.
  static Position_t From(uint32_t number, const Geometry_t& geometry) {
    // The highest number on a disk of 8,388,608 sectors.
    if (number > 0x7FFFFF) Fail();
    const uint32_t perCylinder = geometry.SectorsPerCylinder();
    // Guards the divisions below, including the one by the sectors of a track, which cannot be
    // zero if the product is not.
    if (perCylinder == 0) Fail();
    const uint32_t cylinder = number / perCylinder;
    if (cylinder >= geometry.Cylinders()) Fail();
    const uint32_t head = (number % perCylinder) / geometry.Sectors();
    const uint32_t sector = (number % perCylinder) % geometry.Sectors() + 1;
    // The sector has only six bits, while a header may give a track up to 255 sectors.
    if (sector >= 64) Fail();
    Position_t p;
    p.head = static_cast<uint8_t>(head);
    p.sectorAndHighCylinder = static_cast<uint8_t>(((cylinder >> 2) & 0xC0) | sector);
    p.lowCylinder = static_cast<uint8_t>(cylinder & 0xFF);
    return p;
  }
  void Read(bin::istream& in) { in >> head >> sectorAndHighCylinder >> lowCylinder; }
  void Write(bin::ostream& out) const { out << head << sectorAndHighCylinder << lowCylinder; }
};

// Reads the sector at the byte offset; a short read leaves zeros.
void ReadSector(Media_t& media, uint64_t offset, unsigned char* sector) {
  std::memset(sector, 0, gcSectorSize);
  media.Seek(offset);
  media.Read(sector, gcSectorSize);
}

}  // namespace DSK_FirstImageSector

// Packs four characters of six bits into three bytes, with the groups running backwards from
// lastByte. "ABCD" becomes the codes 33, 34, 35 and 36, or 0x8628E4: 0x86 goes to lastByte, 0x28
// before it and 0xE4 before that. Up to 12 characters fill nine bytes and the rest is dropped;
// lower-case letters fall outside the range and turn into blanks.
void PackString(const std::wstring& text, unsigned char* lastByte) {
  for (std::size_t i = 0; i < text.size() && i < 12; ++i) {
    const wchar_t c = text[i];
    // Codes outside 32-95 cannot be held and are stored as blanks.
    const uint32_t value = (c >= 32 && c <= 95) ? static_cast<uint32_t>(c - 32) : 0;
    const std::size_t group = i / 4;
    const unsigned shift = static_cast<unsigned>(18 - 6 * (i % 4));
    unsigned char* msb = lastByte - 3 * group;
    uint32_t word = (static_cast<uint32_t>(msb[0]) << 16) | (static_cast<uint32_t>(msb[-1]) << 8) | msb[-2];
    // Replaces only this character's six bits. Places the text does not reach keep their old bits,
    // so the caller passes a zeroed array, where zero means a blank.
    word = (word & ~(0x3Fu << shift)) | (value << shift);
    msb[0] = static_cast<unsigned char>(word >> 16);
    msb[-1] = static_cast<unsigned char>(word >> 8);
    msb[-2] = static_cast<unsigned char>(word);
  }
}

// The length counts bytes, three for every four characters: 9 gives 12 characters. Trailing blanks
// are kept, so a shorter text comes back padded.
std::wstring UnpackString(const unsigned char* lastByte, uint32_t length) {
  std::wstring text;
  for (uint32_t group = 0; group < length / 3; ++group) {
    const unsigned char* msb = lastByte - 3 * group;
    const uint32_t word = (static_cast<uint32_t>(msb[0]) << 16) | (static_cast<uint32_t>(msb[-1]) << 8) | msb[-2];
    for (int k = 0; k < 4; ++k) text.push_back(static_cast<wchar_t>(((word >> (18 - 6 * k)) & 0x3F) + 32));
  }
  return text;
}

// --- image header

ImageHeader_t::ImageHeader_t() = default;

// Bit 0 of the flags starts out set; AppendPartition sets or clears it for each partition added.
ImageHeader_t::ImageHeader_t(const Geometry_t& geometry) : mFlags(1), mGeometry(geometry) {}

void ImageHeader_t::Read(bin::istream& in) {
  using DSK_FirstImageSector::Fail;
  uint8_t major = 0, minor = 0;
  uint16_t sectorSize = 0, sectors = 0, heads = 0, cylinders = 0;
  in.ignore(8);
  in >> major >> minor;
  // Skips the short month and year that Write stores here; the creation time comes from the full
  // fields at the end of the header.
  in.ignore(2);
  in.ignore(2);
  in >> mFlags;
  in.ignore(1);
  in.ignore(6);
  in >> sectorSize;
  if (sectorSize != gcSectorSize) Fail();
  in >> sectors >> heads >> cylinders;
  // Zeros would break later divisions by the geometry, and the sector count has to fit the eight
  // bits that Geometry_t takes.
  if (sectors == 0 || heads == 0 || cylinders == 0 || sectors >= 256) Fail();
  in.ignore(2);
  in.ignore(16);
  unsigned char packed[9];
  in.BinInput(packed, 9);
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  in >> year >> month >> day >> hour >> minute >> second;
  if (!in.good()) Fail();
  // Major 1 and minor 5 become 105, which Write splits again by dividing by 100.
  mVersion = static_cast<int16_t>(major * 100 + minor);
  mGeometry = Geometry_t(static_cast<uint8_t>(sectors), heads, cylinders);
  mPartNumber = UnpackString(packed + 8, 9);
  mCreated = glo::Time_t(year, month, day, hour, minute, second);
}

void ImageHeader_t::Write(bin::ostream& out) const {
  out.fill(0, 8);
  out << static_cast<uint8_t>(mVersion / 100) << static_cast<uint8_t>(mVersion % 100);
  // The year is kept as an offset from 1900 in one byte, so 2024 is stored as 124.
  out << static_cast<uint8_t>(mCreated.MonthUtc()) << static_cast<uint8_t>((mCreated.YearUtc() - 1900) & 0xFF);
  out.fill(0, 2);
  out << mFlags;
  out.fill(0, 1);
  out.write(DSK_FirstImageSector::kCarriedBlock, 6);
  out << static_cast<uint16_t>(gcSectorSize) << static_cast<uint16_t>(mGeometry.Sectors()) << mGeometry.Heads()
      << mGeometry.Cylinders();
  out.fill(0, 2);
  out.fill(0, 16);
  unsigned char packed[9] = {};
  PackString(mPartNumber, packed + 8);
  out.write(packed, 9);
  out << static_cast<uint16_t>(mCreated.YearUtc()) << static_cast<uint8_t>(mCreated.MonthUtc())
      << static_cast<uint8_t>(mCreated.DayUtc()) << static_cast<uint8_t>(mCreated.HourUtc())
      << static_cast<uint8_t>(mCreated.MinuteUtc()) << static_cast<uint8_t>(mCreated.SecondUtc());
}

// Pads the minor number to two digits, so 105 reads "1.05" and not "1.5", which would look like
// 150.
std::wstring ImageHeader_t::Version() const {
  const int minor = mVersion % 100;
  return std::to_wstring(mVersion / 100) + L"." + (minor < 10 && minor >= 0 ? L"0" : L"") + std::to_wstring(minor);
}

// Without leading zeros, for the year too: 7 March 2005 gives "3/7/5".
std::wstring ImageHeader_t::Date() const {
  return std::to_wstring(mCreated.MonthUtc()) + L"/" + std::to_wstring(mCreated.DayUtc()) + L"/" +
         std::to_wstring(mCreated.YearUtc() % 100);
}

std::wstring ImageHeader_t::Time() const {
  return std::to_wstring(mCreated.HourUtc()) + L":" + std::to_wstring(mCreated.MinuteUtc()) + L":" +
         std::to_wstring(mCreated.SecondUtc());
}

// --- boot record

BootRecord_t::BootRecord_t(uint16_t blockCount, const std::wstring& label, const Geometry_t& geometry,
                           uint8_t blockShift)
    : mLabel(label),
      mHeads(geometry.Heads()),
      mSectors(geometry.Sectors()),
      mBlockExponent(static_cast<uint8_t>(9 + blockShift)),
      mBlockShift(blockShift),
      mBlockCount(blockCount),
      mBlockSize(uint64_t{1} << (9 + blockShift)) {
  // Blocks are 512 bytes shifted left by blockShift: 3 gives 4096 bytes, and 15 is the largest
  // shift accepted.
  BASE_ASSERT(blockShift <= DSK_FirstImageSector::kLargestBlockExponent - 9);
}

void BootRecord_t::Read(bin::istream& in) {
  using DSK_FirstImageSector::Fail;
  char tag[6] = {};
  char label[mcLabelLength];
  uint8_t sectorExponent = 0;
  in >> mFirstDirectorySector;
  in.BinInput(tag, 6);
  if (!in.good() || std::memcmp(tag, DSK_FirstImageSector::kBootTag, 6) != 0) Fail();
  in.ignore(2);
  in.BinInput(label, 20);
  in >> mHeads >> mSectors >> sectorExponent >> mBlockShift >> mBlockCount;
  // The label lies in two pieces, 20 bytes before the geometry fields and 30 after them, and is
  // joined here before it is decoded.
  in.BinInput(label + 20, 30);
  if (!in.good() || sectorExponent != 9) Fail();
  mBlockExponent = static_cast<uint8_t>(9 + mBlockShift);
  // The lower bound catches a sum that wrapped in eight bits: a shift of 250 gives 259, stored as
  // 3. Checking before the shift below also keeps the block size within 16 MiB.
  if (mBlockExponent < 9 || mBlockExponent > DSK_FirstImageSector::kLargestBlockExponent) Fail();
  mBlockSize = uint64_t{1} << mBlockExponent;
  std::size_t n = mcLabelLength;
  while (n > 0 && label[n - 1] == ' ') --n;
  mLabel = base::string::FromUtf8(std::string_view(label, n));
}

void BootRecord_t::Write(bin::ostream& out) const {
  std::string label = base::string::ToUtf8(mLabel);
  if (label.size() > mcLabelLength) {
    // Cut at a character boundary: a character whose bytes do not all fit is left out
    // whole, so that the label reads back as text.
    std::size_t n = mcLabelLength;
    while (n > 0 && (static_cast<unsigned char>(label[n]) & 0xC0) == 0x80) --n;
    // If a two-byte character occupies bytes 49 and 50, byte 50 is a continuation byte, n steps
    // back to 49 and the character is dropped.
    label.resize(n);
  }
  // Both writes below need the full 50 bytes. Read strips trailing blanks, so a label that itself
  // ends in blanks loses them.
  label.resize(mcLabelLength, ' ');
  out << mFirstDirectorySector;
  out.write(DSK_FirstImageSector::kBootTag, 6);
  out.fill(0, 2);
  out.write(label.data(), 20);
  out << mHeads << mSectors << static_cast<uint8_t>(9) << mBlockShift << mBlockCount;
  out.write(label.data() + 20, 30);
}

// --- partition table

void PartitionDescriptor_t::Read(bin::istream& in, const Geometry_t& geometry) {
  using DSK_FirstImageSector::Fail;
  uint8_t boot = 0, type = 0;
  DSK_FirstImageSector::Position_t first, last;
  in >> boot;
  first.Read(in);
  in >> type;
  last.Read(in);
  in >> mStart >> mCount;
  if (!in.good() || boot != 0 || type != 0) Fail();
  mGeometry = geometry;
  // An unused descriptor has a count of 0 and no last sector, so its triplets are not compared.
  // For a used one, both must name the same sectors as the plain start and count.
  if (mCount != 0) {
    if (first.Sector(geometry) != mStart) Fail();
    if (last.Sector(geometry) != mStart + mCount - 1) Fail();
  }
}

void PartitionDescriptor_t::Write(bin::ostream& out) const {
  out << static_cast<uint8_t>(0);
  DSK_FirstImageSector::Position_t::From(mStart, mGeometry).Write(out);
  out << static_cast<uint8_t>(0);
  // Needs a count of at least 1, as the last sector is start plus count minus one.
  DSK_FirstImageSector::Position_t::From(mStart + mCount - 1, mGeometry).Write(out);
  out << mStart << mCount;
}

// Each descriptor keeps a geometry for computing its triplets. When the disk's geometry changes,
// all descriptors must get the new one, or the next Read finds triplets that contradict the
// header.
void PartitionDescriptor_t::Resize(uint32_t count, const Geometry_t& geometry) {
  mCount = count;
  mGeometry = geometry;
}

void PartitionRecord_t::Read(bin::istream& in, const Geometry_t& geometry) {
  in.ignore(315);
  mDescriptors.clear();
  uint64_t next = 0;
  for (int i = 0; i < 4; ++i) {
    PartitionDescriptor_t d;
    d.Read(in, geometry);
    if (d.Count() == 0) continue;
    // Used partitions must follow each other from sector 0 without gaps: after one of 1000 sectors
    // the next has to start at 1000. Empty slots are passed over, and Write moves the later
    // partitions up into them.
    if (d.Start() != next) DSK_FirstImageSector::Fail();
    next += d.Count();
    mDescriptors.push_back(d);
  }
  uint16_t signature = 0;
  in >> signature;
  if (!in.good() || signature != mcSignature) DSK_FirstImageSector::Fail();
}

void PartitionRecord_t::Write(bin::ostream& out) const {
  out.fill(0, 315);
  for (const PartitionDescriptor_t& d : mDescriptors) d.Write(out);
  // A descriptor takes 16 bytes; two partitions are followed by 32 zero bytes, which read back as
  // slots with a count of 0.
  out.fill(0, 16 * (4 - mDescriptors.size()));
  out << mcSignature;
}

void PartitionRecord_t::Append(uint32_t count, const Geometry_t& geometry) {
  BASE_ASSERT(count != 0 && mDescriptors.size() < 4);
  const uint32_t start = mDescriptors.empty() ? 0 : mDescriptors.back().Start() + mDescriptors.back().Count();
  // Together with the check above, this rules out just one case: a first partition of a single
  // sector.
  BASE_ASSERT(static_cast<uint64_t>(start) + count != 1);
  mDescriptors.emplace_back(start, count, geometry);
}

// --- first image sector

FirstImageSector_t::FirstImageSector_t(const Geometry_t& geometry) : mHeader(geometry), mMask(0) {}

FirstImageSector_t::FirstImageSector_t(Media_t& media, uint8_t mask) : mMask(mask) {
  unsigned char sector[gcSectorSize];
  DSK_FirstImageSector::ReadSector(media, 0, sector);
  Enigma_t<unsigned char>(mask).Apply(sector, gcSectorSize);
  Parse(sector);
}

FirstImageSector_t::FirstImageSector_t(const unsigned char* sector, uint8_t mask) : mMask(mask) {
  unsigned char copy[gcSectorSize];
  // Unmasking works in place, so it is done on a copy and the caller's sector stays as it was.
  std::memcpy(copy, sector, gcSectorSize);
  Enigma_t<unsigned char>(mask).Apply(copy, gcSectorSize);
  Parse(copy);
}

void FirstImageSector_t::Parse(const unsigned char* sector) {
  bin::imemstream in(sector);
  mHeader.Read(in);
  mBoot.Read(in);
  mPartitions.Read(in, mHeader.Geometry());
  // Heads and sectors are stored in both the header and the boot record; an image where they
  // differ is refused.
  if (mHeader.Geometry().Sectors() != mBoot.Sectors() || mHeader.Geometry().Heads() != mBoot.Heads()) {
    DSK_FirstImageSector::Fail();
  }
}

void FirstImageSector_t::Write(bin::ostream& out) const {
  mHeader.Write(out);
  mBoot.Write(out);
  mPartitions.Write(out);
}

// The target must have room for the whole sector of 512 bytes.
void FirstImageSector_t::Write(unsigned char* sector) const {
  bin::omemstream out(sector);
  Write(out);
}

uint32_t FirstImageSector_t::UnpartitionedSectors() const {
  uint64_t used = 0;
  for (const PartitionDescriptor_t& d : mPartitions.Descriptors()) used += d.Count();
  const uint32_t capacity = mHeader.Geometry().Capacity();
  // Partitions that reach or exceed the capacity give 0 instead of a wrapped difference. A
  // capacity of 2048 with partitions of 1500 and 300 leaves 248.
  return used >= capacity ? 0 : static_cast<uint32_t>(capacity - used);
}

// The free space is not checked here, so the caller compares the count with UnpartitionedSectors()
// first. Only bit 0 of the flags changes, and it reflects the partition added last.
void FirstImageSector_t::AppendPartition(uint32_t count, bool userImage) {
  mPartitions.Append(count, mHeader.Geometry());
  mHeader.SetFlags(static_cast<uint8_t>((mHeader.Flags() & ~1u) | (userImage ? 1u : 0u)));
}

// --- first sector of partitions 1-3

FirstPartitionSector_t::FirstPartitionSector_t(Media_t& media, uint64_t startSector, uint8_t mask) {
  unsigned char sector[gcSectorSize];
  DSK_FirstImageSector::ReadSector(media, startSector * gcSectorSize, sector);
  Enigma_t<unsigned char>(mask).Apply(sector, gcSectorSize);
  bin::imemstream in(sector);
  // Nothing in the first 64 bytes or behind the boot record is examined, unlike in the first
  // sector of the image.
  in.ignore(64);
  mBoot.Read(in);
}

void FirstPartitionSector_t::Write(bin::ostream& out) const {
  out.fill(0, 64);
  mBoot.Write(out);
  // Brings 64 zeros and the 67 bytes of the boot record to a full sector of 512.
  out.fill(0, 381);
}

void FirstPartitionSector_t::Write(unsigned char* sector) const {
  bin::omemstream out(sector);
  Write(out);
}

}  // namespace dsk
