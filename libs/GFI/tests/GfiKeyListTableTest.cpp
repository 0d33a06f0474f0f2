// The flat membership tables of one kind against the two ordered multimaps of key copies
// they replace: random edits, and after each both tables give the same pairs in the same
// order, each pair with the very key object (text and type) it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "GfiTestSupport.h"

namespace gfi::keylisttabletest {

using Key_t = gdb::WaypointId_t;
using Table_t = KeyListTable_t<Key_t, SameKeyObject_t>;
using gfitest::WptKey;

// The tables as ordered multimaps, each pair holding its own copy of the key.
struct Model_t {
  std::multimap<Key_t, int> keyList;
  std::multimap<int, Key_t> listKey;

  static bool SameName(Key_t const& a, Key_t const& b) { return !(a < b) && !(b < a); }

  void Insert(Key_t const& key, int list) {
    keyList.emplace(key, list);
    listKey.emplace(list, key);
  }
  void DropPairs(Key_t const& key, int list) {
    auto lists = listKey.equal_range(list);
    for (auto it = lists.first; it != lists.second;) it = SameName(it->second, key) ? listKey.erase(it) : std::next(it);
    auto keys = keyList.equal_range(key);
    for (auto it = keys.first; it != keys.second;) it = it->second == list ? keyList.erase(it) : std::next(it);
  }
  void DropList(int list) {
    auto range = listKey.equal_range(list);
    for (auto it = range.first; it != range.second; ++it) {
      auto holders = keyList.equal_range(it->second);
      for (auto h = holders.first; h != holders.second;) h = h->second == list ? keyList.erase(h) : std::next(h);
    }
    listKey.erase(list);
  }
  std::vector<int> TakeLists(Key_t const& key) {
    std::set<int> lists;
    auto range = keyList.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) lists.insert(it->second);
    keyList.erase(range.first, range.second);
    return {lists.begin(), lists.end()};
  }
  void RebuildListKey() {
    std::vector<std::multimap<Key_t, int>::const_iterator> order;
    for (auto it = keyList.begin(); it != keyList.end(); ++it) order.push_back(it);
    std::stable_sort(order.begin(), order.end(), [](auto const& a, auto const& b) { return a->second < b->second; });
    listKey.clear();
    for (auto const& it : order) listKey.emplace_hint(listKey.end(), it->second, it->first);
  }
  void RebuildKeyList() {
    std::vector<std::multimap<int, Key_t>::const_iterator> order;
    for (auto it = listKey.begin(); it != listKey.end(); ++it) order.push_back(it);
    std::stable_sort(order.begin(), order.end(), [](auto const& a, auto const& b) { return a->second < b->second; });
    keyList.clear();
    for (auto const& it : order) keyList.emplace_hint(keyList.end(), it->second, it->first);
  }
};

// A pair as text: list, the key's own text and type, so a key object swapped for another
// of the same name shows.
std::string Text(int list, Key_t const& key) {
  return std::to_string(list) + " " + gfitest::Narrow(key.Name().Str()) + "/" + std::to_string(key.Type().Type());
}

void ExpectSame(Table_t const& table, Model_t const& model, int step) {
  std::vector<std::string> listKey, expectedListKey;
  table.ForEachListKey([&](int list, auto id) { listKey.push_back(Text(list, table.KeyOf(id))); });
  for (auto const& [list, key] : model.listKey) expectedListKey.push_back(Text(list, key));
  ASSERT_EQ(listKey, expectedListKey) << "list-key table at step " << step;
  ASSERT_EQ(table.ListKeySize(), model.listKey.size()) << "step " << step;

  // The key-list table, name by name in the model's order.
  std::vector<std::string> keyList, expectedKeyList;
  for (auto const& [key, list] : model.keyList) expectedKeyList.push_back(Text(list, key));
  std::map<std::wstring, std::vector<std::string>> byName;
  table.ForEachKeyList([&](auto id, int list) { byName[table.KeyOf(id).Name().Key()].push_back(Text(list, table.KeyOf(id))); });
  for (auto& [name, pairs] : byName) keyList.insert(keyList.end(), pairs.begin(), pairs.end());
  ASSERT_EQ(keyList, expectedKeyList) << "key-list table at step " << step;
  ASSERT_EQ(table.KeyListSize(), model.keyList.size()) << "step " << step;
}

