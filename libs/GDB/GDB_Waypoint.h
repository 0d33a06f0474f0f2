// The waypoint: a named position (the name is its key, WaypointId_t) with its address,
// contact data, photo or video, geocache data, the map feature it was taken from, user
// categories and extension records.
//
// Setters that change the content named below stamp the modification time (and the
// creation time while it is unset). The stack state and stack id belong to the database's
// placement of the waypoint: a copy takes them, an assignment leaves the target's own.
//
// Stream form (data versions 144 on; texts UTF-8 with a NUL; an optional is a presence
// byte and the value, with a placeholder after an absent one in documents of header
// version 101 or lower):
//   position; description; proximity (optional double); display mode; symbol; street
//   address, city, state, country, postal code; map ids (from 154 the destination then the
//   shaping ids, before that one set: the destination ids when valid, else the shaping
//   ids); elevation, depth (optional doubles); links; temperature (optional double);
//   modification time (optional time); geocache data (flag; data); thumbnail; samples
//   (optional i32); expiration time (optional time); category bits (u16); u32 count and
//   the contact infos; from 158 the creation time; from 160 the photo path (relative to
//   the workspace) and the video path; from 161 the extra text (optional text); from 174
//   to 187 the adventure metadata (flag and payload; always written absent); from 184 a
//   u32 count and the user categories; from 188 the extension set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GDB_ContactInfo.h"
#include "GDB_DisplayMode.h"
#include "GDB_Extensions.h"
#include "GDB_GeocacheData.h"
#include "GDB_Links.h"
#include "GDB_MapIds.h"
#include "GDB_Symbol.h"
#include "GDB_Thumbnail.h"
#include "GEO_Position.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

struct Waypoint100to143_t;
struct WaypointId100to143_t;

class Waypoint_t : public glo::RefCounter_t {
 public:
  using ContactInfos_t = std::vector<ContactInfo_t>;
  using UserCategories_t = std::vector<std::wstring>;

  enum StackState_t : uint32_t { eNotInStack = 0, eStackTop = 1, eStackChild = 2 };

  Waypoint_t() = default;
  explicit Waypoint_t(geo::Position_t const& position) : mPosition(position) {}
  // The description loses its trailing blanks.
  Waypoint_t(geo::Position_t const& position, std::wstring const& description,
             glo::Optional_t<double> const& proximity, DisplayMode_t displayMode, Symbol_t symbol);
  // Converts a waypoint of the older record files. Its one time becomes the creation and
  // the modification time, its altitude the elevation; an empty street address, city or
  // country takes the older record's second address, second city or the key's country.
  // The key's map feature ids become the shaping ids of a shaping point, else the
  // destination ids. Geocache data is converted with logs of its own; photo and video
  // paths, extra text, user categories, extensions and stack data start empty.
  Waypoint_t(WaypointId100to143_t const& oldKey, Waypoint100to143_t const& oldWaypoint);
  // Copies every field, the stack state and stack id included.
  Waypoint_t(Waypoint_t const& other);
  // Copies every field except the stack state and stack id, which stay this waypoint's.
  Waypoint_t& operator=(Waypoint_t const& other);
  ~Waypoint_t() override;

