// The rules of smart lists. A rule answers, for one item of any of the five kinds, whether
// it wants the item; a smart list combines its rules' answers. Rules are shared (the smart
// list, undo records and the rules window hold the same objects) and change only where
// said: the list-name rule follows its list, the category rule takes a new list text.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "GDB_GeocacheData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Name.h"
#include "GDB_RouteId.h"
#include "GDB_Symbol.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "GFI_Types.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "GLO_Time.h"

namespace doc {
class Output_t;
}

namespace gdb {
// References are all this header needs of these classes. Code that reads a route, track or
// waypoint must include the full header itself.
class Route_t;
class Track_t;
class Waypoint_t;
class JnxOverlayData_t;
}  // namespace gdb

namespace gfi {

// Declared only, because the rules keep no more than a reference to it.
class Database_t;

// These numbers go into the collection file as the first field of a rule, so existing values must
// keep their meaning and a new type needs a new number. CriteriaDate and CriteriaModifiedDate are
// both served by ListDateCriteria_t.
enum ListCriteriaType_t : std::int32_t {
  CriteriaDate = 0,
  CriteriaDataType = 1,
  CriteriaGeoSize = 2,
  CriteriaGeoTerrain = 3,
  CriteriaGeoDifficulty = 4,
  CriteriaWptSymbol = 5,
  CriteriaListName = 6,
  CriteriaGeoStatus = 7,
  CriteriaGeoType = 8,
  CriteriaUnlisted = 9,
  CriteriaGeoAwesomeness = 10,
  CriteriaModifiedDate = 11,
  CriteriaWptCategory = 12,
};

// The numbering matters to code: TimeIsWanted accepts 0 to 8, and ListName picks a text by
// subtracting DateExactly, which needs exactly, before and after to stay consecutive and in this
// order. Exactly, before and after use the rule's stored day, yesterday is worked out from now,
// and the remaining five are answered by the span.
enum ListDateCriteriaType_t : std::int32_t {
  DateRelative = 0,
  DateExactly = 1,
  DateBefore = 2,
  DateAfter = 3,
  DateToday = 4,
  DateYesterday = 5,
  DateThisWeek = 6,
  DateThisMonth = 7,
  DateThisYear = 8,
};

// The time the rules take as now: the clock, or the time pinned for tests.
glo::Time_t CriteriaNow();
// An unset value gives the clock back to the rules.
void PinCriteriaNow(glo::Optional_t<glo::Time_t> const& now);

// Reference-counted, so a rule is created with new and held through ListCriteriaPtr_t; the last
// pointer to go deletes it. Because several holders share one object, a change made through
// UpdateListName or UpdateSmartListContents is seen by all of them.
class ListCriteria_t : public glo::RefCounter_t {
 public:
  // Used as an index into the unit name tables of ListRelDateCriteria_t::RelativeName, so the
  // values must run from 0 without gaps and in the tables' order.
  enum DateUnitsType_t : std::int32_t { UnitDays = 0, UnitWeeks = 1, UnitMonths = 2, UnitYears = 3 };
  // A calendar day without a time. All zeros is what rules without a fixed day carry.
  struct DateType_t {
    std::uint16_t day = 0;
    std::uint16_t month = 0;
    std::uint16_t year = 0;
  };

