// The collection file "FolderData.gfi": folder, list and membership records after the
// document header, every record framed as bin::record_t. The writer always produces the
// current form; the reader takes every older data version and upgrades it.
#include "GFI_CollectionFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_Record.h"
#include "BIN_Stream.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DocInfo.h"
#include "GDB_OldOverlay.h"
#include "GDB_OldWaypoint.h"
#include "GDB_OptionalTime.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_Route.h"
#include "GDB_Versioned.h"
#include "GFI_DatabaseTables.h"
#include "GFI_Error.h"
#include "GFI_Identifiers.h"
#include "GFI_ListCriteria.h"
#include "WIN_Encoding.h"

namespace gfi {

namespace gfi_collection_file {

constexpr char kFolderRecord = 0x46;
constexpr char kListRecord = 0x49;
constexpr char kRouteRecord = 0x52;
constexpr char kTrackRecord = 0x54;
constexpr char kWaypointRecord = 0x57;
constexpr char kKmlRecord = 0x4B;
constexpr char kJnxRecord = 0x4A;

// First data versions of the forms that changed.
constexpr unsigned short kListPlaceVersion = 116;
constexpr unsigned short kListParentVersion = 139;
constexpr unsigned short kRecentDownloadsSmartVersion = 124;
constexpr unsigned short kCurrentOverlayKeyVersion = 130;
constexpr unsigned short kCurrentWaypointKeyVersion = 144;
constexpr unsigned short kMatchAllVersion = 149;
constexpr unsigned short kUnlistedSmartVersion = 158;
constexpr unsigned short kTripDayVersion = 162;
constexpr unsigned short kFolderTypeVersion = 162;
constexpr unsigned short kModifiedTimeVersion = 172;
constexpr unsigned short kDayDataVersion = 172;
constexpr unsigned short kFullDateCriteriaVersion = 180;
constexpr unsigned short kTripNameVersion = 185;
constexpr unsigned short kNoDateFallbackVersion = 187;

constexpr wchar_t kUnknownCriteria[] = L"Read in unknown list type from file.";

unsigned short Version(doc::Input_t const& in) { return gdb::DataVersion(in); }

[[noreturn]] void ThrowUnknownCriteria(char const* file, int line) {
  throw UnknownListCriteria_t(file, static_cast<uint16_t>(line), kUnknownCriteria);
}

// The key bytes of the pair records read so far, each with the key object decoded from
// them. The bytes stay where the records lie (the reader holds them whole), found through
// an open-addressing index whose slots hold each entry's place, size, type and part of its
// hash beside the key object's id: a probe reads one slot, and the bytes only where the
// slot's type, size and hash part match.
class KnownKeys_t {
 public:
  // `base` is the start of the bytes that every entry lies in.
  explicit KnownKeys_t(unsigned char const* base) : mBase(base) {}
  void Clear() {
    if (mUsed == 0) return;
    std::fill(mSlots.begin(), mSlots.end(), Slot_t{});
    mUsed = 0;
  }
  std::uint32_t const* Find(char type, unsigned char const* data, std::size_t size) const {
    if (mSlots.empty()) return nullptr;
    std::uint64_t const hash = Hash(type, data, size);
    std::uint64_t const mark = Mark(type, hash);
    std::size_t const mask = mSlots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot_t const& slot = mSlots[at];
      if (slot.where == 0) return nullptr;
      if ((slot.where & kMarkBits) != mark || slot.size != size) continue;
      if (SameBytes(mBase + (slot.where >> kPlaceShift) - 1, data, size)) return &slot.id;
    }
  }
  // Adds bytes that Find did not find; bytes beyond what a slot can place are not kept
  // (they are decoded again when they come again).
  void Add(char type, unsigned char const* data, std::size_t size, std::uint32_t id) {
    auto const place = static_cast<std::uint64_t>(data - mBase) + 1;
    if (place >= kPlaceLimit || size > std::numeric_limits<std::uint32_t>::max()) return;
    if ((mUsed + 1) * 2 > mSlots.size()) Grow();
    std::uint64_t const hash = Hash(type, data, size);
    Place(hash, {place << kPlaceShift | Mark(type, hash), static_cast<std::uint32_t>(size), id});
    ++mUsed;
  }

