// Category trees built by hand: labels, filters, masks, reverse lookups and menu rows of a
// small tree, and the stream form of item ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "BIN_StringStream.h"
#include "MPL_Filter.h"
#include "MPL_ItemComponent.h"
#include "MPL_MdrFilter.h"
#include "MPL_ItemsStreamSamples.h"

namespace mpl_item_component_tests {

using mpl::Category_t;
using mpl::ItemComponent_t;
using mpl::ItemComposite_t;
using mpl::ItemLabel_t;
using mpl::ItemLabels_t;
using mpl::ItemLeaf_t;
using mpl::Items_t;

// Goes with each IDS key to name a text. Items built with null for both have no text of their own,
// and the root's label then comes out as an empty string.
constexpr wchar_t kMpl[] = L"mpl";

// Keeps the order of the labels, so the comparisons below check the order of the rows as well as
// their presence.
std::vector<int> Ids(ItemLabels_t const& labels) {
  std::vector<int> ids;
  for (ItemLabel_t const& label : labels) ids.push_back(label.item);
  return ids;
}

// Flattens a filter to pairs of type and subtype mask, where bit n of the mask stands for the
// subtypes that map to n. One comparison then covers types, masks and order.
std::vector<std::pair<uint16_t, uint32_t>> Contents(mpl::Filter_t const& filter) {
  std::vector<std::pair<uint16_t, uint32_t>> contents;
  for (auto const& element : filter) contents.emplace_back(element.Type(), element.Subtypes());
  return contents;
}

class AcceptAll_t : public mpl::ItemFilterFunctorIntf_t {
 public:
  bool operator()(Items_t) const override { return true; }
};

// Refuses the listed ids and records every id it is asked about, so a test can tell a row that was
// accepted from one that was never put to the predicate.
class Reject_t : public mpl::ItemFilterFunctorIntf_t {
 public:
  explicit Reject_t(std::set<int> rejected) : mRejected(std::move(rejected)) {}
  bool operator()(Items_t item) const override {
    mAsked.insert(item);
    return mRejected.count(item) == 0;
  }
  // Mutable because the call operator is const in the interface, yet has to note the id.
  mutable std::set<int> mAsked;

 private:
  std::set<int> mRejected;
};

// A root (200) with a city leaf (201) and a group (220) of three leaves and its "All" entry
// (256); a second group (222) holds a leaf with the id of one of the first group's.
//   280 "Amusement Parks": 44/1, 45/every subtype (search and display)
//   285 "Museums ...": 44/40 (search)
//   289 "Wineries": 44/10 (display filter only)
class MplItemTree : public testing::Test {
 protected:
  MplItemTree()
      : mCategoriesA{Category_t(44, 1), Category_t(45, 255)},
        mLeaves{ItemLeaf_t(Items_t(280), kMpl, L"IDS_MPL_393", mCategoriesA, mCategoriesA + 2, true, true,
                           ItemComponent_t::Both, mpl::Points),
                ItemLeaf_t(Items_t(285), kMpl, L"IDS_MPL_394", Category_t(44, 40), true, true, ItemComponent_t::Search,
                           mpl::Points),
                ItemLeaf_t(Items_t(289), kMpl, L"IDS_MPL_401", Category_t(44, 10), true, true,
                           ItemComponent_t::DisplayFilter, mpl::Points)},
        mOtherLeaves{ItemLeaf_t(Items_t(285), kMpl, L"IDS_MPL_400", Category_t(44, 40), true, true,
                                ItemComponent_t::Both, mpl::Points)},
        mCity(Items_t(201), kMpl, L"IDS_MPL_453", Category_t(1, 255), true, true, ItemComponent_t::Both, mpl::Points),
        mAll(Items_t(256), kMpl, L"IDS_MPL_374", mLeaves, mLeaves + 3, true, false, ItemComponent_t::Both,
             mpl::Points),
        mGroup(Items_t(220), kMpl, L"IDS_MPL_368", mLeaves, mLeaves + 3, true, true, ItemComponent_t::Both,
               mpl::Points),
        mOtherGroup(Items_t(222), kMpl, L"IDS_MPL_369", mOtherLeaves, mOtherLeaves + 1, true, true,
                    ItemComponent_t::Both, mpl::Points),
        mRoot(Items_t(200), nullptr, nullptr, nullptr, nullptr, true, true, ItemComponent_t::Both, mpl::Points) {
    // The three leaves are now reachable twice, directly under 220 and through 256. Lookups that
    // gather ids therefore report both composites.
    mGroup.Add(mAll);
    // The children go in as 222, 220, 201, while the results below come out in ascending id order:
    // the order of adding has no effect.
    mRoot.Add(mOtherGroup);
    mRoot.Add(mGroup);
    mRoot.Add(mCity);
  }

