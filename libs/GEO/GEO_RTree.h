// Guttman's R-tree over rectangles of two integer coordinates (minimum and maximum per
// dimension), holding one datum per leaf entry.
//
// Each node holds at most TMAXNODES and, but for the root, at least TMINNODES branches; a
// branch is a rectangle with either a child node (inner nodes) or a datum (leaves, level
// 0). Insertion descends by the least enlargement of the spherical volume of the
// rectangles, ties going to the smaller volume, and a full node splits quadratically.
// Removal descends only through branches whose rectangles meet the given rectangle,
// reinserts the entries of nodes left underfull and shortens a root with one child.
//
// Besides the search, the tree answers two walks that follow its own node structure, so
// that entries near each other (in one subtree) can be thinned out or grouped without a
// distance computation: ValuesFilteredByMinDist and ValuesGroupedByMinDist.
#pragma once

#include <cstdio>
#include <limits>
#include <list>
#include <memory>
#include <vector>

#include "GLO_NonCopyable.h"

namespace geo {

template <class DATATYPE, class ELEMTYPE = int, int NUMDIMS = 2, class ELEMTYPEREAL = double, int TMAXNODES = 8,
          int TMINNODES = TMAXNODES / 2>
class RTree : public glo::NonCopyable_t {
  static_assert(NUMDIMS == 2, "the volume of the insertion choices is that of a disc");
  static_assert(TMINNODES >= 1 && TMINNODES * 2 <= TMAXNODES + 1, "a split must be able to fill both nodes");

 public:
  struct Rect {
    ELEMTYPE mMin[NUMDIMS];
    ELEMTYPE mMax[NUMDIMS];
  };
  struct Node;
  struct Branch {
    Rect mRect{};
    Node* mChild = nullptr;  // inner nodes
    DATATYPE mData{};        // leaves
  };
  struct Node {
    int mCount = 0;
    int mLevel = 0;  // 0 for leaves
    Branch mBranch[TMAXNODES];
    bool IsLeaf() const { return mLevel == 0; }
  };
  // Called with each datum found and the caller's context; returning false stops the search.
  using Callback_t = bool (*)(DATATYPE const& data, void* context);

  RTree() : mRoot(new Node) {}
  ~RTree() { FreeTree(mRoot); }

  void Insert(ELEMTYPE const min[NUMDIMS], ELEMTYPE const max[NUMDIMS], DATATYPE const& data) {
    Branch branch;
    branch.mRect = MakeRect(min, max);
    branch.mData = data;
    InsertRect(branch, 0);
  }

  // Removes the leaf entry holding the datum whose rectangle meets the given one; an entry
  // not found is no error.
  void Remove(ELEMTYPE const min[NUMDIMS], ELEMTYPE const max[NUMDIMS], DATATYPE const& data) {
    const Rect rect = MakeRect(min, max);
    std::vector<Node*> underfull;
    if (!RemoveRec(rect, data, mRoot, underfull)) return;
    // Entries of the nodes taken out go back in at their own level.
    for (Node* node : underfull) {
      for (int i = 0; i < node->mCount; ++i) InsertRect(node->mBranch[i], node->mLevel);
      delete node;
    }
    if (!mRoot->IsLeaf() && mRoot->mCount == 1) {
      Node* child = mRoot->mBranch[0].mChild;
      delete mRoot;
      mRoot = child;
    }
  }

  // Calls the callback with the datum of every leaf entry whose rectangle meets the query
  // in both dimensions (bounds included), depth-first in branch order, until the callback
  // returns false. The number of data reported.
  int Search(ELEMTYPE const min[NUMDIMS], ELEMTYPE const max[NUMDIMS], Callback_t callback, void* context) const {
    const Rect rect = MakeRect(min, max);
    int found = 0;
    SearchRec(mRoot, rect, found, callback, context);
    return found;
  }

  // Frees every node and starts again with an empty leaf root.
  void RemoveAll() {
    FreeTree(mRoot);
    mRoot = nullptr;
    mRoot = new Node;
  }

  // Appends the datum of every leaf entry under the node, depth-first in branch order.
  static void AddAllLeafData(Node const* node, std::list<DATATYPE>& list) {
    if (node->IsLeaf()) {
      for (int i = 0; i < node->mCount; ++i) list.push_back(node->mBranch[i].mData);
    } else {
      for (int i = 0; i < node->mCount; ++i) AddAllLeafData(node->mBranch[i].mChild, list);
    }
  }

