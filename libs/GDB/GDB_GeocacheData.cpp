#include "GDB_GeocacheData.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <locale>
#include <sstream>
#include <system_error>
#include <utility>

#include "BASE_Exception.h"
#include "BASE_FsPath.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FND_AtomicFile.h"
#include "GDB_DocInfo.h"
#include "GDB_OldGeocacheData.h"
#include "GDB_TrackSegmentsFile.h"
#include "GDB_Versioned.h"
#include "THR_Stack.h"
#include "WIN_DebugServer.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"
#include "WIN_Guid.h"

namespace gdb {

namespace gdb_geocache_data {

std::wstring OrEmpty(glo::Optional_t<std::wstring> const& text) { return text.IsKnown() ? text.Value() : std::wstring(); }

// A rating of the older records: the whole text a decimal number, else unknown (0). The
// parse does not depend on the locale.
float Rating(glo::Optional_t<std::wstring> const& text) {
  if (!text.IsKnown()) return GeocacheData_t::gcUnknownRating;
  std::string narrow;
  for (wchar_t c : text.Value()) {
    if (c < 0x20 || c > 0x7E) return GeocacheData_t::gcUnknownRating;
    narrow.push_back(static_cast<char>(c));
  }
  float value = 0.0f;
  const char* first = narrow.data();
  const char* last = narrow.data() + narrow.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error != std::errc() || end != last || !std::isfinite(value)) return GeocacheData_t::gcUnknownRating;
  return value;
}

using Log_t = GeocacheData_t::Log_t;
using TravelBug_t = GeocacheData_t::TravelBug_t;

// From this data version on the ratings are floats, the logs block holds one group and
// the tags are stored.
constexpr unsigned short gcFloatRatingsVersion = 146;
constexpr wchar_t gcLogsFolderName[] = L"GeocacheLogs";

// ---- Counts ----

// The source position names the list whose count does not fit.
void WriteCount(bin::ostream& s, std::size_t size, uint16_t line) {
  if (size > UINT32_MAX) throw base::except::OutOfRange_t("GDB_GeocacheData", line, L"Too many entries for a count.");
  s << static_cast<uint32_t>(size);
}

// Reads a count and then that many elements with `element`, which returns false when the
// stream failed; stops at the first failure. True when the stream is still good.
template <class F>
bool ReadList(bin::istream& s, F&& element) {
  uint32_t count = 0;
  s >> count;
  if (!s.good()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!element()) return false;
  }
  return s.good();
}

// ---- Ratings as text (documents below data version 146) ----

// Rounded to the nearest half, halves away from zero, printed in the shortest form
// (default precision of a wide stream, six significant digits). A rating that is not a
// number cannot be read back and is written as unknown.
std::wstring RatingText(float rating) {
  double value = rating;
  if (!std::isfinite(value)) value = GeocacheData_t::gcUnknownRating;
  const double doubled = value * 2 + (value < 0 ? -0.5 : 0.5);
  std::wostringstream text;
  text.imbue(std::locale::classic());
  text << std::trunc(doubled) * 0.5;
  return text.str();
}

// A decimal number in the locale-independent form; false for anything else.
bool ParseRating(std::wstring const& text, float& rating) {
  std::string narrow;
  for (wchar_t c : text) {
    if (c <= 0 || c >= 0x80) return false;
    narrow.push_back(static_cast<char>(c));
  }
  double value = 0;
  char const* const end = narrow.data() + narrow.size();
  const auto [ptr, error] = std::from_chars(narrow.data(), end, value);
  if (narrow.empty() || error != std::errc() || ptr != end || !std::isfinite(value)) return false;
  rating = static_cast<float>(value);
  return true;
}

// ---- The logs block ----

void WriteLogsBlock(doc::Output_t& out, std::vector<Log_t> const& logs, std::vector<TravelBug_t> const& bugs) {
  bin::ostream& s = out.Stream();
  s.encodingp(win::Utf8Encoding());
  const bool groups = DataVersion(out) < gcFloatRatingsVersion;
  if (groups) s << uint32_t{1};
  WriteCount(s, logs.size(), 219);
  for (Log_t const& log : logs) {
    s << log.date << log.type;
    WriteCount(s, log.finders.size(), 229);
    for (auto const& finder : log.finders) s << finder.id << finder.name;
    WriteCount(s, log.texts.size(), 240);
    for (auto const& text : log.texts) s << text.text << text.encoded;
    WriteCount(s, log.logWpts.size(), 251);
    for (geo::Position_t const& position : log.logWpts) out << position;
    s << log.id;
  }
  if (groups) s << uint32_t{1};
  WriteCount(s, bugs.size(), 269);
  for (TravelBug_t const& bug : bugs) s << bug.name << bug.id << bug.ref;
}

