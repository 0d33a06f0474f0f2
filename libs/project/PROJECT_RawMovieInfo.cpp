/*
 * Keeps the record of one movie clip and relates movie time to the points of its GPS track. A
 * record is made from a movie file or read from a property list, and serialize writes it back.
 * Date, duration, hash, thumbnail and tracks are worked out on first request and then kept. The
 * time mapping loads the track through track(), which also settles a missing time offset, and
 * converts with that offset and recordedRate. mPropertyLock is not recursive, so a method releases
 * it before calling another that takes it; mThumbnailLock is recursive, because thumbnail calls
 * createThumbnail while holding it.
 */
#include "PROJECT_RawMovieInfo.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "AV_Asset.h"
#include "AV_MediaError.h"
#include "BASE_FileManager.h"
#include "BASE_String.h"
#include "BASE_TaskPool.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FND_RegularFile.h"
#include "KAV_AssetAdditions.h"
#include "KAV_MediaDescriptions.h"
#include "KAV_TrackOffset.h"
#include "KAV_VideoInfo.h"
#include "MPL_TimeZone.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_BackgroundResult.h"
#include "PROJECT_PlistFields.h"
#include "PROJECT_TrackLogReader.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_Guid.h"
#include "WIN_Md5.h"
#include "WIN_SystemInfo.h"

namespace project_raw_movie_info {

constexpr int32_t kNanoseconds = 1000000000;

std::string Narrow(const std::wstring& text) { return base::string::StringWithWString(text); }
std::wstring Wide(const std::string& text) { return base::string::WStringWithNSString(text); }

using project_plist_fields::BoolAt;
using project_plist_fields::IntegerAt;
using project_plist_fields::NumberAt;
using project_plist_fields::StringAt;

// {"MovieTimeValue", "MovieTimeScale"}; zero when missing or not a usable time.
av::Time_t TimeAt(const fnd::PlistDictionary_t& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end()) return av::gcTimeZero;
  const fnd::PlistDictionary_t* time = it->second.GetDictionary();
  if (!time) return av::gcTimeZero;
  const std::optional<int64_t> value = IntegerAt(*time, "MovieTimeValue");
  const std::optional<int64_t> scale = IntegerAt(*time, "MovieTimeScale");
  // The scale divides the value, so it must be positive, and it must fit 32 bits for the cast
  // below. Value 90000 with scale 30000 is 3 seconds; with scale 0 the result is the zero time.
  if (!value || !scale || *scale <= 0 || *scale > INT32_MAX) return av::gcTimeZero;
  return av::Time_t::Make(*value, static_cast<int32_t>(*scale));
}

fnd::PlistValue_t TimeValue(av::Time_t time) {
  fnd::PlistDictionary_t d;
  d["MovieTimeValue"] = fnd::PlistValue_t::Integer(time.value);
  d["MovieTimeScale"] = fnd::PlistValue_t::Integer(time.timescale);
  return fnd::PlistValue_t::Dictionary(std::move(d));
}

bool IsZero(av::Time_t time) { return av::Compare(time, av::gcTimeZero) == 0; }

av::Time_t ToNanoseconds(av::Time_t time) {
  return av::ConvertScale(time, kNanoseconds, av::RoundingMethod_t::quickTime);
}

// The first instant of 1990 in the user's calendar and zone.
double StartOf1990() {
  struct tm fields {};
  // tm_year counts from 1900, and the -1 below leaves it to mktime to find out whether summer time
  // was in force.
  fields.tm_year = 90;
  fields.tm_mon = 0;
  fields.tm_mday = 1;
  fields.tm_isdst = -1;
  return static_cast<double>(mktime(&fields));
}

// A regular file, not reached through a symbolic link at its last component.
bool IsPlainFile(const std::wstring& path) {
  base::file::platform::ItemInfo_t info;
  return base::file::platform::Stat(base::file::platform::SystemPath(path), false, info) && info.isRegular;
}

std::string TrackRotationToken() {
  // Made on first use and then the same for the life of the process, so the rotations of all clips
  // are reported with one token.
  static const std::string token = base::system::CreateStringGUID();
  return token;
}

