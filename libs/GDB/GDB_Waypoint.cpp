/*
 * Implements the waypoint record: its edits, its exact and tolerant comparisons, its side files
 * and its stream form from data version 144 on. Edits of the description, links, contacts, user
 * categories and map ids end in UpdateTimeStamp, while changes of geocache data, thumbnail, photo
 * or stack place leave the times alone. Read collects the fields in a fresh waypoint and commits
 * it only if the stream is still good, and its field order has to mirror that of Write. Records of
 * older versions come in through the converting constructor.
 */
#include "GDB_Waypoint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_AdventureMetadata.h"
#include "GDB_IsSupportedImageFile.h"
#include "GDB_OldWaypoint.h"
#include "GDB_OptionalTime.h"
#include "GDB_SideFileFolders.h"
#include "GDB_Versioned.h"
#include "GDB_WaypointCategoryNames.h"
#include "GDB_WorkspaceFilePath.h"
#include "WIN_Encoding.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"

namespace gdb {

namespace gdb_waypoint {

// Below this version Write asserts, as the caller picks the version, while Read throws, as the
// version comes from the input.
constexpr unsigned short gcFirstVersion = 144;
// From this version the destination and shaping ids are stored apart.
constexpr unsigned short gcTwoMapIdsVersion = 154;
constexpr Versions_t gcCreationTime = Since(158);
constexpr Versions_t gcPhotoAndVideo = Since(160);
constexpr Versions_t gcExtraText = Since(161);
// The one range here with an upper end: from 188 on this field is gone and the extension set is
// stored in its place.
constexpr Versions_t gcAdventureMetadata = Between(174, 187);
constexpr Versions_t gcUserCategories = Since(184);
constexpr Versions_t gcExtensions = Since(188);

// Two positions from two sources that lie this close (in semicircles, about 3 m) are one.
constexpr int64_t gcFuzzyPositionTolerance = 325;
constexpr double gcFuzzyValueTolerance = 0.0001;
constexpr double gcElevationTolerance = 1.0;

bool ElevationsMatch(glo::Optional_t<double> const& a, glo::Optional_t<double> const& b) {
  if (a.IsKnown() != b.IsKnown()) return false;
  return !a.IsKnown() || std::fabs(a.Value() - b.Value()) <= gcElevationTolerance;
}

// Both set and apart by the tolerance or more.
bool ValuesDiffer(glo::Optional_t<double> const& a, glo::Optional_t<double> const& b) {
  // The negated comparison makes a difference that is not a number count as different; a plain >=
  // would let it pass as equal.
  return a.IsKnown() && b.IsKnown() && !(std::fabs(a.Value() - b.Value()) < gcFuzzyValueTolerance);
}

// Both non-empty and different.
template <class T>
bool FilledAndDifferent(T const& a, T const& b) {
  // An empty side counts as missing information, not as a difference.
  return !a.empty() && !b.empty() && !(a == b);
}

template <class T>
bool SetAndDifferent(glo::Optional_t<T> const& a, glo::Optional_t<T> const& b) {
  return a.IsKnown() && b.IsKnown() && !(a.Value() == b.Value());
}

// The order counts: the same contacts in another sequence are unequal, and so are lists of
// different length.
bool ContactInfosEqual(Waypoint_t::ContactInfos_t const& a, Waypoint_t::ContactInfos_t const& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](ContactInfo_t const& x, ContactInfo_t const& y) { return x.Equals(y); });
}

// The texts walked in step with carriage returns skipped on both sides; once either is
// used up, both must be at their ends.
bool DescriptionsMatch(std::wstring const& a, std::wstring const& b) {
  // For example a, CR, LF, b matches a, LF, b. The text a alone does not match a, CR: the walk
  // ends when the shorter text is used up, with j at 1 of 2.
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == L'\r') {
      ++i;
    } else if (b[j] == L'\r') {
      ++j;
    } else if (a[i] != b[j]) {
      return false;
    } else {
      ++i;
      ++j;
    }
  }
  return i == a.size() && j == b.size();
}

bool PositionsClose(geo::Position_t const& a, geo::Position_t const& b) {
  // Widened to 64 bits before subtracting, because two coordinates at opposite ends of a 32-bit
  // range differ by more than 32 bits can hold. Each axis is tested by itself, so the accepted
  // area is a box, not a circle.
  return std::llabs(int64_t{a.Lat()} - int64_t{b.Lat()}) <= gcFuzzyPositionTolerance &&
         std::llabs(int64_t{a.Lon()} - int64_t{b.Lon()}) <= gcFuzzyPositionTolerance;
}