  geo::Position_t const& Position() const { return mPosition; }
  void Position(geo::Position_t const& position) { mPosition = position; }
  std::wstring const& Description() const { return mDescription; }
  // Removes trailing blanks (U+0020) and stamps the time.
  void Description(std::wstring const& text);
  glo::Optional_t<double> const& Proximity() const { return mProximity; }
  void Proximity(glo::Optional_t<double> const& metres) { mProximity = metres; }
  DisplayMode_t DisplayMode() const { return mDisplayMode; }
  void DisplayMode(DisplayMode_t mode) { mDisplayMode = mode; }
  gdb::Symbol_t Symbol() const { return mSymbol; }
  void Symbol(gdb::Symbol_t symbol) { mSymbol = symbol; }
  glo::Optional_t<double> const& Temperature() const { return mTemperature; }
  void Temperature(glo::Optional_t<double> const& celsius) { mTemperature = celsius; }
  glo::Optional_t<glo::Time_t> const& CreationTime() const { return mCreationTime; }
  void CreationTime(glo::Optional_t<glo::Time_t> const& time) { mCreationTime = time; }
  glo::Optional_t<glo::Time_t> const& ModificationTime() const { return mModificationTime; }
  void ModificationTime(glo::Optional_t<glo::Time_t> const& time) { mModificationTime = time; }
  std::wstring const& City() const { return mCity; }
  void City(std::wstring const& text) { mCity = text; }
  std::wstring const& State() const { return mState; }
  void State(std::wstring const& text) { mState = text; }
  glo::Optional_t<double> const& Elevation() const { return mElevation; }
  void Elevation(glo::Optional_t<double> const& metres) { mElevation = metres; }
  glo::Optional_t<double> const& Depth() const { return mDepth; }
  void Depth(glo::Optional_t<double> const& metres) { mDepth = metres; }
  std::wstring const& StreetAddress() const { return mStreetAddress; }
  void StreetAddress(std::wstring const& text) { mStreetAddress = text; }
  uint16_t CategoryBits() const { return mCategoryBits; }
  void CategoryBits(uint16_t bits) { mCategoryBits = bits; }
  std::wstring const& Country() const { return mCountry; }
  void Country(std::wstring const& text) { mCountry = text; }
  std::wstring const& PostalCode() const { return mPostalCode; }
  void PostalCode(std::wstring const& text) { mPostalCode = text; }
  glo::Optional_t<int> const& Samples() const { return mSamples; }
  void Samples(glo::Optional_t<int> const& count) { mSamples = count; }
  glo::Optional_t<glo::Time_t> const& ExpirationTime() const { return mExpirationTime; }
  void ExpirationTime(glo::Optional_t<glo::Time_t> const& time) { mExpirationTime = time; }
  std::wstring const& PhotoPath() const { return mPhotoPath; }
  void PhotoPath(std::wstring const& path) { mPhotoPath = path; }
  std::wstring const& VideoPath() const { return mVideoPath; }
  void VideoPath(std::wstring const& path) { mVideoPath = path; }
  glo::Optional_t<std::wstring> const& ExtraText() const { return mExtraText; }
  void ExtraText(glo::Optional_t<std::wstring> const& text) { mExtraText = text; }
  Extensions_t const& Extensions() const { return mExtensions; }
  Extensions_t& Extensions() { return mExtensions; }

  // Links (stamping the time): replace the list; append every given link, duplicates
  // included; remove, for each given link, the first equal one; replace the first link
  // equal to `oldLink` in place.
  Links_t const& Links() const { return mLinks; }
  void Links(Links_t const& links);
  void AddLinks(Links_t const& links);
  void RemoveLinks(Links_t const& links);
  void ReplaceLink(std::wstring const& oldLink, std::wstring const& newLink);

  // Contact infos (stamping the time): append all; remove, for each given entry, the
  // first entry that Equals it; replace the list.
  ContactInfos_t const& ContactInfos() const { return mContactInfos; }
  void AddContactInfos(ContactInfos_t const& infos);
  void RemoveContactInfos(ContactInfos_t const& infos);
  void ContactInfos(ContactInfos_t const& infos);

  // The free category names; the setter stamps the time.
  UserCategories_t const& UserCategories() const { return mUserCategories; }
  void UserCategories(UserCategories_t const& categories);
  // The names of the user categories whose bits are set, in bit order.
  std::vector<std::wstring> CategoryNames() const;

  glo::Optional_t<GeocacheData_t> const& GeocacheData() const { return mGeocacheData; }
  // Stores the given data. The side file of the present data is not deleted: a stored
  // or undo record may name it, and the database deletes it once none does.
  void GeocacheData(glo::Optional_t<GeocacheData_t> const& data);
  gdb::Thumbnail_t const& Thumbnail() const { return mThumbnail; }
  // Takes the given thumbnail; the side file of the present one is left as above.
  void Thumbnail(gdb::Thumbnail_t const& thumbnail);

  // Map ids (the setters stamp the time). The best ids are the destination ids when they
  // are valid, else the shaping ids; the single-field getters read the best ids and the
  // single-field setters change the destination ids.
  MapIds_t const& DestinationMapIds() const { return mDestinationMapIds; }
  void DestinationMapIds(MapIds_t const& ids);
  MapIds_t const& ShapingMapIds() const { return mShapingMapIds; }
  void ShapingMapIds(MapIds_t const& ids);
  MapIds_t const& BestMapIds() const;
  uint32_t MapId() const { return BestMapIds().MapId(); }
  void MapId(uint32_t id);
  uint32_t FeatureId() const { return BestMapIds().FeatureId(); }
  void FeatureId(uint32_t id);
  uint32_t LinkId() const { return BestMapIds().LinkId(); }
  void LinkId(uint32_t id);
  gdb::ExtFeatureId_t const& ExtFeatureId() const { return BestMapIds().ExtFeatureId(); }
  void ExtFeatureId(gdb::ExtFeatureId_t const& id);
  uint16_t FeatureClass() const { return BestMapIds().FeatureClass(); }
  void FeatureClass(uint16_t featureClass);
  uint8_t FeatureSubClass() const { return BestMapIds().FeatureSubClass(); }
  void FeatureSubClass(uint8_t subClass);

