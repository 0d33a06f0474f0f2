// The category menus as data: one row per menu entry, from which the static nodes of a
// menu are built once. The outdoor, marine and directory menus keep their rows in their
// own source files; this is the row form and the builder they share.
//
// Categories are written as text, type/subtype in decimal: "T/*" is every subtype of T,
// "T/a,b" the subtypes a and b, "T/a-b" every subtype from a to b, "A-B/*" every type from
// A to B with every subtype; a semicolon separates types; " mask 0x..." after a category
// gives its facility mask.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "MPL_ItemComponent.h"

namespace mpl::categorytable {

enum Node_t {
  kLeaf,        // a leaf: a first-level entry, or an entry of its group
  kGroup,       // a first-level group, holding the leaves whose parent it is and its "All" entry
  kAll,         // a group's "All" entry: a fixed composite of every leaf of the group
  kAllSorted,   // the same, sorted among the group's leaves
  kAllLeaf,     // an "All" entry that is a sorted leaf with categories of its own
  kAllFixedLeaf,  // an "All" entry that is a fixed leaf with categories of its own
};

inline constexpr int kRootId = 200;

struct Row_t {
  int parent;  // kRootId for a first-level entry
  int id;
  wchar_t const* key;
  Node_t node;
  bool sorted;                         // first-level entries; leaves of a group are sorted
  ItemComponent_t::ItemType_t itemType;  // of a group member: its group's
  ItemClass_t itemClass;               // of a group member: its group's
  ItemComponent_t::ItemType_t leafType;  // of a group: the item type of its leaves
  char const* categories;              // of a leaf
  bool listed;                         // shown in its menu's labels
};

// A first-level leaf.
constexpr Row_t Entry(int id, wchar_t const* key, bool sorted, ItemComponent_t::ItemType_t itemType,
                      ItemClass_t itemClass, char const* categories) {
  return Row_t{kRootId, id, key, kLeaf, sorted, itemType, itemClass, itemType, categories, true};
}
// A first-level leaf that can be chosen by its id but shows in no menu.
constexpr Row_t UnlistedEntry(int id, wchar_t const* key, ItemComponent_t::ItemType_t itemType, ItemClass_t itemClass,
                              char const* categories) {
  return Row_t{kRootId, id, key, kLeaf, false, itemType, itemClass, itemType, categories, false};
}
// A first-level group; its leaves take `leafType`.
constexpr Row_t Group(int id, wchar_t const* key, ItemComponent_t::ItemType_t itemType, ItemClass_t itemClass,
                      ItemComponent_t::ItemType_t leafType) {
  return Row_t{kRootId, id, key, kGroup, true, itemType, itemClass, leafType, nullptr, true};
}
constexpr Row_t Group(int id, wchar_t const* key, ItemComponent_t::ItemType_t itemType, ItemClass_t itemClass) {
  return Group(id, key, itemType, itemClass, itemType);
}
// The "All" entry of a group, with the label "IDS_MPL_374".
constexpr Row_t All(int group, int id, Node_t node = kAll, char const* categories = nullptr) {
  return Row_t{group, id, L"IDS_MPL_374", node, node == kAllSorted || node == kAllLeaf, ItemComponent_t::Both, Points,
               ItemComponent_t::Both, categories, true};
}
// A leaf of a group.
constexpr Row_t Member(int group, int id, wchar_t const* key, char const* categories) {
  return Row_t{group, id, key, kLeaf, true, ItemComponent_t::Both, Points, ItemComponent_t::Both, categories, true};
}

// The categories of the text form above.
std::vector<Category_t> ParseCategories(char const* text);

// The static nodes of a menu built from its rows, owned for the life of the menu.
class Nodes_t {
 public:
  explicit Nodes_t(std::span<Row_t const> rows);
  ~Nodes_t();
  Nodes_t(Nodes_t const&) = delete;
  Nodes_t& operator=(Nodes_t const&) = delete;

  // Adds every first-level entry to a menu's root.
  void AddEntriesTo(ItemComposite_t& root) const;

 private:
  std::vector<std::unique_ptr<std::vector<ItemLeaf_t>>> mLeafLists;
  std::vector<std::unique_ptr<ItemComponent_t>> mNodes;
  std::map<int, ItemComponent_t const*> mEntries;
};

}  // namespace mpl::categorytable