// List lengths are stored in 32 bits; a longer list throws here instead of being cut to the low
// bits of its size, which would leave a count that disagrees with the entries after it.
uint32_t Count32(std::size_t size) {
  if (size > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"The list is too long to be stored.");
  return static_cast<uint32_t>(size);
}

}  // namespace gdb_waypoint

Waypoint_t::Waypoint_t(geo::Position_t const& position, std::wstring const& description,
                       glo::Optional_t<double> const& proximity, DisplayMode_t displayMode, gdb::Symbol_t symbol)
    : mPosition(position), mProximity(proximity), mDisplayMode(displayMode), mSymbol(symbol) {
  // A text that is empty or all spaces has no last other character and gives npos, which must
  // become an empty description. Otherwise end is an index and end + 1 the length to keep: a, b
  // and two spaces give end 1 and keep 2 characters.
  const std::size_t end = description.find_last_not_of(L' ');
  mDescription = end == std::wstring::npos ? std::wstring() : description.substr(0, end + 1);
}

// Converts a record of data versions 100 to 143, whose fields are divided between its key and its
// body. The single time of the old record becomes both creation and modification time. An empty
// city or street address is replaced by the record's second one, and an empty country by the one
// in the key.
Waypoint_t::Waypoint_t(WaypointId100to143_t const& oldKey, Waypoint100to143_t const& oldWaypoint)
    : mPosition(oldWaypoint.position.Position()),
      mDescription(oldWaypoint.description),
      mProximity(oldWaypoint.proximity),
      mDisplayMode(oldWaypoint.displayMode),
      mSymbol(oldWaypoint.symbol),
      mTemperature(oldWaypoint.temperature),
      mCreationTime(oldWaypoint.time),
      mModificationTime(oldWaypoint.time),
      mCity(oldWaypoint.city.empty() ? oldWaypoint.secondCity : oldWaypoint.city),
      mState(oldWaypoint.state),
      mElevation(oldWaypoint.position.Altitude()),
      mDepth(oldWaypoint.depth),
      mStreetAddress(oldWaypoint.streetAddress.empty() ? oldWaypoint.secondAddress : oldWaypoint.streetAddress),
      mLinks(oldWaypoint.links),
      mCategoryBits(oldWaypoint.categoryBits),
      mContactInfos(oldWaypoint.contactInfos),
      mCountry(oldWaypoint.country.empty() ? oldKey.country : oldWaypoint.country),
      mPostalCode(oldWaypoint.postalCode),
      // The same picture, photo path, GUID and side file: the older record's thumbnail is
      // taken over, not copied on disk.
      mThumbnail(oldWaypoint.thumbnail),
      mSamples(oldWaypoint.samples),
      mExpirationTime(oldWaypoint.expirationTime) {
  // Converted data names its logs by a GUID of its own.
  if (oldWaypoint.geocacheData.IsKnown()) mGeocacheData = GeocacheData_t(oldWaypoint.geocacheData.Value());
  const MapIds_t ids(oldKey.featureClass, oldWaypoint.featureSubClass, oldKey.mapId, oldKey.linkId, oldKey.featureId,
                     oldKey.extFeatureId);
  // The old record has one set of ids, while this class keeps two. Valid ids of a shaping point go
  // to the shaping set; all others, invalid ones included, go to the destination set.
  if (ids.IsValid() && ids.IsShapingPoint()) {
    mShapingMapIds = ids;
  } else {
    mDestinationMapIds = ids;
  }
}

// Copies the stack state and stack id as well, unlike the assignment below.
Waypoint_t::Waypoint_t(Waypoint_t const& other) = default;