  // One datum per leaf entry reached singly, and one representative (the first entry of
  // the leaf reached by first branches) per subtree whose rectangle is no wider than d in
  // one of the dimensions.
  std::unique_ptr<std::list<DATATYPE>> ValuesFilteredByMinDist(ELEMTYPE d) const {
    auto list = std::make_unique<std::list<DATATYPE>>();
    FilterRec(mRoot, d, *list);
    return list;
  }

  // One list of all data under each subtree whose rectangle is no wider than d in both
  // dimensions, found from the root downwards; entries of leaves reached otherwise belong
  // to no list. A tree whose root is a leaf gives no list.
  std::unique_ptr<std::list<std::list<DATATYPE>>> ValuesGroupedByMinDist(ELEMTYPE d) const {
    auto groups = std::make_unique<std::list<std::list<DATATYPE>>>();
    GroupRec(mRoot, d, *groups);
    return groups;
  }

  Node const* Root() const { return mRoot; }

  // The spherical volume of a rectangle: pi (in single precision) times the square of
  // half its diagonal.
  static ELEMTYPEREAL RectSphericalVolume(Rect const& rect) {
    ELEMTYPEREAL sumOfSquares = 0;
    for (int i = 0; i < NUMDIMS; ++i) {
      const ELEMTYPEREAL half =
          (static_cast<ELEMTYPEREAL>(rect.mMax[i]) - static_cast<ELEMTYPEREAL>(rect.mMin[i])) * ELEMTYPEREAL(0.5);
      sumOfSquares += half * half;
    }
    return sumOfSquares * static_cast<ELEMTYPEREAL>(3.14159265358979323846f);
  }

  static bool Overlap(Rect const& a, Rect const& b) {
    for (int i = 0; i < NUMDIMS; ++i) {
      if (a.mMin[i] > b.mMax[i] || b.mMin[i] > a.mMax[i]) return false;
    }
    return true;
  }

 private:
  // The rectangles of a node being split: its branches and the new one, their cover, the
  // group each goes to and the cover, volume and count of each group.
  struct Partition_t {
    Branch mBranches[TMAXNODES + 1];
    int mGroup[TMAXNODES + 1];
    Rect mCover[2];
    ELEMTYPEREAL mVolume[2] = {0, 0};
    int mCount[2] = {0, 0};
  };
  static constexpr int gcTotal = TMAXNODES + 1;

  static Rect MakeRect(ELEMTYPE const min[NUMDIMS], ELEMTYPE const max[NUMDIMS]) {
    Rect rect;
    for (int i = 0; i < NUMDIMS; ++i) {
      rect.mMin[i] = min[i];
      rect.mMax[i] = max[i];
    }
    return rect;
  }

  static Rect Combine(Rect const& a, Rect const& b) {
    Rect rect;
    for (int i = 0; i < NUMDIMS; ++i) {
      rect.mMin[i] = a.mMin[i] < b.mMin[i] ? a.mMin[i] : b.mMin[i];
      rect.mMax[i] = a.mMax[i] > b.mMax[i] ? a.mMax[i] : b.mMax[i];
    }
    return rect;
  }

  static Rect NodeCover(Node const* node) {
    Rect rect = node->mBranch[0].mRect;
    for (int i = 1; i < node->mCount; ++i) rect = Combine(rect, node->mBranch[i].mRect);
    return rect;
  }

  // The width of a rectangle in one dimension, without overflow.
  static long long Extent(Rect const& rect, int dim) {
    return static_cast<long long>(rect.mMax[dim]) - static_cast<long long>(rect.mMin[dim]);
  }

  static void FreeTree(Node* node) {
    if (!node) return;
    if (!node->IsLeaf()) {
      for (int i = 0; i < node->mCount; ++i) FreeTree(node->mBranch[i].mChild);
    }
    delete node;
  }

  // Inserts the branch into a node of the given level (0 for a datum); a split of the root
  // grows the tree by one level.
  void InsertRect(Branch const& branch, int level) {
    Node* split = nullptr;
    if (!InsertRec(branch, mRoot, split, level)) return;
    Node* root = new Node;
    root->mLevel = mRoot->mLevel + 1;
    Branch half;
    half.mRect = NodeCover(mRoot);
    half.mChild = mRoot;
    root->mBranch[root->mCount++] = half;
    half.mRect = NodeCover(split);
    half.mChild = split;
    root->mBranch[root->mCount++] = half;
    mRoot = root;
  }

