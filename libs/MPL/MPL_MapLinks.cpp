// The road links of one opened tile: link headers, the walk over a link's lines, the place
// of a line within its link, and whether the tile can be routed on.
#include <memory>

#include "BASE_Exception.h"
#include "GLO_LookupTables.h"
#include "MDB_LinkLines.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "TDB_ProductDir.h"

namespace mpl_map_links {

// Lines are read with every vertex.
constexpr uint16_t kAllVertices = 257;
// The product whose maps are never routed on.
constexpr unsigned int kUnroutableProduct = 0x00120001;

// Whether the link index lies inside the first link table, or, when that table is empty,
// inside the second.
bool InLinkTables(mdb_net_hdr_type const& net, unsigned int index) {
  if (net.lnk_sz != 0) return net.lnk_mult < 32 && (uint64_t{index} << net.lnk_mult) < net.lnk_sz;
  return net.blk_sz != 0 && net.blk_mult < 32 && (uint64_t{index} << net.blk_mult) < net.blk_sz;
}

}  // namespace mpl_map_links

namespace mpl {

void Map_t::GetLnkHdr(unsigned int index, bool reversed, MDB_ulnk_hdr_type& header) const {
  BASE_ASSERT(isOpen);
  BASE_ASSERT(index != 0xFFFFFFFF);
  BASE_ASSERT(mpl_map_links::InLinkTables(workArea->WorkArea().net, index));
  header.lnk_ofs = index;
  unsigned const status =
      MDB_get_lnk_hdr(&workArea->WorkArea(), &header, reversed ? 1 : 0, nullptr, mpl_map_links::kAllVertices);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
}

Map_t::LinkLineItems_t Map_t::FindLinkLines(MDB_ulnk_hdr_type const& header) const {
  auto* self = const_cast<Map_t*>(this);
  return LinkLineItems_t(header, self, &Map_t::GetFirstLinkLine, &Map_t::GetNextLinkLine);
}

MDB_uline_type* Map_t::GetFirstLinkLine(MDB_ulnk_hdr_type& state, MDB_ulnk_hdr_type const& header) {
  state = header;
  auto line = std::make_unique<MDB_uline_type>();
  unsigned const status =
      MDB_get_lnk_1st_line(&workArea->WorkArea(), &state, line.get(), mpl_map_links::kAllVertices);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
  return status == 0 ? line.release() : nullptr;
}

void Map_t::GetNextLinkLine(MDB_uline_type*& item, MDB_ulnk_hdr_type& state) {
  unsigned const status = MDB_get_lnk_next_line(&workArea->WorkArea(), &state, item, mpl_map_links::kAllVertices);
  if (status == 0) return;
  delete item;
  item = nullptr;
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
}

uint16_t Map_t::GetLinkLineIndex(MDB_ulnk_hdr_type& header, unsigned int& line) const {
  uint32_t index = 0;
  unsigned const status = MDB_line_2_lnk_feat_ndx(&workArea->WorkArea(), &header, line, &index);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
  if (index >= 0x10000) throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"");
  return static_cast<uint16_t>(index);
}

bool Map_t::IsRouteable() const {
  if (productId == mpl_map_links::kUnroutableProduct && tdb::ProductDir().Products().count(productId) != 0) {
    return false;
  }
  BASE_ASSERT(isOpen);
  return workArea->WorkArea().nod.file != nullptr;
}

}  // namespace mpl
