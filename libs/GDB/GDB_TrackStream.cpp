// The track's record payload, its side file and the lazy loading of its points.
//
// Payload (data version V; every wide text UTF-8):
//    1 Display bool              12 PointCount u32
//    2 Color                     13 SegmentsGuid (narrow text) with a side-file folder,
//    3 Links                        else the points block inline
//    4 Description               14 Text1, Text2 (V >= 156)
//    5 Area double               15 six has-any flags (V >= 158)
//    6 AverageSpeed opt double   16 two pressure has-any flags (V >= 159)
//    7 Bounds box                17 Text3 (V >= 163)
//    8 TotalElapsedTime opt dbl  18 DeviceStats opt (V >= 164)
//    9 Distance double           19 SonarFileName opt text (V >= 165)
//   10 StartTime opt time        20 StartingLine opt two positions (V >= 168)
//   11 TrackLine                 21 Ascent, Descent opt double (V >= 169)
//                                22 Extensions (V >= 188)
#include "GDB_TrackStream.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_FsPath.h"
#include "BASE_Utf.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_OptionalTime.h"
#include "GDB_String.h"
#include "GDB_Track.h"
#include "GDB_Versioned.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"
#include "WIN_Guid.h"
#include "WIN_Workspace.h"

namespace gdb {

namespace gdb_track_stream {

// Older records are read and written by the old-format code.
constexpr unsigned short gcFirstTrackVersion = 144;

SegmentsLossReporter_t& Reporter() {
  static SegmentsLossReporter_t reporter;
  return reporter;
}

// Where LoadSegments collects the outcome of the load it started on this thread.
thread_local SegmentsLoad_t* tOutcome = nullptr;

void ReportLoss(Track_t const& track, std::wstring const& path, SegmentsLoad_t outcome) {
  if (tOutcome != nullptr) *tOutcome = outcome;
  const std::string text = SegmentsLoadText(outcome);
  base::except::StreamTextToDebugServer(L"Track points file " + std::wstring(text.begin(), text.end()) + L": " +
                                        (path.empty() ? std::wstring(L"(none)") : path) +
                                        L"; points rebuilt from the display line, positions only.");
  if (Reporter()) Reporter()(track, path, outcome);
}

void WriteOptionalText(doc::Output_t& out, glo::Optional_t<std::wstring> const& text) {
  OptionalString_t(text).Write(out);
}

void ReadOptionalText(doc::Input_t& in, glo::Optional_t<std::wstring>& text) {
  OptionalString_t read;
  read.Read(in);
  if (in.Stream().good()) text = read.Str();
}

void Supersede(std::vector<std::wstring>& files, std::wstring const& path) {
  if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
}

// The folder of the workspace that holds the tracks' sonar recordings.
constexpr char gcSonarRecordingsFolder[] = "SonarRecordings";

// The sonar recording that a track's sonar file name stands for, as a path built here:
// the workspace's sonar folder followed by the name's plain file name. Empty unless the
// name is an absolute path of a file directly in that folder (compared after
// normalisation) that is a regular file, not a link: a name read from a record never
// reaches the databases, the side files or anything else of the workspace.
std::wstring OwnedSonarFile(std::wstring const& path) {
  namespace fs = std::filesystem;
  const std::wstring workspace = win::AppWorkspace();
  if (workspace.empty() || path.empty()) return std::wstring();
  const fs::path named = base::file::FsPath(path);
  const fs::path name = named.filename();
  if (!named.is_absolute() || name.empty() || name == "." || name == "..") return std::wstring();
  std::error_code error;
  const fs::path owned =
      fs::weakly_canonical(base::file::FsPath(workspace) / gcSonarRecordingsFolder, error);
  if (error) return std::wstring();
  const fs::path folder = fs::weakly_canonical(named.parent_path(), error);
  if (error || folder != owned) return std::wstring();
  const fs::path file = owned / name;
  if (!fs::is_regular_file(fs::symlink_status(file, error)) || error) return std::wstring();
  return base::file::WidePath(file);
}

}  // namespace gdb_track_stream

char const* SegmentsLoadText(SegmentsLoad_t outcome) {
  switch (outcome) {
    case SegmentsLoad_t::Loaded:
      return "loaded";
    case SegmentsLoad_t::Missing:
      return "missing";
    case SegmentsLoad_t::Unreadable:
      return "unreadable";
    case SegmentsLoad_t::Inconsistent:
      return "inconsistent";
  }
  return "unknown";
}

void SetSegmentsLossReporter(SegmentsLossReporter_t reporter) { gdb_track_stream::Reporter() = std::move(reporter); }

SegmentsLoad_t LoadSegments(Track_t const& track) {
  SegmentsLoad_t outcome = SegmentsLoad_t::Loaded;
  if (!track.SegmentsNotLoaded()) return outcome;
  SegmentsLoad_t* const previous = gdb_track_stream::tOutcome;
  gdb_track_stream::tOutcome = &outcome;
  try {
    track.LazyLoadSegments();
  } catch (...) {
    gdb_track_stream::tOutcome = previous;
    throw;
  }
  gdb_track_stream::tOutcome = previous;
  return outcome;
}

void Track_t::Write(doc::Output_t& out) const {
  BASE_ASSERT(DataVersion(out) >= gdb_track_stream::gcFirstTrackVersion);
  bin::ostream& s = out.Stream();
  const std::wstring& folder = out.Folder();
  const bool hasFolder = !folder.empty();

  // Points loaded only for this save are dropped again afterwards.
  const bool dropAfterwards = mSegmentsNotLoaded && !mSegmentsModified && hasFolder;
  // Points that are still in a side file of another folder (or of none) would be lost:
  // the record would name a file that this folder does not hold. Load them first, so that
  // they are written here.
  if (hasFolder && mSegmentsNotLoaded) {
    const std::wstring target = SegmentsFilePath(folder, mSegmentsGuid);
    if (target.empty() || target != mSegmentsPath) LazyLoadSegments();
  }
  if (mTrackLine.empty()) UpdateTrackLine();
  // A point count left stale by an edit without recomputation would make the stored
  // points disagree with the record, and the reader would throw them away.
  if (!mSegmentsNotLoaded && VisiblePointCount(mSegments) != mPointCount) RecalcStats();

  s.encodingp(win::Utf8Encoding());
  s << mDisplay;
  out << mColor;
  mLinks.Write(out);
  s << mDescription;
  s << mArea;
  WriteOptional(out, mAverageSpeed);
  out << mBounds;
  glo::Optional_t<double> elapsed;
  if (mTotalElapsedTime.IsKnown()) elapsed.Value(mTotalElapsedTime.Value().Seconds());
  WriteOptional(out, elapsed);
  s << mDistance;
  out << mStartTime;
  mTrackLine.Write(out);
  if (mPointCount > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"Too many trackpoints.");
  s << static_cast<uint32_t>(mPointCount);

  if (hasFolder) {
    // The side file is settled before the record names it. A stored record may still
    // name the current file until the record written here is stored, so that file is
    // never replaced or deleted now: changed points go to a file under a new name, and
    // the file they replace is only listed, for DropSupersededSegments.
    const std::wstring current = SegmentsFilePath(folder, mSegmentsGuid);
    const bool mine = !current.empty() && current == mSegmentsPath;
    if (!mSegments.empty()) {
      if (mSegmentsModified || current.empty() || !win::FileExists(current)) {
        const std::string guid = mSegmentsModified || current.empty() ? win::CreateGUID() : mSegmentsGuid;
        const std::wstring path = SegmentsFilePath(folder, guid);
        WriteSegmentsFile(path, mSegments);
        if (mine && path != current) gdb_track_stream::Supersede(mSupersededSegments, current);
        mSegmentsGuid = guid;
        mSegmentsPath = path;
        mSegmentsModified = false;
      } else {
        mSegmentsPath = current;
      }
    } else if (mSegmentsModified) {
      // The track was emptied: its side file goes once this record is stored. The GUID
      // is still written.
      if (mine) gdb_track_stream::Supersede(mSupersededSegments, current);
      mSegmentsPath.clear();
      mSegmentsModified = false;
    }
    s << mSegmentsGuid;
  } else {
    Load();
    WritePointsBlock(out, mSegments);
  }

  if (Stores(out, Since(156))) {
    gdb_track_stream::WriteOptionalText(out, mText1);
    gdb_track_stream::WriteOptionalText(out, mText2);
  }
  if (Stores(out, Since(158)) && !mMetaDataValid) RecalcMetaData();
  if (Stores(out, Since(158))) {
    s << mAnyDepth << mAnyAltitude << mAnyTime << mAnyTemperature << mAnyHeartRate << mAnyCadence;
  }
  if (Stores(out, Since(159))) s << mAnyAmbientPressure << mAnyBarometricPressure;
  if (Stores(out, Since(163))) gdb_track_stream::WriteOptionalText(out, mText3);
  WriteOptionalField(out, Since(164), mDeviceStats, DeviceTrackStats_t());
  if (Stores(out, Since(165))) gdb_track_stream::WriteOptionalText(out, mSonarFileName);
  if (Stores(out, Since(168))) {
    s << mStartingLine.IsKnown();
    if (mStartingLine.IsKnown() || HasPlaceholders(out)) {
      const StartingLine_t line = mStartingLine.IsKnown() ? mStartingLine.Value() : StartingLine_t();
      out << line.first << line.second;
    }
  }
  SettleAscent();
  WriteOptionalField(out, Since(169), mAscent);
  WriteOptionalField(out, Since(169), mDescent);
  WriteField(out, Since(188), mExtensions);

  if (dropAfterwards && !mSegments.empty()) {
    mSegments.clear();
    mSegmentsNotLoaded = true;
    DropIndexes();
  }
}

void Track_t::Read(doc::Input_t& in) {
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  // The version comes from the file: a record this code cannot read fails the stream.
  if (DataVersion(in) < gdb_track_stream::gcFirstTrackVersion) {
    s.setstate(bin::ios::errorbit);
    return;
  }

  Track_t t;
  s.encodingg(win::Utf8Encoding());
  s >> t.mDisplay;
  in >> t.mColor;
  t.mLinks.Read(in);
  s >> t.mDescription;
  s >> t.mArea;
  ReadOptional(in, t.mAverageSpeed);
  in >> t.mBounds;
  glo::Optional_t<double> elapsed;
  ReadOptional(in, elapsed);
  if (elapsed.IsKnown()) t.mTotalElapsedTime.Value(glo::TimeSpan_t(elapsed.Value()));
  s >> t.mDistance;
  in >> t.mStartTime;
  t.mTrackLine.Read(in);
  uint32_t pointCount = 0;
  s >> pointCount;
  t.mPointCount = pointCount;

  bool recalc = false;
  if (!in.Folder().empty()) {
    std::string guid;
    s >> guid;
    if (s.good() && !guid.empty()) {
      // The points stay in the side file until first touched. Only a well-formed GUID
      // names a file; any other text names none, and the first touch rebuilds the points
      // from the display line and reports the loss.
      t.mSegmentsNotLoaded = true;
      if (IsWellFormedGuid(guid)) {
        t.mSegmentsGuid = guid;
        t.mSegmentsPath = SegmentsFilePath(in.Folder(), guid);
      } else {
        base::except::StreamTextToDebugServer(L"Track record names no valid points file; its name is ignored.");
      }
    }
  } else {
    const uint32_t read = ReadSegments(in, t.mTrackLine, t.mSegments);
    if (s.good() && read != pointCount) {
      RecreateSegments(t.mTrackLine, t.mSegments);
      recalc = true;
      base::except::StreamTextToDebugServer(
          L"Track record holds another number of points than it states; points rebuilt from the display line.");
    }
  }

  if (Stores(in, Since(156))) {
    gdb_track_stream::ReadOptionalText(in, t.mText1);
    gdb_track_stream::ReadOptionalText(in, t.mText2);
  }
  if (Stores(in, Since(158))) {
    s >> t.mAnyDepth >> t.mAnyAltitude >> t.mAnyTime >> t.mAnyTemperature >> t.mAnyHeartRate >> t.mAnyCadence;
  }
  if (Stores(in, Since(159))) s >> t.mAnyAmbientPressure >> t.mAnyBarometricPressure;
  if (Stores(in, Since(163))) gdb_track_stream::ReadOptionalText(in, t.mText3);
  ReadOptionalField(in, Since(164), t.mDeviceStats);
  if (Stores(in, Since(165))) gdb_track_stream::ReadOptionalText(in, t.mSonarFileName);
  if (Stores(in, Since(168))) {
    bool present = false;
    s >> present;
    if (s.good() && (present || HasPlaceholders(in))) {
      StartingLine_t line;
      in >> line.first >> line.second;
      if (present && s.good()) t.mStartingLine.Value(line);
    }
  }
  ReadOptionalField(in, Since(169), t.mAscent);
  ReadOptionalField(in, Since(169), t.mDescent);
  ReadField(in, Since(188), t.mExtensions);

  t.mSummaryValid = false;
  t.mStatsValid = false;
  // The stored has-any flags are trusted unless the data was last read by another
  // program version (the input's recompute flag).
  t.mMetaDataValid = Stores(in, Since(159)) && !in.Flag();

  if (!s.good()) return;
  if (recalc) {
    t.RecalcMetaData();
    t.RecalcStats();
  }
  *this = t;
}

void Track_t::LazyLoadSegments() const {
  if (!mSegmentsNotLoaded) return;
  mSegmentsNotLoaded = false;
  if (!mSegmentsPath.empty() && mSegmentsModified) return;
  // The points are about to be replaced: no index may outlive the ones it was built on.
  DropIndexes();

  const SegmentsLoad_t outcome = ReadSegmentsFile(mSegmentsPath, mTrackLine, mPointCount, mSegments);
  if (outcome == SegmentsLoad_t::Loaded) return;

  // Keep what the record holds: the positions of the display line.
  RecreateSegments(mTrackLine, mSegments);
  mSegmentsModified = true;
  RecalcMetaData();
  RecalcStats();
  // The file that failed to load may only be out of reach for a while (a synced folder,
  // an I/O error): the track lets go of it, so that neither a save of the rebuilt points
  // nor Cleanup replaces or deletes it. The next save writes the rebuilt points under a
  // new name.
  const std::wstring failed = mSegmentsPath;
  mSegmentsPath.clear();
  gdb_track_stream::ReportLoss(*this, failed, outcome);
}

void Track_t::DropSupersededSegments(std::vector<std::wstring> const& named) const {
  std::vector<std::wstring> kept;
  std::exception_ptr failure;
  for (std::wstring const& path : mSupersededSegments) {
    if (path == mSegmentsPath) continue;  // the track names it again
    if (std::binary_search(named.begin(), named.end(), path)) continue;  // another record names it
    try {
      win::RemoveFile(path);  // a missing file or a folder is left alone
    } catch (...) {
      kept.push_back(path);
      if (!failure) failure = std::current_exception();
    }
  }
  mSupersededSegments = std::move(kept);
  if (failure) std::rethrow_exception(failure);
}

void Track_t::CleanupSonarFile() const {
  if (!mSonarFileName.IsKnown()) return;
  // The name comes from the record: only a recording in the folder this program keeps
  // for them is ever deleted for it.
  try {
    const std::wstring file = gdb_track_stream::OwnedSonarFile(mSonarFileName.Value());
    if (!file.empty()) win::RemoveFile(file);
  } catch (std::exception const&) {
    // A sonar file that cannot be deleted stays; nothing depends on its removal.
  }
}

}  // namespace gdb
