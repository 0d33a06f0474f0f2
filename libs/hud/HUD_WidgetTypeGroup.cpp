/*
 * Two functions assemble the category trees from resource strings and widget types, and each
 * accessor at the end keeps the result of one of them in a function-local static. Leaves are
 * written as brace pairs of a name and either a list of types or a single type, and Parent() hangs
 * them under a heading. A group stores only its own types; Types() gathers those below it anew at
 * each call. Since the finished lists are const, later callers read them without building or
 * locking anything themselves.
 */
#include "HUD_WidgetTypeGroup.h"

#include <utility>
#include <vector>

#include "BASE_String.h"

namespace hud {

namespace hud_widgettypegroup {

using V = ValueDataType_t;

// The file and line passed on are those of this one statement, whichever key is asked for, so only
// the table and key tell one lookup from another.
std::wstring Name(const wchar_t* table, const wchar_t* key) {
  return base::string::Resource(table, key, __FILE__, __LINE__);
}

std::wstring Crl(const wchar_t* key) { return Name(L"crl", key); }

// Wraps each value in a WidgetType_t and keeps the order given, which is also the order in which
// Types() later returns them.
WidgetTypeGroup_t::Types_t Of(std::initializer_list<V> types) {
  WidgetTypeGroup_t::Types_t result;
  for (V type : types) result.emplace_back(type);
  return result;
}

// A top-level group without types of its own, holding the children.
WidgetTypeGroup_t Parent(const wchar_t* key, const WidgetTypeGroup_t::Groups_t& children) {
  // The empty list selects the constructor taking Types_t, so the heading adds nothing of its own
  // and its Types() begins with those of its first child.
  WidgetTypeGroup_t group(Crl(key), WidgetTypeGroup_t::Types_t());
  group.ChildGroups(children);
  return group;
}

}  // namespace hud_widgettypegroup

WidgetTypeGroup_t::WidgetTypeGroup_t(const std::wstring& name, const Types_t& types) : mTypes(types), mName(name) {}

// The braces make a list of exactly one element; the group starts without children, as with the
// other constructor.
WidgetTypeGroup_t::WidgetTypeGroup_t(const std::wstring& name, const WidgetType_t& type)
    : mTypes{type}, mName(name) {}

void WidgetTypeGroup_t::ChildGroups(const Groups_t& groups) {
  if (&groups == &mChildGroups) return;
  // A copy first: the list given may belong to one of the children being replaced.
  Groups_t copy = groups;
  // The old children die here, after the last read of the argument. If the copy above throws, the
  // group still has its former children.
  mChildGroups = std::move(copy);
}

WidgetTypeGroup_t::Types_t WidgetTypeGroup_t::Types() const {
  Types_t result = mTypes;
  // Each child returns a temporary list whose nodes are spliced over without copying the elements
  // again. For the laps group this gives the three lap times followed by the four lap counts,
  // seven types in all.
  for (const WidgetTypeGroup_t& child : mChildGroups) result.splice(result.end(), child.Types());
  return result;
}

namespace hud_widgettypegroup {

std::list<WidgetTypeGroup_t> BuildDisplayGroups() {
  std::list<WidgetTypeGroup_t> groups;
  groups.push_back(Parent(L"IDS_CRL_36", {
                                             {Crl(L"IDS_CRL_DISTANCE"), Of({V::distance})},
                                             {Crl(L"IDS_CRL_65"), Of({V::elevation})},
                                             {Crl(L"IDS_CRL_GRADE"), Of({V::grade})},
                                             {Crl(L"IDS_CRL_BEARING"), Of({V::compass})},
                                             {Crl(L"IDS_CRL_COORDINATES"), Of({V::positionLat, V::positionLon})},
                                             {Crl(L"IDS_CRL_84"), WidgetType_t(NonDataWidgetType_t::track)},
                                         }));
  groups.push_back(Parent(L"IDS_CRL_MOTION",
                          {
                              {Crl(L"IDS_CRL_308"), Of({V::speed})},
                              {Crl(L"IDS_CRL_PACE"), Of({V::pace})},
                              {Crl(L"IDS_CRL_GFORCE"),
                               Of({V::gForceLatLonVert, V::gForceLatLon, V::gForceLatVert, V::gForceLonVert,
                                   V::gForceLat, V::gForceLon, V::gForceVert, V::gForceLeft, V::gForceRight})},
                              {Crl(L"IDS_CRL_ACCELERATION"), Of({V::acceleration})},
                              {Crl(L"IDS_CRL_BRAKING"), Of({V::braking})},
                              {Crl(L"IDS_CRL_PITCH_AND_ROLL"), Of({V::pitch, V::roll})},
                          }));
  groups.push_back(Parent(L"IDS_CRL_57",
                          {
                              {Crl(L"IDS_CRL_DURATION"), Of({V::duration})},
                              {Crl(L"IDS_CRL_DATE_AND_TIME"), Of({V::date, V::time, V::timePrecise, V::dateAndTime})},
                          }));
  groups.push_back(Parent(L"laps_title", {
                                             {Crl(L"lap_times_title"),
                                              Of({V::currentLapTime, V::bestLapTime, V::previousLapTime})},
                                             {Crl(L"lap_count_title"),
                                              Of({V::bestLapNumber, V::currentLapNumber, V::totalLapCount,
                                                  V::currentLapNumberOverTotalLapCount})},
                                         }));
  groups.push_back(Parent(L"IDS_CRL_SENSORS", {
                                                  {Crl(L"IDS_CRL_322"), Of({V::heartRate})},
                                                  {Crl(L"IDS_CRL_323"), Of({V::cadence})},
                                                  {Crl(L"IDS_CRL_POWER"), Of({V::power})},
                                                  {Crl(L"IDS_CRL_262"), Of({V::temperature})},
                                              }));
  // The logo is a top-level group holding its type directly, with no children, so code that walks
  // only ChildGroups() would not meet it.
  groups.emplace_back(Crl(L"IDS_CRL_LOGO"), WidgetType_t(NonDataWidgetType_t::logo));
  return groups;
}

std::list<WidgetTypeGroup_t> BuildGraphDisplayGroups() {
  std::list<WidgetTypeGroup_t> groups;
  // The order here is the order of the single groups and of the types in the combined one.
  const std::vector<std::pair<V, const wchar_t*>> graphable{
      {V::elevation, L"IDS_CRL_65"}, {V::speed, L"IDS_CRL_308"},   {V::pace, L"IDS_CRL_PACE"},
      {V::heartRate, L"IDS_CRL_322"}, {V::cadence, L"IDS_CRL_323"}, {V::power, L"IDS_CRL_POWER"},
      {V::temperature, L"IDS_CRL_262"}};
  WidgetTypeGroup_t::Types_t all;
  for (const auto& [type, key] : graphable) {
    groups.emplace_back(Crl(key), WidgetType_t(type));
    all.emplace_back(type);
  }
  // Added last because its types are complete only after the loop, yet placed first, giving eight
  // groups. Each quantity thus occurs twice in the whole list: once here and once in its own
  // group.
  groups.emplace_front(Name(L"hud", L"category_all"), all);
  return groups;
}

}  // namespace hud_widgettypegroup

// Each tree is built inside its static's initialisation, so two threads asking first at
// once still build it once; the names keep the language of that moment.
const std::list<WidgetTypeGroup_t>& WidgetTypeDisplayGroups() {
  static const std::list<WidgetTypeGroup_t> sWidgetTypeDisplayGroups = hud_widgettypegroup::BuildDisplayGroups();
  return sWidgetTypeDisplayGroups;
}

const std::list<WidgetTypeGroup_t>& GraphWidgetTypeDisplayGroups() {
  // Built apart from the other tree, on its own first call. The list lives until the program ends,
  // so references to its groups stay valid.
  static const std::list<WidgetTypeGroup_t> sGraphDisplayGroups = hud_widgettypegroup::BuildGraphDisplayGroups();
  return sGraphDisplayGroups;
}

}  // namespace hud