// Lists the members by hand, so a member added to the class must be added here too; the defaulted
// copy constructor picks it up by itself, and the two would otherwise drift apart.
Waypoint_t& Waypoint_t::operator=(Waypoint_t const& other) {
  if (this == &other) return *this;
  // Every field but the stack state and stack id, which are this waypoint's place.
  mPosition = other.mPosition;
  mDescription = other.mDescription;
  mProximity = other.mProximity;
  mDisplayMode = other.mDisplayMode;
  mSymbol = other.mSymbol;
  mTemperature = other.mTemperature;
  mCreationTime = other.mCreationTime;
  mModificationTime = other.mModificationTime;
  mCity = other.mCity;
  mState = other.mState;
  mElevation = other.mElevation;
  mDepth = other.mDepth;
  mStreetAddress = other.mStreetAddress;
  mLinks = other.mLinks;
  mCategoryBits = other.mCategoryBits;
  mContactInfos = other.mContactInfos;
  mCountry = other.mCountry;
  mPostalCode = other.mPostalCode;
  mThumbnail = other.mThumbnail;
  mGeocacheData = other.mGeocacheData;
  mSamples = other.mSamples;
  mExpirationTime = other.mExpirationTime;
  mDestinationMapIds = other.mDestinationMapIds;
  mShapingMapIds = other.mShapingMapIds;
  mPhotoPath = other.mPhotoPath;
  mVideoPath = other.mVideoPath;
  mExtraText = other.mExtraText;
  mUserCategories = other.mUserCategories;
  mExtensions = other.mExtensions;
  return *this;
}

Waypoint_t::~Waypoint_t() = default;

// Trims trailing spaces by the same rule as the constructor, but also marks the waypoint as
// changed.
void Waypoint_t::Description(std::wstring const& text) {
  const std::size_t end = text.find_last_not_of(L' ');
  mDescription = end == std::wstring::npos ? std::wstring() : text.substr(0, end + 1);
  UpdateTimeStamp();
}

void Waypoint_t::Links(Links_t const& links) {
  mLinks = links;
  UpdateTimeStamp();
}

// Appends without looking for links already held, so duplicates can arise.
void Waypoint_t::AddLinks(Links_t const& links) {
  for (std::wstring const& link : links.Links()) mLinks.Links().push_back(link);
  UpdateTimeStamp();
}

void Waypoint_t::RemoveLinks(Links_t const& links) {
  Links_t::List_t& list = mLinks.Links();
  // Each given link removes at most one entry, the first equal one: taking x from x, y, x leaves
  // y, x. Links that are not held are passed over, and the time stamp moves even if nothing was
  // removed.
  for (std::wstring const& link : links.Links()) {
    auto found = std::find(list.begin(), list.end(), link);
    if (found != list.end()) list.erase(found);
  }
  UpdateTimeStamp();
}

void Waypoint_t::ReplaceLink(std::wstring const& oldLink, std::wstring const& newLink) {
  Links_t::List_t& list = mLinks.Links();
  auto found = std::find(list.begin(), list.end(), oldLink);
  // Only the first occurrence is replaced, in its place in the list. An old link that is not found
  // changes nothing but the time stamp.
  if (found != list.end()) *found = newLink;
  UpdateTimeStamp();
}

void Waypoint_t::AddContactInfos(ContactInfos_t const& infos) {
  mContactInfos.insert(mContactInfos.end(), infos.begin(), infos.end());
  UpdateTimeStamp();
}

void Waypoint_t::RemoveContactInfos(ContactInfos_t const& infos) {
  for (ContactInfo_t const& info : infos) {
    // Found by ContactInfo_t::Equals, the same rule the waypoint comparisons use; as with links,
    // one given entry removes at most one held entry.
    auto found = std::find_if(mContactInfos.begin(), mContactInfos.end(),
                              [&info](ContactInfo_t const& held) { return held.Equals(info); });
    if (found != mContactInfos.end()) mContactInfos.erase(found);
  }
  UpdateTimeStamp();
}

void Waypoint_t::ContactInfos(ContactInfos_t const& infos) {
  mContactInfos = infos;
  UpdateTimeStamp();
}

void Waypoint_t::UserCategories(UserCategories_t const& categories) {
  mUserCategories = categories;
  UpdateTimeStamp();
}

std::vector<std::wstring> Waypoint_t::CategoryNames() const {
  const std::vector<std::wstring> names = WaypointCategoryNames().CategoryNames();
  // The position of a name in the list is its bit number, so a list of another length would no
  // longer line up with the stored bits.
  BASE_ASSERT(names.size() == WaypointCategoryNames_t::gcCategoryCount);
  std::vector<std::wstring> result;
  for (std::size_t bit = 0; bit < names.size(); ++bit) {
    // Category bits of 5 (binary 101) give the names at 0 and 2, in that order. Bits beyond the
    // list are ignored.
    if ((mCategoryBits >> bit) & 1u) result.push_back(names[bit]);
  }
  return result;
}

