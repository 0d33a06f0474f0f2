#include "ART_Nodes.h"

#include <cmath>
#include <memory>

#include "BASE_Exception.h"
#include "MDB_NetLinks.h"
#include "MDB_RouteRecord.h"
#include "MDB_Sublinks.h"
#include "MPL_Map.h"
#include "MPL_MapReference.h"
#include "GLO_LookupTables.h"

namespace art {

namespace art_nodes {
constexpr double kMetresPerUnit = 0.009330691929342794;
constexpr unsigned kLabelOptions = 0x86C;
constexpr uint32_t kNone24 = 0xFFFFFF;

// A 24-bit id of the route record, with its "none" widened to 32 bits.
uint32_t Widened(uint32_t id) { return id == kNone24 ? 0xFFFFFFFF : id; }
}

uint32_t SublinkUnits(uint32_t metres) {
  return static_cast<uint32_t>(std::llround(static_cast<double>(metres) / art_nodes::kMetresPerUnit));
}

mpl::Link_t::Position_t RawPosition_t::PointOn(mpl::Link_t const& link) const {
  mpl::Link_t::Position_t at{link.end(), link.end(), {}};
  at.position.cvt(mPosition);
  return at;
}

LinkPosition_t::LinkPosition_t(MDB_rte_node_id_type const& record, mpl::MapReference_t const& reference)
    : mRecord(record) {
  mpl::Map_t const& map = reference.Map();
  uint32_t const link = mdb_rte_node_link(record);
  MDB_ulnk_hdr_type header;
  header.lnk_ofs = link;
  map.GetLnkHdr(link, false, header);
  for (MDB_uline_type const& line : map.FindLinkLines(header)) {
    mLinkType = line.ual.type;
    mLabel = map.GetLabelAndId(line, art_nodes::kLabelOptions).first;
    break;
  }
  mdb_link_pnt_info_tag_type info;
  map.GetLinkPoint(link, record.posn, info);
  mAlongLink = info.ofs;
  mLine = static_cast<uint16_t>(info.line_ndx);
  mPoint = info.pnt_ndx;
}

uint32_t LinkPosition_t::LinkId() const { return art_nodes::Widened(mdb_rte_node_link(mRecord)); }

uint32_t LinkPosition_t::NodeId() const { return art_nodes::Widened(mdb_rte_node_node(mRecord)); }

mpl::Link_t::Position_t LinkPosition_t::PointOn(mpl::Link_t const& link) const {
  if (link.Id() != LinkId()) return {link.end(), link.end(), {}};
  mpl::Link_t::iterator const at(&link, mLine, mPoint);
  mpl::Link_t::iterator after = at;
  if (after != link.end()) ++after;
  return {at, after, mRecord.posn};
}

geo::Position_t LinkPosition_t::Position() const { return static_cast<geo::Position_t>(mRecord.posn); }

uint32_t LinkPosition_t::MapId() const { return mRecord.map_id; }

gdb::Maneuver_t LinkPosition_t::Maneuver() const { return gdb::Maneuver_t(mRecord.mnvr); }

uint32_t LinkPosition_t::SublinkLength() const { return SublinkUnits(mRecord.dist); }

glo::TimeSpan_t LinkPosition_t::TravelTime() const { return glo::TimeSpan_t(static_cast<double>(mRecord.time)); }

NodeList_t& NodeList_t::operator=(NodeList_t const& other) {
  if (this != &other) CopyNodeList(other);
  return *this;
}

void NodeList_t::AddRawPosition(MDB_rte_node_id_type const& record) {
  Add(new RawPosition_t(static_cast<geo::Position_t>(record.posn)));
}

void NodeList_t::AddLinkPosition(MDB_rte_node_id_type const& record, mpl::MapReference_t const& reference) {
  Add(new LinkPosition_t(record, reference));
}

void NodeList_t::Add(AbstNode_t* node) {
  std::unique_ptr<AbstNode_t> owned(node);
  mNodes.push_back(owned.get());
  owned.release();
}

AbstNode_t& NodeList_t::FrontNode() { return (*this)[0]; }
AbstNode_t const& NodeList_t::FrontNode() const { return (*this)[0]; }
AbstNode_t const& NodeList_t::BackNode() const {
  BASE_ASSERT(!mNodes.empty());
  return *mNodes.back();
}

AbstNode_t& NodeList_t::operator[](std::size_t index) {
  BASE_ASSERT(index < mNodes.size());
  return *mNodes[index];
}

AbstNode_t const& NodeList_t::operator[](std::size_t index) const {
  BASE_ASSERT(index < mNodes.size());
  return *mNodes[index];
}

void NodeList_t::ClearNodeList() {
  for (AbstNode_t* node : mNodes) delete node;
  mNodes.clear();
}

void NodeList_t::CopyNodeList(NodeList_t const& other) {
  std::vector<AbstNode_t*> copies;
  copies.reserve(other.mNodes.size());
  try {
    for (AbstNode_t const* node : other.mNodes) copies.push_back(node->Clone());
  } catch (...) {
    for (AbstNode_t* node : copies) delete node;
    throw;
  }
  ClearNodeList();
  mNodes.swap(copies);
}

}  // namespace art
