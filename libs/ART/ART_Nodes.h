// The points of a calculated route: one interface whatever kind of point they stand for,
// and the list that owns them in route order. The kinds here: a bare position without map
// data (art::RawPosition_t); routing nodes, goals and link positions read their map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GDB_Maneuver.h"
#include "MDB_RouteRecord.h"
#include "GEO_Position.h"
#include "GLO_Time.h"
#include "MPL_Link.h"
#include "MDB_TmapId.h"

struct MDB_rte_goal_type;
struct MDB_rte_nod_wa_type;
struct MDB_rte_node_block_type;
struct MDB_rte_type;

namespace mpl {
class Map_t;
class MapReference_t;
}

namespace art {

// A route record's sublink length in metres as route units: divided by the metres of one
// unit at the equator, rounded half away from zero.
uint32_t SublinkUnits(uint32_t metres);

class AbstNode_t {
 public:
  virtual ~AbstNode_t() = default;
  virtual AbstNode_t* Clone() const = 0;
  virtual std::wstring Label() const = 0;
  virtual uint32_t LinkId() const = 0;  // 0xFFFFFFFF when none
  virtual uint32_t TmapLinkId() const = 0;
  virtual uint16_t LinkType() const = 0;  // 0xFFFF when none
  virtual uint32_t NodeId() const = 0;    // 0xFFFFFFFF when none
  virtual mpl::Link_t::Position_t PointOn(mpl::Link_t const& link) const = 0;
  virtual geo::Position_t Position() const = 0;
  virtual uint32_t MapId() const = 0;  // 0 when none
  virtual gdb::Maneuver_t Maneuver() const = 0;
  virtual uint32_t SublinkLength() const = 0;
  virtual uint32_t AlongLinkDistance() const = 0;
  virtual glo::TimeSpan_t TravelTime() const = 0;
  // The point's global map id: kind 33 at the start, end and map jumps, else 31. An engine
  // failure raises the map library's error.
  virtual MDB_tmap_id_type TmapId() const;

  // The direction text, written when the route's directions are built.
  std::wstring const& DirectionText() const { return mDirectionText; }
  void DirectionText(std::wstring const& text) { mDirectionText = text; }

 protected:
  AbstNode_t() = default;
  AbstNode_t(AbstNode_t const&) = default;
  AbstNode_t& operator=(AbstNode_t const&) = default;

 private:
  std::wstring mDirectionText;
};

// A position with no map, link or node: arrival manoeuvre (turn code 23), map id 0.
class RawPosition_t : public AbstNode_t {
 public:
  explicit RawPosition_t(geo::Position_t const& position) : mPosition(position) {}
  AbstNode_t* Clone() const override { return new RawPosition_t(*this); }
  std::wstring Label() const override { return std::wstring(); }
  uint32_t LinkId() const override { return 0xFFFFFFFF; }
  uint32_t TmapLinkId() const override { return 0xFFFFFFFF; }
  uint16_t LinkType() const override { return 0xFFFF; }
  uint32_t NodeId() const override { return 0xFFFFFFFF; }
  mpl::Link_t::Position_t PointOn(mpl::Link_t const& link) const override;
  geo::Position_t Position() const override { return mPosition; }
  uint32_t MapId() const override { return 0; }
  gdb::Maneuver_t Maneuver() const override { return gdb::Maneuver_t(23); }
  uint32_t SublinkLength() const override { return 0; }
  uint32_t AlongLinkDistance() const override { return 0; }
  glo::TimeSpan_t TravelTime() const override { return glo::TimeSpan_t(0.0); }

