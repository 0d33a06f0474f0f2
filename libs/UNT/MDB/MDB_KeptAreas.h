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
// tile are never served to the next one.
#pragma once

#include <cstddef>
#include <cstdint>

struct MDB_work_area_tag_type;
struct mdb_ual_type_tag;
struct MDB_aux_info_tag_type;

// Reads the extended area that record->lctn names as the area reader does (ReadArea of the
// walk), through the active filter, from what the calling thread keeps of its subdivision,
// decoding the whole subdivision first when it keeps nothing of it yet. *served false when
// the kept records cannot answer (nothing kept for the tile, a subdivision that did not
// decode whole, the building-height filter on, a load that failed): the caller reads the
// record itself then.
unsigned mdb_kept_area_read(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                            MDB_aux_info_tag_type* aux, bool* served);

// The walk's next record when the thread serves it from the span it served last without a
// load: item (the next item number of the loaded subdivision) lies in that span, whose
// subdivision is still loaded as the reader leaves it. The record is served as
// mdb_kept_area_read serves it (0 or 3); anything else (2) is left untouched, record and work
// area alike, for the walk's own read.
constexpr unsigned kMdbKeptNotHere = 2;
unsigned mdb_kept_area_next(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                            MDB_aux_info_tag_type* aux, uint32_t item);

// Forgets what the calling thread keeps of the work area's tile when the tile fields it was
// decoded under have changed since; the first call of an area query calls it.
void mdb_kept_areas_check(MDB_work_area_tag_type* area);

// Forgets what the calling thread keeps of the work area's tile and gives the work area a
// new key on its next use.
void mdb_kept_areas_drop(MDB_work_area_tag_type* area);

// The calling thread's bound on the memory of kept records, in bytes (0: nothing is kept and
// every record is decoded); returns the bound it replaces. A lower bound forgets everything.
std::size_t mdb_kept_areas_budget(std::size_t bytes);