  // Virtual through the base, so deleting by way of a ListCriteria_t pointer destroys the derived
  // rule in full.
  ~ListCriteria_t() override;
  // The five overloads share one name, and in C++ a class that declares any of them hides the
  // inherited rest. A derived rule must therefore override all five or bring the others back with
  // a using declaration; otherwise a call on the derived type would not find them.
  virtual bool Wants(gdb::RouteId_t const& key, gdb::Route_t const& route) const;
  // The only overload without a default answer: each concrete rule has to say what it does with
  // waypoints.
  virtual bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const = 0;
  virtual bool Wants(gdb::TrackId_t const& key, gdb::Track_t const& track) const;
  virtual bool Wants(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay) const;
  virtual bool Wants(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) const;
  // The rule's automatic display name.
  virtual std::wstring ListName() const = 0;
  // To be called when some list has been given a new name. The rule isn't told which list it was
  // and must find out for itself whether it is concerned.
  virtual void UpdateListName(std::wstring const& newName);
  // To be called before testing items when lists may have been added, removed or renamed. It may
  // change the rule, which is why it isn't const while Wants is.
  virtual void UpdateSmartListContents();
  // Tells holders of a base pointer which concrete rule they have, and so which accessors apply
  // after a cast.
  virtual ListCriteriaType_t CriteriaType() const = 0;
  // The rule's form in the collection file: the i32 criteria type, then its own fields
  // (texts in the output's current encoding, which the list record sets to UTF-8).
  virtual void Write(doc::Output_t& out) const = 0;
};

using ListCriteriaPtr_t = glo::SmartPtr_t<ListCriteria_t>;

// Items by date: waypoints by creation time, routes by their via times, tracks by their
// first point, overlays by their time stamp; wanted within the span before now.
class ListRelDateCriteria_t : public ListCriteria_t {
 public:
  // The span is kept as given; the units don't scale it and serve only to express it in names and
  // counts. A rule for two weeks thus needs a span of 14 days together with UnitWeeks.
  ListRelDateCriteria_t(glo::TimeSpan_t const& span, DateUnitsType_t const& units, Database_t const& database);
  // Leaves the units at days and the span at its own default.
  explicit ListRelDateCriteria_t(Database_t const& database);
  bool Wants(gdb::RouteId_t const& key, gdb::Route_t const& route) const override;
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const override;
  // An empty track has no first point and is never wanted.
  bool Wants(gdb::TrackId_t const& key, gdb::Track_t const& track) const override;
  bool Wants(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay) const override;
  bool Wants(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) const override;
  std::wstring ListName() const override;
  ListCriteriaType_t CriteriaType() const override { return CriteriaDate; }
  void Write(doc::Output_t& out) const override;
  // The one test on which the answers for all five kinds rest. Overriding it changes the date
  // logic everywhere, while the Wants overloads only choose which time of an item to hand in. An
  // unset time is never wanted.
  virtual bool TimeIsWanted(glo::Optional_t<glo::Time_t> const& time) const;

  // The span as a whole number of the rule's units.
  int DateValueForCurrentUnits() const;
  // Returns a reference into the rule, valid only while the rule lives.
  glo::TimeSpan_t const& Span() const { return mSpan; }
  DateUnitsType_t Units() const { return mUnits; }

 protected:
  // The waypoint time this rule tests, unset for none.
  virtual bool WaypointTimeWanted(gdb::Waypoint_t const& waypoint) const;
  // Shared with ListDateCriteria_t, which uses it for its relative kind.
  std::wstring RelativeName() const;

  // How far back from now a time may lie.
  glo::TimeSpan_t mSpan;
  DateUnitsType_t mUnits = UnitDays;
  // Held by reference: the database must outlive the rule, whoever else still holds a pointer to
  // it. It is needed to look up the waypoint of a route's first via point.
  Database_t const& mDatabase;
};

// Adds calendar kinds to the span rule. It inherits the choice of times for routes, tracks and
// overlays and replaces the test itself, plus the choice between a waypoint's creation and
// modification time.
class ListDateCriteria_t : public ListRelDateCriteria_t {
 public:
  // Nothing is checked here: the date kind is tested against its range in TimeIsWanted, and a day
  // that can't exist is noticed only when a time is built from it.
  ListDateCriteria_t(glo::TimeSpan_t const& span, DateUnitsType_t const& units, Database_t const& database,
                     DateType_t const& date, ListCriteriaType_t criteriaType, ListDateCriteriaType_t dateType);
  // Stricter than the base at the upper end: a time equal to now is refused here but accepted
  // there.
  bool TimeIsWanted(glo::Optional_t<glo::Time_t> const& time) const override;
  std::wstring ListName() const override;
  // Stored instead of fixed, because the same class serves both the creation date and the
  // modification date.
  ListCriteriaType_t CriteriaType() const override { return mCriteriaType; }
  void Write(doc::Output_t& out) const override;
  virtual ListDateCriteriaType_t DateCriteriaType() const { return mDateType; }
  // Meaningful only for exactly, before and after; the factories for the other kinds leave it at
  // zeros.
  DateType_t Date() const { return {mDay, mMonth, mYear}; }

 protected:
  // Answers false for a criteria type that is neither of the two date types.
  bool WaypointTimeWanted(gdb::Waypoint_t const& waypoint) const override;