bool ReadLog(doc::Input_t& in, Log_t& log) {
  bin::istream& s = in.Stream();
  s >> log.date >> log.type;
  if (!s.good()) return false;
  return ReadList(s,
                  [&] {
                    GeocacheData_t::Person_t finder;
                    s >> finder.id >> finder.name;
                    if (s.good()) log.finders.push_back(std::move(finder));
                    return s.good();
                  }) &&
         ReadList(s,
                  [&] {
                    GeocacheData_t::Text_t text;
                    s >> text.text >> text.encoded;
                    if (s.good()) log.texts.push_back(std::move(text));
                    return s.good();
                  }) &&
         ReadList(s,
                  [&] {
                    geo::Position_t position;
                    in >> position;
                    if (s.good()) log.logWpts.push_back(position);
                    return s.good();
                  }) &&
         (s >> log.id, s.good());
}

// Appends the block's logs and travel bugs to the lists; on a failure both lists end up
// empty and the stream failed.
void ReadLogsBlock(doc::Input_t& in, std::vector<Log_t>& logs, std::vector<TravelBug_t>& bugs) {
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  s.encodingg(win::Utf8Encoding());
  const bool groups = DataVersion(in) < gcFloatRatingsVersion;
  uint32_t groupCount = 1;
  if (groups) s >> groupCount;
  for (uint32_t g = 0; g < groupCount && s.good(); ++g) {
    ReadList(s, [&] {
      Log_t log;
      if (!ReadLog(in, log)) return false;
      logs.push_back(std::move(log));
      return true;
    });
  }
  groupCount = 1;
  if (groups && s.good()) s >> groupCount;
  for (uint32_t g = 0; g < groupCount && s.good(); ++g) {
    ReadList(s, [&] {
      TravelBug_t bug;
      s >> bug.name >> bug.id >> bug.ref;
      if (s.good()) bugs.push_back(std::move(bug));
      return s.good();
    });
  }
  if (!s.good()) {
    logs.clear();
    bugs.clear();
  }
}

// ---- The side file ----

using base::file::FsPath;

// Whether anything (a dangling link included) lies at the path. A path that cannot be
// looked at counts as free, so that writing there reports the failure.
bool Occupied(std::wstring const& path) {
  std::error_code error;
  const std::filesystem::file_type type = std::filesystem::symlink_status(FsPath(path), error).type();
  return !error && type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

// The whole side file in memory, then written through a temporary file beside it that is
// flushed and renamed into place: a failure or a kill never leaves half a file under the
// GUID's name, which would otherwise stand for these logs for good.
void WriteLogsFile(std::wstring const& path, std::vector<Log_t> const& logs, std::vector<TravelBug_t> const& bugs) {
  bin::stringstream stream;
  {
    doc::Output_t out(DatabaseInfo(), stream);
    WriteLogsBlock(out, logs, bugs);
  }
  if (!stream.good()) BASE_THROW(win::FileError_t, L"Could not build the geocache logs file.", path);
  auto const& bytes = stream.Buffer();
  std::string error;
  if (!fnd::WriteFileAtomically(base::string::ToUtf8(path),
                                std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()),
                                &error)) {
    base::except::StreamTextToDebugServer(L"Geocache logs file not written: " + base::string::FromUtf8(error));
    BASE_THROW(win::FileError_t, L"Could not write the geocache logs file.", path);
  }
}

// A path this class builds: "<folder>GeocacheLogs/<well-formed GUID>".
bool IsLogsFilePath(std::wstring const& path) {
  const std::filesystem::path p = FsPath(path);
  return IsWellFormedGuid(p.filename().string()) && p.parent_path().filename() == "GeocacheLogs";
}

// ---- The thread form ----

