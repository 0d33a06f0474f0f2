// The fixed parts of an ADM user-data file: the 15-byte file header, the 10-byte footer
// with its byte checksum, the list headers, the field descriptors and their tables, and
// the fixed-width text fields. Every number is little-endian and every record packed.
//
// Readers take offsets and counts from the file and check them against the file's size
// before they seek, read or allocate: an offset or count that points outside the file
// raises adm::InvalidFileFormat_t.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace fil {
class FileIntf_t;
}

namespace adm {

// The list types of the file header.
enum ListType_t : uint8_t { eUserWaypoints = 0, eProximityWaypoints = 1, eRoutes = 2, eTracks = 3 };

// The format version the writer puts (version times 100) and the first one readers refuse.
inline constexpr uint32_t gcFormatVersion = 100;
inline constexpr uint32_t gcFirstUnreadVersion = 200;

// A real field holding this value (bits 0x69045951) holds no value.
inline constexpr float gcNoValue = 1.0e25f;

// One field of a record: its number and its width in bytes.
struct Descriptor_t {
  uint16_t Field = 0;
  uint16_t Width = 0;

  Descriptor_t() = default;
  Descriptor_t(uint16_t field, uint16_t width) : Field(field), Width(width) {}
  // The four bytes at the file's position.
  explicit Descriptor_t(fil::FileIntf_t& file);
  void Write(fil::FileIntf_t& file) const;

  bool operator==(Descriptor_t const& other) const = default;
};

// The fields of one kind of record, in the order the record holds them.
class DescriptorTable_t {
 public:
  DescriptorTable_t() = default;
  explicit DescriptorTable_t(std::vector<Descriptor_t> descriptors) : mDescriptors(std::move(descriptors)) {}
  // `count` descriptors at `offset`.
  DescriptorTable_t(fil::FileIntf_t& file, int offset, uint32_t count);

  void Write(fil::FileIntf_t& file) const;
  // The sum of the widths: the bytes of one record.
  uint64_t GetDataSize() const;

  std::vector<Descriptor_t>& Descriptors() { return mDescriptors; }
  std::vector<Descriptor_t> const& Descriptors() const { return mDescriptors; }
  // The bytes of the table itself.
  uint64_t Bytes() const { return 4 * static_cast<uint64_t>(mDescriptors.size()); }

  bool operator==(DescriptorTable_t const& other) const = default;

 private:
  std::vector<Descriptor_t> mDescriptors;
};

// The six tables the writer uses; text fields have width 0 until the writer sets them.
enum DescriptorTableName_t : int32_t {
  theUserWaypointTable = 0,
  theProximityWaypointTable = 1,
  theRouteWaypointTable = 2,
  theRouteHeaderTable = 3,
  theTrackHeaderTable = 4,
  theTrackPointTable = 5
};

// A copy of the named table; a name outside 0 to 5 is a broken precondition.
DescriptorTable_t GetDescriptorTable(DescriptorTableName_t name);

struct FileHeaderRecord_t {
  static constexpr unsigned long mcSize = 15;

  uint16_t Tag = 0;
  uint32_t FooterOffset = 0;
  uint8_t ListType = 0;
  uint32_t ListOffset = mcSize;
  uint32_t Version = gcFormatVersion;

  FileHeaderRecord_t() = default;
  // The 15 bytes at the file's position; a tag other than 0 is an invalid file.
  explicit FileHeaderRecord_t(fil::FileIntf_t& file);
  void Write(fil::FileIntf_t& file) const;
};

struct FileFooterRecord_t {
  static constexpr unsigned long mcSize = 10;

  uint16_t Tag = 1;
  uint32_t RecordSize = mcSize;
  uint32_t Checksum = 0;

  FileFooterRecord_t() = default;
  // The 10 bytes at `offset`; a tag other than 1 is an invalid file. The size field is not
  // checked.
  FileFooterRecord_t(fil::FileIntf_t& file, int offset);
  void Write(fil::FileIntf_t& file) const;
};

// The header of a waypoint list (list types 0 and 1).
struct WptListHeaderRecord_t {
  static constexpr unsigned long mcSize = 22;

  uint16_t Tag = 2;
  uint32_t ListLength = 0;
  uint32_t TableOffset = 0;
  uint32_t DescriptorCount = 0;
  uint32_t FirstRecordOffset = 0;
  uint32_t RecordCount = 0;

