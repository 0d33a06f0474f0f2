/*
 * Converts one track record with its points, and maps new-track marks to separate tracks. A
 * database track becomes a single record with the mark on its first point only, while a record
 * from a file may hold several marks, at which ProduceGdbTracks cuts it. As with routes, the
 * header holds the absolute offset of the points, and the descriptor tables decide the order of
 * the fields. UpdateDTableStringSizes must have run for all tracks of a list before the first
 * Write.
 */
#include "ADM_Track.h"

#include "ADM_FileLayout.h"
#include "BASE_Exception.h"
#include "FIL_FileIntf.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_TrackType.h"
#include "GDB_Trackpoint.h"
#include "GLO_Time.h"
#include "WIN_ResourceString.h"

namespace adm {

namespace adm_track {

constexpr const char* gcTrackSource = "libs/ADM/impl/ADM_Track";
constexpr const char* gcPointSource = "libs/ADM/impl/ADM_Trackpoint";

}  // namespace adm_track

// ---- Points ----

Trackpoint_t::Trackpoint_t(fil::FileIntf_t& file, DescriptorTable_t const& table)
    : mDepth(gcNoValue), mTemperature(gcNoValue) {
  using adm_track::gcPointSource;
  // Fields that the table lacks keep their defaults: time 0, no new-track mark, and gcNoValue for
  // depth and temperature.
  for (Descriptor_t const& d : table.Descriptors()) {
    switch (d.Field) {
      case 500:
        VerifySizesEqual(4, d.Width, gcPointSource, 74);
        // A latitude beyond a pole throws out of this constructor, and the Track_t constructor
        // then drops the point.
        mPosition.Lat(static_cast<geo::Semicircle_t>(ReadU32(file)));
        break;
      case 501:
        VerifySizesEqual(4, d.Width, gcPointSource, 82);
        mPosition.Lon(static_cast<geo::Semicircle_t>(ReadU32(file)));
        break;
      case 502:
        VerifySizesEqual(4, d.Width, gcPointSource, 90);
        mTime = ReadU32(file);
        break;
      case 503:
        VerifySizesEqual(4, d.Width, gcPointSource, 96);
        mDepth = ReadReal(file);
        break;
      case 504:
        VerifySizesEqual(1, d.Width, gcPointSource, 105);
        // Any nonzero byte counts as the mark, while Write puts out only 0 or 1.
        mNewTrack = ReadU8(file) != 0;
        break;
      case 505:
        VerifySizesEqual(4, d.Width, gcPointSource, 111);
        mTemperature = ReadReal(file);
        break;
      default: SkipField(file, d.Width); break;
    }
  }
}

Trackpoint_t::Trackpoint_t(gdb::Trackpoint_t const& point, bool newTrack)
    : mPosition(point.Position),
      mDepth(RealField(point.Depth)),
      mTemperature(RealField(point.Temperature)),
      mNewTrack(newTrack) {
  // An unknown time leaves mTime at 0, the same value as a time that fails to convert. Waypoint
  // records differ: they mark an unknown time with 0xFFFFFFFF.
  if (point.Time.IsKnown()) {
    try {
      // The exception is caught here so that a time out of range costs the point its time but not
      // its position.
      mTime = glo::GpsTime_t(point.Time.Value()).Value();
    } catch (const base::except::OutOfRange_t&) {
      mTime = 0;
    }
  }
}

void Trackpoint_t::Write(fil::FileIntf_t& file, DescriptorTable_t const& table) const {
  using adm_track::gcPointSource;
  for (Descriptor_t const& d : table.Descriptors()) {
    switch (d.Field) {
      case 500:
        VerifySizesEqual(4, d.Width, gcPointSource, 168);
        WriteU32(file, static_cast<uint32_t>(mPosition.Lat()));
        break;
      case 501:
        VerifySizesEqual(4, d.Width, gcPointSource, 175);
        WriteU32(file, static_cast<uint32_t>(mPosition.Lon()));
        break;
      case 502:
        VerifySizesEqual(4, d.Width, gcPointSource, 183);
        WriteU32(file, mTime);
        break;
      case 503:
        VerifySizesEqual(4, d.Width, gcPointSource, 188);
        WriteReal(file, mDepth);
        break;
      case 504:
        VerifySizesEqual(1, d.Width, gcPointSource, 194);
        WriteU8(file, mNewTrack ? 1 : 0);
        break;
      case 505:
        VerifySizesEqual(4, d.Width, gcPointSource, 199);
        WriteReal(file, mTemperature);
        break;
      // Each field of the table used for writing needs a case above; only the reader can pass over
      // unknown ones.
      default: base::except::Assert_t(gcPointSource, 204);
    }
  }
}

gdb::Trackpoint_t Trackpoint_t::ProduceGdbTrackpoint() const {
  gdb::Trackpoint_t point;
  point.Position = mPosition;
  // The value 0 is not tested here; whether the time is known is left to the conversion from
  // GpsTime_t.
  point.Time = glo::Optional_t<glo::Time_t>(glo::GpsTime_t(mTime));
  point.Depth = RealValue(mDepth);
  point.Temperature = RealValue(mTemperature);
  return point;
}

// ---- Tracks ----

Track_t::Track_t(fil::FileIntf_t& file, DescriptorTable_t const& headerTable, DescriptorTable_t const& pointTable) {
  using adm_track::gcTrackSource;
  // Track records count their points in 16 bits, unlike route records, which use 32.
  uint16_t count = 0;
  int64_t first = -1;
  for (Descriptor_t const& d : headerTable.Descriptors()) {
    switch (d.Field) {
      case 300: mName = ReadFixedSizeString(file, d.Width); break;
      case 301:
        VerifySizesEqual(2, d.Width, gcTrackSource, 77);
        count = ReadU16(file);
        break;
      case 302:
        VerifySizesEqual(1, d.Width, gcTrackSource, 81);
        mDisplay = ReadU8(file);
        break;
      case 303: {
        VerifySizesEqual(1, d.Width, gcTrackSource, 87);
        const uint8_t code = ReadU8(file);
        try {
          mColor = iog::Color110_t(code);
        } catch (const base::except::OutOfRange_t&) {
          // The byte has been read already, so the next field is still in step. Caught here, an
          // unknown colour code does not abort the whole track.
          mColor = iog::Color110_t(0);
        }
        break;
      }
      case 304:
        VerifySizesEqual(4, d.Width, gcTrackSource, 103);
        first = static_cast<int32_t>(ReadU32(file));
        break;
      default: SkipField(file, d.Width); break;
    }
  }
  // A track without points keeps the header values read so far, and its offset is not used.
  if (count == 0) return;
  const uint64_t size = pointTable.GetDataSize();
  CheckInside(file, first, 0);
  file.AbsoluteSeek(static_cast<unsigned long>(first));
  // Checked before the reserve, since count and offset both come from the file.
  CheckRecordsFit(file, count, size);
  mPoints.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Kept to find the next point after a throw. A table with the fields 500 to 505 once each
    // makes records of 21 bytes, so a bad point at 2000 is followed by reading at 2021.
    const unsigned long start = file.CurrentPosition();
    try {
      mPoints.emplace_back(file, pointTable);
    } catch (const base::except::OutOfRange_t&) {
      // A latitude beyond a pole: the point is dropped and reading goes on behind it.
      file.AbsoluteSeek(start + size);
    }
  }
}