  // Stack placement, kept for the database.
  StackState_t StackState() const { return mStackState; }
  glo::Optional_t<unsigned> const& StackId() const { return mStackId; }
  void MakeStackTop(unsigned id);
  void MakeStackChild(unsigned id);
  void ClearStackInfo();
  bool IsStackTop() const { return mStackState == eStackTop; }
  bool IsStackChild() const { return mStackState == eStackChild; }

  // Sets the modification time to now, and the creation time too while it is unset.
  void UpdateTimeStamp();

  // Photo handling.
  // A photo path that names an existing file with an image extension.
  bool HasPhoto() const;
  // Takes a different, existing image file as the photo and remakes the thumbnail.
  void ResetPhotoImage(std::wstring const& path);
  // Remakes the thumbnail from the photo (or from the thumbnail's own photo path when
  // there is no photo path), leaving the old side file as Thumbnail(...) does; empty when
  // no file is there.
  void RefreshThumbnail();
  // A photo that is no longer where the path says is looked for, by its file name, in the
  // workspace's photo folder; true when it was found and taken.
  bool FixPhotoPath();
  // Deletes the photo (only a file inside the workspace, errors ignored) and the side
  // files of the thumbnail and of the geocache data.
  void CleanupFilesOnDisk();
  // Makes this copy own its side files (thumbnail and geocache logs).
  void Duplicate();

  // Appends the description, the links, the user categories and, with geocache data, its
  // name, placed-by text and the short and long descriptions, with no separators.
  void SearchStr(std::wstring& text) const;

  // Every compared field equal (elevations within 1 m); times, geocache data, thumbnail,
  // photo and video paths, extra text, stack data and extensions are not compared.
  bool Equals(Waypoint_t const& other) const;
  // The same waypoint from two sources: see the rules in the source.
  bool FuzzyEquals(Waypoint_t const& other) const;
  // Latitude and longitude each within 325 semicircles.
  bool PositionFuzzyEquals(Waypoint_t const& other) const;

  // Below data version 144 reading throws doc::InvalidVersionException_t and writing is a
  // failed assertion. A damaged record (out-of-range values included) fails the stream and
  // leaves this waypoint unchanged. Writing throws base::except::OutOfRange_t for a count
  // beyond 32 bits or a time outside the signed 32-bit range.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  geo::Position_t mPosition;
  std::wstring mDescription;
  glo::Optional_t<double> mProximity;
  DisplayMode_t mDisplayMode = gcSymbolAndName;
  gdb::Symbol_t mSymbol = gcNewWaypointSymbol;
  glo::Optional_t<double> mTemperature;
  glo::Optional_t<glo::Time_t> mCreationTime;
  glo::Optional_t<glo::Time_t> mModificationTime;
  std::wstring mCity;
  std::wstring mState;
  glo::Optional_t<double> mElevation;
  glo::Optional_t<double> mDepth;
  std::wstring mStreetAddress;
  Links_t mLinks;
  uint16_t mCategoryBits = 0;
  ContactInfos_t mContactInfos;
  std::wstring mCountry;
  std::wstring mPostalCode;
  gdb::Thumbnail_t mThumbnail;
  glo::Optional_t<GeocacheData_t> mGeocacheData;
  glo::Optional_t<int> mSamples;
  glo::Optional_t<glo::Time_t> mExpirationTime;
  MapIds_t mDestinationMapIds;
  MapIds_t mShapingMapIds;
  StackState_t mStackState = eNotInStack;
  glo::Optional_t<unsigned> mStackId;
  std::wstring mPhotoPath;
  std::wstring mVideoPath;
  glo::Optional_t<std::wstring> mExtraText;
  UserCategories_t mUserCategories;
  Extensions_t mExtensions;
};

}  // namespace gdb