// The side file of the replaced data or thumbnail stays: an edit is made on a copy of a
// stored waypoint, whose record (and, after the update, the undo record) still names the
// file. The database deletes it once no record names it.
void Waypoint_t::GeocacheData(glo::Optional_t<GeocacheData_t> const& data) { mGeocacheData = data; }

void Waypoint_t::Thumbnail(gdb::Thumbnail_t const& thumbnail) { mThumbnail = thumbnail; }

void Waypoint_t::DestinationMapIds(MapIds_t const& ids) {
  mDestinationMapIds = ids;
  UpdateTimeStamp();
}

void Waypoint_t::ShapingMapIds(MapIds_t const& ids) {
  mShapingMapIds = ids;
  UpdateTimeStamp();
}

// Valid destination ids win. Otherwise the shaping ids are returned without a check, so the result
// can be invalid and callers have to test it.
MapIds_t const& Waypoint_t::BestMapIds() const {
  return mDestinationMapIds.IsValid() ? mDestinationMapIds : mShapingMapIds;
}

// This setter and the five after it change the destination ids only. The shaping ids stay as they
// are, and BestMapIds goes on returning them while the destination ids are invalid.
void Waypoint_t::MapId(uint32_t id) {
  mDestinationMapIds.MapId(id);
  UpdateTimeStamp();
}

void Waypoint_t::FeatureId(uint32_t id) {
  mDestinationMapIds.FeatureId(id);
  UpdateTimeStamp();
}

void Waypoint_t::LinkId(uint32_t id) {
  mDestinationMapIds.LinkId(id);
  UpdateTimeStamp();
}

void Waypoint_t::ExtFeatureId(gdb::ExtFeatureId_t const& id) {
  mDestinationMapIds.ExtFeatureId(id);
  UpdateTimeStamp();
}

void Waypoint_t::FeatureClass(uint16_t featureClass) {
  mDestinationMapIds.FeatureClass(featureClass);
  UpdateTimeStamp();
}

void Waypoint_t::FeatureSubClass(uint8_t subClass) {
  mDestinationMapIds.FeatureSubClass(subClass);
  UpdateTimeStamp();
}

// The place in a stack is not part of the stored waypoint: changing it moves no time stamp, Write
// leaves it out and both comparisons ignore it.
void Waypoint_t::MakeStackTop(unsigned id) {
  mStackState = eStackTop;
  mStackId.Value(id);
}

void Waypoint_t::MakeStackChild(unsigned id) {
  mStackState = eStackChild;
  mStackId.Value(id);
}

// State and id change together in these three methods, so that an id is known just while the
// waypoint is in a stack.
void Waypoint_t::ClearStackInfo() {
  mStackState = eNotInStack;
  mStackId.MakeUnknown();
}

void Waypoint_t::UpdateTimeStamp() {
  // One reading of the clock serves both fields, so a waypoint stamped for the first time has
  // equal creation and modification times. A creation time that is already known is kept.
  const glo::Time_t now;
  mModificationTime.Value(now);
  if (!mCreationTime.IsKnown()) mCreationTime.Value(now);
}

bool Waypoint_t::HasPhoto() const { return !mPhotoPath.empty() && IsSupportedImageFile(mPhotoPath); }

void Waypoint_t::ResetPhotoImage(std::wstring const& path) {
  // An unsupported path leaves the present photo in place. The same path is ignored as well, so a
  // picture that changed on disk under its old name needs a call of RefreshThumbnail.
  if (path.empty() || !IsSupportedImageFile(path) || path == mPhotoPath) return;
  mPhotoPath = path;
  RefreshThumbnail();
}

void Waypoint_t::RefreshThumbnail() {
  // Taken as a copy before the thumbnail is reset below, since the path may come from that very
  // thumbnail when the waypoint has no photo path of its own.
  std::wstring path = mPhotoPath;
  if (path.empty() && mThumbnail.HasImage()) path = mThumbnail.PhotoPath();
  // The old side file stays, as in Thumbnail(...).
  mThumbnail = gdb::Thumbnail_t();
  // If the picture is not on disk, the waypoint ends up without a thumbnail, while mPhotoPath
  // keeps its value.
  if (!path.empty() && win::FileExists(path)) mThumbnail = gdb::Thumbnail_t(path);
}

