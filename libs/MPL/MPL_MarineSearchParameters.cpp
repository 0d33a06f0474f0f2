#include "MPL_MarineSearchParameters.h"

#include "MPL_CategoryTable.h"

namespace mpl {
namespace mpl_marinesearchparameters {

using namespace categorytable;
constexpr auto Both = ItemComponent_t::Both;
constexpr auto Display = ItemComponent_t::DisplayFilter;
constexpr auto Search = ItemComponent_t::Search;

// The marine groups, laid out as the outdoor rows. The marine and other groups are new
// nodes under the outdoor ids: leaf 327 lacks 71/* (the inland services' 401), leaf 330
// lacks 18/* (the offshore services), and the other group lacks 343 (an inland service).
// The facility masks of the offshore services are the only masks of the menus.
constexpr Row_t kRows[] = {
    Group(226, L"IDS_MPL_456", Both, Points),
    Group(234, L"IDS_MPL_390", Both, Points),
    Group(236, L"IDS_MPL_495", Display, Lines),
    Group(243, L"IDS_MPL_498", Both, Points),
    // Its leaves are of both kinds, while the group and its "All" entry are for searches.
    Group(244, L"IDS_MPL_INLAND_MARINE_SERVICES", Search, Points, Both),

    // Marine
    All(226, 262),
    Member(226, 325, L"IDS_MPL_460", "261-264/*"),
    Member(226, 326, L"IDS_MPL_461", "98/*; 259/1,2"),
    Member(226, 327, L"IDS_MPL_462", "65/*; 265/*"),
    Member(226, 328, L"IDS_MPL_463", "22-27/*; 91/*; 93/*; 94/*; 110/*; 111/*; 257/*; 258/*"),
    Member(226, 329, L"IDS_MPL_464", "28/*; 66/*; 112/*; 260/*"),
    Member(226, 330, L"IDS_MPL_441", "19/*; 92/*; 113/*"),
    Member(226, 331, L"IDS_MPL_465", "29/0-3,6"),
    Member(226, 379, L"IDS_MPL_497", "263/13"),
    Member(226, 380, L"IDS_MPL_506", "29/4,5,7,8"),

    // Other
    All(234, 255),
    Member(234, 337, L"IDS_MPL_435", "47/17,27; 272/17,27"),
    Member(234, 339, L"IDS_MPL_436", "47/18; 272/18"),
    Member(234, 341, L"IDS_MPL_433", "47/15; 272/15"),
    Member(234, 344, L"IDS_MPL_441", "47/0,27; 272/0,27; 311/12,13,22-26"),
    Member(234, 346, L"IDS_MPL_434", "47/16,25,28; 272/16,25,28; 311/11"),
    Member(234, 348, L"IDS_MPL_437", "47/19; 272/19"),
    Member(234, 350, L"IDS_MPL_438", "47/20; 272/20"),

    // Marine lines
    All(236, 266),
    Member(236, 378, L"IDS_MPL_496", "65/9"),

    // Offshore marine services: the "All" entry is a sorted leaf of its own.
    All(243, 271, kAllLeaf, "18/*"),
    Member(243, 394, L"IDS_MPL_468", "18/* mask 0x180"),
    Member(243, 395, L"IDS_MPL_REPAIRS", "18/* mask 0x40"),
    Member(243, 396, L"IDS_MPL_412", "18/* mask 0x200"),
    Member(243, 397, L"IDS_MPL_RESTROOMS", "18/* mask 0x2000"),
    Member(243, 398, L"IDS_MPL_185", "18/* mask 0x20"),
    Member(243, 399, L"IDS_MPL_SLIPS_MOORINGS", "18/* mask 0x6"),

    // Inland marine services: the "All" entry is sorted among the services.
    All(244, 272, kAllSorted),
    Member(244, 343, L"IDS_MPL_427", "47/9; 67/*; 272/9"),
    Member(244, 400, L"IDS_MPL_MILE_MARKER", "90/*"),
    Member(244, 401, L"IDS_MPL_185", "71/*"),
};

Nodes_t const& Nodes() {
  static const Nodes_t nodes(kRows);
  return nodes;
}

}  // namespace mpl_marinesearchparameters

MarineSearchParameters_t::MarineSearchParameters_t() {
  MutableRoot().Remove(Items_t(226));
  MutableRoot().Remove(Items_t(234));
  mpl_marinesearchparameters::Nodes().AddEntriesTo(MutableRoot());
}

MarineSearchParameters_t::~MarineSearchParameters_t() = default;

}  // namespace mpl