  // True when the node was split, the second half being `split`.
  bool InsertRec(Branch const& branch, Node* node, Node*& split, int level) {
    if (node->mLevel > level) {
      const int index = PickBranch(branch.mRect, node);
      Node* childSplit = nullptr;
      Branch& chosen = node->mBranch[index];
      if (!InsertRec(branch, chosen.mChild, childSplit, level)) {
        chosen.mRect = Combine(branch.mRect, chosen.mRect);
        return false;
      }
      chosen.mRect = NodeCover(chosen.mChild);
      Branch other;
      other.mRect = NodeCover(childSplit);
      other.mChild = childSplit;
      return AddBranch(other, node, split);
    }
    return AddBranch(branch, node, split);
  }

  bool AddBranch(Branch const& branch, Node* node, Node*& split) {
    if (node->mCount < TMAXNODES) {
      node->mBranch[node->mCount++] = branch;
      return false;
    }
    SplitNode(node, branch, split);
    return true;
  }

  // The branch whose rectangle grows least in volume to hold the rectangle; of equal
  // growths the one of smaller volume, of equal volumes the first.
  static int PickBranch(Rect const& rect, Node const* node) {
    int best = 0;
    ELEMTYPEREAL bestGrowth = 0;
    ELEMTYPEREAL bestVolume = 0;
    for (int i = 0; i < node->mCount; ++i) {
      Rect const& current = node->mBranch[i].mRect;
      const ELEMTYPEREAL volume = RectSphericalVolume(current);
      const ELEMTYPEREAL growth = RectSphericalVolume(Combine(rect, current)) - volume;
      if (i == 0 || growth < bestGrowth || (growth == bestGrowth && volume < bestVolume)) {
        best = i;
        bestGrowth = growth;
        bestVolume = volume;
      }
    }
    return best;
  }

  void SplitNode(Node* node, Branch const& branch, Node*& split) {
    Partition_t partition;
    for (int i = 0; i < TMAXNODES; ++i) partition.mBranches[i] = node->mBranch[i];
    partition.mBranches[TMAXNODES] = branch;
    ChoosePartition(partition);
    split = new Node;
    split->mLevel = node->mLevel;
    node->mCount = 0;
    for (int i = 0; i < gcTotal; ++i) {
      Node* target = partition.mGroup[i] == 0 ? node : split;
      target->mBranch[target->mCount++] = partition.mBranches[i];
    }
  }

  static void Classify(Partition_t& p, int index, int group) {
    p.mGroup[index] = group;
    Rect const& rect = p.mBranches[index].mRect;
    p.mCover[group] = p.mCount[group] == 0 ? rect : Combine(rect, p.mCover[group]);
    p.mVolume[group] = RectSphericalVolume(p.mCover[group]);
    ++p.mCount[group];
  }

  // Guttman's quadratic split: the seeds are the pair that would waste the most volume
  // together (a later pair wins a tie); then, while both groups may still take entries,
  // the entry with the greatest difference of growth between the groups goes to the
  // group it enlarges less (then the one of smaller volume, then the one with fewer
  // entries); when one group must take the rest to reach the minimum fill, it does.
  static void ChoosePartition(Partition_t& p) {
    for (int i = 0; i < gcTotal; ++i) p.mGroup[i] = -1;
    int seed0 = 0;
    int seed1 = 1;
    ELEMTYPEREAL worst = -std::numeric_limits<ELEMTYPEREAL>::infinity();
    for (int i = 0; i < gcTotal - 1; ++i) {
      for (int j = i + 1; j < gcTotal; ++j) {
        Rect const& a = p.mBranches[i].mRect;
        Rect const& b = p.mBranches[j].mRect;
        const ELEMTYPEREAL waste = RectSphericalVolume(Combine(a, b)) - RectSphericalVolume(a) - RectSphericalVolume(b);
        if (waste >= worst) {
          worst = waste;
          seed0 = i;
          seed1 = j;
        }
      }
    }
    Classify(p, seed0, 0);
    Classify(p, seed1, 1);

    while (p.mCount[0] + p.mCount[1] < gcTotal && p.mCount[0] < gcTotal - TMINNODES &&
           p.mCount[1] < gcTotal - TMINNODES) {
      int chosen = -1;
      int chosenGroup = 0;
      ELEMTYPEREAL biggestDiff = -1;
      for (int i = 0; i < gcTotal; ++i) {
        if (p.mGroup[i] != -1) continue;
        Rect const& rect = p.mBranches[i].mRect;
        const ELEMTYPEREAL growth0 = RectSphericalVolume(Combine(rect, p.mCover[0])) - p.mVolume[0];
        const ELEMTYPEREAL growth1 = RectSphericalVolume(Combine(rect, p.mCover[1])) - p.mVolume[1];
        const ELEMTYPEREAL diff = growth1 > growth0 ? growth1 - growth0 : growth0 - growth1;
        if (chosen != -1 && !(diff > biggestDiff)) continue;
        chosen = i;
        biggestDiff = diff;
        if (growth0 != growth1) {
          chosenGroup = growth0 < growth1 ? 0 : 1;
        } else if (p.mVolume[0] != p.mVolume[1]) {
          chosenGroup = p.mVolume[0] < p.mVolume[1] ? 0 : 1;
        } else {
          chosenGroup = p.mCount[1] < p.mCount[0] ? 1 : 0;
        }
      }
      Classify(p, chosen, chosenGroup);
    }
    if (p.mCount[0] + p.mCount[1] < gcTotal) {
      const int group = p.mCount[0] >= gcTotal - TMINNODES ? 1 : 0;
      for (int i = 0; i < gcTotal; ++i) {
        if (p.mGroup[i] == -1) Classify(p, i, group);
      }
    }
  }

