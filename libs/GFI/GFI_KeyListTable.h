// The two membership tables of one item kind, held flat.
//
// The key-list table gives, per item name, the lists that hold it (in the order the pairs
// were added); the list-key table gives, per list id (ascending), the keys it holds (in
// the order they were added, or in key order after a rebuild). Both describe the same
// pairs while the list-key table is fresh; the key-list table is the one kept right while
// the list-key table is stale.
//
// While the two tables are linked (each pair knows its place in its list), an erased item's
// pairs leave both tables at once, and a rebuild has no pairs to move: it only has to put
// every list in key order. That order is settled list by list when a list's keys are first
// read after the rebuild (its places up to the list's length at the rebuild; pairs added
// later stay behind them, as they would after a full rebuild), so a rebuild after a bulk
// erase costs nothing per pair, and reading one list orders that list only.
//
// Every pair refers to a key object by its id instead of holding a copy: the key objects
// live once in a pool, and the pairs that share one (a key added to several lists at once,
// a key alike in every field to the last pair of its name, or keys read from the same
// bytes) share its id. A pair erased from a list leaves a gap there, closed now and then. Keys are found by their names (the upper-case
// name text) through a hash index of items, one item per distinct name; an item may have
// several key objects when keys of one name differ in other fields, and each pair keeps
// the key object it was given.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gfi {

// `Same()(a, b, name of b)` tells whether two key objects of one name are alike in every
// field, so that a pair added for a key may share the key object of the pair added before it.
template <class Key, class Same>
class KeyListTable_t {
 public:
  using KeyId_t = std::uint32_t;
  static constexpr KeyId_t kGone = 0xFFFFFFFFu;
  static constexpr std::uint32_t kNowhere = 0xFFFFFFFFu;
  struct Holder_t {
    KeyId_t key;
    int list;
    // Where the pair stands among its list's keys in the list-key table, while the two
    // tables are linked (see mLinked).
    std::uint32_t at;
  };

  // ---- The key-list table -------------------------------------------------------------

  bool Holds(Key const& key, int list) const {
    Item_t const* item = FindItem(key);
    if (item == nullptr) return false;
    return std::any_of(item->holders.begin(), item->holders.end(), [list](Holder_t const& h) { return h.list == list; });
  }
  // The pairs held for the key's name.
  std::size_t HolderCount(Key const& key) const {
    Item_t const* item = FindItem(key);
    return item == nullptr ? 0 : item->holders.size();
  }
  // The pairs held for the name of the key object `id`, in the key-list table's order.
  std::span<Holder_t const> Holders(KeyId_t id) const { return mItems[mKeys[id].item].holders; }
  // Calls f(list) for every pair held for the key's name, in the key-list table's order.
  template <class F>
  void ForEachList(Key const& key, F&& f) const {
    Item_t const* item = FindItem(key);
    if (item == nullptr) return;
    for (Holder_t const& h : item->holders) f(h.list);
  }
  // Erases every pair of the key's name from the key-list table.
  void EraseHolders(Key const& key) {
    Item_t* item = FindItem(key);
    if (item == nullptr) return;
    std::vector<Holder_t> holders;
    holders.swap(item->holders);
    mKeyListSize -= holders.size();
    mLinked = false;
    for (Holder_t const& h : holders) ReleaseKeyList(h.key);
  }
  // Erases every pair of the key's name from both tables while they are linked: each pair
  // leaves a gap at its known place in its list, and the list-key table needs no rebuild
  // to lose it. Otherwise from the key-list table only, as EraseHolders does.
  void ErasePairs(Key const& key) {
    if (!mLinked) {
      EraseHolders(key);
      return;
    }
    Item_t* item = FindItem(key);
    if (item == nullptr) return;
    std::vector<Holder_t> holders;
    holders.swap(item->holders);
    // Every pair leaves its place first: closing a list's gaps moves the places.
    for (Holder_t const& h : holders) {
      auto found = mLists.find(h.list);
      if (found == mLists.end() || h.at >= found->second.keys.size()) continue;
      found->second.keys[h.at] = kGone;
      ++found->second.gone;
    }
    for (Holder_t const& h : holders) {
      auto found = mLists.find(h.list);
      if (found == mLists.end()) continue;
      List_t& keys = found->second;
      if (keys.gone == keys.keys.size()) {
        mLists.erase(found);
        mLastList = nullptr;
      } else if (keys.gone > 32 && keys.gone * 2 > keys.keys.size()) {
        Compact(h.list, keys);
      }
    }
    mKeyListSize -= holders.size();
    mListKeySize -= holders.size();
    for (Holder_t const& h : holders) {
      --mKeys[h.key].inKeyList;
      ReleaseListKey(h.key);
    }
  }
  // Adds a pair of the key with each list to the key-list table, after the pairs of its
  // name; the pairs share one copy of the key.
  void AddHolders(Key const& key, std::span<int const> lists) {
    if (lists.empty()) return;
    KeyId_t const id = NewKey(Key(key));
    Item_t& item = mItems[mKeys[id].item];
    for (int list : lists) item.holders.push_back({id, list, kNowhere});
    mKeys[id].inKeyList += static_cast<std::uint32_t>(lists.size());
    mKeyListSize += lists.size();
    mLinked = false;
  }
  void ClearKeyList() {
    for (std::size_t i = 0; i < mItems.size(); ++i) {
      for (Holder_t const& h : mItems[i].holders) --mKeys[h.key].inKeyList;
      mItems[i].holders.clear();
    }
    mKeyListSize = 0;
    mLinked = false;
    SweepUnused();
  }
  // Calls f(key id, list) for every pair of the key-list table, the items in no order.
  template <class F>
  void ForEachKeyList(F&& f) const {
    for (Item_t const& item : mItems) {
      for (Holder_t const& h : item.holders) f(h.key, h.list);
    }
  }
  std::size_t KeyListSize() const { return mKeyListSize; }

