// The country and state lists of a map directory: the index's country and state tables read
// once into tables of names and abbreviations, and the searches over them.
#include <algorithm>
#include <iterator>
#include <vector>

#include "BASE_Exception.h"
#include "GLO_LookupTables.h"
#include "GLO_WString.h"
#include "MDB_MdrLists.h"
#include "MPL_MapDirectory.h"

namespace mpl_map_directory_regions {

// Passed as the label flags to get the short form of a region's name; flags of 0 get the full
// name.
constexpr unsigned int kAbbreviationPart = 0x80;
constexpr unsigned kFound = 0;
constexpr unsigned kNone = 3;

// Orders and matches table entries by their names only, in the directory's collation.
struct CompareRegionNameLess_t {
  mpl::WNameLessThan_t less;
  bool operator()(mpl::FoundRegion_t const& a, mpl::FoundRegion_t const& b) const { return less(a.name, b.name); }
};
struct CompareRegionNameEqual_t {
  mpl::WNameEqual_t equal;
  // Only names are compared, so entries of different records count as equal when their names do.
  // SortAndDropRepeats relies on this.
  bool operator()(mpl::FoundRegion_t const& a, mpl::FoundRegion_t const& b) const { return equal(a.name, b.name); }
};

// Collation depends on the directory's sort data and encoding, so the comparers are made for one
// directory and belong to its tables alone.
CompareRegionNameLess_t Less(mpl::MapDirectory_t const& directory) {
  return {mpl::WNameLessThan_t(directory.SortWorkArea(), directory.Encoding())};
}
CompareRegionNameEqual_t Equal(mpl::MapDirectory_t const& directory) {
  return {mpl::WNameEqual_t(directory.SortWorkArea(), directory.Encoding())};
}

// Stable on purpose: entries of equal name keep the order they were read in, and that order
// decides which one survives when repeats are dropped.
template <class Found>
void SortByName(std::vector<Found>& table, CompareRegionNameLess_t const& less) {
  std::stable_sort(table.begin(), table.end(), less);
}

// Sorted, then of each run of equal names the first stays.
template <class Found>
void SortAndDropRepeats(std::vector<Found>& table, CompareRegionNameLess_t const& less,
                        CompareRegionNameEqual_t const& equal) {
  // std::unique compares neighbours only, so the sort has to come first. B, A, B becomes A, B, B;
  // unique moves the survivors to the front and erase cuts off what is left, giving A, B.
  SortByName(table, less);
  table.erase(std::unique(table.begin(), table.end(), equal), table.end());
}

// The engine's spelling walk of countries or states, and the directory's readers of one kind.
struct CountryKind_t {
  using Found = mpl::FoundCountry_t;
  using Walk = MDB_mdr_cntry_spell_sws_type;
  using Spelling = MDB_mdr_ucntry_alpha_spl_type;
  using Old = MDB_mdr_ucountry_type;
  // The size must stay equal to the name buffer in BuildTables, since the engine writes through
  // this pointer. Countries have no use for the second buffer.
  static void Prepare(Walk& walk, char* name, char*) { walk.name = name, walk.name_sz = 151; }
  // The engine's walk functions as compile-time members: BuildTables calls Kind::First and
  // Kind::Next without knowing which kind it works on.
  static constexpr auto First = MDB_mdr_get_first_cntry;
  static constexpr auto Next = MDB_mdr_get_next_cntry;
  static unsigned SpellCount(mpl::MapDirectory_t const& d) { return d.CountrySpellCount(); }
  static unsigned OldCount(mpl::MapDirectory_t const& d) { return d.CountryOldCount(); }
  static void ReadSpelling(mpl::MapDirectory_t const& d, unsigned n, Spelling& s) { d.GetCountrySpellInfo(n, s); }
  static void ReadOld(mpl::MapDirectory_t const& d, unsigned n, Old& r) { d.GetCountryOldInfo(n, r); }
  static std::wstring ListLabel(mpl::MapDirectory_t const& d, unsigned alpha, unsigned flags) {
    return d.CountryLabel(alpha, flags);
  }
};

struct StateKind_t {
  using Found = mpl::FoundState_t;
  using Walk = MDB_mdr_state_spell_sws_type;
  using Spelling = MDB_mdr_ustate_alpha_spl_type;
  using Old = MDB_mdr_ustate_type;
  // Both buffers are filled by the walk; only the state's name is used. All countries.
  static void Prepare(Walk& walk, char* name, char* country) {
    walk.name = name, walk.name_sz = 151;
    walk.cntry_name = country, walk.cntry_name_sz = 151;
    walk.cntry_filter = 0xFFFFFFFF;
  }
  static constexpr auto First = MDB_mdr_get_first_state;
  static constexpr auto Next = MDB_mdr_get_next_state;
  static unsigned SpellCount(mpl::MapDirectory_t const& d) { return d.StateSpellCount(); }
  static unsigned OldCount(mpl::MapDirectory_t const& d) { return d.StateOldCount(); }
  static void ReadSpelling(mpl::MapDirectory_t const& d, unsigned n, Spelling& s) { d.GetStateSpellInfo(n, s); }
  static void ReadOld(mpl::MapDirectory_t const& d, unsigned n, Old& r) { d.GetStateOldInfo(n, r); }
  static std::wstring ListLabel(mpl::MapDirectory_t const& d, unsigned alpha, unsigned flags) {
    return d.StateLabel(alpha, flags);
  }
};

template <class Kind>
void BuildTables(mpl::MapDirectory_t const& directory, std::vector<typename Kind::Found>& byName,
                 std::vector<typename Kind::Found>& byAbbreviation) {
  using Found = typename Kind::Found;
  // Reads the index in one of two ways. When it has spelling records, they are walked in the
  // engine's order; otherwise the older table is read by number. Entries are appended, so this is
  // meant for empty tables; callers test the name table before they come here.
  CompareRegionNameLess_t const less = Less(directory);
  CompareRegionNameEqual_t const equal = Equal(directory);
  if (Kind::SpellCount(directory) != 0) {
    char name[151] = {};
    char country[151] = {};
    typename Kind::Walk walk{};
    Kind::Prepare(walk, name, country);
    // Any nonzero status ends the walk, whether it is the end of the list or a failure; the
    // entries gathered so far stay.
    unsigned status = Kind::First(&directory.WorkArea(), &walk);
    while (status == 0) {
      typename Kind::Spelling spelling;
      Kind::ReadSpelling(directory, walk.cur, spelling);
      // A base of 0 marks a spelling that is its own base, so its own number is put in. Spelling 7
      // with base 0 and spelling 9 with base 7 both end up with 7, which ties them to one region.
      if (spelling.base == 0) spelling.base = walk.cur;
      // Each step refills the buffer. The last byte is set so that the conversion below stops
      // inside the array even when the engine has used all of it.
      name[sizeof name - 1] = '\0';
      std::wstring text = glo::wstring(name, directory.Encoding());
      // A spelling without text takes the label of its list record, read from the map that record
      // names.
      if (text.empty()) text = Kind::ListLabel(directory, spelling.list, 0);
      byName.push_back(Found(text, spelling.lbl, spelling.base, spelling.list, false));
      // The short form comes from the spelling's own label, or failing that from the list record.
      // A region with neither gets no entry, so this table can be shorter than the names.
      std::wstring abbreviation = directory.GetLabel(spelling.lbl, kAbbreviationPart);
      if (abbreviation.empty()) abbreviation = Kind::ListLabel(directory, spelling.list, kAbbreviationPart);
      if (!abbreviation.empty()) {
        byAbbreviation.push_back(Found(abbreviation, spelling.lbl, spelling.base, spelling.list, true));
      }
      status = Kind::Next(&directory.WorkArea(), &walk);
    }
    // The names keep the index's spelled order, repeats included.
    SortByName(byAbbreviation, less);
    return;
  }
  unsigned const count = Kind::OldCount(directory);
  // Records are numbered from 1. The test for 0 matters when count is the largest unsigned value:
  // i would wrap from 4294967295 to 0, i <= count would still hold, and the loop would never end.
  for (unsigned i = 1; i <= count && i != 0; ++i) {
    typename Kind::Old record;
    Kind::ReadOld(directory, i, record);
    std::wstring const text = directory.GetLabel(record.lbl, 0);
    std::wstring const abbreviation = directory.GetLabel(record.lbl, kAbbreviationPart);
    // The older table has no spelling or list records, so both numbers are 0.
    byName.push_back(Found(text, record.lbl, 0, 0, false));
    if (!abbreviation.empty()) byAbbreviation.push_back(Found(abbreviation, record.lbl, 0, 0, true));
  }
  // Unlike the spelled names above, these come in record order and may repeat, so both tables are
  // sorted and reduced to one entry per name.
  SortAndDropRepeats(byName, less, equal);
  SortAndDropRepeats(byAbbreviation, less, equal);
}

// The first entry not less than the typed name (search type 0) or equal to it.
template <class Found, class State>
unsigned Nearest(mpl::MapDirectory_t const& directory, std::vector<Found> const& table, State& state) {
  // Scans from the front, which works for names in the index's spelled order too. In a table of
  // Austria, Belgium, Denmark a typed "C" stops at Denmark with search type 0; an exact search
  // finds nothing.
  mpl::WNameLessThan_t const less(directory.SortWorkArea(), directory.Encoding());
  mpl::WNameEqual_t const equal(directory.SortWorkArea(), directory.Encoding());
  for (std::size_t i = 0; i < table.size(); ++i) {
    bool const stop = state.searchType == 0 ? !less(table[i].name, state.name) : equal(table[i].name, state.name);
    if (stop) {
      // Stores the entry together with its index, from which Next goes on.
      state.Take(table[i], i);
      return kFound;
    }
  }
  return kNone;
}

// The next entry; an exact search ends at the first entry of another name.
template <class Found, class State>
unsigned Next(mpl::MapDirectory_t const& directory, std::vector<Found> const& table, State& state) {
  // Moves on from the index that Nearest or the previous step stored, so a successful Nearest must
  // come first.
  ++state.index;
  if (state.index >= table.size()) return kNone;
  Found const& entry = table[static_cast<std::size_t>(state.index)];
  // Search type 0 runs on to the end of the table. An exact search yields only the unbroken run of
  // equal names after its first hit.
  if (state.searchType != 0 &&
      !mpl::WNameEqual_t(directory.SortWorkArea(), directory.Encoding())(entry.name, state.name)) {
    return kNone;
  }
  state.Take(entry, state.index);
  return kFound;
}

// Every entry one search yields, sorted by name.
template <class Items, class Found, class Criteria, class First, class Following>
std::vector<Found> Collect(mpl::MapDirectory_t const& directory, Criteria const& criteria, uint32_t nameKind,
                           First first, Following next) {
  // Works on a copy because the caller's criteria are const. The kind has to be a single one here,
  // since it selects the table that the steps read.
  Criteria one = criteria;
  one.nameKind = nameKind;
  auto* source = const_cast<mpl::MapDirectory_t*>(&directory);
  Items const items(one, source, first, next);
  std::vector<Found> found;
  // Each item is copied out, because the step refills the same object for the next entry.
  for (auto i = items.begin(); i != items.end(); ++i) found.push_back(*i);
  // Spelled names arrive in the index's order. FindAll merges two of these lists and needs both
  // sorted by the same comparison.
  SortByName(found, Less(directory));
  return found;
}

// Names, abbreviations, or both merged by name (of equal names the name entry first).
template <class Items, class Found, class Criteria, class First, class Following>
std::vector<Found> FindAll(mpl::MapDirectory_t const& directory, Criteria const& criteria, First first,
                           Following next) {
  // Runs one search per requested kind. Asking for both costs two complete walks, one over each
  // table, followed by the merge.
  uint32_t const kind = criteria.nameKind;
  BASE_ASSERT(kind == mpl::eRegionNames || kind == mpl::eRegionAbbreviations ||
              kind == mpl::eRegionNamesAndAbbreviations);
  std::vector<Found> names, abbreviations;
  if (kind != mpl::eRegionAbbreviations) {
    names = Collect<Items, Found>(directory, criteria, mpl::eRegionNames, first, next);
  }
  if (kind != mpl::eRegionNames) {
    abbreviations = Collect<Items, Found>(directory, criteria, mpl::eRegionAbbreviations, first, next);
  }
  if (kind == mpl::eRegionNames) return names;
  if (kind == mpl::eRegionAbbreviations) return abbreviations;
  std::vector<Found> merged;
  merged.reserve(names.size() + abbreviations.size());
  // On equal names std::merge takes from the first range, so the argument order matters. Names A,
  // C and abbreviations B, C give A, B, C, C with the name entry as the first C. Repeats are kept.
  std::merge(names.begin(), names.end(), abbreviations.begin(), abbreviations.end(), std::back_inserter(merged),
             Less(directory));
  return merged;
}

// The first step of a search: a new item at the nearest entry, or null.
template <class Found, class Search, class Criteria>
Found* First(mpl::MapDirectory_t const& directory, Search& search, Criteria const& criteria,
             unsigned (mpl::MapDirectory_t::*nearest)(Search&) const) {
  // Shared by countries and states; the member pointer says which tables are searched.
  // AcceptCriteria has to run before it, because the lookup reads the typed name, search type and
  // kind from the search.
  BASE_ASSERT(directory.IsOpen());
  search.AcceptCriteria(criteria);
  if ((directory.*nearest)(search) != kFound) return nullptr;
  // Starting from null makes ProduceResult create the item, which then belongs to the caller.
  Found* found = nullptr;
  search.ProduceResult(found);
  return found;
}

// A next step: the item refilled, or freed and null at the end.
template <class Found, class Search>
void Step(mpl::MapDirectory_t const& directory, Found*& found, Search& search,
          unsigned (mpl::MapDirectory_t::*next)(Search&) const) {
  BASE_ASSERT(directory.IsOpen());
  if ((directory.*next)(search) == kFound) {
    search.ProduceResult(found);
    return;
  }
  delete found;
  found = nullptr;
}

}  // namespace mpl_map_directory_regions