 private:
  geo::Position_t mPosition;
};

// A point along a link that is not a routing node: the route record with a link but no node.
// Its link type and label come from the link's first line (type 0 and no label when the link
// has none); where it lies on the link is asked of the map.
class LinkPosition_t : public AbstNode_t {
 public:
  LinkPosition_t(MDB_rte_node_id_type const& record, mpl::MapReference_t const& reference);
  AbstNode_t* Clone() const override { return new LinkPosition_t(*this); }
  std::wstring Label() const override { return mLabel; }
  uint32_t LinkId() const override;  // the record's, 0xFFFFFFFF for none
  uint32_t TmapLinkId() const override { return LinkId(); }
  uint16_t LinkType() const override { return mLinkType; }
  uint32_t NodeId() const override;  // the record's, 0xFFFFFFFF for none
  mpl::Link_t::Position_t PointOn(mpl::Link_t const& link) const override;
  geo::Position_t Position() const override;
  uint32_t MapId() const override;
  gdb::Maneuver_t Maneuver() const override;
  uint32_t SublinkLength() const override;
  uint32_t AlongLinkDistance() const override { return mAlongLink; }
  glo::TimeSpan_t TravelTime() const override;

 private:
  MDB_rte_node_id_type mRecord;
  uint16_t mLinkType = 0;
  std::wstring mLabel;
  uint32_t mAlongLink = 0;
  uint16_t mLine = 0;
  uint16_t mPoint = 0;
};

// A routing node reached over a known link: the route record, the link number with the
// record's attribute bits (what TmapLinkId answers), and where the node lies on the link.
class Node_t : public AbstNode_t {
 public:
  Node_t(MDB_rte_node_id_type const& record, unsigned linkNumber, mpl::MapReference_t const& reference,
         MDB_rte_nod_wa_type& nodeArea, MDB_rte_node_block_type& block);
  AbstNode_t* Clone() const override { return new Node_t(*this); }
  std::wstring Label() const override { return mLabel; }
  uint32_t LinkId() const override { return mSegpoint.link; }
  uint32_t TmapLinkId() const override { return mLinkNumber; }
  uint16_t LinkType() const override { return mLinkType; }
  uint32_t NodeId() const override { return mSegpoint.node; }
  mpl::Link_t::Position_t PointOn(mpl::Link_t const& link) const override;
  geo::Position_t Position() const override { return static_cast<geo::Position_t>(mPosition); }
  uint32_t MapId() const override { return mRecord.map_id; }
  gdb::Maneuver_t Maneuver() const override { return gdb::Maneuver_t(mRecord.mnvr); }
  uint32_t SublinkLength() const override { return SublinkUnits(mRecord.dist); }
  uint32_t AlongLinkDistance() const override { return mSegpoint.dist; }
  glo::TimeSpan_t TravelTime() const override { return glo::TimeSpan_t(static_cast<double>(mRecord.time)); }
  MDB_tmap_id_type TmapId() const override;

  bool WholeLink() const { return (mRecord.nl_flags >> 7) & 1; }
  bool Reverse() const { return (mRecord.nl_flags >> 13) & 1; }
  bool ControlledAccess() const { return (mRecord.nl_flags >> 8) & 1; }
  bool TollRoad() const { return (mRecord.nl_flags >> 9) & 1; }
  bool HasJcv() const { return (mRecord.nl_flags >> 12) & 1; }
  unsigned LaneInfo() const { return (mRecord.nl_flags >> 10) & 3; }
  bool InProcess() const { return false; }
  bool HasAdvancedLaneGuidance() const { return false; }
  mpl::MapReference_t const& Reference() const { return *mReference; }