void PushFloat(thr::Stack_t& stack, float value) { stack.Push(&value, sizeof value); }
void PopFloat(thr::Stack_t& stack, float& value) { stack.Pop(&value, sizeof value, "GDB_GeocacheData", __LINE__); }

}  // namespace gdb_geocache_data

// The nested records on a thread stack, so that their lists take the stack's list form.
thr::Stack_t& operator<<(thr::Stack_t& stack, GeocacheData_t::Person_t const& v) { return v.Push(stack), stack; }
thr::Stack_t& operator>>(thr::Stack_t& stack, GeocacheData_t::Person_t& v) { return v.Pop(stack), stack; }
thr::Stack_t& operator<<(thr::Stack_t& stack, GeocacheData_t::Description_t const& v) { return v.Push(stack), stack; }
thr::Stack_t& operator>>(thr::Stack_t& stack, GeocacheData_t::Description_t& v) { return v.Pop(stack), stack; }
thr::Stack_t& operator<<(thr::Stack_t& stack, GeocacheData_t::Text_t const& v) { return v.Push(stack), stack; }
thr::Stack_t& operator>>(thr::Stack_t& stack, GeocacheData_t::Text_t& v) { return v.Pop(stack), stack; }
thr::Stack_t& operator<<(thr::Stack_t& stack, GeocacheData_t::TravelBug_t const& v) { return v.Push(stack), stack; }
thr::Stack_t& operator>>(thr::Stack_t& stack, GeocacheData_t::TravelBug_t& v) { return v.Pop(stack), stack; }
thr::Stack_t& operator<<(thr::Stack_t& stack, GeocacheData_t::Log_t const& v) { return v.Push(stack), stack; }
thr::Stack_t& operator>>(thr::Stack_t& stack, GeocacheData_t::Log_t& v) { return v.Pop(stack), stack; }

void GeocacheData_t::Person_t::Push(thr::Stack_t& stack) const { stack << id << name; }
void GeocacheData_t::Person_t::Pop(thr::Stack_t& stack) { stack >> name >> id; }
void GeocacheData_t::Description_t::Push(thr::Stack_t& stack) const { stack << text << html; }
void GeocacheData_t::Description_t::Pop(thr::Stack_t& stack) { stack >> html >> text; }
void GeocacheData_t::Text_t::Push(thr::Stack_t& stack) const { stack << encoded << text; }
void GeocacheData_t::Text_t::Pop(thr::Stack_t& stack) { stack >> text >> encoded; }
void GeocacheData_t::TravelBug_t::Push(thr::Stack_t& stack) const { stack << name << id << ref; }
void GeocacheData_t::TravelBug_t::Pop(thr::Stack_t& stack) { stack >> ref >> id >> name; }

void GeocacheData_t::Log_t::Push(thr::Stack_t& stack) const {
  stack << date << type << finders << texts << logWpts << id;
}

void GeocacheData_t::Log_t::Pop(thr::Stack_t& stack) {
  Log_t fresh;
  stack >> fresh.id >> fresh.logWpts >> fresh.texts >> fresh.finders >> fresh.type >> fresh.date;
  *this = std::move(fresh);
}

void GeocacheData_t::Push(thr::Stack_t& stack) const {
  using namespace gdb_geocache_data;
  stack << mName << mPlacedBy << mOwners << mType << mContainer;
  PushFloat(stack, mDifficulty);
  PushFloat(stack, mTerrain);
  PushFloat(stack, mAwesomeness);
  PushFloat(stack, mSize);
  stack << mCountry << mState << mShortDescriptions << mLongDescriptions << mEncodedHints << mLogs << mTravelBugs
        << mTags << mId << mAvailable << mArchived << mOpenCaching << mLogsGuid << mLogsPath;
}