 private:
  // A slot's `where`: the bytes' place (offset + 1, 0 for an empty slot) above the type
  // and the hash's top 16 bits.
  struct Slot_t {
    std::uint64_t where = 0;
    std::uint32_t size = 0;
    std::uint32_t id = 0;
  };
  // Most keys take 8 to 16 bytes: two words each, the second ending where the bytes end.
  static bool SameBytes(unsigned char const* a, unsigned char const* b, std::size_t size) {
    if (size >= 8 && size <= 16) {
      std::uint64_t a0 = 0, b0 = 0, a1 = 0, b1 = 0;
      std::memcpy(&a0, a, 8);
      std::memcpy(&b0, b, 8);
      std::memcpy(&a1, a + size - 8, 8);
      std::memcpy(&b1, b + size - 8, 8);
      return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    return size == 0 || std::memcmp(a, b, size) == 0;
  }
  static constexpr int kPlaceShift = 24;
  static constexpr std::uint64_t kMarkBits = (std::uint64_t(1) << kPlaceShift) - 1;
  static constexpr std::uint64_t kPlaceLimit = std::uint64_t(1) << (64 - kPlaceShift);
  static std::uint64_t Mark(char type, std::uint64_t hash) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(type)) << 16 | hash >> 48;
  }
  // Eight bytes at a time, each word mixed in by a multiplication, the last word ending
  // where the bytes end (it may share bytes with the word before); shorter bytes make one
  // word of two overlapping halves, or of their first, middle and last byte. The type and
  // the size seed it.
  static std::uint64_t Hash(char type, unsigned char const* data, std::size_t size) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = (static_cast<std::uint64_t>(static_cast<unsigned char>(type)) << 56) ^ size;
    auto mix = [&hash](std::uint64_t word) {
      hash = (hash ^ word) * kMul;
      hash ^= hash >> 29;
    };
    if (size >= 8) {
      unsigned char const* const last = data + size - 8;
      for (; data < last; data += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data, 8);
        mix(word);
      }
      std::uint64_t word = 0;
      std::memcpy(&word, last, 8);
      mix(word);
    } else if (size >= 4) {
      std::uint32_t low = 0;
      std::uint32_t high = 0;
      std::memcpy(&low, data, 4);
      std::memcpy(&high, data + size - 4, 4);
      mix(static_cast<std::uint64_t>(high) << 32 | low);
    } else if (size != 0) {
      mix(static_cast<std::uint64_t>(data[0]) | static_cast<std::uint64_t>(data[size / 2]) << 8 |
          static_cast<std::uint64_t>(data[size - 1]) << 16);
    }
    hash ^= hash >> 32;
    hash *= 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 31;
    return hash;
  }
  // Puts the slot in the first free slot from its hash's low bits.
  void Place(std::uint64_t hash, Slot_t const& slot) {
    std::size_t const mask = mSlots.size() - 1;
    std::size_t at = hash & mask;
    while (mSlots[at].where != 0) at = (at + 1) & mask;
    mSlots[at] = slot;
  }
  void Grow() {
    std::vector<Slot_t> old(std::max<std::size_t>(1024, mSlots.size() * 2));
    old.swap(mSlots);
    for (Slot_t const& slot : old) {
      if (slot.where == 0) continue;
      auto const type = static_cast<char>(slot.where >> 16);
      Place(Hash(type, mBase + (slot.where >> kPlaceShift) - 1, slot.size), slot);
    }
  }

  unsigned char const* mBase;
  std::size_t mUsed = 0;
  std::vector<Slot_t> mSlots;
};

void CheckStream(doc::Input_t const& in) {
  if (!in.Stream().good()) BASE_THROW(gdb::BadStream_t);
}

std::uint32_t CheckedCount(std::size_t count) {
  if (count > std::numeric_limits<std::uint32_t>::max()) BASE_THROW(base::except::OutOfRange_t, L"");
  return static_cast<std::uint32_t>(count);
}

void WriteTime(doc::Output_t& out, glo::Time_t const& time) {
  out.Stream() << static_cast<std::int32_t>(doc::detail::StoredSeconds(time));
}

// Writes records of one type: each payload goes through an output of its own with the
// file's header, then the record is appended with its length in front. One record and
// one output over it serve every record of the writer.
class RecordWriter_t {
 public:
  RecordWriter_t(doc::Output_t& out, char type) : mOut(out), mRecord(type), mBody(mRecord, out.Info(), out.Folder()) {}

  template <class Payload>
  void Write(Payload const& payload) {
    mRecord.Buffer().clear();
    mRecord.seekp(0);
    payload(mBody);
    mOut.Stream() << mRecord;
  }

 private:
  doc::Output_t& mOut;
  bin::record_t mRecord;
  doc::Output_t mBody;
};

void UseUtf8(doc::Input_t& in) { in.Stream().encodingg(win::Utf8Encoding()); }
void UseUtf8(doc::Output_t& out) { out.Stream().encodingp(win::Utf8Encoding()); }

// Rule values that an evaluation could not answer; such a file was not written by this
// program, and reading it would make every later question about the list throw.
bool TwoWayComparison(std::int32_t comparison) { return comparison == CompareEqual || comparison == CompareNotEqual; }
bool AnyComparison(std::int32_t comparison) { return comparison >= CompareEqual && comparison <= CompareGreaterEqual; }

ListCriteriaPtr_t ReadDateCriteria(doc::Input_t& in, ListCriteriaType_t criteriaType, Database_t const& database) {
  bin::istream& s = in.Stream();
  unsigned short const version = Version(in);
  std::uint32_t dateType = DateRelative;
  ListCriteria_t::DateType_t date;
  double span = 0;
  std::uint32_t units = 0;
  if (version < kFullDateCriteriaVersion) {
    s >> span;
    if (!s.good()) span = 0;
    std::int32_t signedUnits = 0;
    s >> signedUnits;
    units = static_cast<std::uint32_t>(signedUnits);
  } else {
    unsigned long const start = s.tellg();
    s >> dateType >> date.day >> date.month >> date.year >> span >> units;
    if (version < kNoDateFallbackVersion && (date.day > 31 || date.month > 12)) {
      // Some programs wrote the older form under these versions: read it again so.
      s.clear();
      s.seekg(start);
      span = 0;
      units = 0;
      s >> span >> units;
      dateType = DateRelative;
      date = {};
    }
  }
  CheckStream(in);
  if (dateType > DateThisYear) ThrowUnknownCriteria(__FILE__, __LINE__);
  switch (dateType) {
    case DateExactly:
    case DateBefore:
    case DateAfter:
      return CreateListCriteriaForAbsoluteDate(criteriaType, ListDateCriteriaType_t(dateType), database, date);
    case DateYesterday:
      return CreateListCriteriaForYesterday(criteriaType, DateYesterday, database);
    default:
      if (units > ListCriteria_t::UnitYears) ThrowUnknownCriteria(__FILE__, __LINE__);
      return CreateListCriteriaForRelativeDate(criteriaType, ListDateCriteriaType_t(dateType), database,
                                               ListCriteria_t::DateUnitsType_t(units), glo::TimeSpan_t(span));
  }
}