TEST(GfiKeyListTable, RandomEditsKeepTheOrderAndTheKeyObjectsOfTheMultimaps) {
  // Few names, each in several spellings and types, over few lists: pairs of one name
  // with different key objects, repeated pairs and emptied lists all occur.
  std::vector<Key_t> keys;
  for (wchar_t const* name : {L"alpha", L"Alpha", L"ALPHA ", L"beta", L"BETA", L"gamma", L"delta", L"Delta", L"eps",
                              L"zeta", L"\u00e4rger", L"\u00c4RGER"}) {
    keys.push_back(WptKey(name, 0));
    keys.push_back(WptKey(name, 18));
  }
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Table_t table;
    Model_t model;
    bool stale = false;
    for (int step = 0; step < 400; ++step) {
      Key_t const& key = keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
      int const list = pick(5);
      switch (pick(stale ? 9 : 10)) {
        case 0:
        case 1:
        case 2:
          table.Insert(key, list);
          model.Insert(key, list);
          break;
        case 3:
          table.DropPairs(key, list);
          model.DropPairs(key, list);
          break;
        case 4: {
          // A key renamed: its pairs go to the new key, the list-key table goes stale.
          Key_t const& to = keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
          std::set<int> lists;
          table.ForEachList(key, [&lists](int l) { lists.insert(l); });
          table.EraseHolders(key);
          std::vector<int> const taken(lists.begin(), lists.end());
          table.AddHolders(to, taken);
          for (int l : model.TakeLists(key)) model.keyList.emplace(to, l);
          stale = true;
          break;
        }
        case 5:
          table.EraseHolders(key);
          model.TakeLists(key);
          stale = true;
          break;
        case 6:
          if (pick(4) == 0) {
            table.ClearKeyList();
            model.keyList.clear();
            stale = true;
          }
          break;
        case 7:
          table.RebuildListKey();
          model.RebuildListKey();
          stale = false;
          break;
        case 8:
          if (!stale) {
            table.DropList(list);
            model.DropList(list);
          }
          break;
        case 9: {
          // A copy edited apart leaves the original as it was.
          Table_t copy(table);
          copy.Insert(key, list);
          copy.ClearKeyList();
          table.RebuildKeyList();
          model.RebuildKeyList();
          break;
        }
      }
      if (!stale) {
        ASSERT_NO_FATAL_FAILURE(ExpectSame(table, model, step)) << "seed " << seed;
        for (int l = 0; l < 5; ++l) {
          std::vector<std::string> got, expected;
          for (auto id : table.KeysIn(l)) got.push_back(Text(l, table.KeyOf(id)));
          auto range = model.listKey.equal_range(l);
          for (auto it = range.first; it != range.second; ++it) expected.push_back(Text(l, it->second));
          ASSERT_EQ(got, expected) << "seed " << seed << " step " << step;
          ASSERT_EQ(table.ListEmpty(l), expected.empty());
          ASSERT_EQ(table.Holds(key, l), model.keyList.count(key) != 0 && [&] {
            auto r = model.keyList.equal_range(key);
            return std::any_of(r.first, r.second, [l](auto const& p) { return p.second == l; });
          }());
        }
        ASSERT_EQ(table.HolderCount(key), model.keyList.count(key));
      }
    }
  }
}

// An item erased from linked tables: its pairs leave both, as erasing its holders and
// dropping its pairs from the list-key table of the model do.
void ErasePairs(Table_t& table, Model_t& model, Key_t const& key) {
  table.ErasePairs(key);
  model.TakeLists(key);
  for (auto it = model.listKey.begin(); it != model.listKey.end();) {
    it = Model_t::SameName(it->second, key) ? model.listKey.erase(it) : std::next(it);
  }
}

