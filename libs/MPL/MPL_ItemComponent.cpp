/*
 * Builds the menu trees and answers questions about them by walking from a composite down to its
 * leaves. Composites pass a request on to their children in ascending id order, and leaves answer
 * it from their categories. In one direction entries become labels and filters; in the other a
 * feature's type and subtype are compared with the categories to find the entries that cover it.
 * Composites hold bare pointers, so a component must be in place before it is added and must stay
 * there as long as the composite is used.
 */
#include "MPL_ItemComponent.h"

#include <algorithm>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "GLO_WString.h"
#include "MPL_Filter.h"
#include "MPL_MdrFilter.h"
#include "WIN_ResourceString.h"

namespace mpl {
namespace mpl_itemcomponent {

// Both ends count: 250 and 273 are in, 249 and 274 are not.
bool IsAllEntry(Items_t item) { return item >= 250 && item <= 273; }

// GetItems leaves this id out of its result, since the root is no entry a user could pick.
constexpr Items_t kRoot = Items_t(200);

}  // namespace mpl_itemcomponent

bin::ostream& operator<<(bin::ostream& stream, Items_t item) {
  return stream << static_cast<int32_t>(item);
}

// Reads into a local first, so that a failed read can't touch the caller's id. A successful read
// takes whatever number comes, without a check that a menu has it.
bin::istream& operator>>(bin::istream& stream, Items_t& item) {
  int32_t value = 0;
  stream >> value;
  if (stream.good()) item = static_cast<Items_t>(value);
  return stream;
}

// Handing out 255 would let a caller take the "every subtype" mark for a real subtype, hence the
// check.
uint8_t Category_t::Subtype() const {
  BASE_ASSERT(mSubtype != kAllSubtypes);
  return mSubtype;
}

bool ItemLabel_t::CompareLabelName_t::operator()(ItemLabel_t const& a, ItemLabel_t const& b) const {
  return glo::WNoCaseLessThan_t()(a.text, b.text);
}

// ---- ItemComponent_t ----

ItemComponent_t::ItemComponent_t(Items_t item, ItemType_t itemType, wchar_t const* table, wchar_t const* key,
                                 bool listed, bool sorted, ItemClass_t itemClass)
    : mItem(item), mItemType(itemType), mListed(listed), mSorted(sorted), mItemClass(itemClass) {
  // The text is looked up once and kept, so Label() doesn't follow a later change of the string
  // resources.
  if (table != nullptr && key != nullptr) mLabel = win::ResourceString(table, key, __FILE__, __LINE__);
}

ItemComponent_t::~ItemComponent_t() = default;

void ItemComponent_t::Add(ItemComponent_t const&) { BASE_ASSERT(false); }

// The sorted flag only picks the list. Labels arrive in the order of the calls, so text order is
// left to whoever uses the second list.
void ItemComponent_t::AppendSearchLabel(ItemLabels_t& fixed, ItemLabels_t& sorted) const {
  if (!mListed || !ForSearch()) return;
  (mSorted ? sorted : fixed).push_back(ItemLabel_t{mItem, mLabel, mItemClass});
}

void ItemComponent_t::AppendDisplayFilterLabel(ItemLabels_t& fixed, ItemLabels_t& sorted) const {
  if (!mListed || !ForDisplayFilter()) return;
  (mSorted ? sorted : fixed).push_back(ItemLabel_t{mItem, mLabel, mItemClass});
}

// ---- ItemComposite_t ----

ItemComposite_t::ItemComposite_t(Items_t item, wchar_t const* table, wchar_t const* key,
                                 ItemLeaf_t const* firstLeaf, ItemLeaf_t const* endOfLeaves, bool listed,
                                 bool sorted, ItemType_t itemType, ItemClass_t itemClass)
    : ItemComponent_t(item, itemType, table, key, listed, sorted, itemClass) {
  // During construction this call reaches ItemComposite_t::Add, even when a derived class
  // overrides it.
  for (ItemLeaf_t const* leaf = firstLeaf; leaf != endOfLeaves; ++leaf) Add(*leaf);
}

ItemComposite_t::~ItemComposite_t() = default;

void ItemComposite_t::Add(ItemComponent_t const& component) {
  // Stores the address, not a copy; a temporary must not be passed. emplace leaves an existing
  // entry for the id alone, so replacing a child takes Remove first.
  mChildren.emplace(component.ItemId(), &component);
}

// An unlisted composite gives no labels even when its children are listed.
void ItemComposite_t::GetSearchLabels(ItemLabels_t& fixed, ItemLabels_t& sorted) const {
  if (!Listed()) return;
  for (auto const& [id, child] : mChildren) child->AppendSearchLabel(fixed, sorted);
}

void ItemComposite_t::GetDisplayFilterLabels(ItemLabels_t& fixed, ItemLabels_t& sorted) const {
  if (!Listed()) return;
  for (auto const& [id, child] : mChildren) child->AppendDisplayFilterLabel(fixed, sorted);
}

// Listed() plays no part in the filters: a hidden entry still adds its categories. The check for
// search or display use is made in the leaves.
void ItemComposite_t::GenerateMdbSearchFilter(Filter_t& filter) const {
  for (auto const& [id, child] : mChildren) child->GenerateMdbSearchFilter(filter);
}

void ItemComposite_t::GenerateMdbDisplayFilter(Filter_t& filter) const {
  for (auto const& [id, child] : mChildren) child->GenerateMdbDisplayFilter(filter);
}

void ItemComposite_t::GenerateMdrSearchFilter(MdrFilter_t& filter) const {
  for (auto const& [id, child] : mChildren) child->GenerateMdrSearchFilter(filter);
}

bool ItemComposite_t::FindLabel(Items_t item, std::wstring& label) const {
  if (item == ItemId()) {
    label = Label();
    return true;
  }
  for (auto const& [id, child] : mChildren) {
    if (child->FindLabel(item, label)) return true;
  }
  return false;
}

// Adds a covering leaf together with the composite directly above it: leaf 281 in group 201 gives
// both ids, a leaf right under the root gives only its own. Composites further up are not added.
void ItemComposite_t::GetItems(uint16_t type, uint32_t subtypes, ItemSet_t& items) const {
  for (auto const& [id, child] : mChildren) {
    if (child->Composite() != nullptr) {
      child->GetItems(type, subtypes, items);
    } else if (child->Leaf() != nullptr) {
      const glo::Optional_t<Items_t> found = child->GetItem(type, subtypes);
      if (!found.IsKnown()) continue;
      if (ItemId() != mpl_itemcomponent::kRoot) items.insert(ItemId());
      items.insert(found.Value());
    } else {
      BASE_ASSERT(false);
    }
  }
}

// The position must come from this composite's own children. A sorted target must also be listed,
// meant for search and let through by accept, or the check near the end fails.
unsigned ItemComposite_t::Distance(Children_t::const_iterator position,
                                   ItemFilterFunctorIntf_t const& accept) const {
  BASE_ASSERT(position != mChildren.end());
  auto isFixedSearchRow = [](ItemComponent_t const& c) { return c.Listed() && c.ForSearch() && !c.Sorted(); };
  ItemComponent_t const& target = *position->second;
  if (!target.Sorted()) {
    unsigned row = 0;
    // With 201 fixed, 202 sorted and 203 fixed, the row of 203 is 1, because 202 stands below all
    // fixed rows.
    for (auto it = mChildren.begin(); it != position; ++it) {
      if (isFixedSearchRow(*it->second)) ++row;
    }
    return row;
  }
  unsigned fixedRows = 0;
  ItemLabels_t sortedLabels;
  for (auto const& [id, child] : mChildren) {
    if (!child->Listed() || !child->ForSearch()) continue;
    if (!child->Sorted()) {
      // Fixed rows count whatever their id, and accept is not asked about them. With two fixed
      // rows and the sorted texts "Banks" and "Parks", "Parks" gets row 2 + 1 = 3.
      ++fixedRows;
    } else if (accept(id)) {
      sortedLabels.push_back(ItemLabel_t{id, child->Label(), child->ItemClass()});
    }
  }
  std::sort(sortedLabels.begin(), sortedLabels.end(), ItemLabel_t::CompareLabelName_t());
  const auto found = std::find_if(sortedLabels.begin(), sortedLabels.end(),
                                  ItemLabel_t::CompareLabelEnum_t(position->first));
  BASE_ASSERT(found != sortedLabels.end());
  return fixedRows + static_cast<unsigned>(found - sortedLabels.begin());
}

// Looks at the children and at leaves one level below them, no deeper. When several entries cover
// the feature, the lowest child id wins.
void ItemComposite_t::GetTypeStrings(uint16_t type, uint8_t subtype, std::wstring& typeLabel,
                                     std::wstring& subtypeLabel) const {
  for (auto const& [id, child] : mChildren) {
    if (ItemLeaf_t const* leaf = child->Leaf()) {
      if (leaf->Covers(type, subtype)) {
        // Cleared so that a text from an earlier call doesn't stay beside the new type label.
        subtypeLabel.clear();
        typeLabel = leaf->Label();
        return;
      }
    } else if (ItemComposite_t const* group = child->Composite()) {
      for (auto const& [memberId, member] : group->Children()) {
        ItemLeaf_t const* memberLeaf = member->Leaf();
        if (memberLeaf != nullptr && memberLeaf->Covers(type, subtype)) {
          subtypeLabel = memberLeaf->Label();
          typeLabel = group->Label();
          return;
        }
      }
    }
  }
}

bool ItemComposite_t::MatchTypes(uint16_t type, uint8_t subtype, Items_t typeItem, Items_t subtypeItem) const {
  const bool any = subtypeItem == Items_t(0) || mpl_itemcomponent::IsAllEntry(subtypeItem);
  const auto entry = mChildren.find(typeItem);
  if (entry == mChildren.end()) return false;
  if (ItemLeaf_t const* leaf = entry->second->Leaf()) {
    // A leaf directly below has no subtype entries, so a specific subtypeItem must be the leaf's
    // own id.
    return (any || leaf->ItemId() == subtypeItem) && leaf->Covers(type, subtype);
  }
  if (ItemComposite_t const* group = entry->second->Composite()) {
    for (auto const& [memberId, member] : group->Children()) {
      ItemLeaf_t const* memberLeaf = member->Leaf();
      // With typeItem 205 and subtypeItem 290 only member 290 is asked; with 0 or an "All" id one
      // covering member is enough.
      if (memberLeaf != nullptr && (any || memberId == subtypeItem) && memberLeaf->Covers(type, subtype)) {
        return true;
      }
    }
  }
  return false;
}

// ---- ItemLeaf_t ----

ItemLeaf_t::ItemLeaf_t(Items_t item, wchar_t const* table, wchar_t const* key, Category_t const* firstCategory,
                       Category_t const* endOfCategories, bool listed, bool sorted, ItemType_t itemType,
                       ItemClass_t itemClass)
    : ItemComponent_t(item, itemType, table, key, listed, sorted, itemClass),
      mCategories(firstCategory, endOfCategories) {}

ItemLeaf_t::ItemLeaf_t(Items_t item, wchar_t const* table, wchar_t const* key, Category_t const& category,
                       bool listed, bool sorted, ItemType_t itemType, ItemClass_t itemClass)
    : ItemComponent_t(item, itemType, table, key, listed, sorted, itemClass), mCategories{category} {}

ItemLeaf_t::~ItemLeaf_t() = default;

bool ItemLeaf_t::Covers(uint16_t type, uint8_t subtype) const {
  return std::any_of(mCategories.begin(), mCategories.end(),
                     [&](Category_t const& c) { return c.Matches(type, subtype); });
}

void ItemLeaf_t::AddElements(Filter_t& filter) const {
  for (Category_t const& category : mCategories) {
    // Subtype() may only be called once AllSubtypes() is ruled out, so the order of this test
    // matters.
    if (category.AllSubtypes()) {
      filter.insert(category.Type());
    } else {
      filter.insert(category.Type(), category.Subtype());
    }
  }
}

void ItemLeaf_t::GenerateMdbSearchFilter(Filter_t& filter) const {
  if (ForSearch()) AddElements(filter);
}

void ItemLeaf_t::GenerateMdbDisplayFilter(Filter_t& filter) const {
  if (ForDisplayFilter()) AddElements(filter);
}

void ItemLeaf_t::GenerateMdrSearchFilter(MdrFilter_t& filter) const {
  if (!ForSearch()) return;
  for (Category_t const& category : mCategories) {
    // Only the low byte of the type enters this filter: 0x12D goes in as 0x2D.
    const auto type = static_cast<uint8_t>(category.Type() & 0xFF);
    if (category.AllSubtypes()) {
      filter.insert(type);
    } else {
      filter.insert(type, category.Subtype());
    }
  }
}

glo::Optional_t<unsigned int> ItemLeaf_t::GenerateFilterMask() const {
  if (!ForSearch()) return {};
  for (Category_t const& category : mCategories) {
    // The first category with a mask decides; masks of later categories are neither read nor
    // combined.
    if (category.FilterMask().IsKnown()) return category.FilterMask();
  }
  return {};
}

bool ItemLeaf_t::FindLabel(Items_t item, std::wstring& label) const {
  if (item != ItemId()) return false;
  label = Label();
  return true;
}

glo::Optional_t<Items_t> ItemLeaf_t::GetItem(uint16_t type, uint32_t subtypes) const {
  for (Category_t const& category : mCategories) {
    if (category.Type() != type) continue;
    // A category for every subtype matches even with an empty mask. It is tested first because
    // Subtype() must not be called on it.
    if (category.AllSubtypes() || (subtypes & typeset::SubtypeBit(category.Subtype())) != 0) {
      return glo::Optional_t<Items_t>(ItemId());
    }
  }
  return {};
}

}  // namespace mpl