void GeocacheData_t::Pop(thr::Stack_t& stack) {
  using namespace gdb_geocache_data;
  GeocacheData_t fresh;
  stack >> fresh.mLogsPath >> fresh.mLogsGuid >> fresh.mOpenCaching >> fresh.mArchived >> fresh.mAvailable >>
      fresh.mId >> fresh.mTags >> fresh.mTravelBugs >> fresh.mLogs >> fresh.mEncodedHints >>
      fresh.mLongDescriptions >> fresh.mShortDescriptions >> fresh.mState >> fresh.mCountry;
  PopFloat(stack, fresh.mSize);
  PopFloat(stack, fresh.mAwesomeness);
  PopFloat(stack, fresh.mTerrain);
  PopFloat(stack, fresh.mDifficulty);
  stack >> fresh.mContainer >> fresh.mType >> fresh.mOwners >> fresh.mPlacedBy >> fresh.mName;
  if (!fresh.mLogsGuid.empty() && !IsWellFormedGuid(fresh.mLogsGuid)) {
    // Such a text names no file; the lists keep a GUID that does.
    fresh.mLogsGuid = win::CreateGUID();
    fresh.mLogsPath.clear();
  }
  *this = std::move(fresh);
}

// ---- Logs ----

std::vector<GeocacheData_t::Log_t> const& GeocacheData_t::Logs() const {
  if (mLogs.empty()) LoadLogs();
  return mLogs;
}

std::vector<GeocacheData_t::TravelBug_t> const& GeocacheData_t::TravelBugs() const {
  if (mTravelBugs.empty()) LoadLogs();
  return mTravelBugs;
}

void GeocacheData_t::LoadLogs() const {
  using namespace gdb_geocache_data;
  if (!mLogs.empty() || !mTravelBugs.empty() || mLogsPath.empty()) return;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(FsPath(mLogsPath), error);
  if (status.type() == std::filesystem::file_type::not_found) {
    mLogsPath.clear();
    return;
  }
  // A link or anything but a plain file is not read: the logs stay empty.
  if (error || !std::filesystem::is_regular_file(status)) return;
  try {
    doc::Input_t in(mLogsPath, false);
    std::vector<Log_t> logs;
    std::vector<TravelBug_t> bugs;
    ReadLogsBlock(in, logs, bugs);
    mLogs = std::move(logs);
    mTravelBugs = std::move(bugs);
  } catch (std::exception const&) {
    // An unreadable file gives empty logs.
  }
}

GeocacheData_t::GeocacheData_t(GeocacheData100to143_t const& old)
    : mName(gdb_geocache_data::OrEmpty(old.name)),
      mPlacedBy(gdb_geocache_data::OrEmpty(old.placedBy)),
      mOwners(old.owners),
      mType(gdb_geocache_data::OrEmpty(old.type)),
      mContainer(gdb_geocache_data::OrEmpty(old.container)),
      mDifficulty(gdb_geocache_data::Rating(old.difficulty)),
      mTerrain(gdb_geocache_data::Rating(old.terrain)),
      mCountry(gdb_geocache_data::OrEmpty(old.country)),
      mState(gdb_geocache_data::OrEmpty(old.state)),
      mShortDescriptions(old.shortDescriptions),
      mLongDescriptions(old.longDescriptions),
      mEncodedHints(gdb_geocache_data::OrEmpty(old.encodedHints)),
      mId(old.id),
      mAvailable(old.available),
      mArchived(old.archived),
      mLogsGuid(win::CreateGUID()) {
  for (auto const& group : old.logGroups) {
    for (auto const& oldLog : group) {
      Log_t log;
      log.date = gdb_geocache_data::OrEmpty(oldLog.date);
      log.type = gdb_geocache_data::OrEmpty(oldLog.type);
      log.finders = oldLog.finders;
      log.texts = oldLog.texts;
      for (auto const& wpt : oldLog.logWpts) log.logWpts.push_back(wpt.Position());
      log.id = gdb_geocache_data::OrEmpty(oldLog.id);
      mLogs.push_back(std::move(log));
    }
  }
  for (auto const& group : old.travelBugGroups) {
    for (auto const& oldBug : group) {
      mTravelBugs.push_back(TravelBug_t{gdb_geocache_data::OrEmpty(oldBug.name), oldBug.id, oldBug.ref});
    }
  }
}

void GeocacheData_t::TakeGuidForChangedLogs() {
  // Another object may share this GUID (a copy not yet duplicated) and may already have
  // written its file, which never changes; the changed lists get a GUID of their own.
  mLogsGuid = win::CreateGUID();
  mLogsPath.clear();
}

void GeocacheData_t::AddLog(Log_t const& log) {
  LoadLogs();
  mLogs.push_back(log);
  TakeGuidForChangedLogs();
}

void GeocacheData_t::AddTravelBug(TravelBug_t const& bug) {
  LoadLogs();
  mTravelBugs.push_back(bug);
  TakeGuidForChangedLogs();
}

