/*
 * Records driven routes and their road segments in a SQL database and finds the links that were
 * travelled often enough. A link is identified either by two ssid numbers or by four node numbers,
 * and a mode record supplies the SQL text that differs, so most functions serve both through one
 * shared body. MDB_init_preferred_link_wa opens the database and prepares seven statements in the
 * work area; the filtered count and find calls bind, step and reset them until the work area is
 * closed. Calls without a filter and the recording calls prepare short-lived statements instead.
 * Results land in a cache of the caller's, which the lookup functions then search.
 */
#include "MDB_PreferredLinks.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_Lines.h"
#include "MDB_SqlFileSystem.h"

namespace mdb_preferred_links {

// The nine filter values, bound in this order by every filtered statement: tod_to + 1800,
// tod_from - 1800, day_of_week, the minimum travelled time, south, west, north, east and
// min_travel_count. Identities are compared as unsigned (masked) so that a file written with
// signed 32-bit values orders as one written with unsigned ones.
constexpr char kFilteredFrom[] =
    " FROM route_segment s JOIN route r ON s.route_id = r._id JOIN route_segment_rtree t ON t._id = s._id"
    " WHERE s.traveled_tod <= ? AND s.traveled_tod >= ? AND r.day_of_week = ? AND s.traveled_time >= ?"
    " AND t.lat_min >= ? AND t.lon_min >= ? AND t.lat_max <= ? AND t.lon_max <= ?";

// The SQL fragments in which the two kinds of identity differ. The column order in identity and
// match is also the order in which ReadLink reads and BindIdentity binds, so these change
// together.
struct Mode_t {
  char const* identity;       // the link identity columns, as selected
  char const* key;            // one text per link identity
  char const* order;          // ascending unsigned order of identities
  char const* match;          // identity = bound values
  uint32_t identity_columns;  // 2 or 4
};

// The separator in key keeps identities apart: without it, 1 and 23 would give the same text as 12
// and 3. The masks in order turn a stored -1 into 4294967295, the same order as
// mdb_compare_preferred_ssid_links uses.
constexpr Mode_t kSsid{"s.low_ssid, s.high_ssid_dir", "s.low_ssid || '|' || s.high_ssid_dir",
                       "(s.low_ssid & 4294967295), (s.high_ssid_dir & 4294967295)",
                       "s.low_ssid = ? AND s.high_ssid_dir = ?", 2};
constexpr Mode_t kNode{"s.map_id, s.node_id, s.from_node_id, s.link_id",
                       "s.map_id || '|' || s.node_id || '|' || s.from_node_id || '|' || s.link_id",
                       "(s.map_id & 4294967295), (s.node_id & 4294967295), (s.from_node_id & 4294967295), "
                       "(s.link_id & 4294967295)",
                       "s.map_id = ? AND s.node_id = ? AND s.from_node_id = ? AND s.link_id = ?", 4};

// Its parameter comes after the eight of kFilteredFrom, which makes it the ninth, bound at index 8
// by BindFilter.
std::string Group(Mode_t const& m) {
  return std::string(" GROUP BY ") + m.identity + " HAVING SUM(s.travel_count) >= ?";
}

// The seven statements of a mode, in the work area's order.
std::vector<std::string> Statements(Mode_t const& m, bool ssid) {
  std::string const group = Group(m);
  // The position in this list is the index given to Slot, so the two must stay in step. The first
  // two statements sort descending because only their first row, the maximum, is read. The lists
  // place the travel count, route count and position right after the identity columns; the list of
  // a single route reports a route count of 1 and comes in row order, not identity order.
  return {
      std::string("SELECT COUNT(DISTINCT s.route_id) AS n") + kFilteredFrom + group + " ORDER BY n DESC",
      std::string("SELECT SUM(s.travel_count) AS n") + kFilteredFrom + group + " ORDER BY n DESC",
      std::string("SELECT COUNT(*) FROM (SELECT 1") + kFilteredFrom + group + ")",
      ssid ? std::string("SELECT COUNT(DISTINCT ") + m.key + ") FROM route_segment s WHERE s.route_id = ?"
           : std::string("SELECT COUNT(*) FROM route_segment s WHERE s.route_id = ?"),
      std::string("SELECT ") + m.identity + ", SUM(s.travel_count), COUNT(DISTINCT s.route_id), s.posn_lat, s.posn_lon" +
          kFilteredFrom + group + " ORDER BY " + m.order,
      std::string("SELECT ") + m.identity +
          ", s.travel_count, 1, s.posn_lat, s.posn_lon FROM route_segment s WHERE s.route_id = ? ORDER BY s._id",
      std::string("SELECT s.posn_lat, s.posn_lon FROM route_segment s WHERE ") + m.match + " ORDER BY s._id LIMIT 1",
  };
}

// Maps a statement's index to its member, so that opening and closing can loop over them.
SQL_stmt_struct** Slot(MDB_pref_link_wa_type* wa, std::size_t i) {
  SQL_stmt_struct** const slots[] = {&wa->by_route_count, &wa->by_travel_count, &wa->link_count,
                                     &wa->route_link_count, &wa->link_list, &wa->route_link_list,
                                     &wa->link_position};
  return slots[i];
}

// Widens the time window by 1800 at both ends, computed in 64 bits so that neither end wraps. A
// tod_from of 600 gives -1200, which is why the lower bound is bound as signed. A missing minimum
// time counts as 0.
bool BindFilter(SQL_stmt_struct* s, MDB_preferred_link_filter_type const* f) {
  int64_t const to = int64_t(f->tod_to) + 1800, from = int64_t(f->tod_from) - 1800;
  uint32_t const min_time = f->min_traveled_time != nullptr ? *f->min_traveled_time : 0;
  return SQL_bind_uint64(s, 0, static_cast<uint64_t>(to)) == SQL_OK &&
         SQL_bind_sint32(s, 1, static_cast<int32_t>(std::max<int64_t>(from, INT32_MIN))) == SQL_OK &&
         SQL_bind_uint32(s, 2, f->day_of_week) == SQL_OK && SQL_bind_uint64(s, 3, min_time) == SQL_OK &&
         SQL_bind_sint32(s, 4, f->bbox.south) == SQL_OK && SQL_bind_sint32(s, 5, f->bbox.west) == SQL_OK &&
         SQL_bind_sint32(s, 6, f->bbox.north) == SQL_OK && SQL_bind_sint32(s, 7, f->bbox.east) == SQL_OK &&
         SQL_bind_uint64(s, 8, f->min_travel_count) == SQL_OK;
}

// A statement finalized whatever path the function leaves by (the unfiltered calls and the
// recorders prepare their own).
class Stmt_t {
 public:
  Stmt_t(SQL_dbhndl_struct* db, std::string const& sql) : ok(SQL_prepare_utf8(db, sql.c_str(), &stmt) == SQL_OK) {}
  ~Stmt_t() { SQL_finalize(&stmt); }
  // A copy would finalize the same statement a second time.
  Stmt_t(Stmt_t const&) = delete;
  Stmt_t& operator=(Stmt_t const&) = delete;
  // Has to be declared before ok: members are initialized in declaration order, and ok's
  // initializer prepares into stmt. The other way round, this null would overwrite the prepared
  // statement.
  SQL_stmt_struct* stmt = nullptr;
  bool ok;
};

// The order south, north, west, east follows the two BETWEEN pairs of kInBox and differs from the
// order BindFilter uses.
bool BindBox(SQL_stmt_struct* s, MDB_bbox_type const* box) {
  return SQL_bind_sint32(s, 0, box->south) == SQL_OK && SQL_bind_sint32(s, 1, box->north) == SQL_OK &&
         SQL_bind_sint32(s, 2, box->west) == SQL_OK && SQL_bind_sint32(s, 3, box->east) == SQL_OK;
}

// BETWEEN includes both ends, so a segment lying exactly on the box's edge counts.
constexpr char kInBox[] = " FROM route_segment s WHERE s.posn_lat BETWEEN ? AND ? AND s.posn_lon BETWEEN ? AND ?";

// Reads 64 bits and keeps the low 32, so that -1 and 4294967295 in the file give the same value.
uint32_t ReadU32(SQL_stmt_struct* s, uint32_t n) { return static_cast<uint32_t>(SQL_read_sint64(s, n)); }

// Reads a link record of the mode from the row's first columns: identity, travel count,
// route count.
void ReadLink(SQL_stmt_struct* s, bool ssid, void* links, uint32_t at) {
  if (ssid) {
    auto& l = static_cast<MDB_preferred_ssid_link_type*>(links)[at];
    l.low_ssid = ReadU32(s, 0), l.high_ssid_dir = ReadU32(s, 1);
    l.travel_count = ReadU32(s, 2), l.route_count = ReadU32(s, 3);
  } else {
    auto& l = static_cast<MDB_preferred_node_link_type*>(links)[at];
    l.map_id = ReadU32(s, 0), l.node_id = ReadU32(s, 1), l.from_node_id = ReadU32(s, 2), l.link_id = ReadU32(s, 3);
    l.travel_count = ReadU32(s, 4), l.route_count = ReadU32(s, 5);
  }
}

// The nearest-links search moves records as plain bytes and needs their size for the mode.
std::size_t RecordSize(bool ssid) {
  return ssid ? sizeof(MDB_preferred_ssid_link_type) : sizeof(MDB_preferred_node_link_type);
}

// The counterpart of ReadLink for the identity columns: takes them from a cached record and binds
// them for the match condition.
bool BindIdentity(SQL_stmt_struct* s, bool ssid, void const* links, uint32_t at) {
  if (ssid) {
    auto const& l = static_cast<MDB_preferred_ssid_link_type const*>(links)[at];
    return SQL_bind_uint64(s, 0, l.low_ssid) == SQL_OK && SQL_bind_uint64(s, 1, l.high_ssid_dir) == SQL_OK;
  }
  auto const& l = static_cast<MDB_preferred_node_link_type const*>(links)[at];
  return SQL_bind_uint64(s, 0, l.map_id) == SQL_OK && SQL_bind_uint64(s, 1, l.node_id) == SQL_OK &&
         SQL_bind_uint64(s, 2, l.from_node_id) == SQL_OK && SQL_bind_uint64(s, 3, l.link_id) == SQL_OK;
}

// The box must already hold a real point, since it only ever grows; the caller starts it at the
// reference position.
void Widen(MDB_bbox_type* box, scposn_type const& p) {
  box->north = std::max(box->north, p.lat), box->south = std::min(box->south, p.lat);
  box->east = std::max(box->east, p.lon), box->west = std::min(box->west, p.lon);
}

// Counts the matching links first and then chooses. If they fit the cache, they are copied in the
// list's order; if not, the ones nearest to the reference position are kept in order of distance.
// With a route id the rest of the filter does not select links. The lookup functions need identity
// order, so a cache filled by route or by distance has to be sorted with the compare function
// before they can search it.
unsigned FindLinks(SQL_dbhndl_struct* db, MDB_preferred_link_filter_type const* filter,
                   MDB_preferred_link_cache_type* cache, MDB_pref_link_wa_type* wa, bool ssid) {
  if (cache == nullptr) return 2;
  // The work area's statements return the columns of the mode it was opened with; reading them in
  // the other mode would fill the wrong record type.
  if (db == nullptr || filter == nullptr || wa == nullptr || wa->ssid_mode != ssid || cache->links == nullptr) {
    return MDB_FAIL;
  }
  // Cleared before the first statement runs, so a failure from here on does not leave old links
  // counted.
  cache->count = 0;
  bool const by_route = filter->route_id != nullptr;
  SQL_stmt_struct* const count = by_route ? wa->route_link_count : wa->link_count;
  SQL_stmt_struct* const list = by_route ? wa->route_link_list : wa->link_list;
  // The count and the list take the same parameters, so both are bound from one filter and
  // describe the same set.
  bool const bound = by_route ? SQL_bind_uint64(count, 0, *filter->route_id) == SQL_OK &&
                                    SQL_bind_uint64(list, 0, *filter->route_id) == SQL_OK
                              : BindFilter(count, filter) && BindFilter(list, filter);
  if (!bound) return MDB_FAIL;
  unsigned result = MDB_OK;
  uint32_t const id_cols = ssid ? 2 : 4;
  // A plain COUNT gives a row even when nothing matches, with the value 0. No row therefore means
  // that the step failed, while zero links pass through the next branch as an empty success.
  if (SQL_step(count) != SQL_ROW) {
    result = MDB_NONE;
  } else if (ReadU32(count, 0) <= cache->capacity) {
    while (cache->count < cache->capacity && SQL_step(list) == SQL_ROW) ReadLink(list, ssid, cache->links, cache->count++);
    cache->link_bbox = filter->bbox;
  } else if (filter->ref_posn == nullptr) {
    // There are too many links and no position to rank them by, so the cache stays empty.
    result = MDB_FAIL;
  } else {
    // Keep the capacity links nearest to the reference position, in ascending distance.
    std::vector<uint32_t> distance;
    // Sized once for the whole capacity; the first count entries stay sorted and run parallel to
    // the records in the cache.
    try {
      distance.resize(cache->capacity);
    } catch (std::bad_alloc const&) {
      result = MDB_FAIL;
    }
    auto* const bytes = static_cast<unsigned char*>(cache->links);
    std::size_t const size = RecordSize(ssid);
    // The capacity test also protects the capacity - 1 below, which would wrap at 0.
    while (result == MDB_OK && cache->capacity > 0 && SQL_step(list) == SQL_ROW) {
      scposn_type p;
      p.lat = SQL_read_sint32(list, id_cols + 2), p.lon = SQL_read_sint32(list, id_cols + 3);
      uint32_t const d = MDB_flat_dist(filter->ref_posn, &p);
      // Finds the first kept distance that is not smaller: with 10, 20, 30 a new 20 goes to place
      // 1, ahead of its equal.
      uint32_t const place =
          static_cast<uint32_t>(std::lower_bound(distance.begin(), distance.begin() + cache->count, d) - distance.begin());
      // Reached only when the cache is full and this link is farther than all those kept.
      if (place >= cache->capacity) continue;
      uint32_t const last = std::min(cache->count, cache->capacity - 1);  // the slot that falls out when full
      // Opens a gap at place by moving the later entries up one, from the back because the ranges
      // overlap. With capacity 4 and 3 links, last is 3 and nothing is lost; with 4 links, last is
      // 3 again and the farthest is overwritten. Distances and records must move alike to stay
      // paired.
      std::copy_backward(distance.begin() + place, distance.begin() + last, distance.begin() + last + 1);
      std::copy_backward(bytes + place * size, bytes + last * size, bytes + (last + 1) * size);
      distance[place] = d;
      ReadLink(list, ssid, cache->links, place);
      if (cache->count < cache->capacity) ++cache->count;
    }
    if (result == MDB_OK) {
      // Starts as the single point of the reference position, so the resulting box contains it
      // along with the links.
      MDB_bbox_type box{filter->ref_posn->lat, filter->ref_posn->lon, filter->ref_posn->lat, filter->ref_posn->lon};
      for (uint32_t i = 0; i < cache->count; ++i) {
        // The cached records hold no position, so it is looked up again by identity, taking the
        // link's earliest segment row.
        SQL_stmt_struct* const at = wa->link_position;
        if (BindIdentity(at, ssid, cache->links, i) && SQL_step(at) == SQL_ROW) {
          Widen(&box, scposn_type{SQL_read_sint32(at, 0), SQL_read_sint32(at, 1)});
        }
        // Needed after a hit as well as after a miss, since the same statement is bound again for
        // the next link.
        SQL_reset(at);
      }
      cache->link_bbox = box;
    }
  }
  // Both are reset on each path that ran them, ready for the next call's values; a failed reset
  // overrides the result.
  if (SQL_reset(count) != SQL_OK || SQL_reset(list) != SQL_OK) return MDB_FAIL;
  return result;
}

unsigned CountWithoutFilter(SQL_dbhndl_struct* db, MDB_bbox_type const* box, uint32_t* count, bool ssid) {
  if (db == nullptr || box == nullptr || count == nullptr) return MDB_FAIL;
  Stmt_t s(db, std::string("SELECT COUNT(DISTINCT ") + (ssid ? kSsid.key : "s.link_id") + ")" + kInBox);
  // A statement that cannot be prepared is reported as success, with the count left as the caller
  // set it.
  if (!s.ok) return MDB_OK;
  if (!BindBox(s.stmt, box)) return MDB_FAIL;
  if (SQL_step(s.stmt) == SQL_ROW) *count = ReadU32(s.stmt, 0);
  return MDB_OK;
}

unsigned FindWithoutFilter(SQL_dbhndl_struct* db, MDB_bbox_type const* box, MDB_preferred_link_cache_type* cache,
                           bool ssid) {
  if (db == nullptr || box == nullptr || cache == nullptr || cache->links == nullptr) return MDB_FAIL;
  Mode_t const& m = ssid ? kSsid : kNode;
  Stmt_t s(db, std::string("SELECT ") + m.identity + ", SUM(s.travel_count), COUNT(DISTINCT s.route_id)" + kInBox +
                   " GROUP BY " + m.identity + " ORDER BY " + m.order);
  // Returns before the cache is touched, so its earlier contents stay.
  if (!s.ok) return MDB_OK;
  if (!BindBox(s.stmt, box)) return MDB_FAIL;
  cache->count = 0;
  while (cache->count < cache->capacity && SQL_step(s.stmt) == SQL_ROW) ReadLink(s.stmt, ssid, cache->links, cache->count++);
  // The box asked for is stored even if the capacity cut the list short; what is kept then are the
  // first links in identity order.
  cache->link_bbox = *box;
  return MDB_OK;
}

// Compares the first n 32-bit words of two records, so the identity fields must stay at the front
// of the record types, in this order and without gaps. The result comes from comparison, not
// subtraction: 1 against 0xFFFFFFFF gives -1, where a 32-bit difference would come out as 2.
template <class T>
int Compare(T const* a, T const* b, std::size_t n) {
  auto const* x = reinterpret_cast<uint32_t const*>(a);
  auto const* y = reinterpret_cast<uint32_t const*>(b);
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

// 1 + the largest id of the table, or 0 when it cannot be read.
uint32_t NextId(SQL_dbhndl_struct* db, char const* table) {
  // IFNULL makes an empty table yield 1, which leaves 0 free to mean failure. A largest id of
  // 4294967295 also ends as 0, because the sum is cut to 32 bits.
  Stmt_t s(db, std::string("SELECT IFNULL(MAX(_id), 0) + 1 FROM ") + table);
  if (!s.ok || SQL_step(s.stmt) != SQL_ROW) return 0;
  return ReadU32(s.stmt, 0);
}

// Seconds since midnight: 01:02:03 gives 3600 + 120 + 3 = 3723.
uint32_t Seconds(time_type const& t) { return uint32_t(t.hour) * 3600 + uint32_t(t.minute) * 60 + t.second; }

// Adds one to the travel count of the route's segment row that the select finds, or inserts
// the row the insert makes; bind binds the link identity from the given parameter on.
template <class Bind>
unsigned AddSegment(SQL_dbhndl_struct* db, std::string const& select, std::string const& insert, Bind bind,
                    scposn_type const* posn, uint32_t route_id) {
  if (db == nullptr || posn == nullptr) return MDB_FAIL;
  Stmt_t find(db, select);
  if (!find.ok) return MDB_OK;
  // The route id is parameter 0 of the select, so the identity starts at 1; in the insert it
  // starts at 4, after the id, route and position.
  if (SQL_bind_uint64(find.stmt, 0, route_id) != SQL_OK || !bind(find.stmt, 1)) return MDB_FAIL;
  if (SQL_step(find.stmt) == SQL_ROW) {
    uint32_t const id = ReadU32(find.stmt, 0);
    Stmt_t up(db, "UPDATE route_segment SET travel_count = travel_count + 1 WHERE _id = ?");
    if (!up.ok) return MDB_OK;
    // An UPDATE returns no rows, so SQL_DONE is the sign that it ran.
    return SQL_bind_uint64(up.stmt, 0, id) == SQL_OK && SQL_step(up.stmt) == SQL_DONE ? MDB_OK : MDB_FAIL;
  }
  uint32_t const id = NextId(db, "route_segment");
  Stmt_t add(db, insert);
  if (!add.ok) return MDB_OK;
  // An id of 0 is NextId's failure and must not be stored.
  if (id == 0 || SQL_bind_uint64(add.stmt, 0, id) != SQL_OK || SQL_bind_uint64(add.stmt, 1, route_id) != SQL_OK ||
      SQL_bind_sint32(add.stmt, 2, posn->lat) != SQL_OK || SQL_bind_sint32(add.stmt, 3, posn->lon) != SQL_OK ||
      !bind(add.stmt, 4)) {
    return MDB_FAIL;
  }
  return SQL_step(add.stmt) == SQL_DONE ? MDB_OK : MDB_FAIL;
}

}  // namespace mdb_preferred_links

namespace mpk = mdb_preferred_links;

// Opens the first database of the preferred-links class and prepares the statements of one mode,
// which stays fixed until the work area is closed. Any failure after the null check goes through
// MDB_close_preferred_link_wa, so no half-open work area is left.
unsigned MDB_init_preferred_link_wa(MDB_pref_link_wa_type* wa, uint32_t const* route_id, bool use_route_id,
                                    bool ssid_mode) {
  if (wa == nullptr) return MDB_FAIL;
  wa->stats = MDB_preferred_link_stats_type();
  wa->single_cache = false;
  // Done before anything can fail, because closing finalizes whatever slot is not null.
  for (std::size_t i = 0; i < 7; ++i) *mpk::Slot(wa, i) = nullptr;
  wa->db = nullptr;
  // Keeps the pointer, not the number, so the caller's variable has to outlive its use through the
  // work area.
  wa->trip.route_id = use_route_id ? route_id : nullptr;
  wa->ssid_mode = ssid_mode;
  uint32_t total = 0, index = 0;
  SQL_get_num_db_by_class(kMdbPreferredLinksClass, &total);
  // The tests run in this order: the database is opened only once an index has been found.
  if (total == 0 || SQL_get_next_db_by_class(kMdbPreferredLinksClass, &index) != 1 || !MDB_open_db_idx(index, &wa->db) ||
      wa->db == nullptr) {
    MDB_close_preferred_link_wa(wa);
    return MDB_FAIL;
  }
  std::vector<std::string> const sql = mpk::Statements(ssid_mode ? mpk::kSsid : mpk::kNode, ssid_mode);
  for (std::size_t i = 0; i < sql.size(); ++i) {
    if (SQL_prepare_utf8(wa->db, sql[i].c_str(), mpk::Slot(wa, i)) != SQL_OK) {
      MDB_close_preferred_link_wa(wa);
      return MDB_FAIL;
    }
  }
  return MDB_OK;
}

unsigned MDB_close_preferred_link_wa(MDB_pref_link_wa_type* wa) {
  if (wa == nullptr) return MDB_FAIL;
  // The failure is collected with |=, which still evaluates its right side, so one failed finalize
  // does not keep the others from running.
  bool failed = false;
  for (std::size_t i = 0; i < 7; ++i) {
    if (*mpk::Slot(wa, i) != nullptr) failed |= SQL_finalize(mpk::Slot(wa, i)) != SQL_OK;
    *mpk::Slot(wa, i) = nullptr;
  }
  // The connection goes last, after the statements that were prepared on it.
  failed |= SQL_close(&wa->db) != SQL_OK;
  return failed ? MDB_FAIL : MDB_OK;
}

// With a route id only the link count is queried and both maxima are set to 1. Otherwise three
// statements run with the same filter, one for each figure.
unsigned MDB_count_preferred_links(SQL_dbhndl_struct* db, MDB_preferred_link_filter_type const* filter,
                                   MDB_preferred_link_stats_type* stats, MDB_pref_link_wa_type* wa) {
  if (db == nullptr || filter == nullptr || stats == nullptr || wa == nullptr) return MDB_FAIL;
  if (filter->route_id != nullptr) {
    SQL_stmt_struct* const s = wa->route_link_count;
    if (SQL_bind_uint64(s, 0, *filter->route_id) != SQL_OK) return MDB_FAIL;
    if (SQL_step(s) == SQL_ROW) {
      stats->link_count = mpk::ReadU32(s, 0), stats->max_route_count = 1, stats->max_travel_count = 1;
    } else {
      *stats = MDB_preferred_link_stats_type();
    }
    return SQL_reset(s) == SQL_OK ? MDB_OK : MDB_FAIL;
  }
  // The two arrays are parallel: the statement at an index fills the output at the same index.
  // When no link passes, the first two return no row and their figures become 0.
  uint32_t* const out[] = {&stats->max_route_count, &stats->max_travel_count, &stats->link_count};
  SQL_stmt_struct* const statements[] = {wa->by_route_count, wa->by_travel_count, wa->link_count};
  for (int i = 0; i < 3; ++i) {
    if (!mpk::BindFilter(statements[i], filter)) return MDB_FAIL;
    *out[i] = SQL_step(statements[i]) == SQL_ROW ? mpk::ReadU32(statements[i], 0) : 0;
    if (SQL_reset(statements[i]) != SQL_OK) return MDB_FAIL;
  }
  return MDB_OK;
}

// The work area must have been opened with ssid_mode true, or the call fails.
unsigned MDB_find_preferred_ssid_links(SQL_dbhndl_struct* db, MDB_preferred_link_filter_type const* filter,
                                       MDB_preferred_link_cache_type* cache, MDB_pref_link_wa_type* wa) {
  return mpk::FindLinks(db, filter, cache, wa, true);
}

unsigned MDB_find_preferred_node_links(SQL_dbhndl_struct* db, MDB_preferred_link_filter_type const* filter,
                                       MDB_preferred_link_cache_type* cache, MDB_pref_link_wa_type* wa) {
  return mpk::FindLinks(db, filter, cache, wa, false);
}

unsigned MDB_count_preferred_ssid_links_wo_filter(SQL_dbhndl_struct* db, MDB_bbox_type const* box, uint32_t* count) {
  return mpk::CountWithoutFilter(db, box, count, true);
}
unsigned MDB_count_preferred_node_links_wo_filter(SQL_dbhndl_struct* db, MDB_bbox_type const* box, uint32_t* count) {
  return mpk::CountWithoutFilter(db, box, count, false);
}
// Fills the cache in identity order, so MDB_get_preferred_ssid_link can search it as it is.
unsigned MDB_find_preferred_ssid_links_wo_filter(SQL_dbhndl_struct* db, MDB_bbox_type const* box,
                                                 MDB_preferred_link_cache_type* cache) {
  return mpk::FindWithoutFilter(db, box, cache, true);
}
unsigned MDB_find_preferred_node_links_wo_filter(SQL_dbhndl_struct* db, MDB_bbox_type const* box,
                                                 MDB_preferred_link_cache_type* cache) {
  return mpk::FindWithoutFilter(db, box, cache, false);
}

// Has the signature that bsearch and qsort expect, so one function can both sort a cache and
// search it.
int mdb_compare_preferred_ssid_links(void const* a, void const* b) {
  return mpk::Compare(static_cast<MDB_preferred_ssid_link_type const*>(a),
                       static_cast<MDB_preferred_ssid_link_type const*>(b), 2);
}
int mdb_compare_preferred_node_links(void const* a, void const* b) {
  return mpk::Compare(static_cast<MDB_preferred_node_link_type const*>(a),
                       static_cast<MDB_preferred_node_link_type const*>(b), 4);
}

// The link is both key and result: the caller fills in the identity, and a hit adds the two
// counts.
unsigned MDB_get_preferred_ssid_link(MDB_preferred_link_cache_type const* cache, MDB_preferred_ssid_link_type* link) {
  if (cache == nullptr || link == nullptr || cache->links == nullptr) return MDB_FAIL;
  // The top bit of the high word is left out of the test, so an identity of zero is refused
  // whether that bit is set or not.
  if (link->low_ssid == 0 && (link->high_ssid_dir & 0x7FFFFFFFu) == 0) return MDB_FAIL;
  // Binary search relies on the cache being in the order of the compare function; an empty cache
  // simply gives MDB_NONE.
  auto const* found = static_cast<MDB_preferred_ssid_link_type const*>(
      std::bsearch(link, cache->links, cache->count, sizeof *link, mdb_compare_preferred_ssid_links));
  if (found == nullptr) return MDB_NONE;
  link->route_count = found->route_count, link->travel_count = found->travel_count;
  return MDB_OK;
}

unsigned MDB_get_preferred_node_link(MDB_preferred_link_cache_type const* cache, MDB_preferred_node_link_type* link) {
  if (cache == nullptr || link == nullptr || cache->links == nullptr) return MDB_FAIL;
  // A field of all ones makes the identity invalid, which is reported as a failure and not as a
  // link that was not found.
  if (link->map_id == 0xFFFFFFFFu || link->node_id == 0xFFFFFFFFu || link->from_node_id == 0xFFFFFFFFu ||
      link->link_id == 0xFFFFFFFFu) {
    return MDB_FAIL;
  }
  auto const* found = static_cast<MDB_preferred_node_link_type const*>(
      std::bsearch(link, cache->links, cache->count, sizeof *link, mdb_compare_preferred_node_links));
  if (found == nullptr) return MDB_NONE;
  link->route_count = found->route_count, link->travel_count = found->travel_count;
  return MDB_OK;
}

// Returns the route's id, or 0xFFFFFFFF on failure. A drive counts as a known route if both end
// points are equal, the weekday is the same and the start lies within 1800 seconds of the stored
// one; that row is then updated, and otherwise a new one is inserted.
uint32_t MDB_add_preferred_route(SQL_dbhndl_struct* db, scposn_type const* start, scposn_type const* end,
                                 date_type const* start_date, time_type const* start_time, uint32_t minutes) {
  constexpr uint32_t kFailed = 0xFFFFFFFFu;
  if (db == nullptr || start == nullptr || end == nullptr || start_date == nullptr || start_time == nullptr) {
    return kFailed;
  }
  uint32_t const s = mpk::Seconds(*start_time);
  date_type end_date = *start_date;
  time_type end_time = *start_time;
  mdb_offset_date_time(&end_date, &end_time, minutes);
  // Only the time of day of the arrival is kept; the shifted date is not used further.
  uint32_t const e = mpk::Seconds(end_time);
  uint8_t const day = mdb_get_day_of_week(start_date);
  uint32_t date = 0;
  mdb_cnvt_date_to_internal(start_date, &date);
  uint32_t const last = date + s;

  mpk::Stmt_t find(db,
                    "SELECT _id, start_tod, driven_count FROM route WHERE start_lat = ? AND start_lon = ? AND "
                    "end_lat = ? AND end_lon = ? AND day_of_week = ? AND start_tod BETWEEN ? AND ? ORDER BY _id");
  if (!find.ok) return kFailed;
  // The window's lower end is bound as signed because it can fall below zero: a start at 00:10 is
  // 600 and searches from -1200 to 2400.
  if (SQL_bind_sint32(find.stmt, 0, start->lat) != SQL_OK || SQL_bind_sint32(find.stmt, 1, start->lon) != SQL_OK ||
      SQL_bind_sint32(find.stmt, 2, end->lat) != SQL_OK || SQL_bind_sint32(find.stmt, 3, end->lon) != SQL_OK ||
      SQL_bind_uint32(find.stmt, 4, day) != SQL_OK ||
      SQL_bind_sint32(find.stmt, 5, static_cast<int32_t>(s) - 1800) != SQL_OK ||
      SQL_bind_uint64(find.stmt, 6, uint64_t(s) + 1800) != SQL_OK) {
    return kFailed;
  }
  if (SQL_step(find.stmt) == SQL_ROW) {
    uint32_t const id = mpk::ReadU32(find.stmt, 0), t = mpk::ReadU32(find.stmt, 1), n = mpk::ReadU32(find.stmt, 2);
    // A running mean over the drives: a stored 28800 after 3 drives and a new 29200 give (29200 +
    // 86400) / 4 = 28900. The product can exceed 32 bits, hence the 64-bit arithmetic.
    uint32_t const tod = static_cast<uint32_t>((uint64_t(s) + uint64_t(t) * n) / (uint64_t(n) + 1));
    mpk::Stmt_t up(db, "UPDATE route SET start_tod = ?, end_tod = ?, driven_count = ?, last_time = ? WHERE _id = ?");
    if (!up.ok) return id;
    // The end time is moved by the same amount as the start, which keeps this drive's duration: an
    // end of 30400 with the figures above becomes 30400 + 28900 - 29200 = 30100.
    bool const done = SQL_bind_uint64(up.stmt, 0, tod) == SQL_OK &&
                      SQL_bind_uint64(up.stmt, 1, uint32_t(e + tod - s)) == SQL_OK &&
                      SQL_bind_uint64(up.stmt, 2, uint64_t(n) + 1) == SQL_OK &&
                      SQL_bind_uint64(up.stmt, 3, last) == SQL_OK && SQL_bind_uint64(up.stmt, 4, id) == SQL_OK &&
                      SQL_step(up.stmt) == SQL_DONE;
    return done ? id : kFailed;
  }
  uint32_t const id = mpk::NextId(db, "route");
  // There is no column list, so the bind order below has to follow the table's column order. The
  // literal at the end is the driven count of a first drive.
  mpk::Stmt_t add(db, "INSERT INTO route VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, '1')");
  if (id == 0 || !add.ok) return kFailed;
  bool const done = SQL_bind_uint64(add.stmt, 0, id) == SQL_OK && SQL_bind_uint64(add.stmt, 1, s) == SQL_OK &&
                    SQL_bind_uint64(add.stmt, 2, e) == SQL_OK && SQL_bind_sint32(add.stmt, 3, start->lat) == SQL_OK &&
                    SQL_bind_sint32(add.stmt, 4, start->lon) == SQL_OK &&
                    SQL_bind_sint32(add.stmt, 5, end->lat) == SQL_OK &&
                    SQL_bind_sint32(add.stmt, 6, end->lon) == SQL_OK && SQL_bind_uint32(add.stmt, 7, day) == SQL_OK &&
                    SQL_bind_uint64(add.stmt, 8, last) == SQL_OK && SQL_step(add.stmt) == SQL_DONE;
  return done ? id : kFailed;
}

unsigned MDB_add_preferred_ssid_segment(SQL_dbhndl_struct* db, uint64_t ssid_dir, scposn_type const* posn,
                                        uint32_t route_id) {
  // Splits the 64-bit value as the table stores it: 0x8000000000000005 gives a low word of 5 and a
  // high word of 0x80000000.
  auto bind = [ssid_dir](SQL_stmt_struct* s, uint32_t at) {
    return SQL_bind_uint64(s, at, ssid_dir & 0xFFFFFFFFu) == SQL_OK && SQL_bind_uint64(s, at + 1, ssid_dir >> 32) == SQL_OK;
  };
  return mpk::AddSegment(db, "SELECT _id FROM route_segment s WHERE s.route_id = ? AND " + std::string(mpk::kSsid.match),
                          "INSERT INTO route_segment VALUES(?, ?, NULL, NULL, '1', ?, ?, ?, ?)", bind, posn, route_id);
}

unsigned MDB_add_preferred_node_link_segment(SQL_dbhndl_struct* db, uint32_t map_id, uint32_t node_id,
                                             uint32_t from_node_id, uint32_t link_id, scposn_type const* posn,
                                             uint32_t route_id) {
  // Binds four values where the ssid variant binds two. The inserts therefore supply 11 and 9
  // columns, and since neither names its columns, a route_segment table fits only one of the two
  // modes.
  auto bind = [=](SQL_stmt_struct* s, uint32_t at) {
    return SQL_bind_uint64(s, at, map_id) == SQL_OK && SQL_bind_uint64(s, at + 1, node_id) == SQL_OK &&
           SQL_bind_uint64(s, at + 2, from_node_id) == SQL_OK && SQL_bind_uint64(s, at + 3, link_id) == SQL_OK;
  };
  return mpk::AddSegment(db, "SELECT _id FROM route_segment s WHERE s.route_id = ? AND " + std::string(mpk::kNode.match),
                          "INSERT INTO route_segment VALUES(?, ?, NULL, NULL, '1', ?, ?, ?, ?, ?, ?)", bind, posn,
                          route_id);
}
