// The geocache details of a waypoint: names, owners, type and container, ratings,
// descriptions, hints, identifiers, the visitors' logs with their travel bugs, and tags.
//
// The logs can be large. In a document that has a side-file folder they live in a
// document of their own, "<folder>GeocacheLogs/<GUID>" (the geodata header, then one
// logs block), named by a GUID that the item's stream carries, written once per GUID and
// read when first asked for; elsewhere they are written inline. Only a well-formed GUID
// text (36 hexadecimal digits and hyphens) ever names a file, and a link at the file's
// place is never read through.
//
// Stream form (V the document's data version; texts in the stream's current encoding):
//   name, placed by, u32 owner count and (id, name) each, type, container;
//   V < 146: difficulty and terrain as texts (rounded to halves); else 4 floats
//   (difficulty, terrain, awesomeness, size);
//   country, state, u32 count and (text, html byte) of the short and of the long
//   descriptions, encoded hints, id, available, archived, open-caching byte;
//   with a side-file folder: the logs GUID as narrow text; else the logs block;
//   V >= 146: u32 tag count and the tags.
// Logs block (U the data version of the document that holds it; sets UTF-8 and leaves
// it set): U <= 145: u32 group count 1; u32 log count; per log: date, type, u32 count
// and (id, name) finders, u32 count and (text, encoded) texts, u32 count and (i32
// latitude, i32 longitude) log waypoints, id; U <= 145: u32 group count 1; u32 travel
// bug count; per bug: name, id, ref.
//
// Thread form (Push/Pop on a thr::Stack_t): the fields as raw values in declared order,
// lists as their elements from the last to the first and their count; Pop takes them off
// in the reverse order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GEO_Position.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc
namespace thr {
class Stack_t;
}

namespace gdb {

struct GeocacheData100to143_t;

class GeocacheData_t {
 public:
  // The rating of an unknown difficulty, terrain, awesomeness or size.
  static constexpr float gcUnknownRating = 0.0f;

  struct Person_t {
    std::wstring id;
    std::wstring name;
    void Push(thr::Stack_t& stack) const;
    void Pop(thr::Stack_t& stack);
    bool operator==(Person_t const&) const = default;
  };

  struct Description_t {
    std::wstring text;
    bool html = false;  // the text is HTML
    void Push(thr::Stack_t& stack) const;
    void Pop(thr::Stack_t& stack);
    bool operator==(Description_t const&) const = default;
  };

  struct Text_t {
    std::wstring text;
    std::wstring encoded;  // the GPX attribute value as text
    void Push(thr::Stack_t& stack) const;
    void Pop(thr::Stack_t& stack);
    bool operator==(Text_t const&) const = default;
  };

  struct TravelBug_t {
    std::wstring name;
    std::wstring id;
    std::wstring ref;
    void Push(thr::Stack_t& stack) const;
    void Pop(thr::Stack_t& stack);
    bool operator==(TravelBug_t const&) const = default;
  };

  struct Log_t {
    std::wstring date;  // as the source gave it
    std::wstring type;
    std::vector<Person_t> finders;
    std::vector<Text_t> texts;
    std::vector<geo::Position_t> logWpts;
    std::wstring id;

    void AddFinder(Person_t const& finder) { finders.push_back(finder); }
    void AddText(Text_t const& text) { texts.push_back(text); }
    void AddLogWpt(geo::Position_t const& position) { logWpts.push_back(position); }
    void Push(thr::Stack_t& stack) const;
    void Pop(thr::Stack_t& stack);
    bool operator==(Log_t const&) const = default;
  };

  GeocacheData_t() = default;
  // From the form of the older record files: absent texts become empty, the ratings are
  // parsed from their texts (0 where absent or not a number), the groups of logs and of
  // travel bugs are joined in order, log waypoints lose their altitude, and the data takes
  // a logs GUID of its own.
  explicit GeocacheData_t(GeocacheData100to143_t const& old);

  std::wstring const& Name() const { return mName; }
  void Name(std::wstring const& text) { mName = text; }
  std::wstring const& PlacedBy() const { return mPlacedBy; }
  void PlacedBy(std::wstring const& text) { mPlacedBy = text; }
  std::vector<Person_t> const& Owners() const { return mOwners; }
  std::wstring const& Type() const { return mType; }
  void Type(std::wstring const& text) { mType = text; }
  std::wstring const& Container() const { return mContainer; }
  void Container(std::wstring const& text) { mContainer = text; }
  float Difficulty() const { return mDifficulty; }
  void Difficulty(float rating) { mDifficulty = rating; }
  float Terrain() const { return mTerrain; }
  void Terrain(float rating) { mTerrain = rating; }
  float Awesomeness() const { return mAwesomeness; }
  void Awesomeness(float rating) { mAwesomeness = rating; }
  float Size() const { return mSize; }
  void Size(float rating) { mSize = rating; }
  std::wstring const& Country() const { return mCountry; }
  void Country(std::wstring const& text) { mCountry = text; }
  std::wstring const& State() const { return mState; }
  void State(std::wstring const& text) { mState = text; }
  std::vector<Description_t> const& ShortDescriptions() const { return mShortDescriptions; }
  std::vector<Description_t> const& LongDescriptions() const { return mLongDescriptions; }
  std::wstring const& EncodedHints() const { return mEncodedHints; }
  void EncodedHints(std::wstring const& text) { mEncodedHints = text; }
  std::vector<std::wstring> const& Tags() const { return mTags; }
  std::wstring const& Id() const { return mId; }
  void Id(std::wstring const& text) { mId = text; }
  std::wstring const& Available() const { return mAvailable; }
  void Available(std::wstring const& text) { mAvailable = text; }
  std::wstring const& Archived() const { return mArchived; }
  void Archived(std::wstring const& text) { mArchived = text; }
  bool IsOpenCaching() const { return mOpenCaching; }
  void IsOpenCaching(bool flag) { mOpenCaching = flag; }
  // Names the logs side file; empty while there are no logs or travel bugs.
  std::string const& LogsGuid() const { return mLogsGuid; }
  // The full path of the logs side file; empty while the logs live only in memory.
  std::wstring const& LogsPath() const { return mLogsPath; }