 private:
  struct Segpoint_t {
    uint32_t link = 0xFFFFFFFF;
    uint32_t node = 0xFFFFFFFF;
    uint16_t line = 0;
    uint16_t point = 0;
    uint32_t dist = 0;
  };
  MDB_rte_node_id_type mRecord;
  uint32_t mLinkNumber = 0;
  scposn_type mPosition{};
  mpl::MapReference_t const* mReference;
  uint16_t mLinkType = 0;
  std::wstring mLabel;
  Segpoint_t mSegpoint;
};

// The start or end goal of a search, or the point where the route jumps from one map to
// another.
class Goal_t : public AbstNode_t {
 public:
  // From a goal record: `node` is the node the route leaves (start) or reaches (end) it by.
  Goal_t(MDB_rte_goal_type const& goal, unsigned node, bool start, mpl::Map_t const& map, glo::TimeSpan_t travel);
  // A map jump from a route record on link `link`; turn codes 21 and 20 take the route's
  // map-jump entries (a route without the entry required is a broken precondition).
  Goal_t(MDB_rte_node_id_type const& record, unsigned link, mpl::Map_t const& map, MDB_rte_type const& route);
  AbstNode_t* Clone() const override { return new Goal_t(*this); }
  std::wstring Label() const override { return mLabel; }
  uint32_t LinkId() const override { return mLinkId; }
  uint32_t TmapLinkId() const override { return mLinkId; }
  uint16_t LinkType() const override { return mLinkType; }
  uint32_t NodeId() const override { return mNodeId; }
  mpl::Link_t::Position_t PointOn(mpl::Link_t const& link) const override;
  geo::Position_t Position() const override { return mPosition; }
  uint32_t MapId() const override { return mMapId; }
  gdb::Maneuver_t Maneuver() const override { return gdb::Maneuver_t(mManeuver); }
  uint32_t SublinkLength() const override { return mSublink; }
  uint32_t AlongLinkDistance() const override { return mAlongLink; }
  glo::TimeSpan_t TravelTime() const override { return mTravel; }
  bool IsStart() const { return mStart; }
  bool FirstNode() const { return mFirstNode; }

 private:
  // The link type and label of the link's line at `lineIndex` (the first when beyond).
  void ReadLine(mpl::Map_t const& map, uint16_t lineIndex);

  uint32_t mAlongLink = 0;
  bool mStart = false;
  std::wstring mLabel;
  uint16_t mLine = 0;
  uint16_t mPoint = 0;
  uint32_t mLinkId = 0xFFFFFFFF;
  uint16_t mLinkType = 0;
  uint8_t mManeuver = 0;
  uint32_t mMapId = 0;
  bool mFirstNode = false;
  uint32_t mNodeId = 0xFFFFFFFF;
  geo::Position_t mPosition;
  uint32_t mSublink = 0;
  glo::TimeSpan_t mTravel;
};

// Owns its points in route order; a copy clones every point.
class NodeList_t {
 public:
  NodeList_t() = default;
  NodeList_t(NodeList_t const& other) { CopyNodeList(other); }
  NodeList_t& operator=(NodeList_t const& other);
  ~NodeList_t() { ClearNodeList(); }

  void AddNode(MDB_rte_node_id_type const& record, unsigned linkNumber, mpl::MapReference_t const& reference,
               MDB_rte_nod_wa_type& nodeArea, MDB_rte_node_block_type& block);
  void AddGoal(MDB_rte_goal_type const& goal, unsigned node, bool start, mpl::Map_t const& map,
               glo::TimeSpan_t travel);
  void AddGoal(MDB_rte_node_id_type const& record, unsigned link, mpl::Map_t const& map, MDB_rte_type const& route);
  void AddRawPosition(MDB_rte_node_id_type const& record);
  void AddLinkPosition(MDB_rte_node_id_type const& record, mpl::MapReference_t const& reference);
  // Takes ownership of a point made elsewhere.
  void Add(AbstNode_t* node);

  AbstNode_t* const* begin() const { return mNodes.data(); }
  AbstNode_t* const* end() const { return mNodes.data() + mNodes.size(); }
  std::size_t Size() const { return mNodes.size(); }
  bool Empty() const { return mNodes.empty(); }
  AbstNode_t& FrontNode();
  AbstNode_t const& FrontNode() const;
  AbstNode_t const& BackNode() const;
  // An index at or beyond the size is a broken precondition.
  AbstNode_t& operator[](std::size_t index);
  AbstNode_t const& operator[](std::size_t index) const;
  void ClearNodeList();
  // Replaces the points by clones of the other list's.
  void CopyNodeList(NodeList_t const& other);

 private:
  std::vector<AbstNode_t*> mNodes;
};

}  // namespace art
