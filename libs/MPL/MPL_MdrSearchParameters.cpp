/*
 * Defines the category menu for searches over a map family's search index and turns a chosen entry
 * into search criteria. A constant table of rows becomes one shared set of nodes, from which each
 * menu's constructor fills its root. A search then takes a group id and a leaf id, looks up their
 * component and has it write the directory filter that goes into the criteria. Entries 201 and 202
 * stand apart: both bypass the acceptance check, and 202 also gets most of its feature groups from
 * code, not from its row.
 */
#include "MPL_MdrSearchParameters.h"

#include "MPL_CategoryTable.h"

namespace mpl {
namespace mpl_mdrsearchparameters {

using namespace categorytable;
// Each first-level row passes this component and no other, while the "All" and member rows name
// none. In the category strings the number before the slash is the feature group and the list
// after it the subtypes: "5/2,12-15" is group 5 with subtypes 2, 12, 13, 14 and 15, and a
// semicolon starts another group.
constexpr auto Both = ItemComponent_t::Both;

// These two ids must stay equal to those of the first two rows of the table, since ValidateTypes
// and GenerateFindCriteria recognise the entries by id alone. Renumbering a row without its
// constant would silently drop the special handling.
constexpr Items_t kCities = Items_t(201);
constexpr Items_t kAllPoi = Items_t(202);

// The directory menu: its first-level entries (ascending id), then each group's "All" entry
// and leaves. Categories are the index's feature groups and their subtypes.
constexpr Row_t kRows[] = {
    UnlistedEntry(201, L"IDS_MPL_453", Both, Points, "1/*"),
    Entry(202, L"IDS_MPL_454", false, Both, Points, "0/*"),
    Group(220, L"IDS_MPL_368", Both, Points),
    Group(221, L"IDS_MPL_466", Both, Points),
    Group(222, L"IDS_MPL_369", Both, Points),
    Group(223, L"IDS_MPL_366", Both, Points),
    Group(224, L"IDS_MPL_455", Both, Points),
    Group(225, L"IDS_MPL_367", Both, Points),
    Entry(226, L"IDS_MPL_456", true, Both, Points, "14/*"),
    Entry(227, L"IDS_MPL_425", true, Both, Points, "7/6"),
    Group(228, L"IDS_MPL_370", Both, Points),
    Group(229, L"IDS_MPL_467", Both, Points),
    Group(230, L"IDS_MPL_468", Both, Points),
    Entry(231, L"IDS_MPL_447", true, Both, Points, "8/2; 11/8"),
    Group(232, L"IDS_MPL_469", Both, Points),
    Group(233, L"IDS_MPL_372", Both, Points),
    Group(234, L"IDS_MPL_390", Both, Points),
    Group(235, L"IDS_MPL_484", Both, Points),

    // Attractions
    All(220, 256, kAllFixedLeaf, "4/*"),
    Member(220, 280, L"IDS_MPL_393", "4/1; 5/8"),
    Member(220, 281, L"IDS_MPL_399", "4/8,19,22"),
    Member(220, 282, L"IDS_MPL_400", "4/9"),
    Member(220, 283, L"IDS_MPL_396", "4/4,7,18"),
    Member(220, 285, L"IDS_MPL_394", "4/2,17"),
    Member(220, 286, L"IDS_MPL_398", "4/0,6; 11/14"),
    Member(220, 289, L"IDS_MPL_401", "4/10"),

    // Auto services
    All(221, 250),
    Member(221, 333, L"IDS_MPL_431", "7/13"),
    Member(221, 335, L"IDS_MPL_442", "7/2"),
    Member(221, 336, L"IDS_MPL_423", "7/3"),
    Member(221, 338, L"IDS_MPL_432", "7/14"),
    Member(221, 340, L"IDS_MPL_426", "7/7"),
    Member(221, 345, L"IDS_MPL_429", "7/11"),
    Member(221, 349, L"IDS_MPL_430", "7/12"),
    Member(221, 352, L"IDS_MPL_440", "7/22"),
    Member(221, 354, L"IDS_MPL_428", "7/10"),

    // Entertainment
    All(222, 258, kAllFixedLeaf, "5/*"),
    Member(222, 282, L"IDS_MPL_400", "4/9"),
    Member(222, 296, L"IDS_MPL_404", "5/2,12-15"),
    Member(222, 298, L"IDS_MPL_406", "5/4"),
    Member(222, 300, L"IDS_MPL_403", "5/0,1,17"),
    Member(222, 301, L"IDS_MPL_405", "5/3,16"),

    // Food
    All(223, 259, kAllFixedLeaf, "2/*"),
    Member(223, 304, L"IDS_MPL_375", "2/1"),
    Member(223, 305, L"IDS_MPL_376", "2/2"),
    Member(223, 306, L"IDS_MPL_377", "2/3"),
    Member(223, 307, L"IDS_MPL_388", "2/17"),
    Member(223, 308, L"IDS_MPL_378", "2/4"),
    Member(223, 309, L"IDS_MPL_379", "2/5"),
    Member(223, 310, L"IDS_MPL_381", "2/7"),
    Member(223, 311, L"IDS_MPL_386", "2/15"),
    Member(223, 312, L"IDS_MPL_387", "2/16"),
    Member(223, 313, L"IDS_MPL_380", "2/6"),
    Member(223, 314, L"IDS_MPL_382", "2/8"),
    Member(223, 315, L"IDS_MPL_383", "2/9"),
    Member(223, 316, L"IDS_MPL_390", "2/0"),
    Member(223, 317, L"IDS_MPL_384", "2/11"),
    Member(223, 318, L"IDS_MPL_389", "2/18"),
    Member(223, 319, L"IDS_MPL_385", "2/27"),
    Member(223, 367, L"IDS_MPL_524", "2/10"),
    Member(223, 369, L"IDS_MPL_523", "2/14"),
    Member(223, 370, L"IDS_MPL_522", "2/13"),

    // Geographic points
    All(224, 260),
    Member(224, 320, L"IDS_MPL_457", "13/*"),
    Member(224, 321, L"IDS_MPL_458", "11/*"),
    Member(224, 322, L"IDS_MPL_459", "12/*"),

    // Lodging
    All(225, 261, kAllFixedLeaf, "3/*"),
    Member(225, 323, L"IDS_MPL_392", "3/3,5"),
    Member(225, 324, L"IDS_MPL_391", "3/0-2,4"),
    Member(225, 371, L"IDS_MPL_526", "3/2"),
    Member(225, 381, L"IDS_MPL_527", "3/7"),
    Member(225, 382, L"IDS_MPL_525", "3/6"),

    // Shopping
    All(228, 264, kAllFixedLeaf, "6/*"),
    Member(228, 355, L"IDS_MPL_417", "6/7"),
    Member(228, 356, L"IDS_MPL_421", "6/11"),
    Member(228, 357, L"IDS_MPL_416", "6/6"),
    Member(228, 358, L"IDS_MPL_411", "6/1"),
    Member(228, 359, L"IDS_MPL_413", "6/0,3"),
    Member(228, 360, L"IDS_MPL_412", "6/2"),
    Member(228, 361, L"IDS_MPL_419", "6/9"),
    Member(228, 362, L"IDS_MPL_418", "6/8"),
    Member(228, 363, L"IDS_MPL_415", "6/5"),
    Member(228, 364, L"IDS_MPL_414", "6/4,13"),
    Member(228, 365, L"IDS_MPL_420", "6/10,12"),

    // Community
    All(229, 251),
    Member(229, 284, L"IDS_MPL_395", "4/3"),
    Member(229, 287, L"IDS_MPL_402", "4/11,13-16,23; 11/4"),
    Member(229, 288, L"IDS_MPL_397", "4/5,20,21; 11/16"),
    Member(229, 290, L"IDS_MPL_448", "8/3"),
    Member(229, 291, L"IDS_MPL_450", "8/5"),
    Member(229, 292, L"IDS_MPL_449", "8/4"),
    Member(229, 293, L"IDS_MPL_452", "8/8"),
    Member(229, 294, L"IDS_MPL_451", "8/0,7"),
    Member(229, 295, L"IDS_MPL_446", "8/1"),
    Member(229, 347, L"IDS_MPL_424", "7/5; 11/15"),
    Member(229, 353, L"IDS_MPL_439", "7/21"),
    Member(229, 368, L"IDS_MPL_471", "8/6"),

    // Fuel
    All(230, 252),
    Member(230, 334, L"IDS_MPL_422", "7/1"),
    Member(230, 352, L"IDS_MPL_440", "7/22"),
    Member(230, 357, L"IDS_MPL_416", "6/6"),

    // Recreation
    All(232, 253),
    Member(232, 280, L"IDS_MPL_393", "4/1"),
    Member(232, 281, L"IDS_MPL_399", "4/8"),
    Member(232, 286, L"IDS_MPL_398", "4/6; 11/14"),
    Member(232, 297, L"IDS_MPL_409", "5/7"),
    Member(232, 299, L"IDS_MPL_407", "5/5,18"),
    Member(232, 302, L"IDS_MPL_408", "5/6"),
    Member(232, 303, L"IDS_MPL_410", "5/8-10,19"),
    Member(232, 366, L"IDS_MPL_470", "5/11"),

    // Transportation
    All(233, 254),
    Member(233, 332, L"IDS_MPL_443", "7/4; 10/*"),
    Member(233, 335, L"IDS_MPL_442", "7/2"),
    Member(233, 342, L"IDS_MPL_444", "7/8"),
    Member(233, 351, L"IDS_MPL_445", "7/23"),

    // Other
    All(234, 255),
    Member(234, 337, L"IDS_MPL_435", "7/17"),
    Member(234, 339, L"IDS_MPL_436", "7/18"),
    Member(234, 341, L"IDS_MPL_433", "7/15"),
    Member(234, 343, L"IDS_MPL_427", "7/9"),
    Member(234, 344, L"IDS_MPL_441", "7/0"),
    Member(234, 346, L"IDS_MPL_434", "7/16"),
    Member(234, 348, L"IDS_MPL_437", "7/19"),
    Member(234, 350, L"IDS_MPL_438", "7/20"),

    // Public land survey
    All(235, 265),
    Member(235, 375, L"IDS_MPL_481", "147/7"),
    Member(235, 376, L"IDS_MPL_482", "147/9"),
    Member(235, 377, L"IDS_MPL_483", "147/8"),
};

// Built once, on the first construction of a directory menu, and kept until exit.
Nodes_t const& Nodes() {
  // The rows are constexpr and so exist before any dynamic initialisation, which lets a menu be
  // constructed even from another static object's initialiser. When several threads construct
  // their first menu at once, the language makes the others wait until the nodes are complete.
  static const Nodes_t nodes(kRows);
  return nodes;
}

}  // namespace mpl_mdrsearchparameters

// Base classes are constructed before this body runs, so the root is there to be filled.
MdrSearchParameters_t::MdrSearchParameters_t() { mpl_mdrsearchparameters::Nodes().AddEntriesTo(MutableRoot()); }

MdrSearchParameters_t::~MdrSearchParameters_t() = default;

bool MdrSearchParameters_t::ValidateTypes(Items_t type, Items_t subtype, ItemFilterFunctorIntf_t const& accept) const {
  // The subtype and the accept functor are not consulted for these two, so they validate even
  // where accept would refuse their categories. Any other id, 220 for instance, gets the base
  // class's check.
  if (type == mpl_mdrsearchparameters::kCities || type == mpl_mdrsearchparameters::kAllPoi) return true;
  return SearchParameters_t::ValidateTypes(type, subtype, accept);
}

FeatureCriteria_t MdrSearchParameters_t::GenerateFindCriteria(std::wstring const& name, unsigned int locale,
                                                              unsigned int encoding, Items_t type, Items_t subtype,
                                                              std::set<unsigned int> const& maps,
                                                              SearchType_t searchType) const {
  // For every entry but 202 the filter is still empty when the component receives it. An empty
  // directory filter matches nothing, so whatever such a search finds depends on what the
  // component puts in.
  MdrFilter_t filter;
  if (type == mpl_mdrsearchparameters::kAllPoi) filter = MdrFilter_t(1, 15) + MdrFilter_t(64, 67);
  GetSubtypeComponent(type, subtype).GenerateMdrSearchFilter(filter);
  // The casts convert both numbers without checking them, so the caller answers for their values.
  // The CscFilterInfo_t is default-constructed whatever entry was chosen; name, maps and search
  // type are handed on as given.
  return FeatureCriteria_t(name, static_cast<win::StringEncoding_t>(locale), static_cast<win::StringEncoding_t>(encoding),
                           filter, CscFilterInfo_t(), maps, searchType);
}

}  // namespace mpl
