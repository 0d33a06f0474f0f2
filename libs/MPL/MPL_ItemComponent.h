// The building blocks of the category menus of map features: a tree whose inner nodes
// (ItemComposite_t) group entries and whose leaves (ItemLeaf_t) name the feature categories
// an entry stands for. From a node come the labels of its children, the filters a search
// or the map display uses, a facility mask, and the reverse answers: which entries cover a
// feature of a given type and subtype, and how it is described in words.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace mpl {

class Filter_t;
class MdrFilter_t;
class ItemComposite_t;
class ItemLeaf_t;

// The item id of a menu entry: 200 every root, 201 to 244 first-level entries, 250 to 273
// the "All" entries standing first in a group (matching takes any of them for every entry
// of the group), 280 to 401 subtype entries.
enum Items_t : int32_t {};

// The stream form: a 32-bit integer, little-endian. A failed read leaves the id unchanged.
bin::ostream& operator<<(bin::ostream& stream, Items_t item);
bin::istream& operator>>(bin::istream& stream, Items_t& item);

// The kind of map object an entry stands for.
enum ItemClass_t : int32_t { Points = 0, Lines = 1, LandSurvey = 2 };

// One map feature category: a type with one subtype or, with subtype 255, every subtype;
// optionally a facility mask that narrows a search inside the category.
class Category_t {
 public:
  static constexpr uint8_t kAllSubtypes = 255;

  Category_t(uint16_t type, uint8_t subtype) : mType(type), mSubtype(subtype) {}
  Category_t(uint16_t type, uint8_t subtype, unsigned int filterMask)
      : mType(type), mSubtype(subtype), mFilterMask(filterMask) {}

  uint16_t Type() const { return mType; }
  // The subtype; only asked after checking AllSubtypes() (asking then is a broken precondition).
  uint8_t Subtype() const;
  bool AllSubtypes() const { return mSubtype == kAllSubtypes; }
  glo::Optional_t<unsigned int> const& FilterMask() const { return mFilterMask; }
  // Whether a feature of the type and subtype falls in the category.
  bool Matches(uint16_t type, uint8_t subtype) const {
    return mType == type && (mSubtype == kAllSubtypes || mSubtype == subtype);
  }

 private:
  uint16_t mType;
  uint8_t mSubtype;
  glo::Optional_t<unsigned int> mFilterMask;
};

// One menu line handed to callers.
struct ItemLabel_t {
  Items_t item;
  std::wstring text;
  ItemClass_t itemClass;

  // Orders labels by text, localised and case-insensitive.
  struct CompareLabelName_t {
    bool operator()(ItemLabel_t const& a, ItemLabel_t const& b) const;
  };
  // True for a label that carries the item id.
  class CompareLabelEnum_t {
   public:
    explicit CompareLabelEnum_t(Items_t item) : mItem(item) {}
    bool operator()(ItemLabel_t const& label) const { return label.item == mItem; }

   private:
    Items_t mItem;
  };
};

// A caller's restriction of a menu: whether an item id may be offered.
class ItemFilterFunctorIntf_t {
 public:
  virtual ~ItemFilterFunctorIntf_t() = default;
  virtual bool operator()(Items_t item) const = 0;
};

using ItemLabels_t = std::vector<ItemLabel_t>;
using ItemSet_t = std::set<Items_t>;

class ItemComponent_t {
 public:
  // What a node is for: searches, the map display's feature filters, or both.
  enum ItemType_t : int32_t { Search = 0, DisplayFilter = 1, Both = 2 };

  // The label is the text of `key` in the string table `table`; empty when either is null.
  ItemComponent_t(Items_t item, ItemType_t itemType, wchar_t const* table, wchar_t const* key, bool listed,
                  bool sorted, ItemClass_t itemClass);
  virtual ~ItemComponent_t();

  Items_t ItemId() const { return mItem; }
  ItemType_t ItemType() const { return mItemType; }
  std::wstring const& Label() const { return mLabel; }
  bool Listed() const { return mListed; }
  bool Sorted() const { return mSorted; }
  ItemClass_t ItemClass() const { return mItemClass; }
  bool ForSearch() const { return mItemType == Search || mItemType == Both; }
  bool ForDisplayFilter() const { return mItemType == DisplayFilter || mItemType == Both; }

  // Only composites take children; on any other node a broken precondition.
  virtual void Add(ItemComponent_t const& component);
  // This node's label, when it is listed and of the kind, to the sorted or the fixed list.
  virtual void AppendSearchLabel(ItemLabels_t& fixed, ItemLabels_t& sorted) const;
  virtual void AppendDisplayFilterLabel(ItemLabels_t& fixed, ItemLabels_t& sorted) const;
  // The labels of the children (one level).
  virtual void GetSearchLabels(ItemLabels_t& fixed, ItemLabels_t& sorted) const = 0;
  virtual void GetDisplayFilterLabels(ItemLabels_t& fixed, ItemLabels_t& sorted) const = 0;
  // Adds the elements of the categories below this node.
  virtual void GenerateMdbSearchFilter(Filter_t& filter) const = 0;
  virtual void GenerateMdbDisplayFilter(Filter_t& filter) const = 0;
  virtual void GenerateMdrSearchFilter(MdrFilter_t& filter) const = 0;
  virtual glo::Optional_t<unsigned int> GenerateFilterMask() const = 0;
  // The label of the first node with the id, depth first.
  virtual bool FindLabel(Items_t item, std::wstring& label) const = 0;
  virtual ItemComposite_t const* Composite() const { return nullptr; }
  virtual ItemLeaf_t const* Leaf() const { return nullptr; }
  // The leaf's id when one of its categories covers the type and a subtype of the mask.
  virtual glo::Optional_t<Items_t> GetItem(uint16_t type, uint32_t subtypes) const = 0;
  // Adds the ids of the entries that cover the type and a subtype of the mask.
  virtual void GetItems(uint16_t type, uint32_t subtypes, ItemSet_t& items) const = 0;