  // The lists, loaded from the side file first when needed.
  std::vector<Log_t> const& Logs() const;
  std::vector<TravelBug_t> const& TravelBugs() const;

  // Append. A log or travel bug added to stored data first loads the stored ones, then
  // takes a new GUID, so the next save writes the whole list to a new side file (the file
  // of a GUID is written once and never changes).
  void AddLog(Log_t const& log);
  void AddTravelBug(TravelBug_t const& bug);
  void AddOwner(Person_t const& owner) { mOwners.push_back(owner); }
  void AddShortDescription(Description_t const& description) { mShortDescriptions.push_back(description); }
  void AddLongDescription(Description_t const& description) { mLongDescriptions.push_back(description); }
  void AddTag(std::wstring const& tag) { mTags.push_back(tag); }

  // A damaged record leaves this data unchanged and the stream failed.
  void Read(doc::Input_t& in);
  // Writes the stream form. Logs still lying unloaded in a side file are loaded first
  // when the document they go to does not already hold their file. A side file that
  // cannot be written throws win::FileError_t; a list too long for its u32 count throws
  // base::except::OutOfRange_t.
  void Write(doc::Output_t& out) const;

  void Push(thr::Stack_t& stack) const;
  void Pop(thr::Stack_t& stack);

  // Deletes the side file (the lists in memory stay).
  void Cleanup() const;
  // Detaches a copy from the side file: loads the logs, takes a new GUID, clears the path.
  void Duplicate();

 private:
  // Loads the logs from the side file when both lists are empty and there is a path.
  void LoadLogs() const;
  // After a log or travel bug was added: a GUID of its own unless the data is in memory
  // only with a GUID already.
  void TakeGuidForChangedLogs();

  std::wstring mName;
  std::wstring mPlacedBy;
  std::vector<Person_t> mOwners;
  std::wstring mType;
  std::wstring mContainer;
  float mDifficulty = gcUnknownRating;
  float mTerrain = gcUnknownRating;
  float mAwesomeness = gcUnknownRating;
  float mSize = gcUnknownRating;
  std::wstring mCountry;
  std::wstring mState;
  std::vector<Description_t> mShortDescriptions;
  std::vector<Description_t> mLongDescriptions;
  std::wstring mEncodedHints;
  mutable std::vector<Log_t> mLogs;
  mutable std::vector<TravelBug_t> mTravelBugs;
  std::vector<std::wstring> mTags;
  std::wstring mId;
  std::wstring mAvailable;
  std::wstring mArchived;
  bool mOpenCaching = false;
  std::string mLogsGuid;
  mutable std::wstring mLogsPath;
};

// The folder text followed by "GeocacheLogs/".
std::wstring LogsFolder(std::wstring const& folder);
// "<folder>GeocacheLogs/<guid>"; empty when the folder is empty or the GUID is not
// well-formed.
std::wstring LogsFilePath(std::wstring const& folder, std::string const& guid);

// Geocache container sizes.
enum class GeocacheSize_t : int32_t {
  NotChosen = 0,
  Virtual = 1,
  Micro = 2,
  Small = 3,
  Regular = 4,
  Large = 5,
  Other = 6,
};
// "not chosen", "virtual", "micro", "small", "regular", "large", "other".
std::map<GeocacheSize_t, std::wstring> const& GeocacheSizeNames();
// The size whose name is the text with its ASCII letters in lower case; Other for none.
GeocacheSize_t GeocacheContainerSizeForString(std::wstring const& text);
// The size's name; "other" for a value outside the table.
std::wstring GeocacheContainerStringForSize(GeocacheSize_t size);

// Geocache types.
enum class GeocacheType_t : int32_t {
  Wherigo = 0,
  MegaEvent = 1,
  GpsAdventuresExhibit = 2,
  Earthcache = 3,
  Unknown = 4,
  LetterboxHybrid = 5,
  ProjectApe = 6,
  Traditional = 7,
  Multi = 8,
  Virtual = 9,
  Event = 10,
  CacheInTrashOut = 11,
  Webcam = 12,
};
std::map<GeocacheType_t, std::wstring> const& GeocacheTypeNames();
// The type whose name is exactly the text (case included); Unknown for none.
GeocacheType_t GeocacheTypeForString(std::wstring const& text);
// The type's name; "Unknown Cache" for a value outside the table.
std::wstring GeocacheStringForType(GeocacheType_t type);

}  // namespace gdb
