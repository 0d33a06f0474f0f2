// The decoded extended areas of the subdivisions that a thread's area walks read, kept so
// that the next walk through them copies each record out instead of decoding its header,
// fields and coordinate stream again (map drawing walks the same subdivisions frame after
// frame). What is kept of a subdivision is every record as the reader gives it with the vertex
// request of the walk, its class fields and where the section cursors stand after it, so a
// record served from here, the record left by a refused one and the work area's state after
// the call are the reader's own. Kept per thread (work areas are not shared between threads
// while in use), bounded in bytes: when a subdivision would pass the bound, everything kept
// is forgotten first. A tile's records stay valid while it is open; opening or closing it
// forgets them (mdb_free_subdiv_recs), and each opening is a new key, so records of a closed
// tile are never served to the next one. Beside each kept subdivision: the work area as the
// walk's step left it on entering the subdivision, and the step from its end to the next
// kept subdivision with what that step read (the level walk's state, the location, the
// level, the boxes, the region filter, the few fields of the subdivision left that it reads),
// so that a later walk whose work area reads the same moves on without the reader's path.
#pragma once

#include <cstddef>
#include <cstdint>

struct MDB_work_area_tag_type;
struct mdb_ual_type_tag;
struct MDB_aux_info_tag_type;

// Reads the extended area that record->lctn names as the area reader does (ReadArea of the
// walk), through the active filter, from what the calling thread keeps of its subdivision,
// decoding the whole subdivision first when it keeps nothing of it yet. A subdivision's
// records are kept in one dense run: a small header (type, cursors, vertex count), the
// caller's record as it is served, in pieces of 48 and 16 bytes with the 32 between only when
// its middle local fields are not the defaults (as nearly no area's are), then its
// vertices. *served false when the kept records cannot answer (nothing kept for the tile, a
// subdivision that did not decode whole, the building-height filter on, a load that failed):
// the caller reads the record itself then.
unsigned mdb_kept_area_read(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                            MDB_aux_info_tag_type* aux, bool* served);

// MDB_get_nxt_area (declared in MDB_Areas.h) is defined beside the kept records: while the
// walk's next area comes from the span the thread served last, its subdivision still loaded
// as the reader leaves it, it steps over the span's records from the walk's location with the
// area filter and the box tests, and fills the record once, with the one it stops at (0, or 1
// past the item numbers). At a span's end it moves to the next kept subdivision when the
// step there is kept and the work area is as that step read it; everything else (a span that
// cannot serve the next item, a step not kept) goes on in the walk's own step,
// mdb_next_area_read, from the location it leaves.

// The common step as machines without the wide vector moves take it. On x86-64 processors with
// AVX-512, MDB_get_nxt_area is the same step with the same bytes moved and compared in wider
// pieces; the form is chosen once when the program loads. Tests run both forms.
unsigned mdb_kept_areas_plain_next(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                                   MDB_aux_info_tag_type* aux);

// The calling thread's step between kept subdivisions in its wide form (true; on processors
// that have the common step's wide form, which take it by default) or its plain one; returns
// the form it replaces. Tests run both.
bool mdb_kept_areas_wide_step(bool wide);

// The walk's own step (MDB_Areas.cpp): the next area through the area filter from the walk's
// location, read from the kept records or the file.
unsigned mdb_next_area_read(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                            MDB_aux_info_tag_type* aux);

// The walk's step read a record that the kept records did not serve: the step is not kept
// (MDB_Areas.cpp calls it before such a read).
void mdb_kept_areas_unkept_read();

// Forgets what the calling thread keeps of the work area's tile when the tile fields it was
// decoded under have changed since; the first call of an area query calls it.
void mdb_kept_areas_check(MDB_work_area_tag_type* area);

// Forgets what the calling thread keeps of the work area's tile and gives the work area a
// new key on its next use.
void mdb_kept_areas_drop(MDB_work_area_tag_type* area);

// The calling thread's bound on the memory of kept records, in bytes (0: nothing is kept and
// every record is decoded); returns the bound it replaces. A lower bound forgets everything.
std::size_t mdb_kept_areas_budget(std::size_t bytes);