TEST(GfiKeyListTable, ItemsErasedInPlaceLeaveTheOrderAFullRebuildGives) {
  // An erased item's pairs leave both linked tables at once, and the rebuild after it only
  // orders the lists as they are read. Against the multimaps rebuilt whole: erasures among
  // additions after a rebuild, lists read before and after more pairs come, renames that
  // unlink the tables, names of one text in several key objects.
  std::vector<Key_t> keys;
  for (int i = 0; i < 60; ++i) keys.push_back(WptKey(L"n" + std::to_wstring(i * 37 % 60), i % 3 == 0 ? 18 : 0));
  keys.push_back(WptKey(L"N7", 0));
  keys.push_back(WptKey(L"n7 ", 18));
  for (unsigned seed : {11u, 12u, 13u, 14u, 15u}) {
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Table_t table;
    Model_t model;
    bool stale = false;
    for (int step = 0; step < 1500; ++step) {
      Key_t const& key = keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
      int const list = pick(4);
      int const what = pick(20);
      if (what < 10) {
        if (!table.Holds(key, list)) {
          table.Insert(key, list);
          model.Insert(key, list);
        }
      } else if (what < 14) {
        ErasePairs(table, model, key);
        stale = true;
      } else if (what < 15) {
        table.DropPairs(key, list);
        model.DropPairs(key, list);
      } else if (what < 16) {
        if (pick(4) == 0) {
          Key_t const& to = keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
          std::set<int> lists;
          table.ForEachList(key, [&lists](int l) { lists.insert(l); });
          table.EraseHolders(key);
          table.AddHolders(to, std::vector<int>(lists.begin(), lists.end()));
          for (int l : model.TakeLists(key)) model.keyList.emplace(to, l);
          stale = true;
        }
      } else if (what < 19) {
        if (stale || pick(3) == 0) {
          table.RebuildListKey();
          model.RebuildListKey();
          stale = false;
        }
      } else if (!stale) {
        table.RebuildKeyList();
        model.RebuildKeyList();
      }
      if (stale) continue;
      // One list read alone first, now and then every list.
      int const l = pick(4);
      std::vector<std::string> got, expected;
      for (auto id : table.KeysIn(l)) got.push_back(Text(l, table.KeyOf(id)));
      auto range = model.listKey.equal_range(l);
      for (auto it = range.first; it != range.second; ++it) expected.push_back(Text(l, it->second));
      ASSERT_EQ(got, expected) << "seed " << seed << " step " << step;
      if (pick(3) == 0) {
        ASSERT_NO_FATAL_FAILURE(ExpectSame(table, model, step)) << "seed " << seed;
      }
    }
    table.RebuildListKey();
    model.RebuildListKey();
    ASSERT_NO_FATAL_FAILURE(ExpectSame(table, model, -1)) << "seed " << seed;
  }
}

TEST(GfiKeyListTable, LongListsCloseTheirGapsWhileTheirOrderIsDue) {
  // Lists long enough to close their gaps between a rebuild and the next read: names added
  // out of name order, a rebuild, more names behind, then most of the first ones dropped
  // (the ordered places shrink with the gaps closed) or erased.
  Table_t table;
  Model_t model;
  for (int i = 0; i < 400; ++i) {
    Key_t const key = WptKey(L"k" + std::to_wstring(i));
    for (int list : {i % 2, 5}) {
      table.Insert(key, list);
      model.Insert(key, list);
    }
  }
  table.RebuildListKey();
  model.RebuildListKey();
  for (int i = 400; i < 450; ++i) {
    Key_t const key = WptKey(L"k" + std::to_wstring(i));
    table.Insert(key, 5);
    model.Insert(key, 5);
  }
  for (int i = 0; i < 400; ++i) {
    if (i % 3 == 0) continue;
    Key_t const key = WptKey(L"K" + std::to_wstring(i));
    table.DropPairs(key, 5);
    model.DropPairs(key, 5);
  }
  ASSERT_NO_FATAL_FAILURE(ExpectSame(table, model, 0));
  for (int i = 0; i < 450; i += 2) {
    if (i % 7 != 3) ErasePairs(table, model, WptKey(L"K" + std::to_wstring(i)));
  }
  table.RebuildListKey();
  model.RebuildListKey();
  ASSERT_NO_FATAL_FAILURE(ExpectSame(table, model, 1));
}

