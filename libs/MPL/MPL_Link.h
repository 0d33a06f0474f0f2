// mpl::Link_t: one road link of one map, read in the direction it is to be travelled, as a
// single run of points over its lines (the shared end point of two lines counted twice),
// walked either way, cut into polylines between positions and searched by line and point
// or by routing node; with the road questions the router asks of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>

#include "GEO_Polyline.h"
#include "MDB_Coordinates.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"

namespace mpl {

class MapReference_t;

class Link_t {
 public:
  enum Direction_t : uint8_t { eAsStored = 0, eReversed = 1 };
  using Lines_t = std::deque<MDB_uline_type>;

  // A point of the link: a line and a point of it. The end is one past the last line.
  class iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = scposn_type;
    using difference_type = std::ptrdiff_t;
    using pointer = scposn_type const*;
    using reference = scposn_type const&;

    iterator() = default;
    iterator(Link_t const* link, std::size_t line, std::size_t point) : mLink(link), mLine(line), mPoint(point) {}

    reference operator*() const;
    pointer operator->() const { return &**this; }
    iterator& operator++();
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    iterator& operator--();
    iterator operator--(int) {
      iterator before = *this;
      --*this;
      return before;
    }
    bool equals(iterator const& other) const;
    bool less_than(iterator const& other) const;
    bool operator==(iterator const& other) const { return equals(other); }
    bool operator!=(iterator const& other) const { return !equals(other); }

    std::size_t Line() const { return mLine; }
    std::size_t Point() const { return mPoint; }

   private:
    bool AtEnd() const;

    Link_t const* mLink = nullptr;
    std::size_t mLine = 0;
    std::size_t mPoint = 0;
  };
  using const_iterator = iterator;
  using reverse_iterator = std::reverse_iterator<iterator>;

  // A place between two consecutive points: their iterators and the exact position.
  struct Position_t {
    iterator first;
    iterator second;
    scposn_type position;
  };

  // Reads the link's header and lines at the resolution (the map's search settings are put
  // back afterwards); the map's errors pass out.
  Link_t(MapReference_t const& reference, unsigned int linkId, unsigned char resolution, Direction_t direction);

  unsigned int Id() const { return mHeader.lnk_ofs; }
  // The first line's road type; a link without lines has none (a broken precondition).
  unsigned short Type() const;
  // Road types 8 and 9, and type 72 with subtype 7 or 8 (of the first line).
  bool IsRamp() const;
  // The header's name label is 0 or all ones.
  bool IsUnnamed() const;
  std::wstring Label() const;

  iterator begin() const { return iterator(this, 0, 0); }
  iterator end() const { return iterator(this, mLines.size(), 0); }
  reverse_iterator rbegin() const { return reverse_iterator(end()); }
  reverse_iterator rend() const { return reverse_iterator(begin()); }
  scposn_type const& front() const { return mLines.front().ual.pnts.front(); }
  scposn_type const& back() const { return mLines.back().ual.pnts.back(); }
  std::size_t max_size() const { return mPointCount; }
  bool empty() const { return mPointCount == 0; }
  Lines_t::const_iterator lines_begin() const { return mLines.begin(); }
  Lines_t::const_iterator lines_end() const { return mLines.end(); }

  // The points from `from` through `to`, backwards when `to` comes before `from`.
  geo::Polyline_t polyline(iterator from, iterator to) const;
  // From one place to another: the two places, with the link's points between them.
  geo::Polyline_t polyline(Position_t const& from, Position_t const& to) const;

  // The point of the line (0 the first in travel order), or end().
  iterator find(unsigned short line, unsigned short point) const;
  // The point where the routing node lies on the link, as the map reports it.
  iterator find(unsigned int node) const;

 private:
  friend class iterator;

  MDB_ulnk_hdr_type mHeader;
  Lines_t mLines;
  std::size_t mPointCount = 0;
  MapReference_t const* mReference;
};

}  // namespace mpl