void GeocacheData_t::Cleanup() const {
  using namespace gdb_geocache_data;
  if (mLogsPath.empty() || !Occupied(mLogsPath)) return;
  // Only a file of the logs folder named by a GUID is deleted; a link there is removed
  // itself, never followed.
  if (IsLogsFilePath(mLogsPath) && !win::IsDirectory(mLogsPath)) {
    std::error_code error;
    std::filesystem::remove(FsPath(mLogsPath), error);
  }
  mLogsPath.clear();
}

void GeocacheData_t::Duplicate() {
  LoadLogs();
  mLogsGuid = win::CreateGUID();
  mLogsPath.clear();
}

// ---- Stream form ----

void GeocacheData_t::Write(doc::Output_t& out) const {
  using namespace gdb_geocache_data;
  bin::ostream& s = out.Stream();
  const bool floatRatings = DataVersion(out) >= gcFloatRatingsVersion;
  s << mName << mPlacedBy;
  WriteCount(s, mOwners.size(), 767);
  for (Person_t const& owner : mOwners) s << owner.id << owner.name;
  s << mType << mContainer;
  if (floatRatings) {
    s << mDifficulty << mTerrain << mAwesomeness << mSize;
  } else {
    s << RatingText(mDifficulty) << RatingText(mTerrain);
  }
  s << mCountry << mState;
  WriteCount(s, mShortDescriptions.size(), 802);
  for (Description_t const& d : mShortDescriptions) s << d.text << d.html;
  WriteCount(s, mLongDescriptions.size(), 813);
  for (Description_t const& d : mLongDescriptions) s << d.text << d.html;
  s << mEncodedHints << mId << mAvailable << mArchived << mOpenCaching;

  if (!out.Folder().empty()) {
    s << mLogsGuid;
    if (!mLogsGuid.empty()) {
      const std::wstring path = LogsFilePath(out.Folder(), mLogsGuid);
      // Logs still in the file of another folder come along before this folder gets
      // its own file.
      if (path != mLogsPath) LoadLogs();
      mLogsPath = path;
      if (!path.empty() && !Occupied(path)) WriteLogsFile(path, mLogs, mTravelBugs);
    }
  } else {
    // A document without a folder carries the logs themselves.
    LoadLogs();
    WriteLogsBlock(out, mLogs, mTravelBugs);
  }

  if (floatRatings) {
    WriteCount(s, mTags.size(), 851);
    for (std::wstring const& tag : mTags) s << tag;
  }
}

void GeocacheData_t::Read(doc::Input_t& in) {
  using namespace gdb_geocache_data;
  bin::istream& s = in.Stream();
  const bool floatRatings = DataVersion(in) >= gcFloatRatingsVersion;
  GeocacheData_t f;
  s >> f.mName >> f.mPlacedBy;
  const auto person = [&](std::vector<Person_t>& list) {
    Person_t p;
    s >> p.id >> p.name;
    if (s.good()) list.push_back(std::move(p));
    return s.good();
  };
  const auto description = [&](std::vector<Description_t>& list) {
    Description_t d;
    s >> d.text >> d.html;
    if (s.good()) list.push_back(std::move(d));
    return s.good();
  };
  if (!s.good() || !ReadList(s, [&] { return person(f.mOwners); })) return;
  s >> f.mType >> f.mContainer;
  if (floatRatings) {
    s >> f.mDifficulty >> f.mTerrain >> f.mAwesomeness >> f.mSize;
  } else {
    std::wstring difficulty;
    std::wstring terrain;
    s >> difficulty >> terrain;
    if (s.good() && !(ParseRating(difficulty, f.mDifficulty) && ParseRating(terrain, f.mTerrain))) {
      s.setstate(bin::ios::errorbit);
    }
  }
  s >> f.mCountry >> f.mState;
  if (!s.good() || !ReadList(s, [&] { return description(f.mShortDescriptions); }) ||
      !ReadList(s, [&] { return description(f.mLongDescriptions); })) {
    return;
  }
  s >> f.mEncodedHints >> f.mId >> f.mAvailable >> f.mArchived >> f.mOpenCaching;
  if (!s.good()) return;

  if (!in.Folder().empty()) {
    std::string guid;
    s >> guid;
    if (!s.good()) return;
    if (IsWellFormedGuid(guid)) {
      // Stored: the logs stay in the file until first asked for.
      f.mLogsGuid = guid;
      f.mLogsPath = LogsFilePath(in.Folder(), guid);
    } else if (!guid.empty()) {
      base::except::StreamTextToDebugServer(L"Geocache record names no valid logs file; its name is ignored.");
    }
  } else {
    ReadLogsBlock(in, f.mLogs, f.mTravelBugs);
    if (s.good() && (!f.mLogs.empty() || !f.mTravelBugs.empty())) f.mLogsGuid = win::CreateGUID();
  }

  if (floatRatings && s.good()) {
    ReadList(s, [&] {
      std::wstring tag;
      s >> tag;
      if (s.good()) f.mTags.push_back(std::move(tag));
      return s.good();
    });
  }
  CommitIfGood(in, *this, std::move(f));
}

