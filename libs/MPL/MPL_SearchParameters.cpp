#include "MPL_SearchParameters.h"

#include <atomic>

#include "BASE_Exception.h"
#include "GLO_AutoPtr.h"
#include "MPL_MarineSearchParameters.h"
#include "MPL_OutdoorSearchParameters.h"

namespace mpl {
namespace mpl_searchparameters {

constexpr Items_t kRoot = Items_t(200);
constexpr Items_t kAllPoi = Items_t(202);
constexpr Items_t kOffshoreMarineServices = Items_t(243);

std::atomic<bool> gUsesMarine{false};

}  // namespace mpl_searchparameters

SearchParameters_t::SearchParameters_t()
    : mRoot(std::make_unique<ItemComposite_t>(mpl_searchparameters::kRoot, nullptr, nullptr, nullptr, nullptr,
                                              true, true, ItemComponent_t::Both, Points)) {}

SearchParameters_t::~SearchParameters_t() = default;

ItemComposite_t::Children_t::const_iterator SearchParameters_t::Entry(Items_t type) const {
  const auto entry = mRoot->Children().find(type);
  BASE_ASSERT(entry != mRoot->Children().end());
  return entry;
}

bool SearchParameters_t::ValidateTypes(Items_t type, Items_t subtype, ItemFilterFunctorIntf_t const& accept) const {
  const auto entry = mRoot->Children().find(type);
  if (entry == mRoot->Children().end()) return false;
  if (ItemComposite_t const* group = entry->second->Composite()) {
    if (group->Children().count(subtype) == 0) return false;
  }
  return accept(type) && accept(subtype);
}

void SearchParameters_t::GetSearchLabels(ItemLabels_t& fixed, ItemLabels_t& sorted) const {
  mRoot->GetSearchLabels(fixed, sorted);
}

void SearchParameters_t::GetSubtypeSearchLabels(Items_t type, ItemLabels_t& fixed, ItemLabels_t& sorted) const {
  Entry(type)->second->GetSearchLabels(fixed, sorted);
}

void SearchParameters_t::GetDisplayFilterLabels(ItemLabels_t& fixed, ItemLabels_t& sorted) const {
  mRoot->GetDisplayFilterLabels(fixed, sorted);
}

void SearchParameters_t::GetSubtypeDisplayFilterLabels(Items_t type, ItemLabels_t& fixed,
                                                       ItemLabels_t& sorted) const {
  Entry(type)->second->GetDisplayFilterLabels(fixed, sorted);
}

Items_t SearchParameters_t::GetFirstSubtypeIndex(Items_t type) const {
  ItemComposite_t const* group = Entry(type)->second->Composite();
  if (group == nullptr || group->Children().empty()) return Items_t(0);
  return group->Children().begin()->first;
}

unsigned SearchParameters_t::GetTypeSelectionIndex(Items_t type, ItemFilterFunctorIntf_t const& accept) const {
  return mRoot->Distance(Entry(type), accept);
}

unsigned SearchParameters_t::GetSubtypeSelectionIndex(Items_t type, Items_t subtype,
                                                      ItemFilterFunctorIntf_t const& accept) const {
  ItemComposite_t const* group = Entry(type)->second->Composite();
  if (group == nullptr) return 0;
  const auto child = group->Children().find(subtype);
  BASE_ASSERT(child != group->Children().end());
  return group->Distance(child, accept);
}

std::wstring SearchParameters_t::FindLabel(Items_t item) const {
  std::wstring label;
  mRoot->FindLabel(item, label);
  return label;
}

ItemSet_t SearchParameters_t::GetItems(uint16_t type, uint32_t subtypes) const {
  ItemSet_t items;
  mRoot->GetItems(type, subtypes, items);
  return items;
}

ItemComponent_t const& SearchParameters_t::GetSubtypeComponent(Items_t type, Items_t subtype) const {
  ItemComponent_t const& entry = *Entry(type)->second;
  ItemComposite_t const* group = entry.Composite();
  if (group == nullptr) return entry;
  const auto child = group->Children().find(subtype);
  if (child != group->Children().end()) return *child->second;
  BASE_ASSERT(!group->Children().empty());
  return *group->Children().begin()->second;
}

void SearchParameters_t::GetTypeStrings(uint16_t type, uint8_t subtype, std::wstring& typeLabel,
                                        std::wstring& subtypeLabel) const {
  mRoot->GetTypeStrings(type, subtype, typeLabel, subtypeLabel);
}

bool SearchParameters_t::MatchTypes(uint16_t type, uint8_t subtype, Items_t typeItem, Items_t subtypeItem) const {
  return mRoot->MatchTypes(type, subtype, typeItem, subtypeItem);
}

MdbSearchParameters_t::~MdbSearchParameters_t() = default;

bool MdbSearchParameters_t::ValidateTypes(Items_t type, Items_t subtype,
                                          ItemFilterFunctorIntf_t const& accept) const {
  if (type <= mpl_searchparameters::kRoot) return false;
  return SearchParameters_t::ValidateTypes(type, subtype, accept);
}

Filter_t MdbSearchParameters_t::GenerateFindFilter(Items_t type, Items_t subtype) const {
  if (type == mpl_searchparameters::kAllPoi) return Filter_t(1, 325, Filter_t::Inclusive);
  Filter_t filter(Filter_t::Inclusive);
  GetSubtypeComponent(type, subtype).GenerateMdbSearchFilter(filter);
  return filter;
}

Filter_t MdbSearchParameters_t::GenerateDisplayFilter(Items_t type, Items_t subtype) const {
  if (type == mpl_searchparameters::kAllPoi) return Filter_t(1, 325, Filter_t::Inclusive);
  Filter_t filter(Filter_t::Inclusive);
  GetSubtypeComponent(type, subtype).GenerateMdbDisplayFilter(filter);
  return filter;
}

glo::Optional_t<unsigned int> MdbSearchParameters_t::GenerateFilterMask(Items_t type, Items_t subtype) const {
  if (type != mpl_searchparameters::kOffshoreMarineServices) return {};
  return GetSubtypeComponent(type, subtype).GenerateFilterMask();
}

MdbSearchParameters_t const& MdbSearchParameters() {
  // Made under the guard of the static's initialisation, so that threads asking at once
  // all wait for the one menu.
  static const glo::AutoPtr<MdbSearchParameters_t> instance(
      mpl_searchparameters::gUsesMarine.load() ? static_cast<MdbSearchParameters_t*>(new MarineSearchParameters_t)
                                               : new OutdoorSearchParameters_t);
  return *instance;
}

void AppUsesMarineSearchParameters() { mpl_searchparameters::gUsesMarine.store(true); }

bool DoesAppUseMarineSearchParameters() { return mpl_searchparameters::gUsesMarine.load(); }

}  // namespace mpl