Track_t::Track_t(gdb::TrackId_t const& key, gdb::Track_t const& track)
    : mName(key.NameRef().Str()), mDisplay(track.Display() ? 1 : 0), mColor(255) {
  // The table is searched by colour for its code; a colour without an entry keeps the 255 set in
  // the initialiser list.
  auto code = iog::Color110_t::mcTable.FindBySecond(track.Color());
  if (code != iog::Color110_t::mcTable.end()) mColor = iog::Color110_t(code->first);
  // With one mark on the first point, ProduceGdbTracks gives back a single track for this record.
  bool firstPoint = true;
  for (auto it = track.begin(); it != track.end(); ++it) {
    mPoints.emplace_back(*it, firstPoint);
    firstPoint = false;
  }
}

void Track_t::Write(fil::FileIntf_t& file, DescriptorTable_t const& headerTable,
                    DescriptorTable_t const& pointTable) const {
  using adm_track::gcTrackSource;
  const uint64_t start = file.CurrentPosition();
  if (start > 0x7FFFFFFF) throw base::except::OutOfRange_t(gcTrackSource, 187, L"track record start");
  for (Descriptor_t const& d : headerTable.Descriptors()) {
    switch (d.Field) {
      case 300: WriteFixedSizeString(file, mName, d.Width); break;
      case 301:
        // The count field has 16 bits: 65535 points can be written, 65536 throw.
        if (mPoints.size() >= 65536) throw base::except::OutOfRange_t(gcTrackSource, 201, L"track points");
        VerifySizesEqual(2, d.Width, gcTrackSource, 203);
        WriteU16(file, static_cast<uint16_t>(mPoints.size()));
        break;
      case 302:
        VerifySizesEqual(1, d.Width, gcTrackSource, 208);
        WriteU8(file, mDisplay);
        break;
      case 303:
        VerifySizesEqual(1, d.Width, gcTrackSource, 214);
        WriteU8(file, static_cast<uint8_t>(mColor.Code()));
        break;
      case 304: {
        const uint64_t size = headerTable.GetDataSize();
        if (size >= (uint64_t(1) << 31)) throw base::except::OutOfRange_t(gcTrackSource, 221, L"track header size");
        VerifySizesEqual(4, d.Width, gcTrackSource, 222);
        // The points follow the header directly: a record start of 3000 and header fields of 60
        // bytes give 3060. This holds only because the points are written right after this loop.
        WriteU32(file, static_cast<uint32_t>(start + size));
        break;
      }
      default: base::except::Assert_t(gcTrackSource, 228);
    }
  }
  for (Trackpoint_t const& point : mPoints) point.Write(file, pointTable);
}