 private:
  Items_t mItem;
  ItemType_t mItemType;
  std::wstring mLabel;
  bool mListed;
  bool mSorted;
  ItemClass_t mItemClass;
};

// An inner node. Its children are keyed by id (one per id, walked in ascending id) and not
// owned: every node lives in static lists that outlive the composites pointing at them.
class ItemComposite_t : public ItemComponent_t {
 public:
  using Children_t = std::map<Items_t, ItemComponent_t const*>;

  // Adds every leaf of the range (which must outlive the composite); a later leaf of an id
  // already present is ignored.
  ItemComposite_t(Items_t item, wchar_t const* table, wchar_t const* key, ItemLeaf_t const* firstLeaf,
                  ItemLeaf_t const* endOfLeaves, bool listed, bool sorted, ItemType_t itemType,
                  ItemClass_t itemClass);
  ~ItemComposite_t() override;

  Children_t const& Children() const { return mChildren; }

  // Keeps the child already present under the id.
  void Add(ItemComponent_t const& component) override;
  void Remove(Items_t item) { mChildren.erase(item); }

  void GetSearchLabels(ItemLabels_t& fixed, ItemLabels_t& sorted) const override;
  void GetDisplayFilterLabels(ItemLabels_t& fixed, ItemLabels_t& sorted) const override;
  void GenerateMdbSearchFilter(Filter_t& filter) const override;
  void GenerateMdbDisplayFilter(Filter_t& filter) const override;
  void GenerateMdrSearchFilter(MdrFilter_t& filter) const override;
  glo::Optional_t<unsigned int> GenerateFilterMask() const override { return {}; }
  bool FindLabel(Items_t item, std::wstring& label) const override;
  ItemComposite_t const* Composite() const override { return this; }
  glo::Optional_t<Items_t> GetItem(uint16_t, uint32_t) const override { return {}; }
  void GetItems(uint16_t type, uint32_t subtypes, ItemSet_t& items) const override;

  // The row of the child at `position` in this composite's search menu: fixed rows first
  // in id order, then the sorted rows that `accept` lets through, by text.
  unsigned Distance(Children_t::const_iterator position, ItemFilterFunctorIntf_t const& accept) const;
  // The labels of the first entry covering the feature: a leaf child gives the type label
  // and clears the subtype label; a composite child gives its own label and its first
  // covering leaf's. Unchanged when nothing covers it.
  void GetTypeStrings(uint16_t type, uint8_t subtype, std::wstring& typeLabel, std::wstring& subtypeLabel) const;
  // Whether the child `typeItem`, narrowed to `subtypeItem` (0 or an "All" id: any), covers
  // the feature.
  bool MatchTypes(uint16_t type, uint8_t subtype, Items_t typeItem, Items_t subtypeItem) const;

 private:
  Children_t mChildren;
};

class ItemLeaf_t : public ItemComponent_t {
 public:
  ItemLeaf_t(Items_t item, wchar_t const* table, wchar_t const* key, Category_t const* firstCategory,
             Category_t const* endOfCategories, bool listed, bool sorted, ItemType_t itemType,
             ItemClass_t itemClass);
  ItemLeaf_t(Items_t item, wchar_t const* table, wchar_t const* key, Category_t const& category, bool listed,
             bool sorted, ItemType_t itemType, ItemClass_t itemClass);
  ~ItemLeaf_t() override;

  std::vector<Category_t> const& Categories() const { return mCategories; }
  bool Covers(uint16_t type, uint8_t subtype) const;

  void GetSearchLabels(ItemLabels_t&, ItemLabels_t&) const override {}
  void GetDisplayFilterLabels(ItemLabels_t&, ItemLabels_t&) const override {}
  void GenerateMdbSearchFilter(Filter_t& filter) const override;
  void GenerateMdbDisplayFilter(Filter_t& filter) const override;
  void GenerateMdrSearchFilter(MdrFilter_t& filter) const override;
  glo::Optional_t<unsigned int> GenerateFilterMask() const override;
  bool FindLabel(Items_t item, std::wstring& label) const override;
  ItemLeaf_t const* Leaf() const override { return this; }
  glo::Optional_t<Items_t> GetItem(uint16_t type, uint32_t subtypes) const override;
  void GetItems(uint16_t, uint32_t, ItemSet_t&) const override {}

 private:
  void AddElements(Filter_t& filter) const;
  std::vector<Category_t> mCategories;
};

}  // namespace mpl