ListCriteriaPtr_t ReadCriteria(doc::Input_t& in, Database_t const& database) {
  bin::istream& s = in.Stream();
  std::uint32_t type = 0;
  s >> type;
  CheckStream(in);
  if (type > CriteriaWptCategory) ThrowUnknownCriteria(__FILE__, __LINE__);
  std::int32_t comparison = 0;
  switch (ListCriteriaType_t(type)) {
    case CriteriaDate:
    case CriteriaModifiedDate:
      return ReadDateCriteria(in, ListCriteriaType_t(type), database);
    case CriteriaDataType: {
      std::uint32_t value = 0;
      s >> value;
      CheckStream(in);
      return CreateListCriteriaForUserDataType(UserDataType_t(value));
    }
    case CriteriaGeoSize: {
      std::int32_t size = 0;
      s >> size >> comparison;
      CheckStream(in);
      if (!TwoWayComparison(comparison)) ThrowUnknownCriteria(__FILE__, __LINE__);
      return ListCriteriaPtr_t(new ListGeoSizeCriteria_t(gdb::GeocacheSize_t(size), Comparison_t(comparison)));
    }
    case CriteriaGeoTerrain:
    case CriteriaGeoDifficulty:
    case CriteriaGeoAwesomeness: {
      float value = 0;
      s >> value >> comparison;
      CheckStream(in);
      if (type == CriteriaGeoTerrain) {
        return ListCriteriaPtr_t(new ListGeoTerrainCriteria_t(value, Comparison_t(comparison)));
      }
      if (!AnyComparison(comparison)) ThrowUnknownCriteria(__FILE__, __LINE__);
      if (type == CriteriaGeoDifficulty) {
        return ListCriteriaPtr_t(new ListGeoDifficultyCriteria_t(value, Comparison_t(comparison)));
      }
      return ListCriteriaPtr_t(new ListGeoAwesomenessCriteria_t(value, Comparison_t(comparison)));
    }
    case CriteriaWptSymbol: {
      std::int32_t symbol = 0;
      s >> symbol >> comparison;
      CheckStream(in);
      if (!TwoWayComparison(comparison)) ThrowUnknownCriteria(__FILE__, __LINE__);
      return ListCriteriaPtr_t(new ListWptSymbolCriteria_t(gdb::Symbol_t(symbol), Comparison_t(comparison)));
    }
    case CriteriaListName: {
      std::wstring name;
      std::int32_t stored = -1;
      s >> name >> stored;
      CheckStream(in);
      // The stored id is not trusted: the rule finds its list by name.
      return ListCriteriaPtr_t(new ListNameCriteria_t(gdb::Name_t(name), database));
    }
    case CriteriaGeoStatus: {
      std::int32_t status = 0;
      s >> status >> comparison;
      CheckStream(in);
      if (status < StatusFound || status > StatusUnattempted) ThrowUnknownCriteria(__FILE__, __LINE__);
      return ListCriteriaPtr_t(new ListGeoStatusCriteria_t(StatusType_t(status), Comparison_t(comparison), database));
    }
    case CriteriaGeoType: {
      std::int32_t geocacheType = 0;
      s >> geocacheType >> comparison;
      CheckStream(in);
      if (!TwoWayComparison(comparison)) ThrowUnknownCriteria(__FILE__, __LINE__);
      return ListCriteriaPtr_t(
          new ListGeoTypeCriteria_t(gdb::GeocacheType_t(geocacheType), Comparison_t(comparison)));
    }
    case CriteriaUnlisted:
      return ListCriteriaPtr_t(new ListUnlistedCriteria_t(database));
    case CriteriaWptCategory: {
      std::wstring category;
      std::wstring text;
      std::int32_t categoryComparison = 0;
      s >> category >> text >> categoryComparison;
      CheckStream(in);
      return ListCriteriaPtr_t(
          new ListWptCategoryCriteria_t(category, text, WptCategoryComparison_t(categoryComparison)));
    }
  }
  ThrowUnknownCriteria(__FILE__, __LINE__);
}

// Where the lists of files between data versions 116 and 138 go in My Collection.
struct Places_t {
  std::map<std::uint32_t, int> placed;
  std::set<int> setAside;
  std::uint64_t given = 0;

  void Note(int id, glo::Optional_t<std::uint32_t> const& position) {
    std::uint32_t place = 0;
    if (position.IsKnown()) {
      place = position.Value();
    } else {
      if (given > std::numeric_limits<std::uint32_t>::max()) BASE_THROW(base::except::OutOfRange_t, L"");
      place = static_cast<std::uint32_t>(given);
    }
    if (!placed.emplace(place, id).second) {
      setAside.insert(id);
      return;
    }
    ++given;
  }
};

}  // namespace gfi_collection_file

doc::Info_t const& ListInfo() {
  static doc::Info_t const info = [] {
    doc::Info_t const& gdbInfo = gdb::DatabaseInfo();
    return doc::Info_t(gcGfiDocumentType, gdbInfo.DataVersion(), gdbInfo.BuildInfo(), gdbInfo.AppName(),
                       gdbInfo.HeaderVersion());
  }();
  return info;
}

// ---- Stream forms of the items -------------------------------------------------------

void ReadOrderedItems(doc::Input_t& in, OrderedItems_t& items) {
  bin::istream& s = in.Stream();
  std::uint32_t count = 0;
  s >> count;
  OrderedItems_t fresh;
  for (std::uint32_t i = 0; i < count && s.good(); ++i) {
    std::int32_t kind = 0;
    std::int32_t id = 0;
    s >> kind >> id;
    if (s.good()) fresh.emplace_back(ItemId_t::Kind_t(static_cast<std::uint32_t>(kind)), id);
  }
  if (s.good()) items = std::move(fresh);
}