std::vector<std::pair<gdb::TrackId_t, gdb::Track_t>> Track_t::ProduceGdbTracks() const {
  // A record without a name takes its name from a string resource, so that the key is not built
  // from an empty text.
  const std::wstring name =
      mName.empty() ? win::ResourceString(L"gdb", L"IDS_GDB_477", adm_track::gcTrackSource, 148) : mName;
  const gdb::TrackId_t key(gdb::Name_t(name), gdb::TrackType_t::Type_t(0));
  gdb::Color_t color = mColor.Lookup().value_or(gdb::Color_t(0));
  // A code without a colour counts as colour 0, and colour 0 is replaced by 9, so no track leaves
  // here with colour 0.
  if (color == gdb::Color_t(0)) color = gdb::Color_t(9);
  // Gives each part the display flag and colour of the record; needed again after every cut,
  // because the finished part has been moved away.
  auto fresh = [&] {
    gdb::Track_t track;
    track.Display(mDisplay != 0);
    track.Color(color);
    return track;
  };
  std::vector<std::pair<gdb::TrackId_t, gdb::Track_t>> tracks;
  gdb::Track_t current = fresh();
  for (Trackpoint_t const& point : mPoints) {
    // The test for empty keeps a mark on the first point from producing a track without points. Of
    // six points with marks on the first and fourth, this makes two tracks of three.
    if (point.NewTrack() && !current.empty()) {
      tracks.emplace_back(key, std::move(current));
      current = fresh();
    }
    current.push_back(point.ProduceGdbTrackpoint(), true);
  }
  // Added without a test, so the result holds at least one track; a record without points gives
  // one empty track.
  tracks.emplace_back(key, std::move(current));
  return tracks;
}

// Points hold no text, so the point table stays as it is; the parameter matches the call for
// routes.
void Track_t::UpdateDTableStringSizes(DescriptorTable_t& headerTable, DescriptorTable_t&) const {
  for (Descriptor_t& d : headerTable.Descriptors()) {
    if (d.Field != 300) continue;
    WidenTextField(d, mName, adm_track::gcTrackSource, 259);
  }
}

}  // namespace adm
