// The host port: the functions through which the engine opens, reads and seeks files. The
// map-product layer implements them (MPL_HostPort.cpp) over its maps databases.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// 1 when the handle is set, else 0.
unsigned MDB_fopen_chk(mdb_file_type file);
// Opens base name plus extension from the host's maps database into an empty slot: 0, or 1
// (slot already set, no such file, not readable; the slot is then unchanged).
unsigned mdb_fopen(MDB_user_hndl_type_struct* host, mdb_file_type* slot, char const* name);
// Opens a file that lies beside the maps (the host's folder plus the name).
unsigned standard_fopen(MDB_user_hndl_type_struct* host, mdb_file_type* slot, char const* name);
// Closes the file and empties the slot: 0, or 1 for an empty slot.
unsigned mdb_fclose(mdb_file_type* slot);
// A count that changes whenever the host port opens or closes a file: readers that keep what
// they decoded by file handle drop it when the count moved (a handle may then stand for
// another file).
uint32_t mdb_file_generation();
// What the host knows of the bytes behind an open file, for readers that keep what they
// decoded across a close and a reopening of the same file. Two opens of one unchanged file
// compare equal: a file of a maps folder (a loose sub-file or the container of a tile's
// sub-files) by its file system object (device and inode), its size and its modification and
// change times, taken before and after the open, once its last change lies two seconds
// back (the file system's times are coarse: a file changed twice within one tick could show
// the same times). Where the host cannot vouch for the bytes (a file inside a disk image,
// one changed too recently, or one whose object changed while it was being opened) the
// identity is the open's serial alone, which no other open shares. A handle the host port
// did not open is named by its address and the open-and-close count, so that it matches only
// until the count moves (the rule the readers kept before).
struct mdb_file_identity_type {
  enum : uint8_t { kNone = 0, kBytes = 1, kOpen = 2, kHandle = 3 };
  uint8_t kind = kNone;
  uint32_t generation = 0;  // kHandle
  uint64_t serial = 0;      // kOpen: the open's serial; kHandle: the handle's address
  uint64_t device = 0, inode = 0, size = 0;
  int64_t mtime_ns = 0, ctime_ns = 0;
  bool operator==(mdb_file_identity_type const&) const = default;
};
mdb_file_identity_type mdb_file_identity(mdb_file_type file);
// The serial the host port gave the open behind the handle (counted from 1 over the
// process's life, so that a handle reused by a later open never shows an earlier serial);
// 0 for no handle or one the host port did not open.
uint64_t mdb_file_serial(mdb_file_type file);
// Reads count bytes at offset (a negative offset reads on from the previous read's end),
// then applies the hook: 0 when every byte is in the buffer, else 1.
unsigned mdb_fread(mdb_file_type file, int32_t offset, void* buffer, uint32_t count, mdb_ltoh_type const* hook);
// Origin 0 from the start, 1 from the current position, 2 that many bytes back from the
// end: the new position, or 0xFFFFFFFF.
uint32_t mdb_fseek(mdb_file_type file, int32_t offset, int origin);
uint32_t mdb_ftell(mdb_file_type file);
// The host's window at the current position: *ptr at the current byte, the result the bytes
// from there to the window's end (0: none); *back (when asked) the bytes from the window's
// start up to and including the current one.
uint32_t mdb_get_fbuf(mdb_file_type file, uint8_t const** ptr, uint32_t* back);
// Whether the host's maps database keeps each tile in one ".TMP" container.
bool mdb_is_tmp_file(char const* base_name, char const* extension, MDB_user_hndl_type_struct* host);
void mdb_ltoh16(void* data, void* ctx);
void mdb_ltoh24(void* data, void* ctx);
void mdb_ltoh32(void* data, void* ctx);
// The engine language code of the user's language.
uint8_t MDB_get_language();
// Makes the map of the search index's map record number the index's current map (its tile
// work area in cur_map), opening it when this thread has not kept it: 0, or 1 when the
// record names no map. The flag is not used.
unsigned MDB_mdr_load_usr_data(MDB_mdr_work_area_type* wa, uint32_t map, uint8_t flag);
// Clears the index's current map; the map stays kept for the next result. 0. The map
// number is not used.
unsigned MDB_mdr_rel_usr_data(MDB_mdr_work_area_type* wa, uint32_t map);
