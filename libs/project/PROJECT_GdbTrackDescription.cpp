/*
 * Condenses a track into five values that can be compared directly or through one text. The track
 * is read once, when the description is made; isEqual and description() then work on the stored
 * fields alone. Both must cover the same fields, or grouping by text and comparing objects would
 * disagree.
 */
#include "PROJECT_GdbTrackDescription.h"

#include <cinttypes>
#include <cstdio>

#include "GDB_Track.h"

namespace project_gdb_track_description {

bool SameTime(const glo::Optional_t<glo::Time_t>& a, const glo::Optional_t<glo::Time_t>& b) {
  // Past this line both times are set or both unset, so Value() is read only when both exist.
  if (a.IsKnown() != b.IsKnown()) return false;
  return !a.IsKnown() || a.Value().Seconds() == b.Value().Seconds();
}

// The bar comes first, so an unset time keeps its place: size 3, start 100 and no end finish the
// text as "3|100|".
std::wstring TimeField(const glo::Optional_t<glo::Time_t>& time) {
  if (!time.IsKnown()) return L"|";
  return L"|" + std::to_wstring(static_cast<long>(time.Value().Seconds()));
}

}  // namespace project_gdb_track_description

std::shared_ptr<GdbTrackDescription> GdbTrackDescription::initWithGdbTrack(const gdb::Track_t* track) {
  auto made = std::make_shared<GdbTrackDescription>();
  if (track == nullptr || track->empty()) return made;
  // The count and the times below come from the statistics, so these are refreshed first.
  track->RecalcStats();
  made->mStartPos = track->begin()->Position;
  const uint64_t count = track->PointCount();
  if (count > 0) {
    made->mEndPos = (*track)[count - 1].Position;
  } else {
    for (const gdb::Trackpoint_t& point : *track) made->mEndPos = point.Position;
  }
  made->mStartTime = track->StartTime();
  made->mEndTime = track->EndTime();
  made->mSize = count;
  return made;
}

std::shared_ptr<GdbTrackDescription> GdbTrackDescription::initWithGdbTrackDescription(
    const GdbTrackDescription& other) {
  return std::make_shared<GdbTrackDescription>(other);
}

bool GdbTrackDescription::isEqual(const GdbTrackDescription* other) const {
  namespace d = project_gdb_track_description;
  if (other == nullptr) return false;
  return mStartPos.Lat() == other->mStartPos.Lat() && mStartPos.Lon() == other->mStartPos.Lon() &&
         mEndPos.Lat() == other->mEndPos.Lat() && mEndPos.Lon() == other->mEndPos.Lon() &&
         d::SameTime(mStartTime, other->mStartTime) && d::SameTime(mEndTime, other->mEndTime) &&
         mSize == other->mSize;
}

std::wstring GdbTrackDescription::description() const {
  namespace d = project_gdb_track_description;
  wchar_t head[128];
  // The longest text is four numbers of 11 characters, one of 20 digits and four bars, 68 in all,
  // which fits the buffer.
  std::swprintf(head, 128, L"%d|%d|%d|%d|%" PRIu64, static_cast<int>(mStartPos.Lat()),
                static_cast<int>(mStartPos.Lon()), static_cast<int>(mEndPos.Lat()), static_cast<int>(mEndPos.Lon()),
                mSize);
  return head + d::TimeField(mStartTime) + d::TimeField(mEndTime);
}