TEST(GfiKeyListTable, PairsReadByListShareTheirKeyObjectsAndRebuildTheKeyList) {
  // As the collection file's reader fills it: one key object appended to several lists,
  // a pair out of list order, a key object no pair takes.
  Table_t table;
  Model_t model;
  auto const shared = table.AddKey(WptKey(L"Mill", 18));
  auto const other = table.AddKey(WptKey(L"ash"));
  table.AddKey(WptKey(L"unused"));
  for (auto [list, id] : std::vector<std::pair<int, Table_t::KeyId_t>>{{1, shared}, {1, other}, {3, shared}, {2, other}}) {
    table.AppendToList(list, id);
    model.listKey.emplace(list, table.KeyOf(id));
  }
  table.RebuildKeyList();
  model.RebuildKeyList();
  ExpectSame(table, model, 0);
  EXPECT_FALSE(table.Holds(WptKey(L"UNUSED"), 1));
  EXPECT_EQ(table.HolderCount(WptKey(L"mill")), 2u);

  table.EraseListsIf([](int list) { return list == 1; });
  model.listKey.erase(1);
  table.RebuildKeyList();
  model.RebuildKeyList();
  ExpectSame(table, model, 1);
}

TEST(GfiKeyListTable, ItemsThatDieAndComeBackAreFoundAndOrdered) {
  // Many names come and go without a rebuild between, most pairs of long lists are
  // dropped; the pairs left keep their order, the names that remain are found and a
  // rebuild orders them.
  Table_t table;
  Model_t model;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3000; ++i) {
      Key_t const key = WptKey(L"w" + std::to_wstring((i * 7919 + round) % 5000));
      table.Insert(key, i % 4);
      model.Insert(key, i % 4);
    }
    // Two of three pairs dropped: the lists close their gaps on the way.
    for (int i = 0; i < 3000; ++i) {
      if (i % 3 == 0) continue;
      Key_t const key = WptKey(L"W" + std::to_wstring((i * 7919 + round) % 5000));
      table.DropPairs(key, i % 4);
      model.DropPairs(key, i % 4);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSame(table, model, round));
    table.RebuildListKey();
    model.RebuildListKey();
    ASSERT_NO_FATAL_FAILURE(ExpectSame(table, model, round));
  }
}

TEST(GfiKeyListTable, TheNameOrderHoldsForNamesAlikeInTheirFirstLetters) {
  // The rebuild orders names by their first letters packed into integers and compares the
  // texts only where those agree: names that differ only after the sixth letter, that end
  // where another goes on, with a NUL, with letters past the Basic Multilingual Plane and
  // with letter values outside Unicode. Half the names are ordered by a first rebuild,
  // the rest merged in by a second.
  std::vector<std::wstring> names = {L"ABCDEF", L"ABCDEFG", L"ABCDEFA", L"ABCDE", L"ABCDEG", L"ABCDEF\U0010FFFF",
                                     L"A", L"", L"B", L"AB", L"ABCDEFGH", L"ABCDEFGG", L"\U0001F600", L"\U0001F600A",
                                     L"\uFFFF", L"ZZZZZZZZZ", L"ZZZZZZZZ", L"0", L"00", L"000000001", L"000000000"};
  names.push_back(std::wstring(L"AB") + L'\0' + L"C");
  names.push_back(std::wstring(L"AB") + L'\0');
  names.push_back(std::wstring(L"ABC") + static_cast<wchar_t>(0x110000) + L"A");
  names.push_back(std::wstring(L"ABC") + static_cast<wchar_t>(0x110000));
  names.push_back(std::wstring(L"ABC") + static_cast<wchar_t>(0x7FFFFFFF));
  names.push_back(std::wstring(L"ABC") + static_cast<wchar_t>(-5) + L"Z");
  names.push_back(std::wstring(L"ABC") + static_cast<wchar_t>(-5));
  // Enough names that the rebuild sorts them by their bytes, many alike in six letters.
  for (int i = 0; i < 1000; ++i) names.push_back(L"WP" + std::to_wstring(i * 37 % 1000));
  for (int i = 0; i < 300; ++i) names.push_back(L"Waypoint " + std::to_wstring(i * 7 % 300));
  std::mt19937 random(5);
  std::shuffle(names.begin(), names.end(), random);
  Table_t table;
  Model_t model;
  for (std::size_t half : {std::size_t(0), names.size() / 2}) {
    for (std::size_t i = half; i < (half == 0 ? names.size() / 2 : names.size()); ++i) {
      Key_t const key = WptKey(names[i]);
      for (int list : {static_cast<int>(i % 3), 7}) {
        table.Insert(key, list);
        model.Insert(key, list);
      }
    }
    table.RebuildListKey();
    model.RebuildListKey();
    ASSERT_NO_FATAL_FAILURE(ExpectSame(table, model, static_cast<int>(half)));
  }
}

}  // namespace gfi::keylisttabletest
