/*
 * Builds the node objects of a category menu from its rows, and expands category text into lists
 * of Category_t. ParseCategories splits the text at semicolons and ParsePart expands each piece
 * with Range and Number. The Nodes_t constructor turns those lists into leaves and, for a group,
 * lays composites over a block of leaves by raw pointer. That block therefore has to stay in place
 * as long as the composites exist. Malformed text and inconsistent rows are checked with
 * BASE_ASSERT.
 */
#include "MPL_CategoryTable.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "BASE_Exception.h"

namespace mpl::categorytable {
namespace mpl_categorytable {

constexpr wchar_t kTable[] = L"mpl";

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

unsigned Number(std::string_view text, int base = 10) {
  // std::from_chars skips no leading spaces and takes no "0x", so both are removed first. It must
  // also use up the whole text: "12" gives 12, while "12x" and an empty text fail the check below.
  text = Trim(text);
  if (base == 16) {
    BASE_ASSERT(text.size() > 2 && text.substr(0, 2) == "0x");
    text.remove_prefix(2);
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  BASE_ASSERT(error == std::errc() && end == text.data() + text.size());
  return value;
}

// "a" or "a-b": the first and the last number.
std::pair<unsigned, unsigned> Range(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    const unsigned n = Number(text);
    return {n, n};
  }
  const unsigned first = Number(text.substr(0, dash));
  const unsigned last = Number(text.substr(dash + 1));
  BASE_ASSERT(first <= last);
  return {first, last};
}

// One "types/subtypes [mask 0x..]" part.
void ParsePart(std::string_view part, std::vector<Category_t>& categories) {
  glo::Optional_t<unsigned int> mask;
  const std::size_t maskAt = part.find(" mask ");
  if (maskAt != std::string_view::npos) {
    mask = glo::Optional_t<unsigned int>(Number(part.substr(maskAt + 6), 16));
    part = part.substr(0, maskAt);
  }
  const std::size_t slash = part.find('/');
  BASE_ASSERT(slash != std::string_view::npos);
  const auto [firstType, lastType] = Range(part.substr(0, slash));
  // Keeps the casts to uint16_t in add from cutting a type short.
  BASE_ASSERT(lastType <= 0xFFFF);
  const std::string_view subtypes = Trim(part.substr(slash + 1));
  auto add = [&](unsigned type, unsigned subtype) {
    if (mask.IsKnown()) {
      categories.emplace_back(static_cast<uint16_t>(type), static_cast<uint8_t>(subtype), mask.Value());
    } else {
      categories.emplace_back(static_cast<uint16_t>(type), static_cast<uint8_t>(subtype));
    }
  };
  // Every type is paired with the full subtype list: "2-3/1,4" adds 2/1, 2/4, 3/1 and 3/4, in that
  // order and with the same mask.
  for (unsigned type = firstType; type <= lastType; ++type) {
    if (subtypes == "*") {
      add(type, Category_t::kAllSubtypes);
      continue;
    }
    std::string_view rest = subtypes;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      const auto [first, last] = Range(rest.substr(0, comma));
      // kAllSubtypes is the marker that "*" stores, so a subtype written as a number must stay
      // below it.
      BASE_ASSERT(last < Category_t::kAllSubtypes);
      for (unsigned subtype = first; subtype <= last; ++subtype) add(type, subtype);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
}

}  // namespace mpl_categorytable

std::vector<Category_t> ParseCategories(char const* text) {
  std::vector<Category_t> categories;
  // The text must not be null. Group rows and composite "All" rows may carry a null here, which is
  // why only leaf rows are parsed.
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    mpl_categorytable::ParsePart(mpl_categorytable::Trim(rest.substr(0, semicolon)), categories);
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
  }
  BASE_ASSERT(!categories.empty());
  return categories;
}

Nodes_t::Nodes_t(std::span<Row_t const> rows) {
  using mpl_categorytable::kTable;
  auto makeLeaf = [](Row_t const& row, bool sorted, ItemComponent_t::ItemType_t itemType, ItemClass_t itemClass) {
    const std::vector<Category_t> categories = ParseCategories(row.categories);
    return ItemLeaf_t(Items_t(row.id), kTable, row.key, categories.data(), categories.data() + categories.size(),
                      row.listed, sorted, itemType, itemClass);
  };
  for (Row_t const& entry : rows) {
    // Members are passed over here and collected when their group is reached. Each group scans all
    // the rows, so members may stand before or after it.
    if (entry.parent != kRootId) continue;
    if (entry.node == kLeaf) {
      mNodes.push_back(std::make_unique<ItemLeaf_t>(makeLeaf(entry, entry.sorted, entry.itemType, entry.itemClass)));
      // The node sits on the heap, so this pointer stays good when mNodes grows.
      mEntries.emplace(entry.id, mNodes.back().get());
      continue;
    }
    BASE_ASSERT(entry.node == kGroup);
    // The group's leaves first: the composites point into this list, which never grows
    // once they are made.
    std::size_t leafCount = 0;
    for (Row_t const& member : rows) leafCount += member.parent == entry.id && member.node == kLeaf;
    auto leaves = std::make_unique<std::vector<ItemLeaf_t>>();
    leaves->reserve(leafCount);
    Row_t const* all = nullptr;
    for (Row_t const& member : rows) {
      if (member.parent != entry.id) continue;
      if (member.node == kLeaf) {
        // The item type and class come from the group's row; those in the member's own row are
        // placeholders.
        leaves->push_back(makeLeaf(member, true, entry.leafType, entry.itemClass));
      } else {
        // A group has exactly one member that is not a plain leaf, its "All" entry; a second fails
        // here and a missing one fails after the loop.
        BASE_ASSERT(all == nullptr);
        all = &member;
      }
    }
    BASE_ASSERT(all != nullptr && leaves->size() == leafCount);
    ItemLeaf_t const* first = leaves->data();
    ItemLeaf_t const* end = leaves->data() + leaves->size();
    std::unique_ptr<ItemComponent_t> allNode;
    if (all->node == kAllLeaf || all->node == kAllFixedLeaf) {
      allNode = std::make_unique<ItemLeaf_t>(makeLeaf(*all, all->node == kAllLeaf, entry.itemType, entry.itemClass));
    } else {
      BASE_ASSERT(all->node == kAll || all->node == kAllSorted);
      allNode = std::make_unique<ItemComposite_t>(Items_t(all->id), kTable, all->key, first, end, true,
                                                  all->node == kAllSorted, entry.itemType, entry.itemClass);
    }
    auto group = std::make_unique<ItemComposite_t>(Items_t(entry.id), kTable, entry.key, first, end, true, true,
                                                   entry.itemType, entry.itemClass);
    group->Add(*allNode);
    mEntries.emplace(entry.id, group.get());
    // Moving the pointer hands over ownership only: the vector and its leaves keep their
    // addresses, so first and end still hold inside the composites.
    mLeafLists.push_back(std::move(leaves));
    mNodes.push_back(std::move(allNode));
    mNodes.push_back(std::move(group));
  }
}

// Members are destroyed in reverse order of declaration, so the composites in mNodes go before the
// leaf lists they point into.
Nodes_t::~Nodes_t() = default;

void Nodes_t::AddEntriesTo(ItemComposite_t& root) const {
  // The map is ordered by id, so the root receives the entries by ascending id and not in row
  // order.
  for (auto const& [id, entry] : mEntries) root.Add(*entry);
}

}  // namespace mpl::categorytable
