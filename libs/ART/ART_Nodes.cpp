#include "ART_Nodes.h"

#include <cmath>
#include <memory>

#include "BASE_Exception.h"
#include "MDB_RouteRecord.h"

namespace art {

namespace art_nodes {
constexpr double kMetresPerUnit = 0.009330691929342794;
}

uint32_t SublinkUnits(uint32_t metres) {
  return static_cast<uint32_t>(std::llround(static_cast<double>(metres) / art_nodes::kMetresPerUnit));
}

mpl::Link_t::Position_t RawPosition_t::PointOn(mpl::Link_t const& link) const {
  mpl::Link_t::Position_t at{link.end(), link.end(), {}};
  at.position.cvt(mPosition);
  return at;
}

NodeList_t& NodeList_t::operator=(NodeList_t const& other) {
  if (this != &other) CopyNodeList(other);
  return *this;
}

void NodeList_t::AddRawPosition(MDB_rte_node_id_type const& record) {
  Add(new RawPosition_t(static_cast<geo::Position_t>(record.posn)));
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