 private:
  // The rule's fixed day, read only by the calendar kinds.
  std::uint16_t mDay, mMonth, mYear;
  // Decides which of a waypoint's two times is tested; the times of tracks and overlays don't
  // depend on it.
  ListCriteriaType_t mCriteriaType;
  ListDateCriteriaType_t mDateType;
};

// Wants all items of one kind. It needs no database, since the kind of item and, for waypoints,
// the type in the key settle the answer.
class ListDataTypeCriteria_t : public ListCriteria_t {
 public:
  explicit ListDataTypeCriteria_t(UserDataType_t const& type) : mType(type) {}
  bool Wants(gdb::RouteId_t const& key, gdb::Route_t const& route) const override;
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const override;
  bool Wants(gdb::TrackId_t const& key, gdb::Track_t const& track) const override;
  bool Wants(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay) const override;
  bool Wants(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) const override;
  std::wstring ListName() const override;
  ListCriteriaType_t CriteriaType() const override { return CriteriaDataType; }
  void Write(doc::Output_t& out) const override;
  UserDataType_t DataType() const { return mType; }

 private:
  UserDataType_t mType;
};

// The geocache rules want geocache waypoints only (type 17). A geocache waypoint that
// carries no geocache data is wanted by none of them.
class ListGeoCriteriaBase_t : public ListCriteria_t {
 public:
  // KML and JNX overlays aren't overridden here, so for them the answer of ListCriteria_t stands:
  // not wanted.
  bool Wants(gdb::RouteId_t const& key, gdb::Route_t const& route) const override;
  bool Wants(gdb::TrackId_t const& key, gdb::Track_t const& track) const override;
  using ListCriteria_t::Wants;
};

// Keeps its own comparison next to the size, as the other geocache rules do with their values.
class ListGeoSizeCriteria_t : public ListGeoCriteriaBase_t {
 public:
  ListGeoSizeCriteria_t(gdb::GeocacheSize_t const& size, Comparison_t const& comparison)
      : mSize(size), mComparison(comparison) {}
  using ListGeoCriteriaBase_t::Wants;
  // Only the waypoint overload is declared here, so the using line above is what keeps the other
  // four callable on this type.
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const override;
  std::wstring ListName() const override;
  ListCriteriaType_t CriteriaType() const override { return CriteriaGeoSize; }
  void Write(doc::Output_t& out) const override;
  gdb::GeocacheSize_t Size() const { return mSize; }
  Comparison_t Compare() const { return mComparison; }

 private:
  gdb::GeocacheSize_t mSize;
  Comparison_t mComparison;
};

// Parallel to the size rule, but for the kind of geocache.
class ListGeoTypeCriteria_t : public ListGeoCriteriaBase_t {
 public:
  ListGeoTypeCriteria_t(gdb::GeocacheType_t const& type, Comparison_t const& comparison)
      : mType(type), mComparison(comparison) {}
  using ListGeoCriteriaBase_t::Wants;
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const override;
  std::wstring ListName() const override;
  ListCriteriaType_t CriteriaType() const override { return CriteriaGeoType; }
  void Write(doc::Output_t& out) const override;
  gdb::GeocacheType_t Type() const { return mType; }
  Comparison_t Compare() const { return mComparison; }

 private:
  gdb::GeocacheType_t mType;
  Comparison_t mComparison;
};

// Terrain, difficulty and awesomeness: a rating compared with the rule's value.
class ListGeoRatingCriteria_t : public ListGeoCriteriaBase_t {
 public:
  using ListGeoCriteriaBase_t::Wants;
  // One implementation for the three ratings: what differs between them comes from the virtual
  // methods Rating, NameKey and ThrowsOnUnknownComparison.
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const override;
  std::wstring ListName() const override;
  float Value() const { return mValue; }
  Comparison_t Compare() const { return mComparison; }

 protected:
  // Protected, because a rating rule exists only as one of its subclasses, which fix the rating to
  // be read.
  ListGeoRatingCriteria_t(float value, Comparison_t comparison) : mValue(value), mComparison(comparison) {}
  // Supplies the geocache's side of the comparison; Value is the rule's side.
  virtual float Rating(gdb::GeocacheData_t const& data) const = 0;
  // The resource key that names the rating. It must point to storage that outlasts the call, as
  // the literals in the subclasses do.
  virtual wchar_t const* NameKey() const = 0;
  // Terrain answers false for a comparison it does not know; the others throw.
  virtual bool ThrowsOnUnknownComparison() const { return true; }

 private:
  float mValue;
  Comparison_t mComparison;
};

// The only rating rule that turns off throwing, so a terrain rule with an unknown comparison
// matches nothing where its two siblings raise an exception.
class ListGeoTerrainCriteria_t : public ListGeoRatingCriteria_t {
 public:
  ListGeoTerrainCriteria_t(float const& value, Comparison_t const& comparison)
      : ListGeoRatingCriteria_t(value, comparison) {}
  ListCriteriaType_t CriteriaType() const override { return CriteriaGeoTerrain; }
  void Write(doc::Output_t& out) const override;