// Returns true only after a supported replacement path was handed to ResetPhotoImage, which
// rebuilds the thumbnail as well. A path that is supported as it stands or once normalized needs
// no search and gives false, as does a search without a usable result.
bool Waypoint_t::FixPhotoPath() {
  if (HasPhoto()) return false;
  const std::wstring normalized = win::NormalizePath(mPhotoPath);
  if (!normalized.empty() && IsSupportedImageFile(normalized)) return false;
  const glo::Optional_t<std::wstring> moved = AdjustGeotaggedPhotoPath(normalized);
  if (!moved.IsKnown() || !IsSupportedImageFile(moved.Value())) return false;
  ResetPhotoImage(moved.Value());
  return true;
}

void Waypoint_t::CleanupFilesOnDisk() {
  // The try block covers the photo alone, so that a failure there does not keep the thumbnail and
  // the geocache data from being cleaned up afterwards.
  try {
    // The photo is the user's: only a copy kept inside the workspace is ever deleted.
    if (HasPhoto()) RemoveWorkspaceFile(mPhotoPath);
  } catch (...) {
    // The photo stays.
  }
  mThumbnail.Cleanup();
  if (mGeocacheData.IsKnown()) mGeocacheData.Value().Cleanup();
}

void Waypoint_t::Duplicate() {
  mThumbnail.Duplicate();
  if (mGeocacheData.IsKnown()) {
    // Works on a copy and stores it back whole, so the held data is unchanged if Duplicate throws.
    // The photo path is not touched: both waypoints go on naming the same photo.
    GeocacheData_t copy = mGeocacheData.Value();
    copy.Duplicate();
    mGeocacheData.Value(copy);
  }
}

// Appends to what the text already holds, without clearing it and without separators between the
// parts. A waypoint without geocache data ends after its user categories.
void Waypoint_t::SearchStr(std::wstring& text) const {
  text += mDescription;
  for (std::wstring const& link : mLinks.Links()) text += link;
  for (std::wstring const& category : mUserCategories) text += category;
  if (!mGeocacheData.IsKnown()) return;
  GeocacheData_t const& cache = mGeocacheData.Value();
  text += cache.Name();
  text += cache.PlacedBy();
  for (GeocacheData_t::Description_t const& description : cache.ShortDescriptions()) text += description.text;
  for (GeocacheData_t::Description_t const& description : cache.LongDescriptions()) text += description.text;
}

bool Waypoint_t::Equals(Waypoint_t const& other) const {
  using namespace gdb_waypoint;
  // Both time stamps, the thumbnail, geocache data, photo and video paths, extra text, extensions
  // and stack place take no part, so equal waypoints can still differ in these. Elevations may
  // differ by up to 1.0; a new field counts only once it is added here.
  return mPosition == other.mPosition && mDescription == other.mDescription && mProximity.Equal(other.mProximity) &&
         mDisplayMode == other.mDisplayMode && mSymbol == other.mSymbol && mTemperature.Equal(other.mTemperature) &&
         mCity == other.mCity && mState == other.mState && ElevationsMatch(mElevation, other.mElevation) &&
         mDepth.Equal(other.mDepth) && mStreetAddress == other.mStreetAddress && mLinks == other.mLinks &&
         mUserCategories == other.mUserCategories && mCategoryBits == other.mCategoryBits &&
         ContactInfosEqual(mContactInfos, other.mContactInfos) && mCountry == other.mCountry &&
         mPostalCode == other.mPostalCode && mSamples.Equal(other.mSamples) &&
         mExpirationTime.Equal(other.mExpirationTime) && mDestinationMapIds.Equals(other.mDestinationMapIds) &&
         mShapingMapIds.Equals(other.mShapingMapIds);
}

bool Waypoint_t::PositionFuzzyEquals(Waypoint_t const& other) const {
  return gdb_waypoint::PositionsClose(mPosition, other.mPosition);
}