  // True when the entry was found and removed; nodes left with fewer than TMINNODES
  // branches are taken out of the tree and collected in `underfull`.
  static bool RemoveRec(Rect const& rect, DATATYPE const& data, Node* node, std::vector<Node*>& underfull) {
    if (node->IsLeaf()) {
      for (int i = 0; i < node->mCount; ++i) {
        if (node->mBranch[i].mData == data && Overlap(rect, node->mBranch[i].mRect)) {
          Disconnect(node, i);
          return true;
        }
      }
      return false;
    }
    for (int i = 0; i < node->mCount; ++i) {
      if (!Overlap(rect, node->mBranch[i].mRect)) continue;
      Node* child = node->mBranch[i].mChild;
      if (!RemoveRec(rect, data, child, underfull)) continue;
      if (child->mCount >= TMINNODES) {
        node->mBranch[i].mRect = NodeCover(child);
      } else {
        underfull.push_back(child);
        Disconnect(node, i);
      }
      return true;
    }
    return false;
  }

  // The last branch takes the place of the removed one.
  static void Disconnect(Node* node, int index) {
    node->mBranch[index] = node->mBranch[node->mCount - 1];
    node->mBranch[node->mCount - 1] = Branch();
    --node->mCount;
  }

  static bool SearchRec(Node const* node, Rect const& rect, int& found, Callback_t callback, void* context) {
    for (int i = 0; i < node->mCount; ++i) {
      Branch const& branch = node->mBranch[i];
      if (!Overlap(rect, branch.mRect)) continue;
      if (node->IsLeaf()) {
        ++found;
        if (!callback(branch.mData, context)) return false;
      } else if (!SearchRec(branch.mChild, rect, found, callback, context)) {
        return false;
      }
    }
    return true;
  }

  static void FilterRec(Node const* node, ELEMTYPE d, std::list<DATATYPE>& list) {
    for (int i = 0; i < node->mCount; ++i) {
      Branch const& branch = node->mBranch[i];
      if (node->IsLeaf()) {
        list.push_back(branch.mData);
      } else if (Extent(branch.mRect, 0) <= d || Extent(branch.mRect, 1) <= d) {
        Node const* leaf = branch.mChild;
        while (!leaf->IsLeaf() && leaf->mCount > 0) leaf = leaf->mBranch[0].mChild;
        if (leaf->IsLeaf() && leaf->mCount > 0) {
          list.push_back(leaf->mBranch[0].mData);
        } else {
          std::fputs("WARNING: branch doesn't match parent node.\n", stderr);
        }
      } else {
        FilterRec(branch.mChild, d, list);
      }
    }
  }

  static void GroupRec(Node const* node, ELEMTYPE d, std::list<std::list<DATATYPE>>& groups) {
    if (node->IsLeaf()) return;
    for (int i = 0; i < node->mCount; ++i) {
      Branch const& branch = node->mBranch[i];
      if (Extent(branch.mRect, 0) <= d && Extent(branch.mRect, 1) <= d) {
        groups.emplace_back();
        AddAllLeafData(branch.mChild, groups.back());
      } else {
        GroupRec(branch.mChild, d, groups);
      }
    }
  }

  Node* mRoot;
};

}  // namespace geo
