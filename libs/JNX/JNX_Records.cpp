/*
 * Reads and writes the records of a JNX file field by field, each record moving the stream on to
 * where the next one starts. The version held by the reader or writer decides which optional
 * fields exist, so it must be right before any layer entry is handled. Header, tile and download
 * records report bad data by failing the stream, and their caller has to test it; the supplemental
 * block makes that test itself and raises exceptions. Layer, tile and download records also note
 * where in the file they begin.
 */
#include "JNX_Records.h"

#include <cstring>

#include "BASE_Exception.h"
#include "GEO_Position.h"
#include "JNX_Exception.h"
#include "WIN_Encoding.h"

namespace jnx {

namespace jnx_records {

constexpr unsigned int kNewFileMode = 0x38;   // in | out | trunc
constexpr unsigned int kUpdateMode = 0x18;    // in | out

// Lowest byte first, whatever the machine's own byte order: 0x01020304 is stored as 04 03 02 01.
void PutU32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(unsigned char* at, uint16_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}
uint32_t GetU32(const unsigned char* at) {
  // Each byte is widened to unsigned before the shift. As a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t GetU16(const unsigned char* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// The download record's box form; see TileInfo_t::Read.
void ReadBox(bin::istream& in, geo::Box_t& box) {
  // The box is emptied first, so each early return leaves an empty box rather than the one from an
  // earlier read.
  box = geo::Box_t();
  unsigned char empty = 1;
  in >> empty;
  if (!in.good()) return;
  if (empty == 1) return;
  if (empty != 0) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  int32_t lat[2] = {0, 0};
  int32_t lon[2] = {0, 0};
  // Corner 0 is north and east, corner 1 south and west. Each carries its own altitude flag, so
  // one may have an altitude and the other not.
  for (int corner = 0; corner < 2; ++corner) {
    unsigned char hasAltitude = 0;
    in >> lat[corner] >> lon[corner] >> hasAltitude;
    if (!in.good()) return;
    if (hasAltitude > 1) {
      in.setstate(bin::ios::errorbit);
      return;
    }
    // The altitude is not kept, but it must be read: otherwise the next field would start in the
    // middle of it.
    if (hasAltitude == 1) {
      double altitude = 0;
      in >> altitude;
      if (!in.good()) return;
    }
  }
  // Position_t raises base::except::OutOfRange_t for a latitude beyond a pole.
  box = geo::Box_t(geo::Position_t(lat[0], lon[0]), geo::Position_t(lat[1], lon[1]));
}

// A filled box takes 19 bytes: the empty flag, then two corners of 4 + 4 + 1. An empty box is the
// single byte 1.
void WriteBox(bin::ostream& out, const geo::Box_t& box) {
  if (box.IsEmpty()) {
    out << static_cast<unsigned char>(1);
    return;
  }
  out << static_cast<unsigned char>(0) << box.North() << box.East() << static_cast<unsigned char>(0) << box.South()
      << box.West() << static_cast<unsigned char>(0);
}

void ReadLayerEntries(FileReader_t& reader, uint64_t count, std::vector<Layer_t>& entries) {
  // The count comes from the file, so nothing is reserved for it. A count larger than the data
  // ends at the first failed read instead of causing a huge allocation.
  for (uint64_t i = 0; i < count; ++i) {
    Layer_t entry;
    entry.Read(reader);
    if (!reader.Stream().good()) BASE_THROW(InvalidFileException_t, std::wstring());
    entries.push_back(entry);
  }
}

}  // namespace jnx_records

FileReader_t::FileReader_t(const std::wstring& path, uint32_t version) : mVersion(version) {
  mStream.open(path);
  if (!mStream.good()) BASE_THROW(FileOpenException_t, path);
  mStream.encodingg(win::Utf8Encoding());
}

FileWriter_t::FileWriter_t(const std::wstring& path, Mode_t mode, uint32_t version) : mVersion(version) {
  mStream.open(path, mode == eNewFile ? jnx_records::kNewFileMode : jnx_records::kUpdateMode);
  if (!mStream.good() || !mStream.isopen()) BASE_THROW(FileOpenException_t, path);
  mStream.encodingg(win::Utf8Encoding());
  mStream.encodingp(win::Utf8Encoding());
}

// ---- Header ----------------------------------------------------------------------------------

void Header_t::Read(FileReader_t& reader) {
  bin::istream& in = reader.Stream();
  in >> mVersion;
  // Layer_t::Read asks the reader, not the header, which fields exist, so the version is handed
  // over before anything else is read.
  reader.Version(mVersion);
  in >> mReserved4;
  if (!in.good()) return;
  int32_t north = 0, east = 0, south = 0, west = 0;
  in >> north >> east >> south >> west;
  if (!in.good()) return;
  // Checked before the positions are built, because Position_t raises for such a latitude; here
  // the result is a failed stream instead, and the held box stays.
  if (!geo::Position_t::IsValidLat(north) || !geo::Position_t::IsValidLat(south)) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  mBox = geo::Box_t(geo::Position_t(north, east), geo::Position_t(south, west));
  in >> mLayerCount >> mReserved28 >> mProviderId >> mReserved36 >> mReserved40 >> mOpaqueBlockOffset;
  // A version 3 header ends after twelve 4-byte fields, at byte 48. Reading a draw order there
  // would swallow the first four bytes of the layer table.
  if (mVersion >= 4) in >> mDrawOrder;
}

void Header_t::Write(FileWriter_t& writer) const {
  bin::ostream& out = writer.Stream();
  // Starting from 0 lets the header be written again over an earlier one. Afterwards the stream
  // stands right behind the header.
  out.seekp(0);
  out << mVersion << mReserved4 << mBox.North() << mBox.East() << mBox.South() << mBox.West() << mLayerCount
      << mReserved28 << mProviderId << mReserved36 << mReserved40 << mOpaqueBlockOffset;
  // The writer's version decides this field, while mVersion is what a later reader goes by. The
  // two must agree, or the reader will look for the layer table in the wrong place.
  if (writer.Version() >= 4) out << mDrawOrder;
}

// ---- Layer -----------------------------------------------------------------------------------

Layer_t::Layer_t(uint32_t tileCount, uint32_t scale, uint32_t layerNumber, ImageryType_t imageryType,
                 const std::wstring& text)
    : mTileCount(tileCount),
      mScale(scale),
      mSemisPerPixel(CalculateSemisPerPixel(scale)),
      mLayerNumber(layerNumber),
      mImageryType(imageryType),
      mText(text) {}

// The factor 0.001 turns millimetres into metres. A scale of 1000 is 1 metre per pixel, and 1 /
// 0.00933069 gives about 107.17 semicircles per pixel.
double Layer_t::CalculateSemisPerPixel(uint32_t scale) {
  // The divisor: metres of one semicircle of longitude on the WGS-84 equator.
  return static_cast<double>(scale) * 0.001 / 0.009330691929342794;
}

void Layer_t::Read(FileReader_t& reader) {
  bin::istream& in = reader.Stream();
  mEntryPosition = in.tellg();
  in >> mTileCount >> mTableOffset >> mScale;
  if (reader.Version() >= 4) in >> mImageryType >> mText;
  // This value is not stored in the file; it has to be recalculated whenever the scale changes.
  mSemisPerPixel = CalculateSemisPerPixel(mScale);
}

void Layer_t::Write(FileWriter_t& writer) {
  bin::ostream& out = writer.Stream();
  // From version 4 on, entries differ in length because of the text: "Map" makes 12 + 4 + 4 = 20
  // bytes. An entry's place cannot be worked out from its index, so it is noted here.
  mEntryPosition = out.tellp();
  out << mTileCount << mTableOffset << mScale;
  if (writer.Version() >= 4) out << mImageryType << mText;
}

// ---- Tile record -----------------------------------------------------------------------------

void TileMetadata_t::BoundingBox(const geo::Box_t& box) {
  BASE_ASSERT(!box.IsEmpty());
  mBox = box;
}

void TileMetadata_t::Read(FileReader_t& reader) {
  bin::istream& in = reader.Stream();
  mRecordPosition = in.tellg();
  unsigned char b[gcRecordSize];
  // The record is fetched as one block and then taken apart: corners at bytes 0 to 15, width at
  // 16, height at 18, size at 20, offset at 24. After a short read all fields except the position
  // keep their old values.
  in.BinInput(b, gcRecordSize);
  if (!in.good()) return;
  // The cast brings back the sign: 0xFFFFFFFF becomes -1, as southern and western coordinates
  // need.
  const auto north = static_cast<int32_t>(jnx_records::GetU32(b));
  const auto east = static_cast<int32_t>(jnx_records::GetU32(b + 4));
  const auto south = static_cast<int32_t>(jnx_records::GetU32(b + 8));
  const auto west = static_cast<int32_t>(jnx_records::GetU32(b + 12));
  if (!geo::Position_t::IsValidLat(north) || !geo::Position_t::IsValidLat(south)) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  mBox = geo::Box_t(geo::Position_t(north, east), geo::Position_t(south, west));
  mWidth = jnx_records::GetU16(b + 16);
  mHeight = jnx_records::GetU16(b + 18);
  mSize = jnx_records::GetU32(b + 20);
  mOffset = jnx_records::GetU32(b + 24);
}

void TileMetadata_t::Write(FileWriter_t& writer) {
  bin::ostream& out = writer.Stream();
  mRecordPosition = out.tellp();
  // One write per record: tables of thousands of tiles are written twice per file.
  unsigned char b[gcRecordSize];
  jnx_records::PutU32(b, static_cast<uint32_t>(mBox.North()));
  jnx_records::PutU32(b + 4, static_cast<uint32_t>(mBox.East()));
  jnx_records::PutU32(b + 8, static_cast<uint32_t>(mBox.South()));
  jnx_records::PutU32(b + 12, static_cast<uint32_t>(mBox.West()));
  jnx_records::PutU16(b + 16, mWidth);
  jnx_records::PutU16(b + 18, mHeight);
  jnx_records::PutU32(b + 20, mSize);
  jnx_records::PutU32(b + 24, mOffset);
  out.BinOutput(b, gcRecordSize);
}

// ---- Download record -------------------------------------------------------------------------

void TileInfo_t::Read(FileReader_t& reader) {
  bin::istream& in = reader.Stream();
  mRecordPosition = in.tellg();
  int32_t state = 0;
  in >> mTileId >> state;
  if (!in.good()) return;
  // The range is checked before the cast to the enum, so later code can rely on a state from 0 to
  // 4.
  if (state < eDownloadWaiting || state > eDownloadComplete) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  mState = static_cast<DownloadState_t>(state);
  in >> mKey;
  // Stream failures in the key or the boxes are not tested here; SupplementalInfo_t::Read checks
  // the stream after each record.
  jnx_records::ReadBox(in, mTileBox);
  jnx_records::ReadBox(in, mMapBox);
}

void TileInfo_t::Write(FileWriter_t& writer) {
  bin::ostream& out = writer.Stream();
  mRecordPosition = out.tellp();
  out << mTileId << static_cast<int32_t>(mState) << mKey;
  jnx_records::WriteBox(out, mTileBox);
  jnx_records::WriteBox(out, mMapBox);
}

// ---- Supplemental block ----------------------------------------------------------------------

void SupplementalInfo_t::Clear() { *this = SupplementalInfo_t(); }

void SupplementalInfo_t::Read(FileReader_t& reader, bool readDownloadRecords) {
  // Without this, a second read into the same object would add to the layer numbers, providers and
  // download records of the first.
  Clear();
  bin::istream& in = reader.Stream();
  uint32_t version = 0;
  in >> version;
  if (!in.good() || version == 0) BASE_THROW(InvalidFileException_t, std::wstring());
  if (version > mcLatestSuppVersion)
    BASE_THROW(FutureFileException_t, std::wstring(), L"Unknown supplemental info version");
  in >> mText1 >> mText2 >> mText3 >> mValue;
  if (version >= 2) in >> mText4;
  uint32_t providers = 0;
  in >> providers;
  if (!in.good()) BASE_THROW(InvalidFileException_t, std::wstring());
  for (uint32_t i = 0; i < providers; ++i) {
    std::wstring t1, t2, t3;
    uint32_t number = 0;
    in >> t1 >> t2 >> t3 >> number;
    if (!in.good()) BASE_THROW(InvalidFileException_t, std::wstring());
    mLayerNumbers.insert(number);
    // When a number occurs twice, the later provider record replaces the earlier one, and the
    // number counts once in both containers.
    mProviders[number] = gdb::JnxProviderLayer_t(t1, t2, t3, number);
  }
  // Older blocks end here, leaving the default subscription type and no layers or download
  // records.
  if (version < 8) return;
  uint32_t layers = 0;
  in >> mSubscriptionType >> layers;
  if (!in.good()) BASE_THROW(InvalidFileException_t, std::wstring());
  std::vector<Layer_t> entries;
  // All entries are read, even those with no provider to match, because the download records
  // follow them in the stream. Their fields depend on the file version, not the block version.
  jnx_records::ReadLayerEntries(reader, layers, entries);
  auto provider = mProviders.begin();
  // Entries carry no number, so they are paired by position with the providers in ascending order.
  // Providers 3 and 7 with entries A, B, C give 3 to A and 7 to B; C is dropped.
  for (Layer_t& entry : entries) {
    if (provider == mProviders.end()) break;
    entry.mLayerNumber = provider->first;
    mSupplementalLayers[provider->first] = entry;
    ++provider;
  }
  if (!readDownloadRecords) return;
  uint32_t records = 0;
  in >> records;
  if (!in.good()) BASE_THROW(InvalidFileException_t, std::wstring());
  for (uint32_t i = 0; i < records; ++i) {
    glo::SmartPtr_t<TileInfo_t> info(new TileInfo_t);
    info->Read(reader);
    if (!in.good()) BASE_THROW(InvalidFileException_t, std::wstring());
    mTileInfos.push_back(info);
  }
}

void SupplementalInfo_t::Write(FileWriter_t& writer) {
  bin::ostream& out = writer.Stream();
  const auto check = [&out] {
    if (!out.good()) BASE_THROW(FileWriteException_t, std::wstring());
  };
  const auto count = [](std::size_t n) {
    if (n > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"");
    return static_cast<uint32_t>(n);
  };
  // The block is written in the newest form whatever version was read. The fourth text follows the
  // value, which is where Read expects it.
  out << mcLatestSuppVersion << mText1 << mText2 << mText3 << mValue << mText4;
  check();
  out << count(mLayerNumbers.size());
  check();
  for (uint32_t number : mLayerNumbers) {
    // Each number in the set needs its provider record. Read fills both together; code that adds a
    // number elsewhere must do the same.
    auto provider = mProviders.find(number);
    BASE_ASSERT(provider != mProviders.end());
    out << provider->second.Text1() << provider->second.Text2() << provider->second.Text3() << number;
    check();
  }
  out << mSubscriptionType;
  check();
  out << count(mSupplementalLayers.size());
  // Layers go out by ascending number, but the number itself is not written. They come back under
  // the same numbers only if they cover the providers from the lowest upwards without a gap.
  for (auto& [number, layer] : mSupplementalLayers) {
    layer.Write(writer);
    check();
  }
  out << count(mTileInfos.size());
  for (auto& info : mTileInfos) {
    info->Write(writer);
    check();
  }
}

}  // namespace jnx