std::wstring Localized(const char* key) {
  return Wide(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

}  // namespace project_raw_movie_info

namespace prmi = project_raw_movie_info;

// hash digests this text, so changing its layout changes the fingerprint worked out for the same
// movie. The zone reads +0000 because gmtime_r breaks the time down in UTC.
std::wstring DateDescription(double secondsSince1970) {
  // A date read from a record can be any number: it is described within the years a
  // four-digit year can show (1000-01-01 to 9999-12-31), and a value that is no number as
  // the start of 1970.
  constexpr double kFirst = -30610224000.0;
  constexpr double kLast = 253402300799.0;
  // NaN is tested first because every comparison with it is false: std::clamp would hand it
  // through, and casting it to time_t is undefined.
  const double seconds = std::isnan(secondsSince1970) ? 0.0 : std::clamp(secondsSince1970, kFirst, kLast);
  // Rounding down keeps a time before 1970 in the second that holds it: -0.5 becomes -1, shown as
  // 23:59:59 on 31 December 1969, where the cast alone would give 0.
  const time_t t = static_cast<time_t>(std::floor(seconds));
  struct tm utc {};
  gmtime_r(&t, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return prmi::Wide(text);
}

MovieInfo::~MovieInfo() = default;

RawMovieInfo::RawMovieInfo() = default;
RawMovieInfo::~RawMovieInfo() = default;

// ---- Creation and storage ----

std::shared_ptr<RawMovieInfo> RawMovieInfo::initWithMovieFile(const std::wstring& path) {
  // Only an empty path gives no record. A movie that cannot be opened still gets one, with
  // mMovieExists telling whether the file is there.
  if (path.empty()) return nullptr;
  auto info = std::make_shared<RawMovieInfo>();
  // The id is also the name of the clip's folder, and it is not written into the record:
  // readDictionary takes it back from the folder's path.
  info->mUniqueId = prmi::Wide(win::CreateGUID()) + L".localized";
  const std::wstring moviePath = app::StandardizePath(path);
  info->mMovieBasePath = app::DeletingLastPathComponent(moviePath);
  info->mMovieFileName = app::LastPathComponent(moviePath);
  info->mOriginalMovieFileName = info->mMovieFileName;
  const std::wstring library = app::LibraryPath();
  if (info->isInLibrary()) {
    const std::wstring normalLibrary = win::NormalizePath(library);
    const std::wstring normalMovie = win::NormalizePath(info->moviePath());
    // A movie in the library is kept by its path below the library, with an empty base folder. The
    // base is cleared only after moviePath has used it, and the minimum keeps substr from throwing
    // should the library's path be the longer one.
    info->mMovieFileName = normalMovie.substr(std::min(normalLibrary.size(), normalMovie.size()));
    info->mMovieBasePath.clear();
  }
  std::wstring name = info->mMovieFileName;
  const std::wstring extension = app::PathExtension(name);
  // The one extra character is the dot: "ride.mp4" has 8 characters, less 3 for the extension and
  // 1 for the dot leaves "ride".
  if (!extension.empty()) name.resize(name.size() - extension.size() - 1);
  info->mName = name;
  info->mInfoPath = app::AppRawMovieInfosPath() + info->mUniqueId + L"/movie.plist";
  info->mIsNew = true;
  info->mCheckForBadFrame = true;
  // 30 stands until the movie yields a positive rate.
  info->mPlaybackFrameRate = 30;
  const std::shared_ptr<av::Asset_t> movie = info->movie();
  const double rate = app::FrameRate(movie.get());
  if (rate > 0) info->mPlaybackFrameRate = rate;
  const glo::Optional_t<kav::VideoInfo_t> camera = kav::GetVideoInfo(moviePath);
  // Without camera data both rates are equal, so recordedRate gives 1 and movie seconds count as
  // track seconds.
  info->mRecordedFrameRate = camera.IsKnown() ? camera.Value().recordedFrameRate : info->mPlaybackFrameRate;
  info->mMovieExists = win::FileExists(moviePath) && !win::DirectoryExists(moviePath);
  return info;
}

std::shared_ptr<RawMovieInfo> RawMovieInfo::initWithInfoFile(const std::wstring& path) {
  std::string error;
  const std::optional<fnd::PlistValue_t> value =
      fnd::ReadPropertyListFile(base::file::platform::SystemPath(path), &error);
  if (!value) {
    win::Log(L"Failed to read the clip record " + path + L": " + prmi::Wide(error));
    return nullptr;
  }
  const fnd::PlistDictionary_t* dictionary = value->GetDictionary();
  if (!dictionary) return nullptr;
  auto info = std::make_shared<RawMovieInfo>();
  // The path must be set before readDictionary, which derives the clip's folder and id from it.
  info->mInfoPath = path;
  if (!info->readDictionary(*dictionary)) return nullptr;
  return info;
}

std::shared_ptr<RawMovieInfo> RawMovieInfo::initWithInfoBytes(const std::string& bytes, const std::wstring& path) {
  const std::optional<fnd::PlistValue_t> value = fnd::ParsePropertyList(bytes);
  if (!value || !value->GetDictionary()) return nullptr;
  return initWithInfoDictionary(*value->GetDictionary(), path);
}

std::shared_ptr<RawMovieInfo> RawMovieInfo::initWithInfoDictionary(const fnd::PlistDictionary_t& dictionary,
                                                                   const std::wstring& path) {
  auto info = std::make_shared<RawMovieInfo>();
  info->mInfoPath = path;
  if (!info->readDictionary(dictionary)) return nullptr;
  return info;
}

// A missing or empty name is the only thing that rejects a record; other unusable fields are
// passed over or get a default. The members are written without mPropertyLock, which holds because
// the callers here pass a new object that no other thread has yet.
bool RawMovieInfo::readDictionary(const fnd::PlistDictionary_t& d) {
  const std::wstring folder = clipFolder();
  mUniqueId = app::LastPathComponent(folder);
  if (auto version = prmi::IntegerAt(d, "RawMovieAppVersion")) mRawMovieAppVersion = *version;
  const std::string* name = prmi::StringAt(d, cMovieNameKey);
  if (!name || name->empty()) return false;
  mName = prmi::Wide(*name);
  const std::wstring context = L"clip record " + mInfoPath;
  if (const std::string* base = prmi::StringAt(d, "MovieBasePath")) {
    const std::wstring basePath = prmi::Wide(*base);
    if (!basePath.empty() && basePath[0] != L'/') {
      // With the folder ignored, mMovieBasePath stays empty and moviePath looks for the file in
      // the library.
      win::Log(L"WARNING: " + context + L": ignored the movie folder \"" + basePath + L"\", which is no absolute path");
    } else if (!basePath.empty()) {
      // The folder is saved without its closing "/" and kept, as an imported movie's
      // folder is, with one: a record read and saved again describes the same clip.
      std::wstring folder = basePath;
      while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
      // The library's own folder is left out, so that the empty base marks the movie as lying in
      // the library. Otherwise "/media/cam//" ends up as "/media/cam/", and the root stays "/".
      if (folder != app::LibraryPath()) mMovieBasePath = folder == L"/" ? folder : folder + L'/';
    }
  }
  if (const std::string* s = prmi::StringAt(d, "MovieFilename")) mMovieFileName = prmi::Wide(*s);
  if (const std::string* s = prmi::StringAt(d, "OriginalMovieFilename")) mOriginalMovieFileName = prmi::Wide(*s);
  const std::string* gps = prmi::StringAt(d, "GpsFilePath");
  // The GPX key is only a fallback; a record that has both keys is read by the first.
  if (!gps) gps = prmi::StringAt(d, "GpxFilePath");
  std::wstring plain;
  if (gps && app::PlainFileName(prmi::Wide(*gps), plain, context)) mGpsFileUrl = app::JoinPath(folder, plain);
  if (const std::string* s = prmi::StringAt(d, "KavoGpxFilePath")) {
    if (app::PlainFileName(prmi::Wide(*s), plain, context)) mKavoGpxFileUrl = app::JoinPath(folder, plain);
  }
  if (const std::string* s = prmi::StringAt(d, "KavoFitFilePath")) {
    const std::wstring fitFolder = app::AppFITPath();
    // The path kept is the one checked: a name whose separators the folder test reads
    // otherwise than the path's normal form (a "\\" beside "..") cannot slip out.
    const std::wstring fitPath = app::StandardizePath(app::JoinPath(fitFolder, prmi::Wide(*s)));
    // Unlike the logs above, the FIT file may lie in a subfolder, so the whole path is tested and
    // not just a name. An empty name would mean the folder itself, and an absolute one does not
    // fit a field that holds a path relative to the folder.
    if (!s->empty() && (*s)[0] != '/' && win::IsPathWithinFolder(fitPath, fitFolder)) {
      mKavoFitFileUrl = fitPath;
    } else {
      win::Log(L"WARNING: " + context + L": refused the FIT file \"" + prmi::Wide(*s) +
               L"\", which lies outside the FIT folder");
    }
  }
  bool integer = false;
  // The kind of number is remembered, so that an offset read as an integer is also written back as
  // one.
  if (auto offset = prmi::NumberAt(d, "TrackTimeOffset", &integer)) {
    mTrackTimeOffset = offset;
    mTrackTimeOffsetIsInteger = integer;
  }
  if (const bool* b = prmi::BoolAt(d, "IsNew")) mIsNew = *b;
  {
    auto it = d.find("CreationDate");
    // A date that is not finite is left unset, and movieCreationDate then looks for one in the
    // movie.
    if (it != d.end() && it->second.GetDate() && std::isfinite(it->second.GetDate()->secondsSince1970)) {
      mMovieCreationDate = it->second.GetDate()->secondsSince1970;
    }
  }
  // A missing duration reads as zero, which movieDuration takes as not yet known and replaces with
  // the movie's own.
  mMovieDuration = prmi::TimeAt(d, "MovieDuration");
  mCheckForBadFrame = true;
  if (const bool* b = prmi::BoolAt(d, "CheckForBadFrames")) mCheckForBadFrame = *b;
  mBadFramesDuration = prmi::TimeAt(d, "BadFramesDuration");
  mRecordedFrameRate = prmi::NumberAt(d, "RecordedFrameRate").value_or(30);
  mPlaybackFrameRate = prmi::NumberAt(d, "PlaybackFrameRate").value_or(30);
  if (const bool* b = prmi::BoolAt(d, "MovieIsRotated")) mMovieRotated = *b;
  if (const bool* b = prmi::BoolAt(d, "TrackIsRotated")) mTrackRotated = *b;
  // One status call: FileExists is false for a folder (a library of thousands of clips is
  // read at every start).
  mMovieExists = win::FileExists(moviePath());
  if (const std::string* s = prmi::StringAt(d, "Hash")) mHash = prmi::Wide(*s);
  return true;
}

fnd::PlistDictionary_t RawMovieInfo::serializableDictionary() {
  using fnd::PlistValue_t;
  fnd::PlistDictionary_t d;
  // The version written is that of the current format, not the one the record was read with.
  d["RawMovieAppVersion"] = PlistValue_t::Integer(cRawMovieAppVersion);
  d[cMovieNameKey] = PlistValue_t::String(prmi::Narrow(name()));
  d[cMovieTypeKey] = PlistValue_t::String(cMovieTypeRawMovie);
  const std::wstring base = movieBasePath();
  if (!base.empty() && !isInLibrary()) {
    std::wstring basePath = base;
    while (basePath.size() > 1 && basePath.back() == L'/') basePath.pop_back();
    if (basePath != app::LibraryPath()) d["MovieBasePath"] = PlistValue_t::String(prmi::Narrow(basePath));
  }
  if (const std::wstring s = movieFileName(); !s.empty()) d["MovieFilename"] = PlistValue_t::String(prmi::Narrow(s));
  if (const std::wstring s = originalMovieFileName(); !s.empty()) {
    d["OriginalMovieFilename"] = PlistValue_t::String(prmi::Narrow(s));
  }
  if (const std::wstring gps = gpsFileUrl(); !gps.empty()) {
    const std::string last = prmi::Narrow(app::LastPathComponent(gps));
    d["GpsFilePath"] = PlistValue_t::String(last);
    if (app::PathExtension(gps) == L"gpx") d["GpxFilePath"] = PlistValue_t::String(last);
  }
  if (const std::wstring kavo = kavoGpxFileUrl(); !kavo.empty()) {
    d["KavoGpxFilePath"] = PlistValue_t::String(prmi::Narrow(app::LastPathComponent(kavo)));
  }
  if (const std::wstring fit = kavoFitFileUrl(); !fit.empty()) {
    // Both paths in their normal form: a FIT file read from a record file is kept in it,
    // while the FIT folder's path may hold an empty component that the environment gave it.
    const std::wstring normalFit = app::StandardizePath(fit);
    std::wstring prefix = app::AppFITPath();
    if (!prefix.empty()) prefix = app::StandardizePath(prefix);
    if (!prefix.empty() && prefix.back() != L'/') prefix.push_back(L'/');
    // The closing slash on the prefix keeps out a folder whose name merely begins alike: with the
    // prefix "/d/FIT/" the file "/d/FIT/a/r.fit" is saved as "a/r.fit", while "/d/FIT2/r.fit" does
    // not match. Asking for a longer path makes sure that some name is left to save.
    if (normalFit.size() > prefix.size() && normalFit.compare(0, prefix.size(), prefix) == 0) {
      d["KavoFitFilePath"] = PlistValue_t::String(prmi::Narrow(normalFit.substr(prefix.size())));
    } else {
      win::Log(L"failed to serialize invalid fit file URL: " + fit);
    }
  }
  {
    // The lock is held for this block only. The getters called below take it themselves, and a
    // thread that locks a std::mutex twice can hang.
    std::lock_guard<std::mutex> guard(mPropertyLock);
    if (mTrackTimeOffset) {
      d["TrackTimeOffset"] = mTrackTimeOffsetIsInteger ? PlistValue_t::Integer(static_cast<int64_t>(*mTrackTimeOffset))
                                                       : PlistValue_t::Real(*mTrackTimeOffset);
    }
  }
  d["IsNew"] = PlistValue_t::Boolean(mIsNew);
  // This getter, like hash and movieDuration below, works out a value that is still missing, so
  // the first save of a clip may have to open the movie.
  if (auto date = movieCreationDate()) d["CreationDate"] = PlistValue_t::Date(fnd::PlistDate_t{*date});
  if (auto fingerprint = hash()) d["Hash"] = PlistValue_t::String(prmi::Narrow(*fingerprint));
  d["MovieDuration"] = prmi::TimeValue(movieDuration());
  d["BadFramesDuration"] = prmi::TimeValue(badFramesDuration());
  d["CheckForBadFrames"] = PlistValue_t::Boolean(mCheckForBadFrame);
  d["RecordedFrameRate"] = PlistValue_t::Real(mRecordedFrameRate);
  d["PlaybackFrameRate"] = PlistValue_t::Real(mPlaybackFrameRate);
  d["MovieIsRotated"] = PlistValue_t::Boolean(mMovieRotated);
  d["TrackIsRotated"] = PlistValue_t::Boolean(mTrackRotated);
  return d;
}

bool RawMovieInfo::serialize() {
  const fnd::PlistValue_t value = fnd::PlistValue_t::Dictionary(serializableDictionary());
  const std::wstring path = infoPath();
  std::string error;
  // Writes a temporary file beside the record and renames it over the old one, making
  // the clip folder first when needed.
  if (!fnd::WritePropertyListFile(base::file::platform::SystemPath(path), value, fnd::PlistFormat_t::kXml, &error)) {
    win::Log(L"Failed to save the clip record " + path + L": " + prmi::Wide(error));
    return false;
  }
  // Reached only once the record is written, so a failed save leaves the folder's shown name
  // alone. Whatever comes of the renaming, the save counts as done.
  app::UpdateFolderDisplayName(clipFolder(), name());
  return true;
}

fnd::PlistDictionary_t RawMovieInfo::rawMovieAsDictionary() {
  using fnd::PlistValue_t;
  fnd::PlistDictionary_t d;
  cg::Size_t size;
  if (const std::shared_ptr<av::Asset_t> asset = movie()) {
    if (const av::AssetTrack_t* video = kav::FirstTrackOfMediaType(*asset, av::MediaType_t::video)) {
      size = video->naturalSize;
    }
  }
  d["frameSize"] = PlistValue_t::Dictionary(kav::DictionaryWithCGSize(size));
  const std::wstring info = infoPath();
  // The record is taken from the disk and not from this object, so changes not yet saved do not
  // show here. It goes in under a key made of the clip folder's name, and is left out when it
  // cannot be read.
  if (auto file = fnd::ReadPropertyListFile(base::file::platform::SystemPath(info)); file && file->GetDictionary()) {
    const std::wstring folder = app::DeletingLastPathComponent(info);
    const std::wstring folderName = folder.empty() ? std::wstring() : app::LastPathComponent(folder);
    d[prmi::Narrow(folderName + L" - plist")] = *file;
  }
  const glo::Optional_t<kav::VideoInfo_t> camera = kav::GetVideoInfo(moviePath());
  if (camera.IsKnown()) {
    const kav::VideoInfo_t& v = camera.Value();
    d["cameraName"] = PlistValue_t::String(prmi::Narrow(v.cameraName));
    d["videoMode"] = PlistValue_t::String(prmi::Narrow(v.videoMode));
    d["videoWidth"] = PlistValue_t::Integer(v.videoWidth);
    d["videoHeight"] = PlistValue_t::Integer(v.videoHeight);
    d["recordedFrameRate"] = PlistValue_t::Real(v.recordedFrameRate);
    if (v.deviceIdentifier.IsKnown()) d["deviceID"] = PlistValue_t::String(prmi::Narrow(v.deviceIdentifier.Value()));
    if (v.clipIdentifier.IsKnown()) d["clipID"] = PlistValue_t::String(prmi::Narrow(v.clipIdentifier.Value()));
    if (v.clipSequenceNumber.IsKnown()) d["clipSequenceNum"] = PlistValue_t::Integer(v.clipSequenceNumber.Value());
  }
  return d;
}

// ---- Background work ----

void RawMovieInfo::initWithMovieFileAsync(const std::wstring& moviePath,
                                          std::function<void(std::shared_ptr<RawMovieInfo>)> done) {
  // The path is captured by value because the caller's string may be gone by the time the work
  // runs.
  project_background_result::MakeInBackground<std::shared_ptr<RawMovieInfo>>(
      [moviePath]() { return initWithMovieFile(moviePath); }, std::move(done),
      L"Failed to make the clip record of a movie: ");
}

void RawMovieInfo::thumbnailAsync(std::function<void(std::shared_ptr<const cg::Image_t>)> done) {
  // The captured pointer keeps the clip alive until its thumbnail is made. shared_from_this needs
  // the clip to be owned by a shared pointer already.
  std::shared_ptr<RawMovieInfo> self = shared_from_this();
  project_background_result::MakeInBackground<std::shared_ptr<const cg::Image_t>>(
      [self]() { return self->thumbnail(); }, std::move(done), L"Failed to make a clip thumbnail: ");
}

// ---- Identity ----

std::optional<std::wstring> RawMovieInfo::hash() {
  {
    // The lock is let go before the size and date are fetched, since moviePath and
    // movieCreationDate take it too. Two threads may therefore both work out the fingerprint; the
    // later one's is kept.
    std::lock_guard<std::mutex> guard(mPropertyLock);
    if (mHash) return mHash;
  }
  const std::wstring sizeText = std::to_wstring(win::FileSize(moviePath()));
  const std::optional<double> date = movieCreationDate();
  // Nothing is stored here, so a later call tries again once the movie can be opened.
  if (!date) return std::nullopt;
  // The digest covers a text such as "1048576 2020-05-01 10:00:00 +0000", the file's size and
  // date, and not the movie's content. That keeps it quick for large files, but two movies of
  // equal size and date share a fingerprint.
  std::istringstream bytes(prmi::Narrow(sizeText + L" " + DateDescription(*date)));
  const std::wstring fingerprint = win::CreateMD5Sum(bytes);
  std::lock_guard<std::mutex> guard(mPropertyLock);
  mHash = fingerprint;
  return mHash;
}

bool RawMovieInfo::isEqual(const RawMovieInfo* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  // Offsets, rates and rotations do not count towards equality. Each getter locks and unlocks by
  // itself, so the locks of two clips are never held together and two threads comparing them
  // crosswise cannot block each other.
  return name() == other->name() && infoPath() == other->infoPath() && movieBasePath() == other->movieBasePath() &&
         uniqueId() == other->uniqueId();
}

// ---- The movie ----

std::wstring RawMovieInfo::moviePath() const {
  const std::wstring base = movieBasePath();
  const std::wstring file = movieFileName();
  // With an empty base the file name is taken relative to the library and may itself contain
  // folders, as initWithMovieFile stores it.
  if (!base.empty()) return app::StandardizePath(app::JoinPath(base, file));
  return app::StandardizePath(app::JoinPath(app::LibraryUrl(), file));
}

bool RawMovieInfo::isInLibrary() const {
  // An empty base means the library by definition; neither the disk nor the library's path is
  // looked at.
  if (movieBasePath().empty()) return true;
  const std::wstring library = app::LibraryPath();
  if (library.empty()) return false;
  return win::IsPathWithinFolder(moviePath(), library);
}

std::shared_ptr<av::Asset_t> RawMovieInfo::movie() {
  // Each call opens the file anew and the clip does not keep the asset, so a caller that needs it
  // more than once should hold on to the pointer.
  const std::wstring path = moviePath();
  const std::string system = base::file::platform::SystemPath(path);
  // Only a readable regular file: a record must not send the prober to a device or a pipe.
  if (system.empty() || ::access(system.c_str(), R_OK) != 0) return nullptr;
  base::file::platform::ItemInfo_t item;
  // Unlike the logs and the thumbnail, the movie may be reached through a symbolic link; it is the
  // link's target that must be a regular file.
  if (!base::file::platform::Stat(system, true, item) || !item.isRegular) return nullptr;
  try {
    return std::make_shared<av::Asset_t>(system);
  } catch (const av::MediaError_t& e) {
    win::Log(L"Error creating movie from: " + path + L" (" + prmi::Wide(e.what()) + L")");
    return nullptr;
  }
}

std::optional<double> RawMovieInfo::movieCreationDate() {
  {
    std::lock_guard<std::mutex> guard(mPropertyLock);
    if (mMovieCreationDate) return mMovieCreationDate;
  }
  const std::shared_ptr<av::Asset_t> asset = movie();
  // With no movie to ask, nothing is stored, so the date is looked for again on the next call.
  if (!asset) return std::nullopt;
  const std::wstring path = moviePath();
  std::optional<double> date = asset->creationDate();
  // A date before 1990 counts as missing. An unset date in a QuickTime file, for instance, reads
  // as the start of 1904.
  if (!date || !std::isfinite(*date) || *date < prmi::StartOf1990()) {
    date.reset();
    base::file::platform::ItemInfo_t file;
    if (base::file::platform::Stat(base::file::platform::SystemPath(path), true, file)) {
      date = file.creation;
      win::Log(L"Failed to get media creation date for movie: " + path + L".  Using file creation date instead.");
    }
  }
  if (!date) {
    date = static_cast<double>(::time(nullptr));
    win::Log(L"Failed to get media creation date and then file creation date for movie: " + path +
             L".  Using today's date instead.");
  }
  std::lock_guard<std::mutex> guard(mPropertyLock);
  // The substitutes are kept like a real date. Without that, the last one, the current time, would
  // differ from call to call and the hash with it.
  mMovieCreationDate = date;
  return mMovieCreationDate;
}

av::Time_t RawMovieInfo::movieDuration() {
  av::Time_t duration;
  {
    std::lock_guard<std::mutex> guard(mPropertyLock);
    duration = mMovieDuration;
  }
  // Zero stands for not yet known. If the movie cannot be opened the duration stays zero, and the
  // next call asks again.
  if (prmi::IsZero(duration)) {
    const std::shared_ptr<av::Asset_t> asset = movie();
    duration = prmi::ToNanoseconds(asset ? asset->duration() : av::gcTimeZero);
  } else if (duration.timescale != prmi::kNanoseconds) {
    // A duration saved in another scale is converted once and then kept in nanoseconds: 3000 at
    // scale 600 becomes 5000000000 at scale 1000000000, both 5 seconds.
    duration = prmi::ToNanoseconds(duration);
  }
  std::lock_guard<std::mutex> guard(mPropertyLock);
  mMovieDuration = duration;
  return duration;
}

double RawMovieInfo::recordedRate() const {
  // The result is track seconds per movie second. Recorded at 240 frames and played at 30 it is 30
  // / 240 = 0.125, so 8 seconds of movie cover 1 second of track; recorded at 1 and played at 30
  // it is 30. A recorded rate of zero counts as 1 to avoid the division.
  if (mRecordedFrameRate == 0) return 1;
  return mPlaybackFrameRate / mRecordedFrameRate;
}

double RawMovieInfo::movieDurationSeconds() { return av::GetSeconds(movieDuration()); }

// ---- Thumbnail ----

std::shared_ptr<const cg::Image_t> RawMovieInfo::thumbnail() {
  // Held while the image is read or made, so that a second caller waits and then gets the same
  // image instead of making another.
  std::lock_guard<std::recursive_mutex> guard(mThumbnailLock);
  if (mThumbnail) return mThumbnail;
  const std::wstring path = app::JoinPath(clipFolder(), L"thumb.png");
  std::string bytes;
  // Read only as a regular file, so a named pipe put there after the check cannot block.
  if (prmi::IsPlainFile(path) && fnd::ReadRegularFile(base::file::platform::SystemPath(path), bytes)) {
    try {
      auto image = std::make_shared<cg::Image_t>(
          cg::DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      // A stored image less than 200 high is passed over and made anew below, where
      // createThumbnail asks for 200.
      if (image->Height() >= 200) mThumbnail = std::move(image);
    } catch (const std::exception&) {
      // A damaged thumbnail is made again.
    }
  }
  if (!mThumbnail) createThumbnail(path);
  return mThumbnail;
}

void RawMovieInfo::createThumbnail(const std::wstring& path) {
  std::lock_guard<std::recursive_mutex> guard(mThumbnailLock);
  const std::shared_ptr<av::Asset_t> asset = movie();
  av::Time_t at = av::gcTimeZero;
  if (asset) {
    const av::Time_t duration = movieDuration();
    // The picture is taken a tenth of the way in, at 5 seconds for a movie of 50. movieDuration
    // counts in nanoseconds, so the cast drops less than one of them.
    at = av::Time_t::Make(static_cast<int64_t>(static_cast<double>(duration.value) * 0.1), duration.timescale);
  }
  mThumbnail = app::CreateCachedThumbnailForMovie(asset.get(), at, path, 200, mMovieRotated);
}

// ---- Logs ----

std::wstring RawMovieInfo::defaultGpxFileUrl() const { return app::JoinPath(clipFolder(), L"track.gpx"); }
std::wstring RawMovieInfo::defaultFitFileUrl() const { return app::JoinPath(clipFolder(), L"track.fit"); }
std::wstring RawMovieInfo::defaultKavoGpxFileUrl() const { return app::JoinPath(clipFolder(), L"kavo_track.gpx"); }

void RawMovieInfo::setGpsFileUrl(const std::wstring& path) {
  {
    // The offset and the matched FIT file belong to the old log, so they are dropped under the
    // same lock that changes the path; no reader sees the new log with the old offset.
    std::lock_guard<std::mutex> guard(mPropertyLock);
    mGpsFileUrl = path;
    mTrackTimeOffset.reset();
    mTrackTimeOffsetIsInteger = false;
    mKavoFitFileUrl.clear();
  }
  // The next call of track() reads the new log. Pointers and iterators obtained from the old track
  // are no longer valid after this.
  mTrack.reset();
  if (!path.empty()) {
    // Called with the lock released, because the sheet is handed this clip and the clip's getters
    // take that lock.
    if (app::FitMatchSheetControllerIntf_t* sheet = app::FitMatchSheetController()) {
      sheet->matchRawMovieInfo(shared_from_this());
    }
  }
}

std::unique_ptr<gdb::Track_t> RawMovieInfo::readLog(const std::wstring& path, bool asFit) const {
  if (path.empty()) return nullptr;
  if (!prmi::IsPlainFile(path)) {
    win::Log(L"The GPS log " + path + L" is missing or no plain file; it is not read");
    return nullptr;
  }
  return asFit ? app::TrackLogReader().ReadFitTrack(path) : app::TrackLogReader().ReadGpxTrack(path);
}

const gdb::Track_t* RawMovieInfo::track() {
  if (mTrack) return mTrack.get();
  const std::wstring gps = gpsFileUrl();
  std::unique_ptr<gdb::Track_t> track = readLog(gps, app::PathExtension(gps) == L"fit");
  if (track) {
    // An offset that was saved or set by hand is kept; one is worked out only when there is none.
    if (!trackTimeOffset()) {
      const std::optional<double> offset = autoTrackOffset(track.get());
      std::lock_guard<std::mutex> guard(mPropertyLock);
      mTrackTimeOffset = offset.value_or(0.0);
      // When no offset can be found, 0 is stored and marked as an integer, so the record holds the
      // integer 0, while an offset that was found is written as a real number.
      mTrackTimeOffsetIsInteger = !offset.has_value();
    }
    mTrack = std::move(track);
  } else {
    // An empty track takes the place of a missing or unreadable log. The result is therefore never
    // null, and the log is not tried again on each call, only after setGpsFileUrl has reset the
    // track.
    mTrack = std::make_unique<gdb::Track_t>();
  }
  return mTrack.get();
}

const gdb::Track_t* RawMovieInfo::fitTrack() {
  if (mFitTrack) return mFitTrack.get();
  const std::wstring fit = kavoFitFileUrl();
  if (app::PathExtension(fit) == L"fit") mFitTrack = readLog(fit, true);
  // As in track(), an empty track means that there is nothing to read and keeps the file from
  // being tried again.
  if (!mFitTrack) mFitTrack = std::make_unique<gdb::Track_t>();
  return mFitTrack.get();
}

std::optional<double> RawMovieInfo::autoTrackOffset(const gdb::Track_t* track) {
  if (track == nullptr) return std::nullopt;
  // Brings the track's statistics up to date before the start and elapsed time are taken from it.
  track->RecalcStats();
  if (!track->StartTime().IsKnown() || !track->TotalElapsedTime().IsKnown()) return std::nullopt;
  // An offset found for this movie by name goes before any matching by time. The original file
  // name is used because the present one can be a path inside the library.
  const glo::Optional_t<double> linked = kav::TrackOffsetExtensionForMovie(*track, originalMovieFileName());
  if (linked.IsKnown()) return linked.Value();
  const long trackStart = track->StartTime().Value().Seconds();
  // The zone is looked up for the track's first point and start time, so it is that of the place
  // and day of the recording and not of this computer.
  const int32_t zone = mpl::TimeZone().OffsetFromUtcInSeconds(track->begin()->Position, trackStart);
  const std::optional<double> created = movieCreationDate();
  if (!created) return std::nullopt;
  const double movieStart = std::trunc(*created);
  const double duration = movieDurationSeconds();
  if (std::isnan(duration)) return std::nullopt;
  // The movie's span on the track's clock: movie seconds times the recorded rate are track
  // seconds (a time-lapse movie spans more of the track than it lasts, a slow-motion one less).
  const double span = duration * recordedRate();
  const glo::Optional_t<double> offset =
      kav::TrackOffsetFromMovie(glo::Time_t(static_cast<long>(movieStart)), glo::TimeSpan_t(span),
                                track->StartTime().Value(), track->TotalElapsedTime().Value(), zone);
  if (!offset.IsKnown()) return std::nullopt;
  return offset.Value();
}

// ---- Time mapping ----

bool RawMovieInfo::trackZero(glo::Time_t& t0) {
  // Looks only at a track already loaded, so callers must have called track() first.
  if (!mTrack || mTrack->empty()) return false;
  const gdb::Trackpoint_t& first = *mTrack->begin();
  if (!first.Time.IsKnown()) {
    // The warning is logged once per clip object, since the mapping may be asked for over and over
    // while the track stays the same.
    if (mToldUntimedTrack) return false;
    mToldUntimedTrack = true;
    win::Log(L"WARNING: the track of clip " + name() +
             L" has no time at its first point: movie times and trackpoints cannot be matched");
    return false;
  }
  t0 = first.Time.Value();
  return true;
}

void RawMovieInfo::trackpointsFromMovieTime(av::Time_t time, gdb::Track_t::const_iterator& previous,
                                            gdb::Track_t::const_iterator& next, float& percentage) {
  const gdb::Track_t* t = track();
  // Both iterators start at the end, so that an early return tells the caller that no point was
  // found. The percentage is then left as the caller passed it.
  previous = t->end();
  next = t->end();
  const double seconds = av::GetSeconds(time);
  if (std::isnan(seconds)) return;
  glo::Time_t t0;
  // The time found is not used here; the call only makes sure that the first point has one, since
  // offsets count from it.
  if (!t->empty() && !trackZero(t0)) return;
  // Turns movie time into seconds after the track's first point: 10 movie seconds at a
  // recordedRate of 0.125 and an offset of 5 give 10 * 0.125 + 5 = 6.25.
  const double offset = seconds * recordedRate() + trackTimeOffset().value_or(0.0);
  t->PointsSurroundingTimeOffset(glo::TimeSpan_t(offset), previous, next, percentage);
}

av::Time_t RawMovieInfo::movieTimeFromTrackpointIndex(uint64_t index) {
  const gdb::Track_t* t = track();
  double a = 0;
  if (!t->empty()) {
    glo::Time_t t0;
    if (!trackZero(t0)) return av::gcTimeInvalid;
    const gdb::Track_t::const_iterator point = t->begin() + index;
    if (point != t->end()) {
      // A point without a time has no place in the movie, so the invalid time is returned rather
      // than that of some other point.
      if (!point->Time.IsKnown()) {
        win::Log(L"WARNING: trackpoint " + std::to_wstring(index) + L" of clip " + name() +
                 L" has no time: it has no movie time");
        return av::gcTimeInvalid;
      }
      a = (point->Time.Value() - t0).Seconds();
    }
  }
  // The reverse of the conversion in trackpointsFromMovieTime: (6.25 - 5) / 0.125 gives 10 movie
  // seconds again.
  av::Time_t result = av::Time_t::MakeWithSeconds((a - trackTimeOffset().value_or(0.0)) / recordedRate(),
                                                  prmi::kNanoseconds);
  if (const std::shared_ptr<av::Asset_t> asset = movie()) {
    // Only the upper end is held to the movie's length. A point recorded before the movie began
    // gives a negative time, and without a movie there is no limit.
    if (av::Compare(asset->duration(), result) < 0) result = asset->duration();
  }
  return result;
}

av::Time_t RawMovieInfo::movieTimeFromTrackpointIndex(uint64_t index, uint64_t nextIndex, float percentage) {
  const gdb::Track_t* t = track();
  double a = 0;
  if (!t->empty()) {
    glo::Time_t t0;
    if (!trackZero(t0)) return av::gcTimeInvalid;
    const gdb::Track_t::const_iterator point = t->begin() + index;
    const gdb::Track_t::const_iterator following = t->begin() + nextIndex;
    if (point != t->end() && following != t->end() && point->Time.IsKnown() && following->Time.IsKnown()) {
      // The percentage is a fraction from the first point to the second: with points at 10 and 14
      // seconds, 0.25 gives 10 + 0.25 * 4 = 11.
      a = (point->Time.Value() - t0).Seconds() +
          percentage * (following->Time.Value() - point->Time.Value()).Seconds();
    }
  }
  av::Time_t result = av::Time_t::MakeWithSeconds((a - trackTimeOffset().value_or(0.0)) / recordedRate(),
                                                  prmi::kNanoseconds);
  if (const std::shared_ptr<av::Asset_t> asset = movie()) {
    if (av::Compare(asset->duration(), result) < 0) result = asset->duration();
  }
  return result;
}

// ---- Rotation ----

void RawMovieInfo::setMovieRotated(bool rotated) {
  // Set before the old picture is dropped, because createThumbnail reads the flag when the next
  // one is made.
  mMovieRotated = rotated;
  {
    std::lock_guard<std::recursive_mutex> guard(mThumbnailLock);
    // The kept image and its file show the old rotation and go together under the lock; otherwise
    // thumbnail could load the old file again between the two steps.
    mThumbnail.reset();
    ::unlink(base::file::platform::SystemPath(app::JoinPath(clipFolder(), L"thumb.png")).c_str());
  }
  reportRotation("action_rotate_clip_180_undo", "action_rotate_clip_180_redo");
}

void RawMovieInfo::setTrackRotated(bool rotated) {
  mTrackRotated = rotated;
  // The round runs over a copy, so an observer may add or remove observers while it is called. One
  // removed during the round may still be called in it.
  const auto observers = mTrackRotatedObservers;
  for (const auto& [id, observer] : observers) observer();
  reportRotation("action_rotate_g_force_180_undo", "action_rotate_g_force_180_redo");
}

void RawMovieInfo::reportRotation(const char* undoKey, const char* redoKey) {
  app::ActionManagerIntf_t* manager = app::ActionManager();
  // The clip is already turned at this point; without a manager, only the report of the change is
  // lost.
  if (!manager) {
    win::Log(L"WARNING: no action manager: the turning of clip " + name() + L" was not recorded");
    return;
  }
  manager->didUpdateRawMovieInfo(shared_from_this(), prmi::Localized(undoKey), prmi::Localized(redoKey), 0.5,
                                 prmi::TrackRotationToken());
}

uint64_t RawMovieInfo::addTrackRotatedObserver(std::function<void()> observer) {
  // Ids count upwards and are not handed out again, so removing an observer late cannot hit one
  // added since. Removing an unknown id does nothing.
  const uint64_t id = mNextObserverId++;
  mTrackRotatedObservers[id] = std::move(observer);
  return id;
}

void RawMovieInfo::removeTrackRotatedObserver(uint64_t id) { mTrackRotatedObservers.erase(id); }

// ---- Plain properties ----

std::wstring RawMovieInfo::clipFolder() const { return app::StandardizePath(app::DeletingLastPathComponent(infoPath())); }

// Makes a getter and a setter that copy the value under mPropertyLock. The getter must return by
// value, since a reference would be read after the lock is gone.
#define PROJECT_RMI_PROPERTY(Type, getter, setter, member) \
  Type RawMovieInfo::getter() const {                      \
    std::lock_guard<std::mutex> guard(mPropertyLock);      \
    return member;                                         \
  }                                                        \
  void RawMovieInfo::setter(const Type& value) {           \
    std::lock_guard<std::mutex> guard(mPropertyLock);      \
    member = value;                                        \
  }

std::wstring RawMovieInfo::name() const {
  std::lock_guard<std::mutex> guard(mPropertyLock);
  return mName;
}
void RawMovieInfo::setName(const std::wstring& value) {
  std::lock_guard<std::mutex> guard(mPropertyLock);
  mName = value;
}
std::wstring RawMovieInfo::infoPath() const {
  std::lock_guard<std::mutex> guard(mPropertyLock);
  return mInfoPath;
}
std::wstring RawMovieInfo::gpsFileUrl() const {
  std::lock_guard<std::mutex> guard(mPropertyLock);
  return mGpsFileUrl;
}
// gpsFileUrl is not in this list because its setter, further up, also drops the track, the offset
// and the matched FIT file.
PROJECT_RMI_PROPERTY(std::wstring, uniqueId, setUniqueId, mUniqueId)
PROJECT_RMI_PROPERTY(std::wstring, movieBasePath, setMovieBasePath, mMovieBasePath)
PROJECT_RMI_PROPERTY(std::wstring, movieFileName, setMovieFileName, mMovieFileName)
PROJECT_RMI_PROPERTY(std::wstring, originalMovieFileName, setOriginalMovieFileName, mOriginalMovieFileName)
PROJECT_RMI_PROPERTY(std::wstring, kavoGpxFileUrl, setKavoGpxFileUrl, mKavoGpxFileUrl)
PROJECT_RMI_PROPERTY(std::wstring, kavoFitFileUrl, setKavoFitFileUrl, mKavoFitFileUrl)
PROJECT_RMI_PROPERTY(av::Time_t, badFramesDuration, setBadFramesDuration, mBadFramesDuration)

#undef PROJECT_RMI_PROPERTY

void RawMovieInfo::setInfoPath(const std::wstring& path) {
  // The clip's folder follows from this path, so changing it also changes where the thumbnail and
  // the default logs are looked for. No file is moved.
  std::lock_guard<std::mutex> guard(mPropertyLock);
  mInfoPath = path;
}

std::optional<double> RawMovieInfo::trackTimeOffset() const {
  std::lock_guard<std::mutex> guard(mPropertyLock);
  return mTrackTimeOffset;
}

void RawMovieInfo::setTrackTimeOffset(std::optional<double> offset) {
  std::lock_guard<std::mutex> guard(mPropertyLock);
  // An offset set here is saved as a real number even when it is whole. No value counts as 0 in
  // the time mapping, until track() next reads a log and works one out.
  mTrackTimeOffset = offset;
  mTrackTimeOffsetIsInteger = false;
}
