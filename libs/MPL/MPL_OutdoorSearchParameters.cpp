/*
 * Describes the outdoor category menu as one constant table and hands its nodes to the root of
 * each menu object. The table lists the first-level rows, then for each group its "All" row and
 * its leaves, which name their group by id. Nodes() turns the table into nodes once, and the
 * constructor adds them to the root, so control runs from table to shared nodes to menu. A new
 * leaf needs just a row under its group, while a new group needs a Group row, an All row and
 * leaves that agree on the id.
 */
#include "MPL_OutdoorSearchParameters.h"

#include "MPL_CategoryTable.h"

namespace mpl {
namespace mpl_outdoorsearchparameters {

using namespace categorytable;
constexpr auto Both = ItemComponent_t::Both;
constexpr auto Display = ItemComponent_t::DisplayFilter;

// The outdoor menu: its first-level entries (ascending id), then each group's "All" entry
// and leaves. A leaf of a group is listed and sorted and takes its group's item type and
// class; an "All" entry holds every leaf of its group.
constexpr Row_t kRows[] = {
    // id, label key, sorted, item type, class, categories (leaves)
    Entry(201, L"IDS_MPL_453", true, Both, Points, "1-13/*; 276/*"),
    Entry(202, L"IDS_MPL_454", false, Both, Points, "0/*"),
    Group(220, L"IDS_MPL_368", Both, Points),
    Group(221, L"IDS_MPL_466", Both, Points),
    Group(222, L"IDS_MPL_369", Both, Points),
    Group(223, L"IDS_MPL_366", Both, Points),
    Group(224, L"IDS_MPL_455", Both, Points),
    Group(225, L"IDS_MPL_367", Both, Points),
    Group(226, L"IDS_MPL_456", Both, Points),
    Entry(227, L"IDS_MPL_425", true, Both, Points, "47/6,29,30; 272/6,29,30"),
    Group(228, L"IDS_MPL_370", Both, Points),
    Group(229, L"IDS_MPL_467", Both, Points),
    Group(230, L"IDS_MPL_468", Both, Points),
    Entry(231, L"IDS_MPL_447", true, Both, Points, "48/2; 75/*; 100/8; 273/2"),
    Group(232, L"IDS_MPL_469", Both, Points),
    Group(233, L"IDS_MPL_372", Both, Points),
    Group(234, L"IDS_MPL_390", Both, Points),
    Group(235, L"IDS_MPL_484", Both, LandSurvey),
    Entry(237, L"IDS_MPL_OTHERLINE_TYPE", true, Display, Lines, "0/*; 25/*; 39-41/*; 64/*; 69/*; 70/*; 75/1; 76/*"),
    Entry(238, L"IDS_MPL_POLITICALLINE_TYPE", true, Display, Lines, "28-30/*; 75/2-4"),
    Group(239, L"IDS_MPL_TRANSPORTILNE_TYPE", Display, Lines),
    Entry(240, L"IDS_MPL_CUSTOMLINE_TYPE", true, Display, Lines, "78-109/*"),
    Group(241, L"IDS_MPL_CONTOUR_TYPE", Display, Lines),
    Group(242, L"IDS_MPL_GEOGRAPHIC_TYPE", Display, Lines),

    // Attractions
    All(220, 256),
    Member(220, 280, L"IDS_MPL_393", "44/1; 45/8; 269/1; 270/8"),
    Member(220, 281, L"IDS_MPL_399", "44/8,19,22; 269/8,19,22"),
    Member(220, 282, L"IDS_MPL_400", "44/9; 269/9"),
    Member(220, 283, L"IDS_MPL_396", "44/4,7,18; 82/*; 269/4,7,18"),
    Member(220, 285, L"IDS_MPL_394", "44/2,17; 269/2,17"),
    Member(220, 286, L"IDS_MPL_398", "44/0,6; 73/*; 74/*; 100/14; 269/0,6"),
    Member(220, 289, L"IDS_MPL_401", "44/10; 269/10"),

    // Auto services
    All(221, 250),
    Member(221, 333, L"IDS_MPL_431", "47/13; 272/13"),
    Member(221, 335, L"IDS_MPL_442", "47/2; 272/2"),
    Member(221, 336, L"IDS_MPL_423", "47/3; 272/3"),
    Member(221, 338, L"IDS_MPL_432", "47/14; 272/14"),
    Member(221, 340, L"IDS_MPL_426", "47/7; 49/*; 272/7; 311/8-10,20"),
    Member(221, 345, L"IDS_MPL_429", "47/11,24; 77/*; 272/11,24; 311/6,7"),
    Member(221, 349, L"IDS_MPL_430", "47/12; 76/*; 78-81/*; 272/12; 311/12,13"),
    Member(221, 352, L"IDS_MPL_440", "47/22; 272/22"),
    Member(221, 354, L"IDS_MPL_428", "47/10; 272/10"),

    // Entertainment
    All(222, 258),
    Member(222, 282, L"IDS_MPL_400", "44/9; 269/9"),
    Member(222, 296, L"IDS_MPL_404", "45/2,12-15; 70/*; 270/2,12-15"),
    Member(222, 298, L"IDS_MPL_406", "45/4; 270/4"),
    Member(222, 300, L"IDS_MPL_403", "45/0,1,17; 270/0,1,17"),
    Member(222, 301, L"IDS_MPL_405", "45/3,16; 270/3,16"),

    // Food
    All(223, 259),
    Member(223, 304, L"IDS_MPL_375", "42/1,27; 267/1,27; 309/19; 310/13"),
    Member(223, 305, L"IDS_MPL_376", "42/2; 267/2; 309/7,9,18,23,26; 310/15"),
    Member(223, 306, L"IDS_MPL_377", "42/3; 267/3"),
    Member(223, 307, L"IDS_MPL_388", "42/17; 267/17; 310/11"),
    Member(223, 308, L"IDS_MPL_378", "42/4; 267/4"),
    Member(223, 309, L"IDS_MPL_379", "42/5; 267/5"),
    Member(223, 310, L"IDS_MPL_381", "42/7; 267/7"),
    Member(223, 311, L"IDS_MPL_386", "42/15,24; 267/15,24"),
    Member(223, 312, L"IDS_MPL_387", "42/16; 267/16"),
    Member(223, 313, L"IDS_MPL_380",
           "42/6,19-23,25,26,28-31; 267/6,19-23,25,26,28-31; 309/0-6,10-17,21,22,24,29-31; 310/0-10,12,14,16-18"),
    Member(223, 314, L"IDS_MPL_382", "42/8; 267/8"),
    Member(223, 315, L"IDS_MPL_383", "42/9; 267/9; 309/20"),
    Member(223, 316, L"IDS_MPL_390", "42/0; 69/*; 267/0; 309/8,25"),
    Member(223, 317, L"IDS_MPL_384", "42/11; 267/11"),
    Member(223, 318, L"IDS_MPL_389", "42/18; 267/18"),
    Member(223, 319, L"IDS_MPL_385", "42/12; 267/12; 309/27,28"),
    Member(223, 367, L"IDS_MPL_524", "42/10; 267/10"),
    Member(223, 369, L"IDS_MPL_523", "42/14; 267/14"),
    Member(223, 370, L"IDS_MPL_522", "42/13; 267/13"),

    // Geographic points
    All(224, 260),
    Member(224, 320, L"IDS_MPL_457", "102/*"),
    Member(224, 321, L"IDS_MPL_458", "100/*"),
    Member(224, 322, L"IDS_MPL_459", "101/*"),

    // Lodging
    All(225, 261),
    Member(225, 323, L"IDS_MPL_392", "43/3,5; 72/*; 268/3,5"),
    Member(225, 324, L"IDS_MPL_391", "43/0,1,4; 268/0,1,4"),
    Member(225, 371, L"IDS_MPL_526", "43/2; 268/2"),
    Member(225, 381, L"IDS_MPL_527", "43/7; 268/7"),
    Member(225, 382, L"IDS_MPL_525", "43/6; 268/6"),

    // Marine
    All(226, 262),
    Member(226, 325, L"IDS_MPL_460", "261-264/*"),
    Member(226, 326, L"IDS_MPL_461", "98/*; 259/1,2"),
    Member(226, 327, L"IDS_MPL_462", "65/*; 71/*; 265/*"),
    Member(226, 328, L"IDS_MPL_463", "22-27/*; 91/*; 93/*; 94/*; 110/*; 111/*; 257/*; 258/*"),
    Member(226, 329, L"IDS_MPL_464", "28/*; 66/*; 112/*; 260/*"),
    Member(226, 330, L"IDS_MPL_441", "18/*; 19/*; 92/*; 113/*"),
    Member(226, 331, L"IDS_MPL_465", "29/0-3,6"),
    Member(226, 379, L"IDS_MPL_497", "263/13"),
    Member(226, 380, L"IDS_MPL_506", "29/4,5,7,8"),

    // Shopping
    All(228, 264),
    Member(228, 355, L"IDS_MPL_417", "46/7; 271/7"),
    Member(228, 356, L"IDS_MPL_421", "46/11; 271/11"),
    Member(228, 357, L"IDS_MPL_416", "46/6; 271/6,14"),
    Member(228, 358, L"IDS_MPL_411", "46/1; 271/1"),
    Member(228, 359, L"IDS_MPL_413", "46/0,3; 271/0,3"),
    Member(228, 360, L"IDS_MPL_412", "46/2,19,31; 271/2,19,31"),
    Member(228, 361, L"IDS_MPL_419", "46/9,24,26; 271/9,24,26"),
    Member(228, 362, L"IDS_MPL_418", "46/8,23; 271/8,23"),
    Member(228, 363, L"IDS_MPL_415", "46/5; 271/5"),
    Member(228, 364, L"IDS_MPL_414", "46/4,13; 271/4,13"),
    Member(228, 365, L"IDS_MPL_420", "46/10,12,15-18,20-22,25,27-30; 271/10,12,15-18,20-22,25,27-30"),

    // Community
    All(229, 251),
    Member(229, 284, L"IDS_MPL_395", "44/3; 269/3"),
    Member(229, 287, L"IDS_MPL_402", "44/11,13-16,23; 100/4; 269/11,13-16,23"),
    Member(229, 288, L"IDS_MPL_397", "44/5,20,21; 100/16; 269/5,20,21"),
    Member(229, 290, L"IDS_MPL_448", "48/3; 273/3"),
    Member(229, 291, L"IDS_MPL_450", "48/5,10,11; 273/5,10,11"),
    Member(229, 292, L"IDS_MPL_449", "48/4; 273/4"),
    Member(229, 293, L"IDS_MPL_452", "48/8; 273/8"),
    Member(229, 294, L"IDS_MPL_451", "47/26; 48/0,7; 272/26; 273/0,7"),
    Member(229, 295, L"IDS_MPL_446", "48/1,9; 273/1,9"),
    Member(229, 347, L"IDS_MPL_424", "47/5; 100/15; 272/5"),
    Member(229, 353, L"IDS_MPL_439", "47/21; 272/21"),
    Member(229, 368, L"IDS_MPL_471", "48/6; 273/6"),

    // Fuel
    All(230, 252),
    Member(230, 334, L"IDS_MPL_422", "47/1; 68/*; 272/1"),
    Member(230, 352, L"IDS_MPL_440", "47/22; 272/22"),
    Member(230, 357, L"IDS_MPL_416", "46/6; 271/6"),

    // Recreation
    All(232, 253),
    Member(232, 280, L"IDS_MPL_393", "44/1; 269/1"),
    Member(232, 281, L"IDS_MPL_399", "44/8; 269/8"),
    Member(232, 286, L"IDS_MPL_398", "44/6; 73/*; 74/*; 100/14; 269/6"),
    Member(232, 297, L"IDS_MPL_409", "45/7; 270/7"),
    Member(232, 299, L"IDS_MPL_407", "45/5,18; 64/*; 270/5,18"),
    Member(232, 302, L"IDS_MPL_408", "45/6; 83/*; 270/6"),
    Member(232, 303, L"IDS_MPL_410", "45/8-10,19; 84/*; 92/*; 270/8-10,19"),
    Member(232, 366, L"IDS_MPL_470", "45/11; 270/11"),

    // Transportation
    All(233, 254),
    Member(233, 332, L"IDS_MPL_443", "47/4; 89/*; 272/4"),
    Member(233, 335, L"IDS_MPL_442", "47/2; 272/2"),
    Member(233, 342, L"IDS_MPL_444", "47/8,31; 272/8,31; 311/0-3"),
    Member(233, 351, L"IDS_MPL_445", "47/23; 272/23; 311/4,5"),

    // Other
    All(234, 255),
    Member(234, 337, L"IDS_MPL_435", "47/17,27; 272/17,27"),
    Member(234, 339, L"IDS_MPL_436", "47/18; 272/18"),
    Member(234, 341, L"IDS_MPL_433", "47/15; 272/15"),
    Member(234, 343, L"IDS_MPL_427", "47/9; 67/*; 272/9"),
    Member(234, 344, L"IDS_MPL_441", "47/0,27; 272/0,27; 311/12,13,22-26"),
    Member(234, 346, L"IDS_MPL_434", "47/16,25,28; 272/16,25,28; 311/11"),
    Member(234, 348, L"IDS_MPL_437", "47/19; 272/19"),
    Member(234, 350, L"IDS_MPL_438", "47/20; 272/20"),

    // Public land survey
    All(235, 265),
    Member(235, 375, L"IDS_MPL_481", "147/7"),
    Member(235, 376, L"IDS_MPL_482", "147/9"),
    Member(235, 377, L"IDS_MPL_483", "147/8"),

    // Transportation lines
    All(239, 267),
    Member(239, 389, L"IDS_MPL_HIGHWAY_SUBTYPE", "1-3/*; 8/*; 9/*; 11/*; 72/0-2,7,8"),
    Member(239, 390, L"IDS_MPL_OTHER_SUBTYPE", "20/*; 26/*; 27/*; 47/*; 72/17"),
    Member(239, 391, L"IDS_MPL_ROAD_SUBTYPE", "4-7/*; 12-19/*; 72/3-6,11"),
    Member(239, 392, L"IDS_MPL_TRAIL_SUBTYPE", "22/*; 45/*; 46/*; 72/12,15,16"),
    Member(239, 393, L"IDS_MPL_UNPAVED_SUBTYPE", "10/*"),

    // Contour lines
    All(241, 269),
    Member(241, 383, L"IDS_MPL_BATHYMETRIC_SUBTYPE", "35-37/*; 67/*; 74/*"),
    Member(241, 384, L"IDS_MPL_TOPOGRAPHIC_SUBTYPE", "32-34/*; 73/*"),

    // Geographic lines
    All(242, 270),
    Member(242, 385, L"IDS_MPL_INTERMITTENTSTREAM_SUBTYPE", "38/*"),
    Member(242, 386, L"IDS_MPL_RIVER_SUBTYPE", "31/*"),
    Member(242, 387, L"IDS_MPL_SHORELINE_SUBTYPE", "21/*"),
    Member(242, 388, L"IDS_MPL_STREAM_SUBTYPE", "24/*"),
};

// Built once, on the first construction of an outdoor or marine menu, and kept until exit.
Nodes_t const& Nodes() {
  // The language runs this initialisation once even if several threads make their first menu
  // together; the others wait until it is done. Building on first use also keeps the nodes
  // independent of the order in which static objects of other source files are set up. If the
  // build throws, the object counts as not made and the next call tries again. The nodes are const
  // because menus share them: a change made for one menu would show in the others.
  static const Nodes_t nodes(kRows);
  return nodes;
}

}  // namespace mpl_outdoorsearchparameters

OutdoorSearchParameters_t::OutdoorSearchParameters_t() {
  // Adds the shared entries to this object's own root, so what belongs to a single menu is the
  // root and not the nodes below it. In a class derived from this one, the entries are already in
  // place when its own constructor body starts, which can therefore rely on them. The entries go
  // in here and nowhere else, so a menu has them once.
  mpl_outdoorsearchparameters::Nodes().AddEntriesTo(MutableRoot());
}

// Destroying a menu does not touch the nodes, which belong to the static object in Nodes(); menus
// made later use the same ones without building them again.
OutdoorSearchParameters_t::~OutdoorSearchParameters_t() = default;

}  // namespace mpl