// Looser than Equals where one side lacks a value: a depth or city known on one side only still
// matches. Display mode, symbol, elevation, description and the photo and video paths get no such
// allowance. The relation is not transitive: a waypoint without a city can match two others whose
// cities differ. Map ids, geocache data, thumbnail and extensions are not looked at.
bool Waypoint_t::FuzzyEquals(Waypoint_t const& other) const {
  using namespace gdb_waypoint;
  if (!PositionsClose(mPosition, other.mPosition)) return false;
  if (ValuesDiffer(mProximity, other.mProximity) || ValuesDiffer(mTemperature, other.mTemperature) ||
      ValuesDiffer(mDepth, other.mDepth)) {
    return false;
  }
  if (mDisplayMode != other.mDisplayMode || mSymbol != other.mSymbol) return false;
  if (FilledAndDifferent(mCity, other.mCity) || FilledAndDifferent(mState, other.mState) ||
      FilledAndDifferent(mStreetAddress, other.mStreetAddress) || FilledAndDifferent(mCountry, other.mCountry) ||
      FilledAndDifferent(mPostalCode, other.mPostalCode)) {
    return false;
  }
  if (!ElevationsMatch(mElevation, other.mElevation)) return false;
  if (FilledAndDifferent(mLinks.Links(), other.mLinks.Links()) ||
      FilledAndDifferent(mUserCategories, other.mUserCategories)) {
    return false;
  }
  if (!mContactInfos.empty() && !other.mContactInfos.empty() && !ContactInfosEqual(mContactInfos, other.mContactInfos)) {
    return false;
  }
  // No bits set counts as no information, like an empty text.
  if (mCategoryBits != 0 && other.mCategoryBits != 0 && mCategoryBits != other.mCategoryBits) return false;
  if (!DescriptionsMatch(mDescription, other.mDescription)) return false;
  if (SetAndDifferent(mSamples, other.mSamples)) return false;
  if (SetAndDifferent(mExpirationTime, other.mExpirationTime)) return false;
  if (mPhotoPath != other.mPhotoPath || mVideoPath != other.mVideoPath) return false;
  return !SetAndDifferent(mExtraText, other.mExtraText);
}

void Waypoint_t::Write(doc::Output_t& out) const {
  using namespace gdb_waypoint;
  BASE_ASSERT(DataVersion(out) >= gcFirstVersion);
  bin::ostream& s = out.Stream();
  // Has to precede the first text, as the strings below go through the stream's encoding; Read
  // sets the same one.
  s.encodingp(win::Utf8Encoding());
  out << mPosition;
  s << mDescription;
  WriteOptional(out, mProximity);
  out << mDisplayMode << mSymbol;
  s << mStreetAddress << mCity << mState << mCountry << mPostalCode;
  if (DataVersion(out) >= gcTwoMapIdsVersion) {
    mDestinationMapIds.Write(out);
    mShapingMapIds.Write(out);
  } else {
    // Versions 144 to 153 hold a single set of ids, so the shaping ids are stored only when the
    // destination ids are invalid.
    BestMapIds().Write(out);
  }
  WriteOptional(out, mElevation);
  WriteOptional(out, mDepth);
  mLinks.Write(out);
  WriteOptional(out, mTemperature);
  out << mModificationTime;
  s << mGeocacheData.IsKnown();
  if (mGeocacheData.IsKnown()) {
    mGeocacheData.Value().Write(out);
  } else if (HasPlaceholders(out)) {
    // With these header versions a reader expects a whole geocache record even after a false flag.
    // Without it, the bytes of the thumbnail would be taken for that record and every later field
    // would be misplaced.
    GeocacheData_t().Write(out);
  }
  mThumbnail.Write(out);
  WriteOptional(out, mSamples);
  out << mExpirationTime;
  s << mCategoryBits;
  // A list that is too long throws at this point, with the fields above already in the stream.
  s << Count32(mContactInfos.size());
  for (ContactInfo_t const& info : mContactInfos) info.Write(out);
  if (Stores(out, gcCreationTime)) out << mCreationTime;
  if (Stores(out, gcPhotoAndVideo)) {
    WriteWorkspaceFilePath(mPhotoPath, out);
    s << mVideoPath;
  }
  if (Stores(out, gcExtraText)) {
    // The same form as WriteOptional: the flag, then the text or, for old header versions, a
    // placeholder.
    s << mExtraText.IsKnown();
    if (mExtraText.IsKnown()) {
      s << mExtraText.Value();
    } else if (HasPlaceholders(out)) {
      s << std::wstring();
    }
  }
  // The adventure metadata of these versions now travels in the extension set.
  if (Stores(out, gcAdventureMetadata)) doc::OutputUnknownOptional(out);
  if (Stores(out, gcUserCategories)) {
    s << Count32(mUserCategories.size());
    for (std::wstring const& category : mUserCategories) s << category;
  }
  if (Stores(out, gcExtensions)) mExtensions.Write(out);
}

