// Opening and closing one map tile: its sub-files (".TRE", ".RGN", ".LBL" and the optional
// ".NET", ".NOD", ".DEM"), loose in the maps database or packed into one ".TMP" container,
// their headers checked and the values every later read needs copied into the work area.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// Opens one sub-file into the slot; header_position receives where its header starts in
// the opened file (0 for a loose sub-file).
unsigned mdb_open_db_file(mdb_file_type* slot, char const* base_name, char const* extension,
                          MDB_user_hndl_type_struct* host, int32_t* header_position);
// 0, or the status of the step that failed (the work area is then closed).
unsigned MDB_open(MDB_work_area_tag_type* area, char const* base_name, char const* srt_name,
                  MDB_user_hndl_type_struct* host);
// Closes every file of the tile and frees the readers' buffers; the status of closing the
// TRE file.
unsigned MDB_close(MDB_work_area_tag_type* area);
unsigned MDB_open_nod_file(MDB_nod_wa_type* nod, char const* base_name, MDB_user_hndl_type_struct* host,
                           uint32_t* class_table, uint8_t class_count);
// Reads the elevation header at map opening: 0, 1 for a broken header, 3 when the tile has
// no usable elevation data.
unsigned mdb_dem_read_header(MDB_work_area_tag_type* area, uint8_t first_layer_only);

// Byte-order hooks of the headers: map files are little-endian, as is this host.
void mdb_ltoh_mdb_pckd_tre_hdr_type(void* data, void* ctx);
void ltoh_mdb_pckd_rgn_hdr_type(void* data, void* ctx);
void ltoh_hdr_type(void* data, void* ctx);
void ltoh_lbl_type(void* data, void* ctx);
void ltoh_tbl_info_type(void* data, void* ctx);
void ltoh_mdb_pckd_net_hdr_type(void* data, void* ctx);
void ltoh_mdb_pckd_nod_hdr_type(void* data, void* ctx);
