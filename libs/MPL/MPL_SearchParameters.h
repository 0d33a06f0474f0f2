// A category menu: a root whose children are the item types, with their subtypes below.
// It answers the questions of a search screen or of the map display settings in terms of
// two item ids, the chosen type T and the chosen subtype S: which labels to show, at which
// row an item stands, whether a choice is valid, which filter it stands for, and how a map
// feature is described in words.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "MPL_Filter.h"
#include "MPL_ItemComponent.h"

namespace mpl {

class SearchParameters_t {
 public:
  // A root (id 200, both kinds, no label, listed, sorted) without children.
  SearchParameters_t();
  virtual ~SearchParameters_t();
  SearchParameters_t(SearchParameters_t const&) = delete;
  SearchParameters_t& operator=(SearchParameters_t const&) = delete;

  // Whether the choice exists and `accept` takes both ids.
  virtual bool ValidateTypes(Items_t type, Items_t subtype, ItemFilterFunctorIntf_t const& accept) const;
  virtual void GetSearchLabels(ItemLabels_t& fixed, ItemLabels_t& sorted) const;
  // The entry's labels; nothing for a leaf entry.
  virtual void GetSubtypeSearchLabels(Items_t type, ItemLabels_t& fixed, ItemLabels_t& sorted) const;
  virtual void GetDisplayFilterLabels(ItemLabels_t& fixed, ItemLabels_t& sorted) const;
  virtual void GetSubtypeDisplayFilterLabels(Items_t type, ItemLabels_t& fixed, ItemLabels_t& sorted) const;

  // The entry's first child (lowest id); 0 for a leaf entry.
  Items_t GetFirstSubtypeIndex(Items_t type) const;
  // The entry's row in the root's menu.
  unsigned GetTypeSelectionIndex(Items_t type, ItemFilterFunctorIntf_t const& accept) const;
  // The subtype's row in the entry's menu; 0 for a leaf entry.
  unsigned GetSubtypeSelectionIndex(Items_t type, Items_t subtype, ItemFilterFunctorIntf_t const& accept) const;
  // The label of the first node with the id; empty when there is none.
  std::wstring FindLabel(Items_t item) const;
  // The ids of the entries that cover a feature of the type with a subtype of the mask.
  ItemSet_t GetItems(uint16_t type, uint32_t subtypes) const;
  // The node of the choice: a leaf entry itself, else the subtype, else the entry's first
  // child.
  ItemComponent_t const& GetSubtypeComponent(Items_t type, Items_t subtype) const;
  void GetTypeStrings(uint16_t type, uint8_t subtype, std::wstring& typeLabel, std::wstring& subtypeLabel) const;
  bool MatchTypes(uint16_t type, uint8_t subtype, Items_t typeItem, Items_t subtypeItem) const;

  ItemComposite_t const& Root() const { return *mRoot; }

 protected:
  // Subclasses fill the root in their constructors.
  ItemComposite_t& MutableRoot() { return *mRoot; }

 private:
  // The entry of the type; a missing one is a broken precondition.
  ItemComposite_t::Children_t::const_iterator Entry(Items_t type) const;

  std::unique_ptr<ItemComposite_t> mRoot;
};

// The menus of the map database: searches and the map display's feature filters.
class MdbSearchParameters_t : public SearchParameters_t {
 public:
  ~MdbSearchParameters_t() override;

  // False for the root and below.
  bool ValidateTypes(Items_t type, Items_t subtype, ItemFilterFunctorIntf_t const& accept) const override;
  // The filter that searches for the choice; all points of interest (202) is every type
  // from 1 to 325.
  Filter_t GenerateFindFilter(Items_t type, Items_t subtype) const;
  // The filter that selects the choice on the map display.
  Filter_t GenerateDisplayFilter(Items_t type, Items_t subtype) const;
  // The facility mask of the choice; only the offshore marine services (243) have one.
  glo::Optional_t<unsigned int> GenerateFilterMask(Items_t type, Items_t subtype) const;

 protected:
  MdbSearchParameters_t() = default;
};

// The program's one map-database menu, made on the first call: the marine menu when
// AppUsesMarineSearchParameters was called before, else the outdoor menu. Concurrent first
// calls make it once.
MdbSearchParameters_t const& MdbSearchParameters();
// Chooses the marine menu for the first call above; later calls change nothing.
void AppUsesMarineSearchParameters();
bool DoesAppUseMarineSearchParameters();

}  // namespace mpl
