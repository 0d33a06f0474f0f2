/*
 * Builds the points of a calculated route from the engine's node and goal records and keeps them
 * in an owning list. The constructors read link type, label and place on the link from the map
 * once, so most later questions are answered from stored fields; a routing node also keeps its map
 * reference to look itself up on other links. A global map id is formed by filling one common
 * builder input through the virtual interface and handing it to the engine. The list's adding
 * functions create a point and pass it to a single ownership step.
 */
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
#include "MDB_LinkRouting.h"
#include "MDB_MapIds.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_RoadGraphTypes.h"
#include "MPL_Exception.h"
#include "RTE_Guidance.h"

namespace art {

namespace art_nodes {
constexpr double kMetresPerUnit = 0.009330691929342794;
constexpr unsigned kLabelOptions = 0x86C;
constexpr uint32_t kNone24 = 0xFFFFFF;

// A 24-bit id of the route record, with its "none" widened to 32 bits.
uint32_t Widened(uint32_t id) { return id == kNone24 ? 0xFFFFFFFF : id; }

// Start, end and map-jump turn codes.
bool IsEndOrJump(unsigned turn) { return turn >= 20 && turn <= 23; }

uint32_t Bit(bool on, unsigned bit) { return on ? 1u << bit : 0u; }

// The point at (line, point) of the link, with its position when it is on the link.
mpl::Link_t::Position_t StoredPoint(mpl::Link_t const& link, uint16_t line, uint16_t point) {
  // Both iterators of the result name the same stored point. When the link has no such point they
  // equal end() and the position keeps its default, so callers must test the iterator before using
  // the position.
  mpl::Link_t::iterator const at = link.find(line, point);
  mpl::Link_t::Position_t result{at, at, {}};
  if (at != link.end()) result.position = *at;
  return result;
}

// The builder input every point gives to the global map id.
MDB_bld_tmap_id_input_type TmapInput(AbstNode_t const& node) {
  // Read through the virtual interface, so each kind of point supplies its own values and a kind
  // may add further fields before the id is built.
  MDB_bld_tmap_id_input_type in;
  in.map_id = node.MapId();
  in.val_a = node.LinkId();
  in.val_b = node.SublinkLength();
  in.feat_ref = static_cast<int32_t>(node.NodeId());
  mdb_tmap_id_set_val_c(in, node.AlongLinkDistance());
  in.x[4] = node.Maneuver().Value();
  return in;
}

MDB_tmap_id_type BuildTmapId(AbstNode_t const& node, MDB_bld_tmap_id_input_type const& in) {
  // The low five bits of the manoeuvre are the turn code; higher bits must not affect the choice.
  // A value of 55 (0x37) masks to 23, an end, and gives kind 33.
  uint8_t const kind = IsEndOrJump(node.Maneuver().Value() & 0x1Fu) ? 33 : 31;
  MDB_tmap_id_type id;
  unsigned const code = MDB_bld_tmap_id(kind, &id, &in);
  mpl::MdbAssert(static_cast<int>(code), __FILE__, __LINE__, mpl::MdbSuccessOnly, node.MapId());
  return id;
}
}

uint32_t SublinkUnits(uint32_t metres) {
  // One metre is 107.17 units and becomes 107; 100 metres become 10717. The result fits 32 bits up
  // to about 40,075,016 metres.
  return static_cast<uint32_t>(std::llround(static_cast<double>(metres) / art_nodes::kMetresPerUnit));
}

MDB_tmap_id_type AbstNode_t::TmapId() const {
  return art_nodes::BuildTmapId(*this, art_nodes::TmapInput(*this));
}

// Stores the address of the reference, and clones copy that pointer, so the reference must outlive
// this node and its clones.
Node_t::Node_t(MDB_rte_node_id_type const& record, unsigned linkNumber, mpl::MapReference_t const& reference,
               MDB_rte_nod_wa_type& nodeArea, MDB_rte_node_block_type& block)
    : mRecord(record), mLinkNumber(linkNumber), mReference(&reference) {
  mpl::Map_t const& map = reference.Map();
  MDB_rte_aseg_info_tag_type const seg = map.GetNodeSegpoint(linkNumber, mdb_rte_node_node(record));
  mSegpoint = {seg.link, seg.node, seg.line_ndx, seg.pnt_ndx, seg.dist};
  MDB_rte_node_info_type info;
  // The position is looked up by the node id the segment point just gave, so that query has to
  // come first.
  info.node_id = seg.node;
  unsigned const code = MDB_get_node_info(&nodeArea, &block, &info);
  mpl::MdbAssert(static_cast<int>(code), __FILE__, __LINE__, mpl::MdbSuccessOnly, map.Id());
  mPosition = info.posn;
  MDB_ulnk_hdr_type header;
  header.lnk_ofs = linkNumber;
  map.GetLnkHdr(linkNumber, false, header);
  // Starts, ends and map jumps keep the bare link number. For other nodes TmapLinkId() differs
  // from LinkId(), which still answers the plain link of the segment point.
  if (!art_nodes::IsEndOrJump(record.mnvr & kMdbRteKindMask)) {
    uint32_t const f = record.nl_flags;
    using art_nodes::Bit;
    uint32_t bits = 0;
    // Bit 6 of the flags counts only when bit 7 is set, and it is inverted. With flags 0x180 on
    // link 5, bits 22, 23 and 25 are set and the link number becomes 0x2C00005; with 0x1C0 bit 23
    // stays clear.
    if ((f >> 7) & 1) bits |= Bit(true, 22) | Bit(!((f >> 6) & 1), 23);
    // The link header carries no marker flag of its own in this engine, so bit 24 stays clear.
    bits |= Bit((f >> 8) & 1, 25) | Bit((f >> 19) & 1, 26) | Bit((f >> 9) & 1, 27);
    bits |= Bit((f >> 10) & 1, 28) | Bit((f >> 11) & 1, 29) | Bit((f >> 12) & 1, 30);
    mLinkNumber |= bits;
  }
  bool found = false;
  // The loop stops after the first line, which supplies type and label. A link without lines
  // breaks the precondition checked below, whereas LinkPosition_t accepts one.
  for (MDB_uline_type const& line : map.FindLinkLines(header)) {
    mLinkType = line.ual.type;
    mLabel = map.GetLabelAndId(line, art_nodes::kLabelOptions).first;
    found = true;
    break;
  }
  BASE_ASSERT(found);
}

mpl::Link_t::Position_t Node_t::PointOn(mpl::Link_t const& link) const {
  // Asks the map again with the given link's id instead of using the stored line and point,
  // because those hold just for the link the node was reached over.
  MDB_rte_aseg_info_tag_type const seg = mReference->Map().GetNodeSegpoint(link.Id(), mSegpoint.node);
  return art_nodes::StoredPoint(link, seg.line_ndx, seg.pnt_ndx);
}

MDB_tmap_id_type Node_t::TmapId() const {
  MDB_bld_tmap_id_input_type in = art_nodes::TmapInput(*this);
  in.f[0] = WholeLink();
  in.f[1] = Reverse();
  in.f[2] = ControlledAccess();
  in.f[3] = TollRoad();
  in.f[6] = HasJcv();
  // Two bits, so 0 to 3: flags 0xC00 give 3.
  in.f[8] = static_cast<uint8_t>(LaneInfo());
  return art_nodes::BuildTmapId(*this, in);
}

Goal_t::Goal_t(MDB_rte_goal_type const& goal, unsigned node, bool start, mpl::Map_t const& map,
               glo::TimeSpan_t travel)
    : mAlongLink(goal.lnk_dist),
      mStart(start),
      mLine(goal.line_num),
      mPoint(goal.seg_num),
      mLinkId(goal.lnk),
      mLinkType(goal.line_type),
      mManeuver(start ? 22 : 23),
      mMapId(goal.map_id),
      mPosition(static_cast<geo::Position_t>(goal.posn)),
      mTravel(travel) {
  // NodeId() will answer the goal's other node, while the sublink length is the distance on the
  // side of the given node. A node equal to neither end takes the second branch.
  mFirstNode = goal.node_a == node;
  if (mFirstNode) {
    mNodeId = goal.node_b;
    mSublink = goal.dist_a;
  } else {
    mNodeId = goal.node_a;
    mSublink = goal.dist_b;
    // The goal lies on a segment, and its stored point depends on the side: with seg_num 3 the
    // point is 3 when node_a matched, otherwise 4.
    ++mPoint;
  }
  // ReadLine overwrites the link type as well as the label. The goal record's own type has to win,
  // so it is saved and put back.
  uint16_t const type = mLinkType;
  ReadLine(map, mLine);
  mLinkType = type;
}

Goal_t::Goal_t(MDB_rte_node_id_type const& record, unsigned link, mpl::Map_t const& map, MDB_rte_type const& route)
    : mStart(true),
      mLinkId(link),
      mManeuver(record.mnvr),
      mMapId(record.map_id),
      mFirstNode(true),
      mSublink(record.dist),
      mTravel(static_cast<double>(record.time)) {
  unsigned const turn = record.mnvr & kMdbRteKindMask;
  MDB_rte_jump_type const* entry = nullptr;
  auto const* jumps = reinterpret_cast<MDB_rte_jump_type const*>(route.trans);
  if (turn == 21 || turn == 20) {
    BASE_ASSERT(route.trans_cnt > 0 && jumps != nullptr);
    BASE_ASSERT(gdb::Maneuver_t(record.mnvr).MapJump() == (turn == 21 ? 1u : 2u));
    // Turn 21 uses the first jump entry and turn 20 the second, or the first when the route has a
    // single entry.
    entry = turn == 21 || route.trans_cnt == 1 ? &jumps[0] : &jumps[1];
  }
  if (entry) {
    mPosition = static_cast<geo::Position_t>(entry->jump_posn);
    mPoint = entry->jump_seg_ndx;
    MDB_ulnk_hdr_type header;
    header.lnk_ofs = link;
    map.GetLnkHdr(link, false, header);
    unsigned line = entry->jump_line;
    // The entry's line value is turned into an index among the link's lines, which is what
    // ReadLine and PointOn count by.
    mLine = map.GetLinkLineIndex(header, line);
  } else {
    // Other turns take the record's position and leave line and point at 0, so the label comes
    // from the link's first line.
    mPosition = static_cast<geo::Position_t>(record.posn);
  }
  ReadLine(map, mLine);
}

void Goal_t::ReadLine(mpl::Map_t const& map, uint16_t lineIndex) {
  // Without a link the type and label stay as they are.
  if (mLinkId == 0xFFFFFFFF) return;
  MDB_ulnk_hdr_type header;
  header.lnk_ofs = mLinkId;
  map.GetLnkHdr(mLinkId, false, header);
  uint16_t index = 0;
  bool first = true;
  for (MDB_uline_type const& line : map.FindLinkLines(header)) {
    if (first || index == lineIndex) {
      mLinkType = line.ual.type;
      mLabel = map.GetLabelAndId(line, art_nodes::kLabelOptions).first;
      first = false;
    }
    if (index++ == lineIndex) break;
  }
}

mpl::Link_t::Position_t Goal_t::PointOn(mpl::Link_t const& link) const {
  if (link.Id() != mLinkId) return {link.end(), link.end(), {}};
  return art_nodes::StoredPoint(link, mLine, mPoint);
}

mpl::Link_t::Position_t RawPosition_t::PointOn(mpl::Link_t const& link) const {
  mpl::Link_t::Position_t at{link.end(), link.end(), {}};
  // There is no place on the link to give, but the position is still filled in, so end() iterators
  // here do not mean an empty position.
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
  // The record has a position but no index on the link; the map turns it into the offset, line and
  // point that later calls answer from.
  map.GetLinkPoint(link, record.posn, info);
  mAlongLink = info.ofs;
  mLine = static_cast<uint16_t>(info.line_ndx);
  mPoint = info.pnt_ndx;
}

uint32_t LinkPosition_t::LinkId() const { return art_nodes::Widened(mdb_rte_node_link(mRecord)); }

uint32_t LinkPosition_t::NodeId() const { return art_nodes::Widened(mdb_rte_node_node(mRecord)); }

mpl::Link_t::Position_t LinkPosition_t::PointOn(mpl::Link_t const& link) const {
  if (link.Id() != LinkId()) return {link.end(), link.end(), {}};
  // The position lies between stored points, so the result spans the point found and the one after
  // it. The iterator is not advanced past end().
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

void NodeList_t::AddNode(MDB_rte_node_id_type const& record, unsigned linkNumber,
                         mpl::MapReference_t const& reference, MDB_rte_nod_wa_type& nodeArea,
                         MDB_rte_node_block_type& block) {
  Add(new Node_t(record, linkNumber, reference, nodeArea, block));
}

void NodeList_t::AddGoal(MDB_rte_goal_type const& goal, unsigned node, bool start, mpl::Map_t const& map,
                         glo::TimeSpan_t travel) {
  Add(new Goal_t(goal, node, start, map, travel));
}

void NodeList_t::AddGoal(MDB_rte_node_id_type const& record, unsigned link, mpl::Map_t const& map,
                         MDB_rte_type const& route) {
  Add(new Goal_t(record, link, map, route));
}

void NodeList_t::AddRawPosition(MDB_rte_node_id_type const& record) {
  Add(new RawPosition_t(static_cast<geo::Position_t>(record.posn)));
}

void NodeList_t::AddLinkPosition(MDB_rte_node_id_type const& record, mpl::MapReference_t const& reference) {
  Add(new LinkPosition_t(record, reference));
}

// Owns the point from the moment of the call: if the vector cannot grow, the guard deletes it.
// Callers must therefore not delete it themselves, even after an exception.
void NodeList_t::Add(AbstNode_t* node) {
  std::unique_ptr<AbstNode_t> owned(node);
  mNodes.push_back(owned.get());
  owned.release();
}

// Goes through the checked index, so an empty list is a broken precondition here too.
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
  // Deletion works through the virtual destructor; references handed out earlier are dangling
  // afterwards.
  for (AbstNode_t* node : mNodes) delete node;
  mNodes.clear();
}

void NodeList_t::CopyNodeList(NodeList_t const& other) {
  std::vector<AbstNode_t*> copies;
  // Reserving first means push_back cannot fail between a Clone() and its storing, which would
  // leak that clone.
  copies.reserve(other.mNodes.size());
  try {
    for (AbstNode_t const* node : other.mNodes) copies.push_back(node->Clone());
  } catch (...) {
    for (AbstNode_t* node : copies) delete node;
    throw;
  }
  // The old points go only once all clones exist, so a failure above leaves this list unchanged.
  ClearNodeList();
  mNodes.swap(copies);
}

}  // namespace art