 protected:
  float Rating(gdb::GeocacheData_t const& data) const override;
  wchar_t const* NameKey() const override { return L"IDS_GFI_TERRAIN"; }
  bool ThrowsOnUnknownComparison() const override { return false; }
};

// Keeps the base's default and so throws for a comparison it doesn't know.
class ListGeoDifficultyCriteria_t : public ListGeoRatingCriteria_t {
 public:
  ListGeoDifficultyCriteria_t(float const& value, Comparison_t const& comparison)
      : ListGeoRatingCriteria_t(value, comparison) {}
  ListCriteriaType_t CriteriaType() const override { return CriteriaGeoDifficulty; }
  void Write(doc::Output_t& out) const override;

 protected:
  float Rating(gdb::GeocacheData_t const& data) const override;
  wchar_t const* NameKey() const override { return L"IDS_GFI_DIFFICULTY"; }
};

// Differs from the difficulty rule in its rating, its name key and its criteria type; its handling
// of unknown comparisons is the same.
class ListGeoAwesomenessCriteria_t : public ListGeoRatingCriteria_t {
 public:
  ListGeoAwesomenessCriteria_t(float const& value, Comparison_t const& comparison)
      : ListGeoRatingCriteria_t(value, comparison) {}
  ListCriteriaType_t CriteriaType() const override { return CriteriaGeoAwesomeness; }
  void Write(doc::Output_t& out) const override;

 protected:
  float Rating(gdb::GeocacheData_t const& data) const override;
  wchar_t const* NameKey() const override { return L"IDS_GFI_AWESOMENESS"; }
};

// The only geocache rule that takes a database, so it alone among them is tied to the database's
// lifetime.
class ListGeoStatusCriteria_t : public ListGeoCriteriaBase_t {
 public:
  ListGeoStatusCriteria_t(StatusType_t const& status, Comparison_t const& comparison, Database_t const& database)
      : mStatus(status), mComparison(comparison), mDatabase(database) {}
  using ListGeoCriteriaBase_t::Wants;
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const override;
  std::wstring ListName() const override;
  ListCriteriaType_t CriteriaType() const override { return CriteriaGeoStatus; }
  void Write(doc::Output_t& out) const override;
  StatusType_t Status() const { return mStatus; }
  Comparison_t Compare() const { return mComparison; }

 private:
  StatusType_t mStatus;
  Comparison_t mComparison;
  Database_t const& mDatabase;
};

// Compares the waypoint's symbol for equality or inequality; another comparison makes Wants throw.
class ListWptSymbolCriteria_t : public ListCriteria_t {
 public:
  ListWptSymbolCriteria_t(gdb::Symbol_t const& symbol, Comparison_t const& comparison)
      : mSymbol(symbol), mComparison(comparison) {}
  using ListCriteria_t::Wants;
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const override;
  std::wstring ListName() const override;
  ListCriteriaType_t CriteriaType() const override { return CriteriaWptSymbol; }
  void Write(doc::Output_t& out) const override;
  gdb::Symbol_t Symbol() const { return mSymbol; }
  Comparison_t Compare() const { return mComparison; }

 private:
  gdb::Symbol_t mSymbol;
  Comparison_t mComparison;
};

class ListWptCategoryCriteria_t : public ListCriteria_t {
 public:
  // Builds the list text from the category; a comparison above 3 throws OutOfRange_t.
  ListWptCategoryCriteria_t(std::wstring const& category, WptCategoryComparison_t const& comparison);
  // Takes a ready list text as it is, with no resource lookup and no check of the comparison. A
  // value outside the four would make Wants behave as plain equality, so the caller must pass a
  // valid one.
  ListWptCategoryCriteria_t(std::wstring const& category, std::wstring const& listText,
                            WptCategoryComparison_t const& comparison)
      : mListText(listText), mCategory(category), mComparison(comparison) {}
  using ListCriteria_t::Wants;
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const override;
  std::wstring ListName() const override { return mListText; }
  // A list's new name is no concern of a category rule: its text names the category.
  ListCriteriaType_t CriteriaType() const override { return CriteriaWptCategory; }
  void Write(doc::Output_t& out) const override;
  virtual std::wstring CategoryName() const { return mCategory; }
  virtual WptCategoryComparison_t ComparisonType() const { return mComparison; }