namespace mpl {

// Const although it fills members: the tables are a cache, built on first use by the const
// searches.
void MapDirectory_t::BuildCountryTables() const {
  mpl_map_directory_regions::BuildTables<mpl_map_directory_regions::CountryKind_t>(*this, countriesByName,
                                                                                   countriesByAbbreviation);
}

void MapDirectory_t::BuildStateTables() const {
  mpl_map_directory_regions::BuildTables<mpl_map_directory_regions::StateKind_t>(*this, statesByName,
                                                                                 statesByAbbreviation);
}

// The list record holds no text, only a map and a label number within that map, so the name is
// read from the map and not from the directory's own labels.
std::wstring MapDirectory_t::CountryLabel(unsigned int alphaRecord, unsigned int flags) const {
  MDB_mdr_ucntry_alpha_type record;
  GetCountryAlphaInfo(alphaRecord, record);
  return GetMapLabel(record.map, record.map_lbl, flags);
}

std::wstring MapDirectory_t::StateLabel(unsigned int alphaRecord, unsigned int flags) const {
  MDB_mdr_ustate_alpha_type record;
  GetStateAlphaInfo(alphaRecord, record);
  return GetMapLabel(record.map, record.map_lbl, flags);
}

std::vector<FoundCountry_t> MapDirectory_t::FindCountries(CountryCriteria_t const& criteria) const {
  // The tables must be filled before the walk starts, because the search steps only read them and
  // would find nothing in empty ones. A directory without countries tries again on each call,
  // since its table stays empty.
  if (countriesByName.empty()) BuildCountryTables();
  return mpl_map_directory_regions::FindAll<CountryItems_t, FoundCountry_t>(
      *this, criteria, &MapDirectory_t::FindFirstCountry, &MapDirectory_t::FindNextCountry);
}

// Works as FindCountries does, on the state tables; those are built separately, so a directory
// asked only for countries never reads its states here.
std::vector<FoundState_t> MapDirectory_t::FindStates(StateCriteria_t const& criteria) const {
  if (statesByName.empty()) BuildStateTables();
  return mpl_map_directory_regions::FindAll<StateItems_t, FoundState_t>(
      *this, criteria, &MapDirectory_t::FindFirstState, &MapDirectory_t::FindNextState);
}

// The search type is deduced from the search and from the member pointer alike, so CountrySearch_t
// and MDB_mdr_country_sws_type must name the same type for this to compile.
FoundCountry_t* MapDirectory_t::FindFirstCountry(CountrySearch_t& search, CountryCriteria_t const& criteria) {
  return mpl_map_directory_regions::First<FoundCountry_t>(*this, search, criteria, &MapDirectory_t::SplfndNearestCountry);
}

void MapDirectory_t::FindNextCountry(FoundCountry_t*& found, CountrySearch_t& search) {
  mpl_map_directory_regions::Step(*this, found, search, &MapDirectory_t::SplfndNextCountry);
}

FoundState_t* MapDirectory_t::FindFirstState(StateSearch_t& search, StateCriteria_t const& criteria) {
  return mpl_map_directory_regions::First<FoundState_t>(*this, search, criteria, &MapDirectory_t::SplfndNearestState);
}

void MapDirectory_t::FindNextState(FoundState_t*& found, StateSearch_t& search) {
  mpl_map_directory_regions::Step(*this, found, search, &MapDirectory_t::SplfndNextState);
}

// Any kind other than abbreviations reads the names table, including the kind that asks for both;
// FindAll splits that one up before it gets here.
unsigned MapDirectory_t::SplfndNearestCountry(MDB_mdr_country_sws_type& state) const {
  return mpl_map_directory_regions::Nearest(
      *this, state.nameKind == eRegionAbbreviations ? countriesByAbbreviation : countriesByName, state);
}

// Must choose the table by the same rule as SplfndNearestCountry: the stored index is a position
// in that table, so nameKind may not change during a walk.
unsigned MapDirectory_t::SplfndNextCountry(MDB_mdr_country_sws_type& state) const {
  return mpl_map_directory_regions::Next(
      *this, state.nameKind == eRegionAbbreviations ? countriesByAbbreviation : countriesByName, state);
}

// The tables are taken as they are and not built here; with an empty one the answer is kNone.
unsigned MapDirectory_t::SplfndNearestState(MDB_mdr_state_sws_type& state) const {
  return mpl_map_directory_regions::Nearest(
      *this, state.nameKind == eRegionAbbreviations ? statesByAbbreviation : statesByName, state);
}

// Continues in the table that SplfndNearestState chose, under the same condition on nameKind.
unsigned MapDirectory_t::SplfndNextState(MDB_mdr_state_sws_type& state) const {
  return mpl_map_directory_regions::Next(*this, state.nameKind == eRegionAbbreviations ? statesByAbbreviation : statesByName,
                                         state);
}

}  // namespace mpl
