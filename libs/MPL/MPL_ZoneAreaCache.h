// The time-zone lookup's per-thread cache of zone areas: exactly four area records, the most
// recently used first, so that consecutive lookups along one activity, which stay in one
// zone, are answered by a point-in-polygon test on data already in memory. The record type
// is the engine's area record; a record marked empty holds no area.
#pragma once

#include <cstddef>
#include <iterator>
#include <list>

namespace mpl {

template <class Record>
class ZoneAreaCache_t {
 public:
  static constexpr std::size_t kSize = 4;

  explicit ZoneAreaCache_t(Record const& empty) : mRecords(kSize, empty) {}

  // The cache pass: asks answer(record) of every record that is not empty, from the most
  // recently used; the first that answers true moves to the front (unless it is there) and
  // is returned. Null when none answers.
  template <class IsEmpty, class Answer>
  Record const* Find(IsEmpty isEmpty, Answer answer) {
    for (auto it = mRecords.begin(); it != mRecords.end(); ++it) {
      if (isEmpty(*it) || !answer(*it)) continue;
      if (it != mRecords.begin()) mRecords.splice(mRecords.begin(), mRecords, it);
      return &mRecords.front();
    }
    return nullptr;
  }

  // The map pass: the least recently used record serves as the engine's area buffer; it
  // stays in its place (last) when no area answered and moves to the front when one did, so
  // that the cache always holds four records and a miss neither allocates nor frees.
  Record& LeastRecent() { return mRecords.back(); }
  void PromoteLeastRecent() { mRecords.splice(mRecords.begin(), mRecords, std::prev(mRecords.end())); }

  std::list<Record> const& Records() const { return mRecords; }

 private:
  std::list<Record> mRecords;
};

}  // namespace mpl