  // ---- The list-key table -------------------------------------------------------------

  Key const& KeyOf(KeyId_t id) const { return mKeys[id].key; }
  // The keys of one list, in the list-key table's order.
  class ListKeys_t {
   public:
    class iterator {
     public:
      iterator(KeyId_t const* at, KeyId_t const* end) : mAt(at), mEnd(end) { Skip(); }
      KeyId_t operator*() const { return *mAt; }
      iterator& operator++() {
        ++mAt;
        Skip();
        return *this;
      }
      bool operator!=(iterator const& other) const { return mAt != other.mAt; }
      bool operator==(iterator const& other) const { return mAt == other.mAt; }

     private:
      void Skip() {
        while (mAt != mEnd && *mAt == kGone) ++mAt;
      }
      KeyId_t const* mAt;
      KeyId_t const* mEnd;
    };
    ListKeys_t(KeyId_t const* begin, KeyId_t const* end, std::size_t size) : mBegin(begin), mEnd(end), mSize(size) {}
    iterator begin() const { return {mBegin, mEnd}; }
    iterator end() const { return {mEnd, mEnd}; }
    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }

   private:
    KeyId_t const* mBegin;
    KeyId_t const* mEnd;
    std::size_t mSize;
  };
  ListKeys_t KeysIn(int list) const {
    auto found = mLists.find(list);
    if (found == mLists.end()) return {nullptr, nullptr, 0};
    List_t const& keys = found->second;
    if (keys.due != 0) Settled(found->first, keys);
    return {keys.keys.data(), keys.keys.data() + keys.keys.size(), keys.keys.size() - keys.gone};
  }
  bool ListEmpty(int list) const { return mLists.find(list) == mLists.end(); }
  // Calls f(list, key id) for every pair of the list-key table, in its order.
  template <class F>
  void ForEachListKey(F&& f) const {
    for (auto const& [list, keys] : mLists) {
      if (keys.due != 0) Settled(list, keys);
      for (KeyId_t id : keys.keys) {
        if (id != kGone) f(list, id);
      }
    }
  }
  // Erases from the list-key table the pairs of every list the predicate names.
  template <class Pred>
  void EraseListsIf(Pred&& pred) {
    for (auto it = mLists.begin(); it != mLists.end();) {
      if (!pred(it->first)) {
        ++it;
        continue;
      }
      List_t keys = std::move(it->second);
      it = mLists.erase(it);
      mLastList = nullptr;
      mLinked = false;
      mListKeySize -= keys.keys.size() - keys.gone;
      for (KeyId_t id : keys.keys) {
        if (id != kGone) ReleaseListKey(id);
      }
    }
  }
  std::size_t ListKeySize() const { return mListKeySize; }

  // ---- Both tables ----------------------------------------------------------------------

  // Adds the pair at the end of its key's pairs and at the end of its list.
  void Insert(Key const& key, int list) {
    auto const& name = key.NameRef();
    std::wstring_view const text = name.Key();
    std::size_t const hash = Hash(text);
    std::size_t const slot = FindSlot(text, hash);
    Item_t* item = mIndex.empty() || mIndex[slot] == 0 ? nullptr : &mItems[IndexedItem(mIndex[slot])];
    KeyId_t id = 0;
    if (item != nullptr && !item->holders.empty() && Same()(mKeys[item->holders.back().key].key, key, name)) {
      id = item->holders.back().key;
    } else {
      id = NewKey(Key(key), text, hash);
      item = &mItems[mKeys[id].item];
    }
    std::uint32_t const at = Append(list, id);
    item->holders.push_back({id, list, at});
    ++mKeys[id].inKeyList;
    ++mKeyListSize;
  }
  // From the list-key table every key of the list named like the key; from the key-list
  // table every pair of the key that names the list. While the tables are linked, each
  // pair's place in its list is known and the list is not searched.
  void DropPairs(Key const& key, int list) {
    Item_t* item = FindItem(key);
    if (item == nullptr) return;
    auto const itemId = static_cast<std::uint32_t>(item - mItems.data());
    if (mLinked) {
      auto found = mLists.find(list);
      if (found != mLists.end()) {
        std::vector<KeyId_t> dropped;
        for (Holder_t const& h : item->holders) {
          if (h.list != list) continue;
          found->second.keys[h.at] = kGone;
          ++found->second.gone;
          dropped.push_back(h.key);
        }
        mListKeySize -= dropped.size();
        if (found->second.gone == found->second.keys.size()) {
          mLists.erase(found);
          mLastList = nullptr;
        } else if (found->second.gone > 32 && found->second.gone * 2 > found->second.keys.size()) {
          Compact(list, found->second);
        }
        for (KeyId_t id : dropped) ReleaseListKey(id);
      }
    } else {
      DropFromList(list, [&](KeyId_t id) { return mKeys[id].item == itemId; });
    }
    DropHolders(mItems[itemId], list);
  }
  // Erases the list from both tables: its keys' pairs naming it, then its own pairs.
  void DropList(int list) {
    auto found = mLists.find(list);
    if (found == mLists.end()) return;
    for (KeyId_t id : found->second.keys) {
      if (id != kGone) DropHolders(mItems[mKeys[id].item], list);
    }
    List_t keys = std::move(found->second);
    mLists.erase(found);
    mLastList = nullptr;
    mListKeySize -= keys.keys.size() - keys.gone;
    for (KeyId_t id : keys.keys) {
      if (id != kGone) ReleaseListKey(id);
    }
  }
  void Clear() { *this = KeyListTable_t(); }
  // Empties both tables but keeps the room of their arrays for a refill of about the same
  // size: the arrays are neither freed nor grown again (and freeing them, large blocks,
  // does not make the allocator merge every small block freed with the keys). The items
  // stay as free items with the room of their names and pairs, taken again in order.
  void ClearKeepingRoom() {
    // The key objects stay, with their texts, as spare key objects for a reader to decode
    // into (see TakeSpareKey): the slots move over whole, and those of the filling before
    // (taken or not) go.
    mSpareKeys.clear();
    mSpareKeys.swap(mKeys);
    mSpareTaken = 0;
    // Room for as many key objects again, so the refill does not grow the array.
    mKeys.reserve(mSpareKeys.size());
    mFreeKeys.clear();
    mFreeItems.clear();
    mPendingItems.clear();
    for (std::size_t i = mItems.size(); i-- > 0;) {
      Item_t& item = mItems[i];
      item.name.clear();
      item.holders.clear();
      item.keys = 0;
      mFreeItems.push_back(static_cast<std::uint32_t>(i));
    }
    std::fill(mIndex.begin(), mIndex.end(), 0);
    mIndexed = 0;
    for (auto& [list, keys] : mLists) {
      keys.keys.clear();
      mSpareLists.push_back(std::move(keys.keys));
    }
    mLists.clear();
    mLinked = true;
    mOrder.clear();
    mTail.clear();
    mKeyListSize = 0;
    mListKeySize = 0;
    mLastList = nullptr;
  }

  // The list-key table anew from the key-list table: by list id, and within a list in the
  // key-list table's order (keys by name, the pairs of one name as they were added).
  // Linked tables hold the same pairs already: each list is only marked to be put in that
  // order when it is next read.
  void RebuildListKey() {
    if (mLinked && mListKeySize == mKeyListSize) {
      for (auto& [list, keys] : mLists) keys.due = keys.keys.size();
      return;
    }
    RefreshOrder();
    // The lists keep their room: most of them take about as many keys again.
    for (auto& [list, keys] : mLists) {
      for (KeyId_t id : keys.keys) {
        if (id != kGone) --mKeys[id].inListKey;
      }
      keys.keys.clear();
      keys.gone = 0;
      keys.due = 0;
    }
    mLastList = nullptr;
    // The pairs of consecutive names fall into different lists: the lists found last are
    // kept by the low bits of their ids (the map's nodes stay where they are).
    struct Found_t {
      int list = 0;
      List_t* keys = nullptr;
    };
    std::vector<Found_t> found(256);
    for (std::uint32_t itemId : mOrder) {
      for (Holder_t& h : mItems[itemId].holders) {
        Found_t& slot = found[static_cast<unsigned>(h.list) & 255u];
        if (slot.keys == nullptr || slot.list != h.list) slot = {h.list, &mLists[h.list]};
        List_t* const last = slot.keys;
        h.at = static_cast<std::uint32_t>(last->keys.size());
        last->keys.push_back(h.key);
        ++mKeys[h.key].inListKey;
      }
    }
    std::erase_if(mLists, [](auto const& list) { return list.second.keys.empty(); });
    mListKeySize = mKeyListSize;
    mLinked = true;
    SweepUnused();
  }
  // The key-list table anew from the list-key table: the pairs of one name in the list-key
  // table's order.
  void RebuildKeyList() {
    std::vector<std::uint32_t> counts(mItems.size(), 0);
    for (auto const& [list, keys] : mLists) {
      for (KeyId_t id : keys.keys) {
        if (id != kGone) ++counts[mKeys[id].item];
      }
    }
    for (std::size_t i = 0; i < mItems.size(); ++i) {
      for (Holder_t const& h : mItems[i].holders) --mKeys[h.key].inKeyList;
      mItems[i].holders.clear();
      mItems[i].holders.reserve(counts[i]);
    }
    for (auto const& [list, keys] : mLists) {
      for (std::size_t at = 0; at < keys.keys.size(); ++at) {
        KeyId_t const id = keys.keys[at];
        if (id == kGone) continue;
        mItems[mKeys[id].item].holders.push_back({id, list, static_cast<std::uint32_t>(at)});
        ++mKeys[id].inKeyList;
      }
    }
    mKeyListSize = mListKeySize;
    mLinked = true;
    SweepUnused();
  }

  // ---- Filling the list-key table from a reader ---------------------------------------

  // A new key object, held by no pair yet; unless a pair takes it, the next rebuild drops it.
  KeyId_t AddKey(Key const& key) { return NewKey(Key(key)); }
  KeyId_t AddKey(Key&& key) { return NewKey(std::move(key)); }
  // A key object of an earlier filling, emptied by ClearKeepingRoom, whose texts still have
  // their room: a reader decodes into it (a decoding that sets every field of the key)
  // and adds it, so a refill of about the same keys allocates no texts. A plain key object
  // when none is left.
  Key TakeSpareKey() {
    if (mSpareTaken == mSpareKeys.size()) return Key();
    return std::move(mSpareKeys[mSpareTaken++].key);
  }
  // Room for up to `keys` key objects of as many names in a table that has held none yet,
  // taken before a reader adds them one by one, so that its arrays do not grow (and move
  // every key object and item they hold) while it reads; FitRoom gives back what the
  // reader did not take. A table emptied with ClearKeepingRoom has its room already.
  // The count comes from a file: it is taken up to a million keys, so a file of many
  // small records does not make the table take room far beyond what it reads.
  void Reserve(std::size_t keys) {
    if (mKeys.capacity() != 0 || mItems.capacity() != 0) return;
    keys = std::min<std::size_t>(keys, std::size_t(1) << 20);
    mKeys.reserve(keys);
    mItems.reserve(keys);
    mTail.reserve(keys);
  }
  // Gives back the room of the arrays when well under half of it is used.
  void FitRoom() {
    auto fit = [](auto& items) {
      if (items.capacity() > 2 * items.size() + 1024) items.shrink_to_fit();
    };
    fit(mKeys);
    fit(mItems);
    fit(mTail);
  }
  // Frees the spare key objects left after a refill, and the slots they were taken from.
  void DropSpareKeys() {
    std::vector<Slot_t>().swap(mSpareKeys);
    mSpareTaken = 0;
  }
  // Appends the key object to the list's keys in the list-key table only.
  void AppendToList(int list, KeyId_t id) {
    Append(list, id);
    mLinked = false;
  }

  KeyListTable_t() = default;
  KeyListTable_t(KeyListTable_t const& other) { CopyFrom(other); }
  KeyListTable_t& operator=(KeyListTable_t const& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  KeyListTable_t(KeyListTable_t&& other) noexcept { MoveFrom(other); }
  KeyListTable_t& operator=(KeyListTable_t&& other) noexcept {
    if (this != &other) MoveFrom(other);
    return *this;
  }
  ~KeyListTable_t() = default;

 private:
  struct Slot_t {
    Slot_t() = default;
    explicit Slot_t(Key&& taken) : key(std::move(taken)) {}
    Key key;
    std::uint32_t item = 0;
    std::uint32_t inKeyList = 0;
    std::uint32_t inListKey = 0;
    bool used = false;
  };
  // The keys of one list; erased pairs leave a gap until the list is compacted.
  struct List_t {
    std::vector<KeyId_t> keys;
    std::size_t gone = 0;
    // The places, from the first, that a rebuild put in key order and that are still to be
    // ordered (see Settle); 0 when the list stands in its order.
    std::size_t due = 0;
  };
  // The first letters of a name packed into two integers that order as the names do
  // (names alike in them are told apart by the whole text), so most comparisons of the
  // name order read no text.
  using Prefix_t = std::pair<std::uint64_t, std::uint64_t>;
  struct Item_t {
    std::wstring name;
    std::vector<Holder_t> holders;
    std::size_t hash = 0;
    std::uint32_t keys = 0;
    // The name's packed first letters, set with the name.
    Prefix_t prefix{0, 0};
  };

  void CopyFrom(KeyListTable_t const& other) {
    mKeys = other.mKeys;
    mFreeKeys = other.mFreeKeys;
    mItems = other.mItems;
    mFreeItems = other.mFreeItems;
    mPendingItems = other.mPendingItems;
    mIndex = other.mIndex;
    mIndexed = other.mIndexed;
    mLists = other.mLists;
    mOrder = other.mOrder;
    mTail = other.mTail;
    mKeyListSize = other.mKeyListSize;
    mListKeySize = other.mListKeySize;
    mLinked = other.mLinked;
    mLastList = nullptr;
    mSpareLists.clear();
    mSpareKeys.clear();
    mSpareTaken = 0;
  }
  void MoveFrom(KeyListTable_t& other) {
    mKeys = std::move(other.mKeys);
    mFreeKeys = std::move(other.mFreeKeys);
    mItems = std::move(other.mItems);
    mFreeItems = std::move(other.mFreeItems);
    mPendingItems = std::move(other.mPendingItems);
    mIndex = std::move(other.mIndex);
    mIndexed = other.mIndexed;
    mLists = std::move(other.mLists);
    mOrder = std::move(other.mOrder);
    mTail = std::move(other.mTail);
    mKeyListSize = other.mKeyListSize;
    mListKeySize = other.mListKeySize;
    mLinked = other.mLinked;
    mLastList = nullptr;
    other.mLastList = nullptr;
    mSpareLists = std::move(other.mSpareLists);
    mSpareKeys = std::move(other.mSpareKeys);
    mSpareTaken = other.mSpareTaken;
    other.mSpareKeys.clear();
    other.mSpareTaken = 0;
  }

  // The item of the key's name, or null.
  Item_t const* FindItem(Key const& key) const {
    auto const& name = key.NameRef();
    std::wstring_view const text = name.Key();
    std::size_t const at = FindSlot(text, Hash(text));
    return mIndex.empty() || mIndex[at] == 0 ? nullptr : &mItems[IndexedItem(mIndex[at])];
  }
  Item_t* FindItem(Key const& key) { return const_cast<Item_t*>(std::as_const(*this).FindItem(key)); }

  KeyId_t NewKey(Key&& key) {
    auto const& name = key.NameRef();
    std::wstring_view const text = name.Key();
    return NewKey(std::move(key), text, Hash(text));
  }
  // `text` is the key's name key and `hash` its hash; `text` must outlive the call only.
  KeyId_t NewKey(Key&& key, std::wstring_view text, std::size_t hash) {
    std::uint32_t itemId = 0;
    std::size_t const at = FindSlot(text, hash);
    if (!mIndex.empty() && mIndex[at] != 0) {
      itemId = IndexedItem(mIndex[at]);
    } else {
      if (!mFreeItems.empty()) {
        itemId = mFreeItems.back();
        mFreeItems.pop_back();
      } else {
        itemId = static_cast<std::uint32_t>(mItems.size());
        mItems.emplace_back();
      }
      mItems[itemId].name = text;
      mItems[itemId].hash = hash;
      mItems[itemId].prefix = PrefixOf(text);
      AddToIndex(itemId);
      mTail.push_back(itemId);
    }
    ++mItems[itemId].keys;
    KeyId_t id = 0;
    if (!mFreeKeys.empty()) {
      id = mFreeKeys.back();
      mFreeKeys.pop_back();
      mKeys[id].key = std::move(key);
    } else {
      id = static_cast<KeyId_t>(mKeys.size());
      mKeys.emplace_back(std::move(key));
    }
    Slot_t& slot = mKeys[id];
    slot.item = itemId;
    slot.inKeyList = 0;
    slot.inListKey = 0;
    slot.used = true;
    return id;
  }
  void FreeKey(KeyId_t id) {
    Slot_t& slot = mKeys[id];
    slot.key = Key();
    slot.used = false;
    mFreeKeys.push_back(id);
    Item_t& item = mItems[slot.item];
    if (--item.keys == 0) {
      RemoveFromIndex(slot.item);
      std::wstring().swap(item.name);
      std::vector<Holder_t>().swap(item.holders);
      mPendingItems.push_back(slot.item);
      // Dead items wait until they have left the name order before their ids are reused;
      // they leave it at the next full rebuild, or here once they are many.
      if (mPendingItems.size() > 1024 && mPendingItems.size() * 4 > mIndexed) PurgeDead();
    }
  }
  void ReleaseKeyList(KeyId_t id) {
    if (--mKeys[id].inKeyList == 0 && mKeys[id].inListKey == 0) FreeKey(id);
  }
  void ReleaseListKey(KeyId_t id) {
    if (--mKeys[id].inListKey == 0 && mKeys[id].inKeyList == 0) FreeKey(id);
  }
  void SweepUnused() {
    for (std::size_t id = 0; id < mKeys.size(); ++id) {
      Slot_t const& slot = mKeys[id];
      if (slot.used && slot.inKeyList == 0 && slot.inListKey == 0) FreeKey(static_cast<KeyId_t>(id));
    }
  }
  // Appends the key object to the list's keys; gives its place among them.
  std::uint32_t Append(int list, KeyId_t id) {
    if (mLastList == nullptr || mLastListId != list) {
      auto [at, made] = mLists.try_emplace(list);
      if (made && !mSpareLists.empty()) {
        at->second.keys = std::move(mSpareLists.back());
        mSpareLists.pop_back();
      }
      mLastList = &at->second;
      mLastListId = list;
    }
    auto const at = static_cast<std::uint32_t>(mLastList->keys.size());
    mLastList->keys.push_back(id);
    ++mKeys[id].inListKey;
    ++mListKeySize;
    return at;
  }
  // Erases the keys that match from the list, searching it (the tables not linked).
  template <class Match>
  void DropFromList(int list, Match&& match) {
    auto found = mLists.find(list);
    if (found == mLists.end()) return;
    std::vector<KeyId_t>& keys = found->second.keys;
    // The due places lose those of the pairs and gaps before their end.
    std::size_t& due = found->second.due;
    due = std::min(due, keys.size());
    due -= static_cast<std::size_t>(std::count_if(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(due),
                                                  [&](KeyId_t id) { return id == kGone || match(id); }));
    std::vector<KeyId_t> dropped;
    auto kept = std::remove_if(keys.begin(), keys.end(), [&](KeyId_t id) {
      if (id == kGone) return true;
      if (!match(id)) return false;
      dropped.push_back(id);
      return true;
    });
    keys.erase(kept, keys.end());
    found->second.gone = 0;
    if (keys.empty()) {
      mLists.erase(found);
      mLastList = nullptr;
    }
    mListKeySize -= dropped.size();
    for (KeyId_t id : dropped) ReleaseListKey(id);
  }
  // Closes the gaps of erased pairs in the list and moves the places its pairs know.
  void Compact(int list, List_t& keys) {
    std::uint32_t to = 0;
    std::size_t due = 0;
    for (std::uint32_t from = 0; from < keys.keys.size(); ++from) {
      if (from == keys.due) due = to;
      KeyId_t const id = keys.keys[from];
      if (id == kGone) continue;
      if (to != from) {
        for (Holder_t& h : mItems[mKeys[id].item].holders) {
          if (h.list == list && h.at == from) {
            h.at = to;
            break;
          }
        }
        keys.keys[to] = id;
      }
      ++to;
    }
    if (keys.due >= keys.keys.size()) due = keys.due == 0 ? 0 : to;
    keys.due = due;
    keys.keys.resize(to);
    keys.gone = 0;
  }
  void DropHolders(Item_t& item, int list) {
    std::vector<KeyId_t> dropped;
    auto kept = std::remove_if(item.holders.begin(), item.holders.end(), [&](Holder_t const& h) {
      if (h.list != list) return false;
      dropped.push_back(h.key);
      return true;
    });
    item.holders.erase(kept, item.holders.end());
    mKeyListSize -= dropped.size();
    for (KeyId_t id : dropped) ReleaseKeyList(id);
  }
  static std::size_t Hash(std::wstring_view text) { return std::hash<std::wstring_view>()(text); }
  // An index slot holds the item id + 1 in its low half and the high half of the name's
  // hash in its high half, so a probe past other names reads no item.
  static std::uint64_t IndexEntry(std::uint32_t itemId, std::size_t hash) {
    return (static_cast<std::uint64_t>(hash) >> 32) << 32 | (static_cast<std::uint64_t>(itemId) + 1);
  }
  static std::uint32_t IndexedItem(std::uint64_t entry) { return static_cast<std::uint32_t>(entry) - 1; }
  // The slot of the name, or the empty slot where it would go; 0 when there is no index.
  std::size_t FindSlot(std::wstring_view text, std::size_t hash) const {
    if (mIndex.empty()) return 0;
    std::size_t const mask = mIndex.size() - 1;
    std::uint64_t const tag = static_cast<std::uint64_t>(hash) >> 32;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      std::uint64_t const entry = mIndex[at];
      if (entry == 0) return at;
      if ((entry >> 32) != tag) continue;
      Item_t const& item = mItems[IndexedItem(entry)];
      if (item.hash == hash && item.name == text) return at;
    }
  }
  // The name index anew with `size` slots (a power of two), every indexed item placed again.
  void Reindex(std::size_t size) {
    std::vector<std::uint64_t> old(size, 0);
    old.swap(mIndex);
    std::size_t const mask = mIndex.size() - 1;
    for (std::uint64_t entry : old) {
      if (entry == 0) continue;
      std::size_t at = mItems[IndexedItem(entry)].hash & mask;
      while (mIndex[at] != 0) at = (at + 1) & mask;
      mIndex[at] = entry;
    }
  }
  void AddToIndex(std::uint32_t itemId) {
    if ((mIndexed + 1) * 4 > mIndex.size() * 3) Reindex(std::max<std::size_t>(16, mIndex.size() * 2));
    std::size_t const mask = mIndex.size() - 1;
    std::size_t at = mItems[itemId].hash & mask;
    while (mIndex[at] != 0) at = (at + 1) & mask;
    mIndex[at] = IndexEntry(itemId, mItems[itemId].hash);
    ++mIndexed;
  }
  // Takes the item out of the index, shifting back the entries after it that probed past
  // its slot, so no search stops early.
  void RemoveFromIndex(std::uint32_t itemId) {
    std::size_t const mask = mIndex.size() - 1;
    std::size_t hole = mItems[itemId].hash & mask;
    while (mIndex[hole] == 0 || IndexedItem(mIndex[hole]) != itemId) hole = (hole + 1) & mask;
    for (std::size_t at = (hole + 1) & mask; mIndex[at] != 0; at = (at + 1) & mask) {
      std::size_t const home = mItems[IndexedItem(mIndex[at])].hash & mask;
      // The entry may move into the hole when its home is not within (hole, at].
      bool const stays = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
      if (stays) continue;
      mIndex[hole] = mIndex[at];
      hole = at;
    }
    mIndex[hole] = 0;
    --mIndexed;
  }

  // Six letters of 21 bits each, three to an integer, most significant first; a name's end
  // packs as 0 and every letter as its value + 1. A letter below 0 packs as 0 and one
  // above the last code point as all ones, and both end the packing (the rest repeats
  // them), so a name that orders before another never gets the greater prefix.
  static Prefix_t PrefixOf(std::wstring_view text) {
    constexpr std::uint64_t kTop = (std::uint64_t(1) << 21) - 1;
    std::uint64_t words[2] = {0, 0};
    std::uint64_t fill = 0;
    bool stopped = false;
    for (std::size_t i = 0; i < 6; ++i) {
      std::uint64_t letter = 0;
      if (stopped) {
        letter = fill;
      } else if (i < text.size()) {
        auto const c = static_cast<std::int64_t>(text[i]);
        if (c < 0) {
          stopped = true;
        } else if (c > 0x10FFFF) {
          letter = fill = kTop;
          stopped = true;
        } else {
          letter = static_cast<std::uint64_t>(c) + 1;
        }
      } else {
        stopped = true;
      }
      words[i / 3] = (words[i / 3] << 21) | letter;
    }
    return {words[0], words[1]};
  }
  bool NameLess(std::uint32_t a, std::uint32_t b) const {
    Item_t const& x = mItems[a];
    Item_t const& y = mItems[b];
    if (x.prefix != y.prefix) return x.prefix < y.prefix;
    return x.name < y.name;
  }

  struct Entry_t {
    Prefix_t prefix;
    std::uint32_t id;
  };
  // Sorts the entries by their prefixes, byte by byte from the least significant (a radix
  // sort: a few passes over the entries instead of a comparison per pair); a byte that is
  // the same in every entry takes no pass.
  static void SortByPrefix(std::vector<Entry_t>& entries) {
    std::size_t const n = entries.size();
    if (n < 256) {
      std::sort(entries.begin(), entries.end(), [](Entry_t const& a, Entry_t const& b) { return a.prefix < b.prefix; });
      return;
    }
    auto byteOf = [](Entry_t const& entry, int digit) -> unsigned {
      std::uint64_t const word = digit < 8 ? entry.prefix.second : entry.prefix.first;
      return static_cast<unsigned>(word >> (8 * (digit % 8))) & 0xFFu;
    };
    std::vector<std::uint32_t> counts(16 * 256, 0);
    for (Entry_t const& entry : entries) {
      for (int digit = 0; digit < 16; ++digit) ++counts[static_cast<std::size_t>(digit) * 256 + byteOf(entry, digit)];
    }
    std::vector<Entry_t> moved(n);
    for (int digit = 0; digit < 16; ++digit) {
      std::uint32_t* const count = counts.data() + static_cast<std::size_t>(digit) * 256;
      if (count[byteOf(entries.front(), digit)] == n) continue;
      std::uint32_t sum = 0;
      for (int b = 0; b < 256; ++b) {
        std::uint32_t const here = count[b];
        count[b] = sum;
        sum += here;
      }
      for (Entry_t const& entry : entries) moved[count[byteOf(entry, digit)]++] = entry;
      entries.swap(moved);
    }
  }

  // Brings the items' name order up to date: dead items leave it, the items added since
  // are sorted and merged in, and the ids of dead items become free for reuse.
  void RefreshOrder() {
    PurgeDead();
    if (!mTail.empty()) {
      // The new items are sorted by their prefixes held side by side (no look-up of the
      // item per comparison); only names alike in their prefixes compare their texts.
      std::vector<Entry_t> entries;
      entries.reserve(mTail.size());
      for (std::uint32_t id : mTail) entries.push_back({mItems[id].prefix, id});
      SortByPrefix(entries);
      // Names alike in their prefixes stand together now; they are ordered by their texts.
      auto byText = [this](Entry_t const& a, Entry_t const& b) { return mItems[a.id].name < mItems[b.id].name; };
      for (std::size_t from = 0; from < entries.size();) {
        std::size_t to = from + 1;
        while (to < entries.size() && entries[to].prefix == entries[from].prefix) ++to;
        if (to - from > 1) {
          std::sort(entries.begin() + static_cast<std::ptrdiff_t>(from), entries.begin() + static_cast<std::ptrdiff_t>(to),
                    byText);
        }
        from = to;
      }
      auto byName = [this](std::uint32_t a, std::uint32_t b) { return NameLess(a, b); };
      std::size_t const middle = mOrder.size();
      mOrder.reserve(middle + entries.size());
      for (Entry_t const& entry : entries) mOrder.push_back(entry.id);
      if (middle != 0) {
        std::inplace_merge(mOrder.begin(), mOrder.begin() + static_cast<std::ptrdiff_t>(middle), mOrder.end(), byName);
      }
      mTail.clear();
    }
  }
  // Dead items leave the name order and the items added since; their ids become free.
  void PurgeDead() {
    auto dead = [this](std::uint32_t id) { return mItems[id].keys == 0; };
    mOrder.erase(std::remove_if(mOrder.begin(), mOrder.end(), dead), mOrder.end());
    mTail.erase(std::remove_if(mTail.begin(), mTail.end(), dead), mTail.end());
    mFreeItems.insert(mFreeItems.end(), mPendingItems.begin(), mPendingItems.end());
    mPendingItems.clear();
  }

  // The list as a reader sees it: its due places put in order first. Ordering changes no
  // pair, only places, so a reader of a const table may do it.
  void Settled(int list, List_t const& keys) const {
    const_cast<KeyListTable_t*>(this)->Settle(list, const_cast<List_t&>(keys));
  }
  // Puts the list's due places in the order a full rebuild gives: by name, the pairs of one
  // name in the order they stand (which is their order in the key-list table, the tables
  // being linked). The gaps among those places move behind the keys; the pairs learn their
  // new places.
  void Settle(int list, List_t& keys) {
    std::size_t const due = std::min(keys.due, keys.keys.size());
    keys.due = 0;
    struct Place_t {
      Prefix_t prefix;
      std::uint32_t item;
      KeyId_t id;
      std::uint32_t at;
    };
    std::vector<Place_t> places;
    places.reserve(due);
    bool ordered = true;
    for (std::uint32_t at = 0; at < due; ++at) {
      KeyId_t const id = keys.keys[at];
      if (id == kGone) continue;
      std::uint32_t const item = mKeys[id].item;
      places.push_back({mItems[item].prefix, item, id, at});
      if (ordered && places.size() > 1 && Before(places.back(), places[places.size() - 2])) ordered = false;
    }
    // Readers pass over gaps, so a list in order keeps them where they are.
    if (ordered) return;
    // Equal names keep their places' order: the sort compares the places last.
    std::sort(places.begin(), places.end(), [this](Place_t const& a, Place_t const& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      if (a.item != b.item) return mItems[a.item].name < mItems[b.item].name;
      return a.at < b.at;
    });
    // Each pair's holder is found by its old place before any place changes.
    std::vector<Holder_t*> holders;
    holders.reserve(places.size());
    for (Place_t const& p : places) {
      Holder_t* holder = nullptr;
      for (Holder_t& h : mItems[p.item].holders) {
        if (h.list == list && h.at == p.at) {
          holder = &h;
          break;
        }
      }
      holders.push_back(holder);
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
      keys.keys[i] = places[i].id;
      if (holders[i] != nullptr) holders[i]->at = static_cast<std::uint32_t>(i);
    }
    for (std::size_t i = places.size(); i < due; ++i) keys.keys[i] = kGone;
  }
  // Whether place a goes before place b in name order (b standing before a in the list).
  template <class Place>
  bool Before(Place const& a, Place const& b) const {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return a.item != b.item && mItems[a.item].name < mItems[b.item].name;
  }

  std::vector<Slot_t> mKeys;
  std::vector<KeyId_t> mFreeKeys;
  std::vector<Item_t> mItems;
  std::vector<std::uint32_t> mFreeItems;
  // Items that died since the order was last brought up to date.
  std::vector<std::uint32_t> mPendingItems;
  // The items by name: open addressing with linear probing, each slot 0 or an item id + 1
  // with part of its name's hash (see IndexEntry).
  std::vector<std::uint64_t> mIndex;
  std::size_t mIndexed = 0;
  std::map<int, List_t> mLists;
  // Whether the two tables hold the same pairs and each pair of the key-list table knows
  // its place in the list-key table: made so by a rebuild, kept by the edits of both
  // tables, lost by the edits of the key-list table alone.
  bool mLinked = true;
  // Live item ids in name order, and the items added since the order was made.
  std::vector<std::uint32_t> mOrder;
  std::vector<std::uint32_t> mTail;
  std::size_t mKeyListSize = 0;
  std::size_t mListKeySize = 0;
  // The list last appended to, so pairs that come by list skip the search.
  List_t* mLastList = nullptr;
  int mLastListId = 0;
  // The emptied key arrays of the lists of a table cleared with its room kept, given to
  // the lists that are appended to next.
  std::vector<std::vector<KeyId_t>> mSpareLists;
  // The key slots of a table cleared with its room kept, and how many of their key
  // objects were taken (see TakeSpareKey).
  std::vector<Slot_t> mSpareKeys;
  std::size_t mSpareTaken = 0;
};

}  // namespace gfi