 private:
  // The display name, kept apart from the category because it can be given separately. Wants never
  // reads it.
  std::wstring mListText;
  std::wstring mCategory;
  WptCategoryComparison_t mComparison;
};

// Items held by another list, named by its name; follows that list through renames. It
// answers from the collection's membership tables, looked up by key, so that bringing it
// up to date costs a walk over the lists and no copy of the named list's members.
class ListNameCriteria_t : public ListCriteria_t {
 public:
  // Only stores the name; no list is looked up yet, so UpdateSmartListContents must run before the
  // rule can want anything.
  ListNameCriteria_t(gdb::Name_t const& name, Database_t const& database);
  bool Wants(gdb::RouteId_t const& key, gdb::Route_t const& route) const override;
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const override;
  bool Wants(gdb::TrackId_t const& key, gdb::Track_t const& track) const override;
  bool Wants(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay) const override;
  bool Wants(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) const override;
  // Returns the name last known, even while no list bears it.
  std::wstring ListName() const override { return mName.Str(); }
  void UpdateListName(std::wstring const& newName) override;
  void UpdateSmartListContents() override;
  ListCriteriaType_t CriteriaType() const override { return CriteriaListName; }
  void Write(doc::Output_t& out) const override;
  // Gives -1 while the rule is bound to no list. Code that walks from rule to list, for instance
  // to find rules that depend on each other, must allow for that.
  int ListId() const { return mListId; }

 private:
  // Changes when the followed list is renamed, and survives the loss of that list.
  gdb::Name_t mName;
  // The list found by the last update, and the only link that lets the rule recognise its list
  // under a new name.
  int mListId = -1;
  Database_t const& mDatabase;
};

// Items that no list but Unlisted Data holds.
class ListUnlistedCriteria_t : public ListCriteria_t {
 public:
  // Keeps a reference only, so the database must outlive the rule.
  explicit ListUnlistedCriteria_t(Database_t const& database) : mDatabase(database) {}
  bool Wants(gdb::RouteId_t const& key, gdb::Route_t const& route) const override;
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const override;
  bool Wants(gdb::TrackId_t const& key, gdb::Track_t const& track) const override;
  bool Wants(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay) const override;
  bool Wants(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) const override;
  std::wstring ListName() const override;
  ListCriteriaType_t CriteriaType() const override { return CriteriaUnlisted; }
  void Write(doc::Output_t& out) const override;

 private:
  Database_t const& mDatabase;
};

// ---- Factories ------------------------------------------------------------------------
ListCriteriaPtr_t CreateListCriteriaForAbsoluteDate(ListCriteriaType_t criteriaType, ListDateCriteriaType_t dateType,
                                                    Database_t const& database,
                                                    ListCriteria_t::DateType_t const& date);
// Units and span must describe the same length: the span decides which items match, the units how
// the rule is worded.
ListCriteriaPtr_t CreateListCriteriaForRelativeDate(ListCriteriaType_t criteriaType, ListDateCriteriaType_t dateType,
                                                    Database_t const& database,
                                                    ListCriteria_t::DateUnitsType_t const& units,
                                                    glo::TimeSpan_t const& span);
ListCriteriaPtr_t CreateListCriteriaForYesterday(ListCriteriaType_t criteriaType, ListDateCriteriaType_t dateType,
                                                 Database_t const& database);
ListCriteriaPtr_t CreateListCriteriaForUserDataType(UserDataType_t const& type);
// The caller fills in all parameters, but only the one matching the criteria type has an effect.
ListCriteriaPtr_t CreateListCriteriaForGeocache(ListCriteriaType_t criteriaType, Database_t const& database,
                                                StatusType_t const& status, Comparison_t const& comparison,
                                                gdb::GeocacheType_t const& type, float terrain,
                                                gdb::GeocacheSize_t const& size, float difficulty,
                                                float awesomeness);
// Accepts CriteriaUnlisted, CriteriaListName and CriteriaWptSymbol and throws OutOfRange_t for the
// rest.
ListCriteriaPtr_t CreateListCriteriaForWptSymbolsUnlistedAndListedNames(ListCriteriaType_t criteriaType,
                                                                       Database_t const& database,
                                                                       Comparison_t const& comparison,
                                                                       gdb::Symbol_t const& symbol,
                                                                       gdb::Name_t const& name);
ListCriteriaPtr_t CreateListCriteriaForWptCategoryAndComparison(std::wstring const& category,
                                                                WptCategoryComparison_t const& comparison);

}  // namespace gfi
