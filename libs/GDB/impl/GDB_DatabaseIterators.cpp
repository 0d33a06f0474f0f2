// The iterator handles of the database's keyed tables.
#include "GDB_DatabaseTables.h"

namespace gdb {

// Gives each handle its own heap-allocated Impl holding a table position, so copies move
// independently and the destructor frees what the handle owns. A handle may also be empty, with a
// null Impl: copying, assigning and comparing allow that, while dereferencing and stepping need a
// filled one.
template <class Key, class Item, class Impl>
DatabaseIterator_t<Key, Item, Impl>::DatabaseIterator_t(DatabaseIterator_t const& other)
    : mImpl(other.mImpl ? new Impl(other.mImpl->Position()) : nullptr) {}

template <class Key, class Item, class Impl>
DatabaseIterator_t<Key, Item, Impl>& DatabaseIterator_t<Key, Item, Impl>::operator=(DatabaseIterator_t const& other) {
  if (this == &other) return *this;
  // The copy is made before the old Impl is deleted, so a failing allocation leaves this handle as
  // it was.
  Impl* copy = other.mImpl ? new Impl(other.mImpl->Position()) : nullptr;
  delete mImpl;
  mImpl = copy;
  return *this;
}

template <class Key, class Item, class Impl>
DatabaseIterator_t<Key, Item, Impl>::~DatabaseIterator_t() {
  delete mImpl;
}

template <class Key, class Item, class Impl>
typename DatabaseIterator_t<Key, Item, Impl>::Pair_t const& DatabaseIterator_t<Key, Item, Impl>::operator*() const {
  return mImpl->Pair();
}

template <class Key, class Item, class Impl>
DatabaseIterator_t<Key, Item, Impl>& DatabaseIterator_t<Key, Item, Impl>::operator++() {
  mImpl->Position(std::next(mImpl->Position()));
  return *this;
}

template <class Key, class Item, class Impl>
DatabaseIterator_t<Key, Item, Impl>& DatabaseIterator_t<Key, Item, Impl>::operator--() {
  mImpl->Position(std::prev(mImpl->Position()));
  return *this;
}

template <class Key, class Item, class Impl>
bool DatabaseIterator_t<Key, Item, Impl>::Equals(DatabaseIterator_t const& other) const {
  // Two empty handles are equal; an empty and a filled one differ.
  if (mImpl == nullptr || other.mImpl == nullptr) return mImpl == other.mImpl;
  return mImpl->Position() == other.mImpl->Position();
}

// The member definitions live in this source file, so each table's iterator needs its explicit
// instantiation here to link elsewhere.
template class DatabaseIterator_t<WaypointId_t, Waypoint_t, WptIteratorImpl_t>;
template class DatabaseIterator_t<RouteId_t, Route_t, RteIteratorImpl_t>;
template class DatabaseIterator_t<TrackId_t, Track_t, TrkIteratorImpl_t>;
template class DatabaseIterator_t<KmlOverlayDataId_t, KmlOverlayData_t, KovlIteratorImpl_t>;
template class DatabaseIterator_t<JnxOverlayDataId_t, JnxOverlayData_t, JovlIteratorImpl_t>;

}  // namespace gdb