void WriteOrderedItems(doc::Output_t& out, OrderedItems_t const& items) {
  out.Stream() << gfi_collection_file::CheckedCount(items.size());
  for (auto const& item : items) {
    out.Stream() << static_cast<std::int32_t>(item.Kind()) << static_cast<std::int32_t>(item.Id());
  }
}

void TripData_t::Read(doc::Input_t& in) {
  bin::istream& s = in.Stream();
  TripData_t fresh;
  double travel = 0;
  s >> fresh.dayCount >> travel >> fresh.roundTrip;
  in >> fresh.startDate;
  fresh.dailyTravelTime = glo::TimeSpan_t(travel);
  if (s.good()) *this = fresh;
}

void TripData_t::Write(doc::Output_t& out) const {
  out.Stream() << dayCount << dailyTravelTime.Seconds() << roundTrip;
  out << startDate;
}

void Folder_t::Read(doc::Input_t& in) {
  using namespace gfi_collection_file;
  bin::istream& s = in.Stream();
  unsigned short const version = Version(in);
  gdb::Name_t name;
  std::int32_t parent = -1;
  OrderedItems_t children;
  bool open = false;
  name.Read(in);
  s >> parent;
  ReadOrderedItems(in, children);
  s >> open;
  FolderType_t type = PlainFolder;
  if (version >= kFolderTypeVersion) {
    std::int32_t stored = 0;
    s >> stored;
    if (stored >= PlainFolder && stored <= TravelDayFolder) type = FolderType_t(stored);
  }
  glo::Time_t modified;
  glo::Optional_t<TripData_t> tripData;
  if (version >= kModifiedTimeVersion) {
    std::int32_t seconds = 0;
    bool hasTripData = false;
    s >> seconds >> hasTripData;
    modified = glo::Time_t(static_cast<long>(seconds));
    if (hasTripData || gdb::HasPlaceholders(in)) {
      TripData_t data;
      data.Read(in);
      if (hasTripData) tripData = data;
    }
  }
  if (!s.good()) return;
  Name(name);
  Parent(parent);
  mChildren = std::move(children);
  mOpen = open;
  mType = type;
  mModified = modified;
  mTripData = tripData;
}

void Folder_t::Write(doc::Output_t& out) const {
  Name().Write(out);
  out.Stream() << static_cast<std::int32_t>(Parent());
  WriteOrderedItems(out, mChildren);
  out.Stream() << mOpen << static_cast<std::int32_t>(mType);
  gfi_collection_file::WriteTime(out, mModified);
  out.Stream() << mTripData.IsKnown();
  if (mTripData.IsKnown()) mTripData.Value().Write(out);
}

void TripDayList_t::Read(doc::Input_t& in) {
  using namespace gfi_collection_file;
  bin::istream& s = in.Stream();
  unsigned short const version = Version(in);
  bool hasItinerary = false;
  s >> hasItinerary;
  glo::Optional_t<gdb::RouteId_t> route;
  if (hasItinerary) {
    gdb::RouteId_t key;
    key.Read(in);
    if (s.good()) route = key;
  }
  glo::Optional_t<glo::Time_t> date = mDate;
  std::uint32_t day = mDayNumber;
  std::int32_t profile = mProfile;
  gdb::Name_t tripName = mTripName;
  if (version >= kDayDataVersion) {
    in >> date;
    s >> day >> profile;
  }
  if (version >= kTripNameVersion) tripName.Read(in);
  if (!s.good()) return;
  mItineraryRoute = route;
  mDate = date;
  mDayNumber = day;
  mProfile = profile;
  mTripName = tripName;
}

void TripDayList_t::Write(doc::Output_t& out) const {
  out.Stream() << mItineraryRoute.IsKnown();
  if (mItineraryRoute.IsKnown()) mItineraryRoute.Value().Write(out);
  out << mDate;
  out.Stream() << mDayNumber << static_cast<std::int32_t>(mProfile);
  mTripName.Write(out);
}

// ---- Stream forms of the rules -------------------------------------------------------

void ListRelDateCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << mSpan.Seconds()
               << static_cast<std::uint32_t>(mUnits);
}

void ListDateCriteria_t::Write(doc::Output_t& out) const {
  bool const relative = mDateType != DateExactly && mDateType != DateBefore && mDateType != DateAfter &&
                        mDateType != DateYesterday;
  // Absolute and yesterday rules have no units; they store 0.
  std::uint32_t const units = relative ? static_cast<std::uint32_t>(mUnits) : 0;
  out.Stream() << static_cast<std::int32_t>(mCriteriaType) << static_cast<std::uint32_t>(mDateType) << mDay << mMonth
               << mYear << mSpan.Seconds() << units;
}

void ListDataTypeCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << static_cast<std::uint32_t>(mType);
}

void ListGeoSizeCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << static_cast<std::int32_t>(mSize)
               << static_cast<std::int32_t>(mComparison);
}

void ListGeoTypeCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << static_cast<std::int32_t>(mType)
               << static_cast<std::int32_t>(mComparison);
}

void ListGeoTerrainCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << Value() << static_cast<std::int32_t>(Compare());
}

void ListGeoDifficultyCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << Value() << static_cast<std::int32_t>(Compare());
}

void ListGeoAwesomenessCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << Value() << static_cast<std::int32_t>(Compare());
}

void ListGeoStatusCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << static_cast<std::int32_t>(mStatus)
               << static_cast<std::int32_t>(mComparison);
}

void ListWptSymbolCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << static_cast<std::int32_t>(mSymbol)
               << static_cast<std::int32_t>(mComparison);
}

void ListWptCategoryCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << mCategory << mListText
               << static_cast<std::int32_t>(mComparison);
}

void ListNameCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType()) << mName.Str() << static_cast<std::int32_t>(mListId);
}