// ---- Side-file paths ----

std::wstring LogsFolder(std::wstring const& folder) {
  return folder + gdb_geocache_data::gcLogsFolderName + L"/";
}

std::wstring LogsFilePath(std::wstring const& folder, std::string const& guid) {
  if (folder.empty() || !IsWellFormedGuid(guid)) return std::wstring();
  // A well-formed GUID is plain ASCII without separators: it cannot leave the folder.
  return LogsFolder(folder) + std::wstring(guid.begin(), guid.end());
}

// ---- Name tables ----

std::map<GeocacheSize_t, std::wstring> const& GeocacheSizeNames() {
  static const std::map<GeocacheSize_t, std::wstring> names = {
      {GeocacheSize_t::NotChosen, L"not chosen"}, {GeocacheSize_t::Virtual, L"virtual"},
      {GeocacheSize_t::Micro, L"micro"},          {GeocacheSize_t::Small, L"small"},
      {GeocacheSize_t::Regular, L"regular"},      {GeocacheSize_t::Large, L"large"},
      {GeocacheSize_t::Other, L"other"},
  };
  return names;
}

GeocacheSize_t GeocacheContainerSizeForString(std::wstring const& text) {
  std::wstring lower = text;
  for (wchar_t& c : lower) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  for (auto const& [size, name] : GeocacheSizeNames()) {
    if (name == lower) return size;
  }
  return GeocacheSize_t::Other;
}

std::wstring GeocacheContainerStringForSize(GeocacheSize_t size) {
  auto const& names = GeocacheSizeNames();
  const auto found = names.find(size);
  return found != names.end() ? found->second : names.at(GeocacheSize_t::Other);
}

std::map<GeocacheType_t, std::wstring> const& GeocacheTypeNames() {
  static const std::map<GeocacheType_t, std::wstring> names = {
      {GeocacheType_t::Wherigo, L"Wherigo Cache"},
      {GeocacheType_t::MegaEvent, L"Mega-Event Cache"},
      {GeocacheType_t::GpsAdventuresExhibit, L"GPS Adventures Exhibit"},
      {GeocacheType_t::Earthcache, L"Earthcache"},
      {GeocacheType_t::Unknown, L"Unknown Cache"},
      {GeocacheType_t::LetterboxHybrid, L"Letterbox Hybrid"},
      {GeocacheType_t::ProjectApe, L"Project APE Cache"},
      {GeocacheType_t::Traditional, L"Traditional Cache"},
      {GeocacheType_t::Multi, L"Multi-cache"},
      {GeocacheType_t::Virtual, L"Virtual Cache"},
      {GeocacheType_t::Event, L"Event Cache"},
      {GeocacheType_t::CacheInTrashOut, L"Cache In Trash Out Event"},
      {GeocacheType_t::Webcam, L"Webcam Cache"},
  };
  return names;
}

GeocacheType_t GeocacheTypeForString(std::wstring const& text) {
  for (auto const& [type, name] : GeocacheTypeNames()) {
    if (name == text) return type;
  }
  return GeocacheType_t::Unknown;
}

std::wstring GeocacheStringForType(GeocacheType_t type) {
  auto const& names = GeocacheTypeNames();
  const auto found = names.find(type);
  return found != names.end() ? found->second : names.at(GeocacheType_t::Unknown);
}

}  // namespace gdb