  WptListHeaderRecord_t(fil::FileIntf_t& file, int offset);
  // The header of a list of `recordCount` records of the table that begins at `listStart`.
  WptListHeaderRecord_t(int listStart, DescriptorTable_t& table, uint32_t recordCount);
  void Write(fil::FileIntf_t& file) const;
};

// The header of a list with a header table and an element table (routes and tracks).
struct TwoTableListHeaderRecord_t {
  static constexpr unsigned long mcSize = 30;

  uint16_t Tag = 2;
  uint32_t ListLength = 0;
  uint32_t HeaderTableOffset = 0;
  uint32_t HeaderDescriptorCount = 0;
  uint32_t ElementTableOffset = 0;
  uint32_t ElementDescriptorCount = 0;
  uint32_t FirstRecordOffset = 0;
  uint32_t RecordCount = 0;

  void Write(fil::FileIntf_t& file) const;

 protected:
  // `source` and the lines name the place of each check in the messages of the errors.
  TwoTableListHeaderRecord_t(fil::FileIntf_t& file, int offset, const char* source, uint16_t tagLine);
  TwoTableListHeaderRecord_t(int listStart, uint32_t listLength, DescriptorTable_t const& headerTable,
                             DescriptorTable_t const& elementTable, uint32_t recordCount, const char* source,
                             const uint16_t (&lines)[4]);
};

struct RteListHeaderRecord_t : TwoTableListHeaderRecord_t {
  RteListHeaderRecord_t(fil::FileIntf_t& file, int offset);
  RteListHeaderRecord_t(int listStart, uint32_t listLength, DescriptorTable_t const& headerTable,
                        DescriptorTable_t const& elementTable, uint32_t recordCount);
};

struct TrkListHeaderRecord_t : TwoTableListHeaderRecord_t {
  TrkListHeaderRecord_t(fil::FileIntf_t& file, int offset);
  TrkListHeaderRecord_t(int listStart, uint32_t listLength, DescriptorTable_t const& headerTable,
                        DescriptorTable_t const& elementTable, uint32_t recordCount);
};

// A text field of `width` bytes at the file's position: the bytes up to the first NUL,
// decoded from the system encoding.
std::wstring ReadFixedSizeString(fil::FileIntf_t& file, uint16_t width);
// The text encoded in the system encoding, cut or padded with NUL bytes to `width`.
void WriteFixedSizeString(fil::FileIntf_t& file, std::wstring const& text, uint16_t width);
// The bytes the text takes in a text field: its length in the system encoding, where a
// character may take more than one byte. A writer makes each text field this wide for its
// longest text, so that no text is cut (a cut character would spoil the whole text).
uint64_t FixedSizeStringBytes(std::wstring const& text);
// Widens the text field to hold the text; a text of more than 65,535 bytes throws
// base::except::OutOfRange_t from (source, line).
void WidenTextField(Descriptor_t& descriptor, std::wstring const& text, const char* source, uint16_t line);

// Throws adm::InvalidFileFormat_t from (source, line) when the widths differ.
void VerifySizesEqual(uint64_t expected, uint16_t found, const char* source, uint16_t line);

// ---- Helpers of the readers and writers ----

// Exactly n bytes at the position; fewer is an invalid file.
void ReadBytes(fil::FileIntf_t& file, void* to, unsigned long n);
// Throws adm::InvalidFileFormat_t unless `offset` lies in the file with `bytes` after it.
void CheckInside(fil::FileIntf_t const& file, int64_t offset, uint64_t bytes);
// Throws adm::InvalidFileFormat_t unless `count` records of `recordSize` bytes (each taken
// as at least one byte) fit between the position and the end of the file.
void CheckRecordsFit(fil::FileIntf_t const& file, uint64_t count, uint64_t recordSize);
// The bytes from offset 0 up to `end`, summed into a wrapping 32-bit number, read in blocks
// of at most 256 bytes.
uint32_t ByteSum(fil::FileIntf_t& file, uint64_t end);

// A real field's value, unset for the no-value mark; and the field for a value.
glo::Optional_t<double> RealValue(float field);
float RealField(glo::Optional_t<double> const& value);
// Steps over a field that the reader does not decode (inside the file).
void SkipField(fil::FileIntf_t& file, uint16_t width);

uint8_t ReadU8(fil::FileIntf_t& file);
uint16_t ReadU16(fil::FileIntf_t& file);
uint32_t ReadU32(fil::FileIntf_t& file);
float ReadReal(fil::FileIntf_t& file);
void WriteU8(fil::FileIntf_t& file, uint8_t value);
void WriteU16(fil::FileIntf_t& file, uint16_t value);
void WriteU32(fil::FileIntf_t& file, uint32_t value);
void WriteReal(fil::FileIntf_t& file, float value);

}  // namespace adm