void Waypoint_t::Read(doc::Input_t& in) {
  using namespace gdb_waypoint;
  // Checked before anything is consumed or the encoding is changed, so the exception leaves both
  // the stream and the waypoint as they were.
  if (DataVersion(in) < gcFirstVersion) {
    BASE_THROW(doc::InvalidVersionException_t, DataVersion(in), gcFirstVersion,
               L"Waypoints of this form are stored from data version 1.44 on.");
  }
  bin::istream& s = in.Stream();
  s.encodingg(win::Utf8Encoding());
  if (!s.good()) return;
  // All fields go into this waypoint first; an early end of the data then costs nothing but f.
  Waypoint_t f;
  in >> f.mPosition;
  s >> f.mDescription;
  ReadOptional(in, f.mProximity);
  in >> f.mDisplayMode >> f.mSymbol;
  s >> f.mStreetAddress >> f.mCity >> f.mState >> f.mCountry >> f.mPostalCode;
  if (DataVersion(in) >= gcTwoMapIdsVersion) {
    f.mDestinationMapIds.Read(in);
    f.mShapingMapIds.Read(in);
  } else {
    // The single set of older versions carries no mark of its role, so it is assigned by its own
    // kind, by the same test as in the converting constructor.
    MapIds_t ids;
    ids.Read(in);
    (ids.IsValid() && ids.IsShapingPoint() ? f.mShapingMapIds : f.mDestinationMapIds) = ids;
  }
  ReadOptional(in, f.mElevation);
  ReadOptional(in, f.mDepth);
  f.mLinks.Read(in);
  ReadOptional(in, f.mTemperature);
  in >> f.mModificationTime;
  bool hasGeocache = false;
  s >> hasGeocache;
  // Old header versions carry the record even when the flag is false. It must then be read to
  // reach the thumbnail behind it, and is dropped.
  if (s.good() && (hasGeocache || HasPlaceholders(in))) {
    GeocacheData_t cache;
    cache.Read(in);
    if (hasGeocache && s.good()) f.mGeocacheData.Value(cache);
  }
  f.mThumbnail.Read(in);
  ReadOptional(in, f.mSamples);
  in >> f.mExpirationTime;
  s >> f.mCategoryBits;
  uint32_t count = 0;
  s >> count;
  // The count comes from the input, so the loop also ends at the first failed read; a damaged
  // count cannot keep it running past the end of the data. A contact is added only when it was
  // read whole.
  for (uint32_t i = 0; i < count && s.good(); ++i) {
    ContactInfo_t info;
    info.Read(in);
    if (s.good()) f.mContactInfos.push_back(info);
  }
  if (Stores(in, gcCreationTime)) in >> f.mCreationTime;
  if (Stores(in, gcPhotoAndVideo)) {
    f.mPhotoPath = ReadWorkspaceFilePath(in);
    s >> f.mVideoPath;
  }
  if (Stores(in, gcExtraText)) {
    bool hasText = false;
    s >> hasText;
    std::wstring text;
    if (s.good() && (hasText || HasPlaceholders(in))) s >> text;
    if (hasText && s.good()) f.mExtraText.Value(text);
  }
  // Metadata found in versions 174 to 187 is moved into the extension set, where Write stores it
  // from version 188 on.
  if (Stores(in, gcAdventureMetadata)) {
    bool hasMetadata = false;
    s >> hasMetadata;
    if (hasMetadata && s.good()) {
      auto metadata = std::make_shared<AdventureMetadata_t>();
      metadata->Read(in);
      if (s.good()) f.mExtensions.AddOrReplaceExtension(metadata, 0);
    }
  }
  // Read like the contacts: the stream state bounds the loop, whatever the count says.
  if (Stores(in, gcUserCategories)) {
    uint32_t categories = 0;
    s >> categories;
    for (uint32_t i = 0; i < categories && s.good(); ++i) {
      std::wstring category;
      s >> category;
      if (s.good()) f.mUserCategories.push_back(category);
    }
  }
  if (Stores(in, gcExtensions)) f.mExtensions.Read(in);
  // Data versions below 158 store no creation time, and later ones may store an unknown one; the
  // modification time stands in for both. It has to happen before the commit, which hands f over.
  if (!f.mCreationTime.IsKnown()) f.mCreationTime = f.mModificationTime;
  CommitIfGood(in, *this, std::move(f));
}

}  // namespace gdb
