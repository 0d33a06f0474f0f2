// The extra data some restriction records of a routing graph point at: lane connections
// (lane restrictions and lane records), lane markings and the transport information of a
// transport restriction (the limit of a vehicle dimension or weight and where the
// restricted stretch ends). Read with the graph file's bit buffer.
#pragma once

#include <cstdint>

#include "MDB_FileBuffers.h"
#include "MDB_Restrictions.h"

// One lane connection; lanes count from 1.
struct MDB_rte_lane_con_type {
  uint8_t from_lane = 0;
  uint8_t to_lane = 0;
};

// Where a lane connection read stands.
struct MDB_rte_lane_con_reader_type {
  mdb_fbitbuf_tag_type fb;
  uint8_t lanes_read = 0;
  uint8_t lane_cnt = 0;
  uint8_t kind = 0;      // 1: 4 bits a connection, 2: 10 bits
  uint8_t has_data = 0;  // 0: lane j connects to lane j
  MDB_rte_restriction_type const* restr = nullptr;
};

// The transport information of a transport restriction.
struct MDB_rte_transport_type {
  uint32_t trans_value = 0;
  scposn_type trans_end{};
  uint8_t trans_type = 0;
  uint8_t trans_subtype = 0;
  uint8_t trans_metric = 0;  // 0: imperial units
};

// 0 all lanes delivered, 2 more lanes remain, 3 the record has no lane connections, or a
// read error; *cnt the connections delivered.
unsigned MDB_get_lane_cons_from_restriction(MDB_nod_wa_type* nod, MDB_rte_restriction_type const* restr,
                                            MDB_rte_lane_con_type* out, uint32_t max, uint32_t* cnt);
unsigned mdb_init_lane_con_read(MDB_nod_wa_type* nod, MDB_rte_restriction_type const* restr,
                                MDB_rte_lane_con_reader_type* reader);
unsigned mdb_get_lane_cons(MDB_rte_lane_con_reader_type* reader, MDB_rte_lane_con_type* out, uint32_t max,
                           uint32_t* cnt);

// The n marking bytes of a marking record, in travel order: 0, 1 the record has no
// marking data, 2 n is not the record's count, or a read error.
unsigned MDB_get_lane_markings_from_restriction(MDB_nod_wa_type* nod, MDB_rte_restriction_type const* restr,
                                                uint8_t* out, uint32_t n);

// 0, 3 not a transport restriction or no transport information, or a read error. The
// second form also gives the file offset of the first byte after the data read (also after
// an error).
unsigned MDB_rte_get_transport_info(mdb_file_type file, MDB_rte_restriction_type const* restr,
                                    MDB_rte_transport_type* out);
unsigned mdb_rte_get_transport_info_with_end_location(mdb_file_type file, MDB_rte_restriction_type const* restr,
                                                      MDB_rte_transport_type* out, uint32_t* end_ofst);
