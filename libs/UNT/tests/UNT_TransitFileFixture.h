// A transit data file written into a temporary folder and opened through the host port, for
// the transit tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "BASE_Utf.h"
#include "GLO_SmartPtr.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_TransitFile.h"
#include "MPL_HostPort.h"
#include "MDB_RoadGraph.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadGraph.h"
#include "TLX_TestFolder.h"
#include "TLX_TransitFile.h"

namespace unt_transit_fixture {

class TransitFolder_t : public tlx::test::TempFolder_t {
 public:
  TransitFolder_t() : tlx::test::TempFolder_t("unt_transit_"), mHost(new MDB_user_hndl_type_struct) {
    mHost->folder = base::string::FromUtf8(Path().string() + "/");
  }
  ~TransitFolder_t() {
    MDB_close_multimodal_wa(&wa);
    if (mRaw != nullptr) mdb_fclose(&mRaw);
  }
  TransitFolder_t(TransitFolder_t const&) = delete;
  TransitFolder_t& operator=(TransitFolder_t const&) = delete;

  // Writes the bytes as a new file and opens it into wa (closing the one before).
  unsigned Open(tlx::mapbuild::transit::Bytes const& bytes) {
    MDB_close_multimodal_wa(&wa);
    std::string const name = std::string("T").append(std::to_string(mCount++)).append(".MMR");
    MakeFile(name, tlx::test::Bytes(bytes.begin(), bytes.end()));
    mLast = name;
    return OpenInto(&wa);
  }
  // Opens the file written last once more into another work area (its owner closes it).
  unsigned OpenInto(_MDB_multi_nod_wa_type* other) {
    if (unsigned const s = standard_fopen(mHost.Get(), &other->file, mLast.c_str())) return s;
    return MDB_open_multimodal_wa(other);
  }
  unsigned Open(tlx::mapbuild::transit::File_t const& file, tlx::mapbuild::transit::Layout_t* layout = nullptr) {
    return Open(tlx::mapbuild::transit::Build(file, layout));
  }
  // An open file handle of the bytes, for the readers that take a file.
  mdb_file_type Raw(tlx::mapbuild::transit::Bytes const& bytes) {
    std::string const name = "R" + std::to_string(mCount++) + ".MMR";
    MakeFile(name, tlx::test::Bytes(bytes.begin(), bytes.end()));
    if (mRaw != nullptr) mdb_fclose(&mRaw);
    standard_fopen(mHost.Get(), &mRaw, name.c_str());
    return mRaw;
  }

  _MDB_multi_nod_wa_type wa;

 private:
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  mdb_file_type mRaw = nullptr;
  int mCount = 0;
  std::string mLast;
};

// Writes the road graph as the ".NOD" sub-file of a tile in the folder and opens it into the
// node work area (whose files the caller closes); the written node ids go to *ids.
inline unsigned OpenRoadGraph(tlx::mapbuild::road::Graph_t const& graph, tlx::mapbuild::TileFolder_t& folder,
                              MDB_rte_nod_wa_type* nod, uint32_t map_id, std::vector<uint32_t>* ids) {
  namespace mb = tlx::mapbuild;
  mb::road::Written_t const w = mb::road::BuildNod(graph);
  *ids = w.nodeIds;
  mb::Tile_t tile;
  tile.name = "ROADS";
  tile.nodHeaderLength = 127;
  mb::Built_t built = mb::Build(tile);
  built.Truncate(".NOD", 0);
  built.Patch(".NOD", 0, w.nod);
  *nod = MDB_rte_nod_wa_type{};
  nod->map_id = map_id;
  folder.Place(built);
  return MDB_open_nod_file(&nod->nod, built.Name().c_str(), folder.Host(), nullptr, 0);
}

// The adjacency of the node with id `from` that leads to the node with id `to` (a test
// failure and an empty record when there is none).
inline MDB_adj_node_info_type AdjacencyTo(MDB_rte_nod_wa_type* nod, uint32_t from, uint32_t to) {
  MDB_rte_node_block_type b;
  MDB_rte_node_info_type n;
  n.node_id = from;
  EXPECT_EQ(MDB_get_node_info(nod, &b, &n), MDB_OK);
  MDB_adj_node_info_type out[8];
  uint8_t count = 0;
  MDB_rte_get_node_adj_list(nod, nullptr, nullptr, &n, &b, out, 8, &count, nullptr, nullptr);
  for (uint8_t k = 0; k < count; ++k) {
    if (out[k].adj_node == to) return out[k];
  }
  ADD_FAILURE() << "no adjacency " << from << " -> " << to;
  return MDB_adj_node_info_type{};
}

}  // namespace unt_transit_fixture