void ListUnlistedCriteria_t::Write(doc::Output_t& out) const {
  out.Stream() << static_cast<std::int32_t>(CriteriaType());
}

// ---- Writing -------------------------------------------------------------------------

namespace gfi_collection_file {

// The bytes of the keys that one kind's pairs name, each key object encoded once. The keys
// are encoded in key-id order, the order in which the table holds the key objects, so the
// encoding reads them front to back rather than in the pairs' order.
class PairKeys_t {
 public:
  // Bytes after the last key that a copy of a short key may read past its end.
  static constexpr std::size_t kSlack = 32;

  // Encodes the keys of the table's pairs; the size of all its pair records.
  template <class Table>
  std::uint64_t Encode(Table const& table, unsigned short version) {
    // The key ids that pairs name run below `ids`; the pairs of each key id are counted
    // first (in mStart), then each named key's bytes encoded.
    std::size_t ids = 0;
    table.ForEachListKey([&](int, auto id) { ids = std::max(ids, std::size_t(id) + 1); });
    mStart.assign(ids + 1, 0);
    std::uint64_t pairs = 0;
    std::size_t named = 0;
    table.ForEachListKey([&](int, auto id) {
      if (mStart[id]++ == 0) ++named;
      ++pairs;
    });
    mBytes.reserve(named * 16 + kSlack);
    std::uint64_t total = 9 * pairs;
    // The names' texts lie elsewhere on the heap: a named key's text is fetched a few keys
    // ahead of its encoding.
    constexpr std::size_t kAhead = 8;
    for (std::size_t id = 0; id < ids; ++id) {
      if (id + kAhead < ids && mStart[id + kAhead] != 0) {
        __builtin_prefetch(table.KeyOf(static_cast<std::uint32_t>(id + kAhead)).NameRef().Str().data());
      }
      std::size_t const count = mStart[id];
      std::size_t const start = mBytes.size();
      mStart[id] = start;
      if (count == 0) continue;
      table.KeyOf(static_cast<std::uint32_t>(id)).Encode(mBytes, version);
      std::size_t const size = mBytes.size() - start;
      if (4 + size > std::numeric_limits<std::uint32_t>::max()) BASE_THROW(base::except::OutOfRange_t, L"");
      total += count * static_cast<std::uint64_t>(size);
    }
    mStart[ids] = mBytes.size();
    mBytes.resize(mBytes.size() + kSlack, 0);
    return total;
  }
  unsigned char const* Bytes(std::size_t id) const { return mBytes.data() + mStart[id]; }
  std::size_t Size(std::size_t id) const { return mStart[id + 1] - mStart[id]; }

 private:
  std::vector<unsigned char> mBytes;
  // Where each key id's bytes start in mBytes, and where the last one's end; a key id that
  // no pair names has no bytes.
  std::vector<std::size_t> mStart;
};

}  // namespace gfi_collection_file

void Database_t::WriteListTablesToStream(doc::Output_t& out) const {
  using namespace gfi_collection_file;
  // Writing changes nothing but the stale list-key tables, which it brings up to date.
  const_cast<Database_t&>(*this).RebuildListKeyTablesIfNeeded();
  // The pairs are many and small: their keys are encoded first, so the output learns the
  // size of the whole file before its first record and grows once.
  unsigned short const version = gdb::DataVersion(out);
  PairKeys_t rte, trk, wpt, kovl, jovl;
  std::uint64_t const total = rte.Encode(mTables->rte, version) + trk.Encode(mTables->trk, version) +
                              wpt.Encode(mTables->wpt, version) + kovl.Encode(mTables->kovl, version) +
                              jovl.Encode(mTables->jovl, version);
  // Room for the folder and list records too; an output that needs more for them grows
  // again before the pairs.
  std::uint64_t const itemRoom = 256 * static_cast<std::uint64_t>(mTables->folders.size() + mTables->lists.size());
  auto reserve = [&out](std::uint64_t bytes) {
    if (bytes <= std::numeric_limits<unsigned long>::max()) out.Stream().reserve(static_cast<unsigned long>(bytes));
  };
  reserve(total + itemRoom);
  RecordWriter_t folders(out, kFolderRecord);
  for (auto const& [id, folder] : mTables->folders) {
    folders.Write([&, &id = id, &folder = folder](doc::Output_t& body) {
      body.Stream() << static_cast<std::int32_t>(id);
      folder.Write(body);
    });
  }
  RecordWriter_t lists(out, kListRecord);
  for (auto const& [id, list] : mTables->lists) {
    lists.Write([&, &id = id, &list = list](doc::Output_t& body) {
      body.Stream() << static_cast<std::int32_t>(id);
      UseUtf8(body);
      body.Stream() << list->Name().Str() << static_cast<std::int32_t>(list->Type())
                    << static_cast<std::int32_t>(list->Parent());
      if (list->IsSmart()) {
        auto const& smart = static_cast<UserSmartList_t const&>(*list);
        body.Stream() << smart.MatchAll() << CheckedCount(smart.Criteria().size());
        for (auto const& criteria : smart.Criteria()) criteria->Write(body);
      } else if (list->Type() == List_t::TripDayList) {
        static_cast<TripDayList_t const&>(*list).Write(body);
      }
    });
  }
  reserve(total);
  // The pair records are framed here as `bin::record_t` frames them (payload length, type,
  // payload; little-endian) and handed to the output in large pieces. A key no longer than
  // the slack is copied as a block of that size (the piece and the key bytes have room
  // after them), the rest of the block overwritten by the next record.
  constexpr std::size_t kChunk = std::size_t(1) << 16;
  constexpr std::size_t kSlack = PairKeys_t::kSlack;
  std::vector<unsigned char> chunk(kChunk + kSlack);
  std::size_t room = kChunk;
  std::size_t used = 0;
  auto flush = [&] {
    if (used != 0) out.Stream().write(chunk.data(), used);
    used = 0;
  };
  auto pairs = [&](char type, auto const& table, PairKeys_t const& keys) {
    table.ForEachListKey([&](int list, auto id) {
      std::size_t const keySize = keys.Size(id);
      std::size_t const size = 9 + keySize;
      if (room - used < size) {
        flush();
        if (room < size) {
          chunk.resize(size + kSlack);
          room = size;
        }
      }
      unsigned char* to = chunk.data() + used;
      bin::detail::ToLittleEndian(static_cast<std::uint32_t>(4 + keySize), to);
      to[4] = static_cast<unsigned char>(type);
      bin::detail::ToLittleEndian(static_cast<std::int32_t>(list), to + 5);
      if (keySize <= kSlack) {
        std::memcpy(to + 9, keys.Bytes(id), kSlack);
      } else {
        std::memcpy(to + 9, keys.Bytes(id), keySize);
      }
      used += size;
    });
  };
  pairs(kRouteRecord, mTables->rte, rte);
  pairs(kTrackRecord, mTables->trk, trk);
  pairs(kWaypointRecord, mTables->wpt, wpt);
  pairs(kKmlRecord, mTables->kovl, kovl);
  pairs(kJnxRecord, mTables->jovl, jovl);
  flush();
}