  // Members are initialised in the order they are declared, not in the order of the initialiser
  // list. The categories must stand before the leaves that take a range of them, and the leaves
  // before the composites, which keep pointers to them.
  Category_t mCategoriesA[2];
  ItemLeaf_t mLeaves[3];
  ItemLeaf_t mOtherLeaves[1];
  ItemLeaf_t mCity;
  ItemComposite_t mAll;
  ItemComposite_t mGroup;
  ItemComposite_t mOtherGroup;
  ItemComposite_t mRoot;
};

TEST_F(MplItemTree, LabelsOfOneLevelBySearchAndDisplayKind) {
  ItemLabels_t fixed, sorted;
  mGroup.GetSearchLabels(fixed, sorted);
  // 256 lands in the fixed list because its second flag is false; the other children have it true
  // and go to the sorted list.
  EXPECT_EQ(Ids(fixed), std::vector<int>{256});
  // 289 is missing because it is for the display filter only. In the display labels below, 285 is
  // missing instead, being for search only.
  EXPECT_EQ(Ids(sorted), (std::vector<int>{280, 285}));
  EXPECT_EQ(sorted[0].text, L"Amusement Parks");
  fixed.clear();
  sorted.clear();
  mGroup.GetDisplayFilterLabels(fixed, sorted);
  EXPECT_EQ(Ids(fixed), std::vector<int>{256});
  EXPECT_EQ(Ids(sorted), (std::vector<int>{280, 289}));
  // The root gives its children only, not their children nor its own label.
  fixed.clear();
  sorted.clear();
  mRoot.GetSearchLabels(fixed, sorted);
  // 201 is "Cities" and 220 is "Attractions", so the list is in id order and not yet in the order
  // of the texts.
  EXPECT_EQ(Ids(sorted), (std::vector<int>{201, 220, 222}));
  // A leaf has no children's labels.
  mCity.GetSearchLabels(fixed, sorted);
  // The three rows of the root's call are still there: the call on a leaf neither adds to the
  // lists nor clears them.
  EXPECT_EQ(sorted.size(), 3u);
}

TEST_F(MplItemTree, AnUnlistedCompositeGivesNoLabelsAndAnUnlistedChildIsLeftOut) {
  // The first flag, false here, is what unlists the composite. It suppresses the labels of the
  // children too, although the leaves themselves are listed.
  ItemComposite_t hidden(Items_t(230), kMpl, L"IDS_MPL_468", mLeaves, mLeaves + 3, false, true,
                         ItemComponent_t::Both, mpl::Points);
  ItemLabels_t fixed, sorted;
  hidden.GetSearchLabels(fixed, sorted);
  hidden.GetDisplayFilterLabels(fixed, sorted);
  EXPECT_TRUE(fixed.empty());
  EXPECT_TRUE(sorted.empty());
  // Its filters still come from every child.
  mpl::Filter_t filter(mpl::Filter_t::Inclusive);
  hidden.GenerateMdbSearchFilter(filter);
  EXPECT_FALSE(filter.empty());

  const ItemLeaf_t unlisted(Items_t(290), kMpl, L"IDS_MPL_448", Category_t(48, 3), false, true,
                            ItemComponent_t::Both, mpl::Points);
  ItemComposite_t group(Items_t(229), kMpl, L"IDS_MPL_467", mLeaves, mLeaves + 1, true, true,
                        ItemComponent_t::Both, mpl::Points);
  group.Add(unlisted);
  group.GetSearchLabels(fixed, sorted);
  EXPECT_EQ(Ids(sorted), std::vector<int>{280});
}

TEST_F(MplItemTree, FiltersFollowTheItemTypes) {
  mpl::Filter_t search(mpl::Filter_t::Inclusive);
  mGroup.GenerateMdbSearchFilter(search);
  // 280 and 285; 289 is display only. Subtype 255 gives every subtype; 40 sets bit 8.
  EXPECT_EQ(Contents(search), (std::vector<std::pair<uint16_t, uint32_t>>{{44, 0x102}, {45, 0xFFFFFFFF}}));
  mpl::Filter_t display(mpl::Filter_t::Inclusive);
  mGroup.GenerateMdbDisplayFilter(display);
  // 285 drops out and 289 comes in: subtype 10 sets bit 10 (0x400), with 0x2 from 280 that makes
  // 0x402.
  EXPECT_EQ(Contents(display), (std::vector<std::pair<uint16_t, uint32_t>>{{44, 0x402}, {45, 0xFFFFFFFF}}));

  mpl::MdrFilter_t directory;
  const ItemLeaf_t wide(Items_t(300), nullptr, nullptr, Category_t(0x12A, 255), true, true, ItemComponent_t::Search,
                        mpl::Points);
  wide.GenerateMdrSearchFilter(directory);
  mLeaves[2].GenerateMdrSearchFilter(directory);
  // 289 is not a search item and adds nothing, so the only element is that of the wide leaf. Its
  // type 0x12A appears as the low byte, 0x2A.
  ASSERT_EQ(directory.size(), 1u);
  EXPECT_EQ(directory.begin()->Type(), 0x2A);
  EXPECT_EQ(directory.begin()->Subtypes(), 0xFFFFFFFFu);

  // Facility masks: the first category that has one, on search leaves only.
  const Category_t masked[] = {Category_t(18, 255), Category_t(18, 255, 0x180), Category_t(18, 255, 0x6)};
  const ItemLeaf_t withMask(Items_t(394), nullptr, nullptr, masked, masked + 3, true, true, ItemComponent_t::Both,
                            mpl::Points);
  const ItemLeaf_t displayMask(Items_t(395), nullptr, nullptr, masked, masked + 3, true, true,
                               ItemComponent_t::DisplayFilter, mpl::Points);
  // The first category has no mask and is passed over; the second one's 0x180 is taken, and the
  // third one's 0x6 is not merged into it.
  EXPECT_EQ(withMask.GenerateFilterMask().Value(), 0x180u);
  EXPECT_FALSE(displayMask.GenerateFilterMask().IsKnown());
  EXPECT_FALSE(mLeaves[0].GenerateFilterMask().IsKnown());
  EXPECT_FALSE(mGroup.GenerateFilterMask().IsKnown());
}

TEST_F(MplItemTree, AddKeepsTheFirstOfAnIdAndRemoveOfAnAbsentIdChangesNothing) {
  const ItemLeaf_t second(Items_t(201), kMpl, L"IDS_MPL_454", Category_t(0, 255), true, true, ItemComponent_t::Both,
                          mpl::Points);
  mRoot.Add(second);
  // The children are held as pointers to the caller's items, so comparing addresses shows which of
  // the two leaves with id 201 was kept.
  EXPECT_EQ(mRoot.Children().at(Items_t(201)), &mCity);
  mRoot.Remove(Items_t(999));
  EXPECT_EQ(mRoot.Children().size(), 3u);
  mRoot.Remove(Items_t(222));
  EXPECT_EQ(mRoot.Children().count(Items_t(222)), 0u);
  // A range with a repeated id keeps the first leaf.
  const ItemLeaf_t twice[] = {mLeaves[1], mOtherLeaves[0]};
  const ItemComposite_t group(Items_t(223), nullptr, nullptr, twice, twice + 2, true, true, ItemComponent_t::Both,
                              mpl::Points);
  // The pointer leads into the caller's array, not to a copy: the array has to outlive the
  // composite.
  EXPECT_EQ(group.Children().at(Items_t(285)), &twice[0]);
}

TEST_F(MplItemTree, ReverseLookupsOfAFeature) {
  // Subtype 255 matches every subtype; 40 is bit 8 of the mask.
  EXPECT_EQ(mLeaves[0].GetItem(45, 0x1).Value(), 280);
  // An empty mask still matches here, because subtype 255 is accepted without looking at the bits.
  EXPECT_EQ(mLeaves[0].GetItem(45, 0).Value(), 280);
  // The leaf's category 44/1 needs bit 1 (0x2), while 0x1 is bit 0.
  EXPECT_FALSE(mLeaves[0].GetItem(44, 0x1).IsKnown());
  EXPECT_EQ(mLeaves[1].GetItem(44, 0x100).Value(), 285);
  // Every bit but bit 8 is set, so the one that subtype 40 needs is absent.
  EXPECT_FALSE(mLeaves[1].GetItem(44, 0xFFFFFEFF).IsKnown());
  // A composite does not answer for its children here, even with every bit set; GetItems is the
  // call that walks the tree.
  EXPECT_FALSE(mGroup.GetItem(45, 0xFFFFFFFF).IsKnown());

  mpl::ItemSet_t items;
  mRoot.GetItems(45, 0x8, items);
  // The matching leaf comes with the composites above it, 256 and 220, but without the root on
  // which the search began.
  EXPECT_EQ(items, (mpl::ItemSet_t{Items_t(220), Items_t(256), Items_t(280)}));
  items.clear();
  mRoot.GetItems(1, 0x8, items);
  EXPECT_EQ(items, mpl::ItemSet_t{Items_t(201)});
  items.clear();
  mRoot.GetItems(44, 0x100, items);
  EXPECT_EQ(items, (mpl::ItemSet_t{Items_t(220), Items_t(222), Items_t(256), Items_t(285)}));

  std::wstring typeLabel = L"x", subtypeLabel = L"y";
  // Takes a plain subtype number where GetItems takes a mask. The type text is that of the root's
  // child, the subtype text that of the leaf below it.
  mRoot.GetTypeStrings(45, 77, typeLabel, subtypeLabel);
  EXPECT_EQ(typeLabel, L"Attractions");
  EXPECT_EQ(subtypeLabel, L"Amusement Parks");
  // 44/40 is in both groups: the lower id answers.
  mRoot.GetTypeStrings(44, 40, typeLabel, subtypeLabel);
  EXPECT_EQ(subtypeLabel, L"Museums & Historical Sites");
  mRoot.GetTypeStrings(1, 200, typeLabel, subtypeLabel);
  EXPECT_EQ(typeLabel, L"Cities");
  // The city leaf hangs directly under the root, so its label serves as the type text and the
  // subtype text is emptied.
  EXPECT_EQ(subtypeLabel, L"");
  typeLabel = L"kept";
  mRoot.GetTypeStrings(99, 0, typeLabel, subtypeLabel);
  EXPECT_EQ(typeLabel, L"kept");

  EXPECT_TRUE(mRoot.MatchTypes(45, 200, Items_t(220), Items_t(280)));
  // Item 0 asks for no particular item: any match within the group is enough.
  EXPECT_TRUE(mRoot.MatchTypes(45, 200, Items_t(220), Items_t(0)));
  EXPECT_TRUE(mRoot.MatchTypes(44, 40, Items_t(220), Items_t(256)));
  // 273 is not in this tree and still matches like the group's own 256, whereas 274 in the next
  // check does not.
  EXPECT_TRUE(mRoot.MatchTypes(44, 40, Items_t(220), Items_t(273)));
  EXPECT_FALSE(mRoot.MatchTypes(44, 40, Items_t(220), Items_t(274)));
  // 280 is in the group, but its categories are 44/1 and type 45, so a named leaf has to match the
  // feature itself.
  EXPECT_FALSE(mRoot.MatchTypes(44, 40, Items_t(220), Items_t(280)));
  EXPECT_TRUE(mRoot.MatchTypes(1, 9, Items_t(201), Items_t(201)));
  EXPECT_FALSE(mRoot.MatchTypes(1, 9, Items_t(201), Items_t(202)));
  // 203 is no child of the root, and item 0 cannot make up for an unknown group.
  EXPECT_FALSE(mRoot.MatchTypes(1, 9, Items_t(203), Items_t(0)));
}

TEST_F(MplItemTree, FindLabelIsDepthFirstInAscendingIds) {
  std::wstring label = L"x";
  EXPECT_TRUE(mRoot.FindLabel(Items_t(200), label));
  // The root is found although it has no text: the result tells whether the id exists, and the
  // label is overwritten with an empty string.
  EXPECT_EQ(label, L"");
  EXPECT_TRUE(mRoot.FindLabel(Items_t(285), label));
  EXPECT_EQ(label, L"Museums & Historical Sites");  // group 220 before 222
  EXPECT_TRUE(mRoot.FindLabel(Items_t(256), label));
  EXPECT_EQ(label, L"All Categories");
  label = L"kept";
  EXPECT_FALSE(mRoot.FindLabel(Items_t(999), label));
  EXPECT_EQ(label, L"kept");
}

TEST_F(MplItemTree, MenuRowsCountFixedRowsThenSortedTexts) {
  const auto& children = mGroup.Children();
  // The fixed "All" entry is row 0 whatever the predicate says.
  Reject_t rejectAll({256, 280, 285});
  // Distance gives the row of a child in the menu, counted from 0 with the fixed rows first.
  EXPECT_EQ(mGroup.Distance(children.find(Items_t(256)), rejectAll), 0u);
  EXPECT_TRUE(rejectAll.mAsked.empty());
  AcceptAll_t all;
  EXPECT_EQ(mGroup.Distance(children.find(Items_t(280)), all), 1u);
  // One fixed row (256) plus one accepted text before it ("Amusement Parks") gives row 2.
  EXPECT_EQ(mGroup.Distance(children.find(Items_t(285)), all), 2u);
  // A rejected sorted row no longer counts.
  EXPECT_EQ(mGroup.Distance(children.find(Items_t(285)), Reject_t({280})), 1u);
  // A fixed row with a high id still counts for every sorted row.
  const ItemLeaf_t fixedHigh(Items_t(400), nullptr, nullptr, Category_t(90, 255), true, false, ItemComponent_t::Both,
                             mpl::Points);
  mGroup.Add(fixedHigh);
  // Both fixed rows, 256 and 400, now stand before the first sorted row, which moves from 1 to 2.
  EXPECT_EQ(mGroup.Distance(children.find(Items_t(280)), all), 2u);
  // Among the fixed rows only 256 precedes 400, and the sorted rows do not count for a fixed one.
  EXPECT_EQ(mGroup.Distance(children.find(Items_t(400)), all), 1u);
}

TEST_F(MplItemTree, BrokenPreconditionsEndTheProcess) {
  EXPECT_DEATH(mCity.Add(mAll), "");
  // 255 covers every subtype, so there is no single subtype to return.
  EXPECT_DEATH(static_cast<void>(Category_t(1, 255).Subtype()), "");
  // A sorted row asked about must itself pass the predicate, since a refused row has no place in
  // the menu. The fixed row above was not subject to this.
  EXPECT_DEATH(static_cast<void>(mGroup.Distance(mGroup.Children().find(Items_t(285)), Reject_t({285}))), "");
}

TEST(MplItems, StreamFormIsFourBytesAndAFailedReadKeepsTheValue) {
  for (auto const& [bytes, ids] : mpl_items_stream_samples::SampleStreams()) {
    EXPECT_EQ(bytes.size(), 4 * ids.size());
    bin::stringstream in(bytes);
    for (Items_t expected : ids) {
      // Starts from a value unlike the expected ids, so a read that stores nothing does not pass
      // for a good one.
      Items_t read = Items_t(-7);
      in >> read;
      ASSERT_TRUE(in.good());
      EXPECT_EQ(read, expected);
    }
    // The loop has used up the buffer, so this read meets the end of the stream: it must clear the
    // good state and leave the item alone.
    Items_t kept = Items_t(4711);
    in >> kept;
    EXPECT_FALSE(in.good());
    EXPECT_EQ(kept, Items_t(4711));
  }
  bin::stringstream out;
  out << Items_t(0x01020304) << Items_t(-1);
  // The low byte goes first: 0x01020304 becomes 4, 3, 2, 1, and -1 becomes four bytes of 0xFF.
  EXPECT_EQ(out.Buffer(), (std::vector<unsigned char>{4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Three bytes are one short of an id. The bytes that are there must not reach the item in part.
  bin::stringstream cut(std::vector<unsigned char>{1, 2, 3});
  Items_t item = Items_t(201);
  cut >> item;
  EXPECT_EQ(item, Items_t(201));
}

}  // namespace mpl_item_component_tests
