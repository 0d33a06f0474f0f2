/*
 * Turns the fixed records of an ADM file into structs and back through small byte blocks, with
 * Put16, Get16 and their 32-bit counterparts fixing the byte order. Readers that take an offset
 * check it before they seek, and record readers judge the tag once the whole block is decoded. The
 * constructors that prepare list headers for writing derive each offset from the tables that come
 * before it. Text widths must be final before a waypoint list header is built, because its list
 * length is counted from them.
 */
#include "ADM_FileLayout.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "ADM_Exception.h"
#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FIL_FileIntf.h"
#include "WIN_Encoding.h"

namespace adm {

namespace adm_file_layout {

// Little-endian packing into and out of byte blocks, so that each record moves with one
// Read or Write.
void Put16(unsigned char* at, uint16_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint16_t Get16(const unsigned char* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t Get32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
         (static_cast<uint32_t>(at[3]) << 24);
}

// Seeks to an offset taken from the file as a signed 32-bit value, with `bytes` to read.
void SeekInside(fil::FileIntf_t& file, int64_t offset, uint64_t bytes) {
  // An offset field of 0x80000000 or more arrives here as a negative number through the callers'
  // casts to a signed type, and CheckInside refuses it before the cast below could turn it into a
  // large position.
  CheckInside(file, offset, bytes);
  file.AbsoluteSeek(static_cast<unsigned long>(offset));
}

void RefuseField(bool condition, const char* source, uint16_t line) {
  if (condition) throw base::except::OutOfRange_t(source, line, L"a value does not fit its field");
}

using Pairs_t = std::vector<Descriptor_t>;

}  // namespace adm_file_layout

using namespace adm_file_layout;

// ---- Helpers ----

void ReadBytes(fil::FileIntf_t& file, void* to, unsigned long n) {
  // A read of zero bytes is skipped, so an empty table or a text of width 0 passes even at the end
  // of the file.
  if (n && file.Read(to, n) != n) throw InvalidFileFormat_t("libs/ADM/impl/ADM_FileLayout", 60);
}

void CheckInside(fil::FileIntf_t const& file, int64_t offset, uint64_t bytes) {
  const uint64_t size = file.Size();
  // The order matters: once offset is known to be at most size, the subtraction cannot wrap, and
  // comparing with the remainder avoids the overflow that offset + bytes could have. In a file of
  // 100 bytes, offset 90 passes with 10 bytes and throws with 11; offset 100 passes with 0.
  if (offset < 0 || static_cast<uint64_t>(offset) > size || bytes > size - static_cast<uint64_t>(offset))
    throw InvalidFileFormat_t("libs/ADM/impl/ADM_FileLayout", 67);
}

void CheckRecordsFit(fil::FileIntf_t const& file, uint64_t count, uint64_t recordSize) {
  const uint64_t size = file.Size();
  const uint64_t position = file.CurrentPosition();
  const uint64_t left = position > size ? 0 : size - position;
  // Counting at least one byte a record prevents a division by zero and keeps a table of zero
  // total width from allowing an unlimited count.
  const uint64_t each = std::max<uint64_t>(recordSize, 1);
  // Dividing avoids an overflow of count * recordSize: with 100 bytes left and records of 30, 100
  // / 30 gives 3, so 3 records pass and 4 throw.
  if (count > left / each) throw InvalidFileFormat_t("libs/ADM/impl/ADM_FileLayout", 76);
}

// Leaves the file at `end`, so a caller must seek before it reads on. An `end` past the file's
// size makes ReadBytes throw. For 600 bytes the blocks are 256, 256 and 88.
uint32_t ByteSum(fil::FileIntf_t& file, uint64_t end) {
  file.AbsoluteSeek(0);
  unsigned char block[256];
  uint32_t sum = 0;
  for (uint64_t done = 0; done < end;) {
    const unsigned long n = static_cast<unsigned long>(std::min<uint64_t>(sizeof block, end - done));
    ReadBytes(file, block, n);
    for (unsigned long i = 0; i < n; ++i) sum += block[i];
    done += n;
  }
  return sum;
}

glo::Optional_t<double> RealValue(float field) {
  // The test is exact and made on the float, before widening, because RealField stores this very
  // float for an unset value.
  if (field == gcNoValue) return glo::Optional_t<double>();
  return static_cast<double>(field);
}

float RealField(glo::Optional_t<double> const& value) {
  return value.IsKnown() ? static_cast<float>(value.Value()) : gcNoValue;
}

void SkipField(fil::FileIntf_t& file, uint16_t width) {
  CheckInside(file, static_cast<int64_t>(file.CurrentPosition()), width);
  if (width) file.RelativeSeek(width);
}

uint8_t ReadU8(fil::FileIntf_t& file) {
  unsigned char b = 0;
  ReadBytes(file, &b, 1);
  return b;
}
uint16_t ReadU16(fil::FileIntf_t& file) {
  unsigned char b[2];
  ReadBytes(file, b, 2);
  return Get16(b);
}
uint32_t ReadU32(fil::FileIntf_t& file) {
  unsigned char b[4];
  ReadBytes(file, b, 4);
  return Get32(b);
}
float ReadReal(fil::FileIntf_t& file) {
  const uint32_t bits = ReadU32(file);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
void WriteU8(fil::FileIntf_t& file, uint8_t value) { file.Write(&value, 1); }
void WriteU16(fil::FileIntf_t& file, uint16_t value) {
  unsigned char b[2];
  Put16(b, value);
  file.Write(b, 2);
}
void WriteU32(fil::FileIntf_t& file, uint32_t value) {
  unsigned char b[4];
  Put32(b, value);
  file.Write(b, 4);
}
void WriteReal(fil::FileIntf_t& file, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteU32(file, bits);
}

// ---- Descriptors ----

Descriptor_t::Descriptor_t(fil::FileIntf_t& file) {
  unsigned char b[4];
  ReadBytes(file, b, 4);
  Field = Get16(b);
  Width = Get16(b + 2);
}

void Descriptor_t::Write(fil::FileIntf_t& file) const {
  unsigned char b[4];
  Put16(b, Field);
  Put16(b + 2, Width);
  file.Write(b, 4);
}

DescriptorTable_t::DescriptorTable_t(fil::FileIntf_t& file, int offset, uint32_t count) {
  // The product is taken in 64 bits and checked before the vector is sized, so a count too large
  // for the file throws here instead of allocating up to about 16 GiB.
  SeekInside(file, offset, 4 * static_cast<uint64_t>(count));
  std::vector<unsigned char> bytes(4 * static_cast<std::size_t>(count));
  ReadBytes(file, bytes.data(), static_cast<unsigned long>(bytes.size()));
  mDescriptors.reserve(count);
  for (uint32_t i = 0; i < count; ++i) mDescriptors.emplace_back(Get16(&bytes[4 * i]), Get16(&bytes[4 * i + 2]));
}

void DescriptorTable_t::Write(fil::FileIntf_t& file) const {
  std::vector<unsigned char> bytes(4 * mDescriptors.size());
  for (std::size_t i = 0; i < mDescriptors.size(); ++i) {
    Put16(&bytes[4 * i], mDescriptors[i].Field);
    Put16(&bytes[4 * i + 2], mDescriptors[i].Width);
  }
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

// With the track point table this gives 4 + 4 + 4 + 4 + 1 + 4 = 21. Text fields count with their
// present width, so the sum holds only once they are widened.
uint64_t DescriptorTable_t::GetDataSize() const {
  uint64_t size = 0;
  for (Descriptor_t const& d : mDescriptors) size += d.Width;
  return size;
}

DescriptorTable_t GetDescriptorTable(DescriptorTableName_t name) {
  // Built once, on the first call, and then only copied, so a caller may widen text fields in its
  // copy without changing what later calls get.
  static const std::map<DescriptorTableName_t, DescriptorTable_t> theDTTable = [] {
    // Each pair is a field number and its width. The order is that of the fields in a record and
    // not that of the numbers: field 100 stands before 25 and 26 in the proximity table.
    const Pairs_t user = {{0, 1}, {1, 4}, {2, 4}, {20, 0}, {21, 0}, {22, 2}, {23, 1}, {24, 4}, {25, 4}, {26, 4}};
    const Pairs_t proximity = {{0, 1},  {1, 4},  {2, 4},  {20, 0}, {21, 0}, {22, 2},  {23, 1},
                               {24, 4}, {40, 0}, {41, 0}, {42, 0}, {43, 2}, {44, 1},  {60, 4},
                               {61, 4}, {62, 8}, {63, 1}, {100, 4}, {25, 4}, {26, 4}};
    Pairs_t routeWaypoint = proximity;
    // The erase needs this exact pair, number and width, to be in the proximity list, since
    // erasing at end() is undefined.
    routeWaypoint.erase(std::find(routeWaypoint.begin(), routeWaypoint.end(), Descriptor_t(100, 4)));
    const std::pair<DescriptorTableName_t, DescriptorTable_t> theDTTableArray[] = {
        {theUserWaypointTable, DescriptorTable_t(user)},
        {theProximityWaypointTable, DescriptorTable_t(proximity)},
        {theRouteWaypointTable, DescriptorTable_t(routeWaypoint)},
        {theRouteHeaderTable, DescriptorTable_t({{200, 0}, {201, 4}, {202, 4}})},
        {theTrackHeaderTable, DescriptorTable_t({{300, 0}, {301, 2}, {302, 1}, {303, 1}, {304, 4}})},
        {theTrackPointTable, DescriptorTable_t({{500, 4}, {501, 4}, {502, 4}, {503, 4}, {504, 1}, {505, 4}})},
    };
    return std::map<DescriptorTableName_t, DescriptorTable_t>(std::begin(theDTTableArray), std::end(theDTTableArray));
  }();
  auto it = theDTTable.find(name);
  if (it == theDTTable.end()) base::except::Assert_t("libs/ADM/impl/ADM_DescriptorTables", 160);
  return it->second;
}

// ---- File header and footer ----

FileHeaderRecord_t::FileHeaderRecord_t(fil::FileIntf_t& file) {
  // Reads at the current position without seeking. The fields lie packed at 0, 2, 6, 7 and 11, so
  // a plain copy into the struct, with its padding, would not match.
  unsigned char b[mcSize];
  ReadBytes(file, b, mcSize);
  Tag = Get16(b);
  FooterOffset = Get32(b + 2);
  ListType = b[6];
  ListOffset = Get32(b + 7);
  Version = Get32(b + 11);
  if (Tag != 0) throw InvalidFileFormat_t("libs/ADM/impl/ADM_FileHeaderRecord", 26);
}

void FileHeaderRecord_t::Write(fil::FileIntf_t& file) const {
  unsigned char b[mcSize];
  Put16(b, Tag);
  Put32(b + 2, FooterOffset);
  b[6] = ListType;
  Put32(b + 7, ListOffset);
  Put32(b + 11, Version);
  file.Write(b, mcSize);
}

FileFooterRecord_t::FileFooterRecord_t(fil::FileIntf_t& file, int offset) {
  SeekInside(file, offset, mcSize);
  unsigned char b[mcSize];
  ReadBytes(file, b, mcSize);
  Tag = Get16(b);
  RecordSize = Get32(b + 2);
  Checksum = Get32(b + 6);
  if (Tag != 1) throw InvalidFileFormat_t("libs/ADM/impl/ADM_FileFooterRecord", 28);
}

void FileFooterRecord_t::Write(fil::FileIntf_t& file) const {
  unsigned char b[mcSize];
  Put16(b, Tag);
  Put32(b + 2, RecordSize);
  Put32(b + 6, Checksum);
  file.Write(b, mcSize);
}

// ---- List headers ----

WptListHeaderRecord_t::WptListHeaderRecord_t(fil::FileIntf_t& file, int offset) {
  // Only this block's place and tag are checked. The offsets and counts inside it are passed on as
  // read, and whoever uses them must check them against the file.
  SeekInside(file, offset, mcSize);
  unsigned char b[mcSize];
  ReadBytes(file, b, mcSize);
  Tag = Get16(b);
  ListLength = Get32(b + 2);
  TableOffset = Get32(b + 6);
  DescriptorCount = Get32(b + 10);
  FirstRecordOffset = Get32(b + 14);
  RecordCount = Get32(b + 18);
  if (Tag != 2) throw InvalidFileFormat_t("impl/ADM_WptListHeaderRecord", 61);
}

WptListHeaderRecord_t::WptListHeaderRecord_t(int listStart, DescriptorTable_t& table, uint32_t recordCount) {
  const char* source = "impl/ADM_WptListHeaderRecord";
  const uint64_t tableBytes = table.Bytes();
  // Table, header and records are added in 64 bits, so that the check below sees the size before
  // it is narrowed. The user waypoint table has 10 descriptors, so 40 bytes, and 24 bytes a record
  // while its texts have width 0; with 3 records the length is 40 + 22 + 72 = 134.
  const uint64_t length = (tableBytes + mcSize) + static_cast<uint64_t>(recordCount) * table.GetDataSize();
  RefuseField(length >= (uint64_t(1) << 32), source, 39);
  ListLength = static_cast<uint32_t>(length);
  TableOffset = static_cast<uint32_t>(listStart + static_cast<int64_t>(mcSize));
  RefuseField(table.Descriptors().size() > 0xFFFFFFFFull, source, 42);
  DescriptorCount = static_cast<uint32_t>(table.Descriptors().size());
  RefuseField(tableBytes >= (uint64_t(1) << 31), source, 44);
  FirstRecordOffset = static_cast<uint32_t>(TableOffset + tableBytes);
  RecordCount = recordCount;
}

void WptListHeaderRecord_t::Write(fil::FileIntf_t& file) const {
  unsigned char b[mcSize];
  Put16(b, Tag);
  Put32(b + 2, ListLength);
  Put32(b + 6, TableOffset);
  Put32(b + 10, DescriptorCount);
  Put32(b + 14, FirstRecordOffset);
  Put32(b + 18, RecordCount);
  file.Write(b, mcSize);
}

TwoTableListHeaderRecord_t::TwoTableListHeaderRecord_t(fil::FileIntf_t& file, int offset, const char* source,
                                                       uint16_t tagLine) {
  SeekInside(file, offset, mcSize);
  unsigned char b[mcSize];
  ReadBytes(file, b, mcSize);
  Tag = Get16(b);
  ListLength = Get32(b + 2);
  HeaderTableOffset = Get32(b + 6);
  HeaderDescriptorCount = Get32(b + 10);
  ElementTableOffset = Get32(b + 14);
  ElementDescriptorCount = Get32(b + 18);
  FirstRecordOffset = Get32(b + 22);
  RecordCount = Get32(b + 26);
  if (Tag != 2) throw InvalidFileFormat_t(source, tagLine);
}

TwoTableListHeaderRecord_t::TwoTableListHeaderRecord_t(int listStart, uint32_t listLength,
                                                       DescriptorTable_t const& headerTable,
                                                       DescriptorTable_t const& elementTable, uint32_t recordCount,
                                                       const char* source, const uint16_t (&lines)[4]) {
  // The length is taken as given: the number of elements in each route or track is not known here,
  // so it cannot be computed from the tables and the record count as for waypoints.
  ListLength = listLength;
  HeaderTableOffset = static_cast<uint32_t>(listStart + static_cast<int64_t>(mcSize));
  RefuseField(headerTable.Descriptors().size() >= (uint64_t(1) << 32), source, lines[0]);
  HeaderDescriptorCount = static_cast<uint32_t>(headerTable.Descriptors().size());
  RefuseField(headerTable.Bytes() >= (uint64_t(1) << 31), source, lines[1]);
  // Tables and records lie back to back. For a route list at 15 the header table begins at 45 and
  // its 3 descriptors take 12 bytes, the 19 element descriptors at 57 take 76, and the first
  // record is at 133.
  ElementTableOffset = static_cast<uint32_t>(HeaderTableOffset + headerTable.Bytes());
  RefuseField(elementTable.Descriptors().size() > 0xFFFFFFFFull, source, lines[2]);
  ElementDescriptorCount = static_cast<uint32_t>(elementTable.Descriptors().size());
  RefuseField(elementTable.Bytes() >= (uint64_t(1) << 31), source, lines[3]);
  FirstRecordOffset = static_cast<uint32_t>(ElementTableOffset + elementTable.Bytes());
  RecordCount = recordCount;
}

void TwoTableListHeaderRecord_t::Write(fil::FileIntf_t& file) const {
  unsigned char b[mcSize];
  Put16(b, Tag);
  Put32(b + 2, ListLength);
  Put32(b + 6, HeaderTableOffset);
  Put32(b + 10, HeaderDescriptorCount);
  Put32(b + 14, ElementTableOffset);
  Put32(b + 18, ElementDescriptorCount);
  Put32(b + 22, FirstRecordOffset);
  Put32(b + 26, RecordCount);
  file.Write(b, mcSize);
}

RteListHeaderRecord_t::RteListHeaderRecord_t(fil::FileIntf_t& file, int offset)
    : TwoTableListHeaderRecord_t(file, offset, "impl/ADM_RteListHeaderRecord", 59) {}

RteListHeaderRecord_t::RteListHeaderRecord_t(int listStart, uint32_t listLength, DescriptorTable_t const& headerTable,
                                             DescriptorTable_t const& elementTable, uint32_t recordCount)
    : TwoTableListHeaderRecord_t(listStart, listLength, headerTable, elementTable, recordCount,
                                 "impl/ADM_RteListHeaderRecord", {37, 39, 40, 42}) {}

TrkListHeaderRecord_t::TrkListHeaderRecord_t(fil::FileIntf_t& file, int offset)
    : TwoTableListHeaderRecord_t(file, offset, "impl/ADM_TrkListHeaderRecord", 63) {}

TrkListHeaderRecord_t::TrkListHeaderRecord_t(int listStart, uint32_t listLength, DescriptorTable_t const& headerTable,
                                             DescriptorTable_t const& elementTable, uint32_t recordCount)
    : TwoTableListHeaderRecord_t(listStart, listLength, headerTable, elementTable, recordCount,
                                 "impl/ADM_TrkListHeaderRecord", {39, 42, 43, 46}) {}

// ---- Texts ----

std::wstring ReadFixedSizeString(fil::FileIntf_t& file, uint16_t width) {
  // One byte more than the field, so that a text filling the whole width without a NUL still ends
  // for strlen.
  std::string bytes(static_cast<std::size_t>(width) + 1, '\0');
  ReadBytes(file, bytes.data(), width);
  bytes[width] = '\0';
  bytes.resize(std::strlen(bytes.c_str()));
  std::wstring text;
  if (win::DecodeText(bytes, win::SystemEncoding(), text)) return text;
  // Bytes that are not well-formed in the system encoding (UTF-8 here), such as a name
  // another program wrote in an 8-bit code page: each bad byte becomes a replacement
  // character, so the rest of the text is kept rather than the whole text read as empty.
  return base::string::FromUtf8(bytes);
}

void WriteFixedSizeString(fil::FileIntf_t& file, std::wstring const& text, uint16_t width) {
  std::string bytes = win::ToNarrow(text, win::SystemEncoding());
  // Works on bytes and not characters: a longer text is cut and may lose part of a multi-byte
  // character, which WidenTextField prevents when it is called for the text beforehand.
  bytes.resize(width, '\0');
  if (width) file.Write(bytes.data(), width);
}

uint64_t FixedSizeStringBytes(std::wstring const& text) {
  return win::ToNarrow(text, win::SystemEncoding()).size();
}

void WidenTextField(Descriptor_t& descriptor, std::wstring const& text, const char* source, uint16_t line) {
  const uint64_t bytes = FixedSizeStringBytes(text);
  // A descriptor stores its width in 16 bits; without this check the cast below would turn 65,536
  // into 0.
  if (bytes > 65535) throw base::except::OutOfRange_t(source, line, L"text too long for its field");
  // The width only grows, so calling this for each text in turn leaves the largest: from 0, texts
  // of 3, 8 and 5 bytes give 3, 8 and 8.
  if (bytes > descriptor.Width) descriptor.Width = static_cast<uint16_t>(bytes);
}

void VerifySizesEqual(uint64_t expected, uint16_t found, const char* source, uint16_t line) {
  if (expected != found) throw InvalidFileFormat_t(source, line);
}

}  // namespace adm