// ---- Reading -------------------------------------------------------------------------

namespace gfi_collection_file {

// A trip-day route stored without a profile (value 0) takes the profile of its stored
// vehicle type and loses the preferences.
void UpgradeItinerary(gdb::Database_t& geodata, TripDayList_t const& list) {
  if (!list.ItineraryRoute().IsKnown()) return;
  gdb::RouteId_t const& key = list.ItineraryRoute().Value();
  auto const found = geodata.rte_find(key);
  if (found == geodata.rte_end()) return;
  gdb::Route_t const& stored = (*found).second;
  if (stored.ProfileId() != 0) return;
  gdb::Route_t copy(stored);
  if (copy.Preferences().IsKnown()) {
    int profile = 0;
    pro::GetProfileIdFromVehicleType(copy.Preferences().Value().VehicleType(), profile);
    copy.ProfileId(profile);
    copy.ClearPreferences();
  }
  geodata.rte_update_noAutoname(key, copy);
}

}  // namespace gfi_collection_file

void Database_t::ReadListTablesFromStream(doc::Input_t& in) {
  using namespace gfi_collection_file;
  ResetListData();
  unsigned short const version = Version(in);
  mFileVersionRead = version;
  bin::istream& source = in.Stream();
  Places_t places;
  auto& tables = *mTables;

  // Each pair goes to the end of its list's keys in the list-key table.
  auto addPair = [&](auto& kind, int list, auto const& key) { kind.AppendToList(list, kind.AddKey(key)); };

  // One record and one input over it serve every record: reading a record replaces the
  // record's bytes and state.
  bin::record_t record(0);
  doc::Input_t body(record, in.Info(), in.Flag(), in.Folder());
  bin::istream& s = body.Stream();

  // The rest of the source is taken at once (where it is held in memory, in place) and cut
  // into records here, as `bin::record_t` frames them (payload length, type, payload;
  // little-endian). The pair records of the current key forms are read straight from
  // these bytes; every other record is read through the stream as before. The source ends
  // up after the last record read.
  unsigned long const start = source.tellg();
  std::span<unsigned char const> data = source.Unread();
  std::vector<unsigned char> copied;
  if (data.empty()) {
    copied.resize(source.RemainingSize());
    if (!copied.empty()) source.read(reinterpret_cast<char*>(copied.data()), copied.size());
    if (!source.good()) BASE_THROW(gdb::BadStream_t);
    data = copied;
  }
  // The pairs of one key repeat its bytes: the key objects read are found again by the
  // record's type and bytes after the list id, and a pair whose bytes were read before
  // shares that key object without decoding it again. The decoding depends on the state
  // of the input, so any record other than a pair starts afresh.
  KnownKeys_t known(data.data());
  // Where the payload of the record read through the stream lies in `data`.
  unsigned char const* recordPayload = nullptr;
  // Reads the key of a pair record (the list id read) through `read`, once per distinct
  // bytes, and adds the pair when its list exists.
  auto sharedPair = [&](auto& kind, int list, auto read) {
    unsigned char const* const keyBytes = recordPayload + 4;
    std::size_t const keySize = record.Buffer().size() - 4;
    if (std::uint32_t const* id = known.Find(record.type(), keyBytes, keySize)) {
      if (tables.lists.count(list) != 0) kind.AppendToList(list, *id);
      return;
    }
    auto key = read();
    CheckStream(body);
    auto const id = kind.AddKey(std::move(key));
    known.Add(record.type(), keyBytes, keySize, id);
    if (tables.lists.count(list) != 0) kind.AppendToList(list, id);
  };
  bin::stringstream single;
  // Whether the list exists; pairs come by list, so the last answer is kept until the
  // next list record.
  int lastList = 0;
  int lastListed = -1;
  auto listed = [&](int list) {
    if (lastListed < 0 || lastList != list) {
      lastList = list;
      lastListed = tables.lists.count(list) != 0 ? 1 : 0;
    }
    return lastListed == 1;
  };
  // Adds the pair of a key given by its bytes: decoded once per distinct bytes, as the
  // key's stream form (a key that does not decode fails the read), a pair whose bytes were
  // read before sharing that key object. The key is decoded into a spare key object of the
  // table's earlier filling, so it takes no new room for its texts.
  auto decodedPair = [&](auto& kind, char type, int list, std::span<unsigned char const> bytes) {
    if (std::uint32_t const* id = known.Find(type, bytes.data(), bytes.size())) {
      if (listed(list)) kind.AppendToList(list, *id);
      return;
    }
    std::span<unsigned char const> rest = bytes;
    auto key = kind.TakeSpareKey();
    if (!key.Decode(rest, version)) BASE_THROW(gdb::BadStream_t);
    auto const id = kind.AddKey(std::move(key));
    known.Add(type, bytes.data(), bytes.size(), id);
    if (listed(list)) kind.AppendToList(list, id);
  };
  // A pair record of the current key forms, taken straight from its bytes (the list id,
  // then the key); false for the records read through the stream.
  auto directPair = [&](char type, unsigned char const* payload, std::size_t length) {
    switch (type) {
      case kRouteRecord:
      case kTrackRecord:
      case kJnxRecord:
        break;
      case kWaypointRecord:
        if (version < kCurrentWaypointKeyVersion) return false;
        break;
      case kKmlRecord:
        if (version < kCurrentOverlayKeyVersion) return false;
        break;
      default:
        return false;
    }
    // A payload without room for its list id fails the read, as the stream does.
    if (length < 4) BASE_THROW(gdb::BadStream_t);
    int const list = bin::detail::FromLittleEndian<std::int32_t>(payload);
    std::span<unsigned char const> const key(payload + 4, length - 4);
    switch (type) {
      case kRouteRecord: decodedPair(tables.rte, type, list, key); break;
      case kTrackRecord: decodedPair(tables.trk, type, list, key); break;
      case kJnxRecord: decodedPair(tables.jovl, type, list, key); break;
      case kWaypointRecord: decodedPair(tables.wpt, type, list, key); break;
      default: decodedPair(tables.kovl, type, list, key); break;
    }
    return true;
  };
  // The pair records of each kind are counted first (a walk of the record frames alone):
  // a kind's tables take room for as many key objects before the pairs are read, so they
  // do not grow, moving what they hold, while a new collection fills.
  {
    std::size_t counts[5] = {};
    for (std::size_t scan = 0; data.size() - scan >= 5;) {
      std::size_t const length = bin::detail::FromLittleEndian<std::uint32_t>(data.data() + scan);
      if (data.size() - scan - 5 < length) break;
      switch (static_cast<char>(data[scan + 4])) {
        case kRouteRecord: ++counts[0]; break;
        case kTrackRecord: ++counts[1]; break;
        case kWaypointRecord: ++counts[2]; break;
        case kKmlRecord: ++counts[3]; break;
        case kJnxRecord: ++counts[4]; break;
        default: break;
      }
      scan += 5 + length;
    }
    tables.rte.Reserve(counts[0]);
    tables.trk.Reserve(counts[1]);
    tables.wpt.Reserve(counts[2]);
    tables.kovl.Reserve(counts[3]);
    tables.jovl.Reserve(counts[4]);
  }
  std::size_t at = 0;
  while (data.size() - at >= 4) {
    std::size_t const length = bin::detail::FromLittleEndian<std::uint32_t>(data.data() + at);
    // A record cut after its length field fails the read.
    if (data.size() - at < 5 || data.size() - at - 5 < length) BASE_THROW(gdb::BadStream_t);
    char const type = static_cast<char>(data[at + 4]);
    unsigned char const* const payload = data.data() + at + 5;
    std::size_t const next = at + 5 + length;
    if (directPair(type, payload, length)) {
      at = next;
      continue;
    }
    recordPayload = payload;
    single.Buffer().assign(data.data() + at, data.data() + next);
    single.clear();
    single.seekg(0);
    single.encodingg(source.encodingg());
    single >> record;
    if (!single.good()) BASE_THROW(gdb::BadStream_t);
    at = next;
    switch (record.type()) {
      case kFolderRecord: {
        known.Clear();
        std::int32_t id = 0;
        s >> id;
        Folder_t folder;
        folder.Read(body);
        CheckStream(body);
        tables.folders.insert_or_assign(id, folder);
        break;
      }
      case kListRecord: {
        known.Clear();
        lastListed = -1;
        std::int32_t id = 0;
        s >> id;
        UseUtf8(body);
        std::wstring text;
        std::int32_t type = 0;
        std::int32_t parent = -1;
        s >> text >> type;
        glo::Optional_t<std::uint32_t> position;
        if (version >= kListParentVersion) {
          s >> parent;
        } else if (version >= kListPlaceVersion) {
          bool hasPosition = false;
          s >> hasPosition;
          std::uint32_t stored = 0;
          if (hasPosition) {
            s >> stored;
            position = stored;
          } else if (gdb::HasPlaceholders(body)) {
            s >> stored;
          }
        }
        CheckStream(body);
        // A kind outside the ten would throw in every view of the list.
        if (type < List_t::PlainList || type > List_t::TripDayList) BASE_THROW(gdb::BadStream_t);
        gdb::Name_t const name(text);
        auto const kind = List_t::ListType_t(type);
        glo::SmartPtr_t<List_t> list;
        bool const smart = kind == List_t::UserSmartList ||
                           (kind == List_t::RecentDownloadsList && version >= kRecentDownloadsSmartVersion) ||
                           (kind == List_t::UnlistedDataList && version >= kUnlistedSmartVersion);
        if (smart) {
          auto* smartList = new UserSmartList_t(name, kind);
          list = glo::SmartPtr_t<List_t>(smartList);
          bool matchAll = true;
          if (version >= kMatchAllVersion) s >> matchAll;
          smartList->MatchAll(matchAll);
          std::uint32_t count = 0;
          s >> count;
          for (std::uint32_t i = 0; i < count && s.good(); ++i) smartList->AddCriteria(ReadCriteria(body, *this));
        } else if (kind == List_t::TripDayList && version >= kTripDayVersion) {
          auto* day = new TripDayList_t(name, gdb::Name_t(), 0, {}, 1);
          list = glo::SmartPtr_t<List_t>(day);
          day->Read(body);
          CheckStream(body);
          UpgradeItinerary(*mDatabase, *day);
        } else if (kind == List_t::RecentDownloadsList || kind == List_t::UnlistedDataList ||
                   kind == List_t::TripDayList) {
          // Older files stored these kinds without their payload; they still get the
          // classes (and so the rules and day data) that every later use expects.
          list = CreateNewList(name, kind);
        } else {
          list = glo::SmartPtr_t<List_t>(new List_t(name, kind));
        }
        CheckStream(body);
        list->Parent(parent);
        tables.lists.insert_or_assign(id, list);
        if (version >= kListPlaceVersion && version < kListParentVersion) places.Note(id, position);
        break;
      }
      case kWaypointRecord: {
        // The older key form (the current one is read above).
        std::int32_t list = 0;
        s >> list;
        CheckStream(body);
        sharedPair(tables.wpt, list, [&] {
          gdb::WaypointId100to143_t old{gdb::Name_t()};
          old.Read(body);
          return gdb::WaypointId_t(old.name);
        });
        break;
      }
      case kKmlRecord: {
        // The older key form (the current one is read above).
        std::int32_t list = 0;
        s >> list;
        {
          gdb::OldOverlayDataId_t old;
          old.Read(body);
          CheckStream(body);
          // The older key named KML and JNX overlays alike: the overlay that exists
          // decides the kind.
          gdb::KmlOverlayDataId_t const kml(old);
          gdb::JnxOverlayDataId_t const jnx(old);
          if (mDatabase->kovl_find(kml) != mDatabase->kovl_end()) {
            addPair(tables.kovl, list, kml);
          } else if (mDatabase->jovl_find(jnx) != mDatabase->jovl_end()) {
            addPair(tables.jovl, list, jnx);
          }
        }
        break;
      }
      default:
        known.Clear();
        break;
    }
  }
  source.seekg(start + at);

  Folder_t& root = GetFolder(gcAllData);
  if (version < kListPlaceVersion) {
    for (auto const& entry : tables.lists) root.AddChild(ItemId_t(ItemId_t::ListItem, entry.first));
  } else if (version < kListParentVersion) {
    for (auto const& entry : places.placed) root.AddChild(ItemId_t(ItemId_t::ListItem, entry.second));
    for (int id : places.setAside) root.AddChild(ItemId_t(ItemId_t::ListItem, id));
  }

  // Pairs of the older overlay form are kept whatever list they name; those whose list
  // the file never held go.
  auto dangling = [&tables](int list) { return tables.lists.count(list) == 0; };
  if (version < kCurrentOverlayKeyVersion) {
    tables.kovl.EraseListsIf(dangling);
    tables.jovl.EraseListsIf(dangling);
  }

  // Every ancestor walk follows parent ids up to My Collection: an item whose parent is
  // missing, or whose chain of parents runs in a circle, goes back into My Collection.
  auto chainEnds = [&](int parent, std::set<int> seen) {
    while (parent != gcAllData) {
      auto const found = tables.folders.find(parent);
      if (found == tables.folders.end() || !seen.insert(parent).second) return false;
      parent = found->second.Parent();
    }
    return true;
  };
  for (auto& [id, folder] : tables.folders) {
    if (id == gcAllData) continue;
    if (!chainEnds(folder.Parent(), {id})) {
      folder.Parent(gcAllData);
      root.AddChild(ItemId_t(ItemId_t::FolderItem, id));
    }
  }
  for (auto& [id, list] : tables.lists) {
    if (!chainEnds(list->Parent(), {})) {
      list->Parent(gcAllData);
      root.AddChild(ItemId_t(ItemId_t::ListItem, id));
    }
  }
  root.Parent(gcAllData);

  RemoveNonexistantChildItems(root.mChildren);

  tables.rte.stale = tables.trk.stale = tables.wpt.stale = tables.kovl.stale = tables.jovl.stale = false;
  RebuildKeyListTables();
  // The key objects of the previous filling that the read did not take are not kept, nor
  // the room reserved for keys that the pairs shared.
  auto keepTaken = [](auto& kind) {
    kind.DropSpareKeys();
    kind.FitRoom();
  };
  keepTaken(tables.rte);
  keepTaken(tables.trk);
  keepTaken(tables.wpt);
  keepTaken(tables.kovl);
  keepTaken(tables.jovl);
}

void Database_t::RemoveNonexistantChildItems(OrderedItems_t& children) {
  // Each folder is visited once, so a folder tree that loops back on itself ends: a folder
  // met again is removed from the later place. Folders that the walk from these children
  // does not reach are walked too, so no folder's children lead back to it.
  std::set<int> visited{gcAllData};
  std::vector<OrderedItems_t*> pending{&children};
  auto next = mTables->folders.begin();
  while (!pending.empty() || next != mTables->folders.end()) {
    if (pending.empty()) {
      if (visited.insert(next->first).second) pending.push_back(&next->second.mChildren);
      ++next;
      continue;
    }
    OrderedItems_t* items = pending.back();
    pending.pop_back();
    for (auto it = items->begin(); it != items->end();) {
      bool keep = false;
      if (it->Kind() == ItemId_t::ListItem) {
        keep = mTables->lists.count(it->Id()) != 0;
      } else if (it->Kind() == ItemId_t::FolderItem) {
        auto const found = mTables->folders.find(it->Id());
        keep = found != mTables->folders.end() && visited.insert(it->Id()).second;
        if (keep) pending.push_back(&found->second.mChildren);
      }
      it = keep ? std::next(it) : items->erase(it);
    }
  }
}

}  // namespace gfi
