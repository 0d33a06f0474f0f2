/*
 * Answers trail queries by running fixed SQL on each open trail database, with the work area's
 * slot array as the shared state. MDB_init_named_trail has to fill the slots first; until then,
 * and after closing, the queries fail. Searches visit the slots in order and return keys made of
 * slot and id, and the per-trail calls split a key again to pick the database. A key therefore
 * means something only while the slots keep the order they had when it was made. Statements live
 * no longer than the call that prepares them.
 */
#include "MDB_NamedTrails.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_MapInfo.h"
#include "MDB_SqlFileSystem.h"

namespace mdb_named_trails {

// The readers below fetch columns by number, so a changed column order must be followed there.
// This query puts both latitudes before the longitudes, while kBox alternates them.
constexpr char kAllBoxes[] = "SELECT DISTINCT id, min_lat, max_lat, min_lon, max_lon     FROM trails            ";
// The two named parameters appear twice each but take one number each, so the statement has seven
// bindings: 0 and 1 for the position, 2 for the trail, 3 to 6 for the box. MIN over no matching
// rows still yields one row, holding NULL.
constexpr char kNearest[] =
    "SELECT MIN( ( org_pnt_lon - @ORI_LON_TRAIL_DIST )*( org_pnt_lon - @ORI_LON_TRAIL_DIST ) + ( org_pnt_lat - "
    "@ORI_LAT_TRAIL_DIST )*( org_pnt_lat - @ORI_LAT_TRAIL_DIST ) )  FROM trail_segs              WHERE   trail_id = ? "
    "      AND     org_pnt_lon BETWEEN ? AND ?    AND     org_pnt_lat BETWEEN ? AND ? ";
// The user's text reaches LIKE escaped (mdb_trail_name_pattern): '\' is the escape character.
constexpr char kByName[] = "SELECT DISTINCT id FROM trails WHERE name LIKE ? ESCAPE '\\' ";
// Must keep the same conditions in the same order as kByLink, since one bind function serves both.
constexpr char kCountByLink[] =
    "SELECT COUNT(DISTINCT trail_id) FROM trail_segs WHERE map_id = ?   AND link_id = ?   AND org_node_id = ?   AND "
    "dst_node_id = ? ";
constexpr char kByLink[] =
    "SELECT DISTINCT trail_id FROM trail_segs WHERE map_id = ?   AND link_id = ?   AND org_node_id = ?   AND "
    "dst_node_id = ? ";
// Takes the box as south, west, north, east and the trail last, unlike kSegs, which takes the
// trail first and longitudes before latitudes. Without DISTINCT, repeated links come back
// repeated.
constexpr char kAdjs[] =
    "SELECT map_id, link_id, org_node_id, dst_node_id   FROM trail_segs  WHERE org_pnt_lat >= ?    AND org_pnt_lon >= ? "
    "   AND org_pnt_lat <= ?    AND org_pnt_lon <= ?    AND trail_id = ?  ORDER BY map_id, link_id, org_node_id, "
    "dst_node_id ";
// MDB_get_trail_icon also runs this query, just for the length of the icon in column 5.
constexpr char kInfo[] = "SELECT id, difficult, color, name, description, icon   FROM trails  WHERE id = ? ";
constexpr char kIcon[] = "SELECT icon   FROM trails  WHERE id = ? ";
constexpr char kBox[] = "SELECT min_lat, min_lon, max_lat, max_lon   FROM trails  WHERE id = ? ";
constexpr char kSegs[] =
    "SELECT map_id, link_id, trail_id, org_node_id, dst_node_id      , org_pnt_lat, org_pnt_lon, dst_pnt_lat, "
    "dst_pnt_lon   FROM trail_segs  WHERE trail_id = ?    AND     org_pnt_lon BETWEEN ? AND ?    AND     org_pnt_lat "
    "BETWEEN ? AND ? ";
// 1000 m on the WGS-84 equatorial radius, in semicircles.
constexpr double kSegMargin = 107173.18796639713;

// Slot 2 and trail 5 give 0x02000005. Higher bits of the id are cut off so that they cannot spill
// into the slot, and slot numbers below 64 fit the top byte.
uint32_t Key(uint32_t slot, uint32_t id) { return slot << 24 | (id & 0xFFFFFFu); }
uint32_t Slot(uint32_t key) { return key >> 24; }
uint32_t Id(uint32_t key) { return key & 0xFFFFFFu; }

// A count above 0 is the sole mark of an open work area; the slots themselves are not looked at.
bool Valid(MDB_named_trail_wa_type const* wa) { return wa != nullptr && wa->count > 0; }

// A statement finalized whatever path the function leaves by.
class Stmt_t {
 public:
  // A failed prepare leaves mOk false, and the binds then do nothing but return false, so callers
  // can chain them and test the result once.
  Stmt_t(SQL_dbhndl_struct* db, char const* sql) : mOk(SQL_prepare_utf8(db, sql, &mStmt) == SQL_OK) {}
  ~Stmt_t() { SQL_finalize(&mStmt); }
  Stmt_t(Stmt_t const&) = delete;
  Stmt_t& operator=(Stmt_t const&) = delete;
  bool Ok() const { return mOk; }
  SQL_stmt_struct* Get() const { return mStmt; }
  // The first failure sticks: later binds are skipped and Ok stays false.
  bool Bind(uint32_t n, uint32_t v) { return mOk = mOk && SQL_bind_uint32(mStmt, n, v) == SQL_OK; }
  bool BindSigned(uint32_t n, int32_t v) { return mOk = mOk && SQL_bind_sint32(mStmt, n, v) == SQL_OK; }

 private:
  // Has to be declared before mOk. Members are initialised in declaration order, and the
  // initialiser of mOk writes the prepared handle here; the other way round, this null would
  // overwrite it.
  SQL_stmt_struct* mStmt = nullptr;
  bool mOk;
};

// Runs a one-column key query per slot while keys has room; true when any slot's statement ran.
template <class Bind>
bool CollectKeys(MDB_named_trail_wa_type* wa, char const* sql, Bind bind, uint32_t* keys, uint32_t max,
                 uint32_t* count) {
  bool ran = false;
  uint32_t n = 0;
  // Earlier slots are served first, so a full array can leave later databases unasked. With max 0
  // no statement runs and the result is false.
  for (uint32_t slot = 0; slot < wa->count && n < max; ++slot) {
    Stmt_t stmt(wa->slots[slot].db, sql);
    // A database that cannot prepare or bind the query is passed over, and the others still count.
    if (!bind(stmt)) continue;
    ran = true;
    while (n < max && SQL_step(stmt.Get()) == SQL_ROW) keys[n++] = Key(slot, SQL_read_uint32(stmt.Get(), 0));
  }
  *count = n;
  return ran;
}

// Moves a box edge by a distance, stopping at the ends of the 32-bit range, because converting a
// double beyond it is undefined. An edge of 500000 moved by -107173.19 becomes 392826, the
// fraction being dropped; -2147483000 moved the same way becomes INT32_MIN.
int32_t Widen(int32_t edge, double by) {
  double const v = static_cast<double>(edge) + by;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace mdb_named_trails

namespace mnt = mdb_named_trails;

uint32_t copy_sql_string(char* destination, uint32_t size, char const* source) {
  MDB_utl_assert_impl(size != 0, __FILE__, __LINE__);
  if (source == nullptr) {
    destination[0] = 0;
    return 0;
  }
  // copied counts bytes written and at counts bytes read; they part once the destination is full,
  // since the walk goes on to measure the whole source.
  uint32_t copied = 0, at = 0;
  bool full = false;
  while (source[at] != 0) {
    // The text comes from the database file: a stray continuation byte where a character
    // starts is taken as a character of one byte, not as a broken precondition.
    auto const first = static_cast<uint8_t>(source[at]);
    uint32_t const width = first < 0xC0 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    uint32_t n = 0;
    while (n < width && source[at + n] != 0) ++n;  // a character cut by the terminator ends the text
    // The strict comparison keeps a byte for the terminator. With size 5, "abc" followed by a
    // two-byte character stops at 3 copied, as 3 + 2 is not below 5, and the result is 5.
    if (!full && copied + n < size) {
      std::memcpy(destination + copied, source + at, n);
      copied += n;
    } else {
      // Stays set so that a shorter character further on cannot slip in after one that was left
      // out.
      full = true;
    }
    at += n;
  }
  destination[copied] = 0;
  return at;
}

// The text 50%_a becomes %50\%\_a%. An empty text gives %%, which matches any name that is not
// NULL.
std::string mdb_trail_name_pattern(std::string const& text) {
  std::string out = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('%');
  return out;
}

// Overwrites the work area before anything else, so slots from an earlier call are forgotten, not
// closed. Returns MDB_NONE when no database of the class is registered.
unsigned MDB_init_named_trail(MDB_named_trail_wa_type* wa) {
  if (wa == nullptr) return MDB_FAIL;
  *wa = MDB_named_trail_wa_type();
  uint32_t total = 0;
  SQL_get_num_db_by_class(kMdbNamedTrailClass, &total);
  if (total == 0) return MDB_NONE;
  uint32_t index = 0;
  // The index carries the walk from one call to the next and also names the database to open.
  // Databases beyond the 64 slots are left out.
  while (wa->count < kMdbNamedTrailSlots && SQL_get_next_db_by_class(kMdbNamedTrailClass, &index) == 1) {
    SQL_dbhndl_struct* db = nullptr;
    // One database that does not open undoes the whole set, so a work area is never left partly
    // filled.
    if (!MDB_open_db_idx(index, &db) || db == nullptr) {
      MDB_close_named_trail(wa);
      return MDB_FAIL;
    }
    wa->slots[wa->count].db = db;
    wa->slots[wa->count].index = index;
    ++wa->count;
  }
  if (wa->count == 0) {
    MDB_close_named_trail(wa);
    return MDB_NONE;
  }
  return MDB_OK;
}

unsigned MDB_close_named_trail(MDB_named_trail_wa_type* wa) {
  if (wa == nullptr) return MDB_FAIL;
  unsigned status = MDB_OK;
  // Goes through all slots, not just the counted ones, to detect a handle outside the count or a
  // gap inside it. Such a mismatch changes the result but does not stop the clean-up.
  for (uint32_t i = 0; i < kMdbNamedTrailSlots; ++i) {
    bool const counted = i < wa->count;
    if (counted != (wa->slots[i].db != nullptr)) status = MDB_FAIL;
    SQL_close(&wa->slots[i].db);
    wa->slots[i].index = 0;
  }
  wa->count = 0;
  return status;
}

bool MDB_named_trail_is_open(MDB_named_trail_wa_type const* wa) { return mnt::Valid(wa); }

// Works in two passes per slot: trails whose box overlaps the search box are gathered, then each
// is kept only if one of its segments starts inside the box. The keys are returned nearest first.
// On MDB_FAIL from bad arguments or lack of memory, count is not written.
unsigned MDB_find_named_trail_ids(MDB_named_trail_wa_type* wa, MDB_bbox_type const* box, scposn_type const* position,
                                  uint32_t* keys, uint32_t max, uint32_t* count) {
  if (!mnt::Valid(wa) || keys == nullptr || box == nullptr || position == nullptr || count == nullptr) return MDB_FAIL;
  struct Entry_t {
    uint32_t key;
    // Squared coordinate difference, not a length in metres; it serves for ordering only.
    int64_t distance;
  };
  unsigned status = MDB_FAIL;
  std::vector<Entry_t> entries;
  try {
    entries.reserve(100);
    for (uint32_t slot = 0; slot < wa->count; ++slot) {
      // Entries from here on belong to the current slot, so the second pass leaves those of
      // earlier slots alone.
      std::size_t const first = entries.size();
      {
        mnt::Stmt_t all(wa->slots[slot].db, mnt::kAllBoxes);
        if (!all.Ok()) continue;
        // One database that can be queried is enough for success, even if no trail is found.
        status = MDB_OK;
        while (SQL_step(all.Get()) == SQL_ROW) {
          MDB_bbox_type trail;
          trail.south = SQL_read_sint32(all.Get(), 1), trail.north = SQL_read_sint32(all.Get(), 2);
          trail.west = SQL_read_sint32(all.Get(), 3), trail.east = SQL_read_sint32(all.Get(), 4);
          uint8_t overlap = 0;
          MDB_bbxs_ovrlp(&trail, box, &overlap);
          if (overlap == 0) continue;
          if (entries.size() == entries.capacity()) entries.reserve(entries.capacity() * 2);
          entries.push_back({mnt::Key(slot, SQL_read_uint32(all.Get(), 0)), 0});
        }
      }
      // Prepared once per slot; SQL_reset clears the bindings, so each run binds them all.
      mnt::Stmt_t nearest(wa->slots[slot].db, mnt::kNearest);
      auto bind = [&](uint32_t id) {
        return nearest.BindSigned(0, position->lon) && nearest.BindSigned(1, position->lat) && nearest.Bind(2, id) &&
               nearest.BindSigned(3, box->west) && nearest.BindSigned(4, box->east) &&
               nearest.BindSigned(5, box->south) && nearest.BindSigned(6, box->north);
      };
      bool bound = nearest.Ok();
      std::size_t kept = first;
      for (std::size_t i = first; i < entries.size() && bound; ++i) {
        if (!(bound = bind(mnt::Id(entries[i].key)))) break;
        // A NULL minimum means that no segment starts in the box although the trail's box overlaps
        // it; the trail is then dropped.
        if (SQL_step(nearest.Get()) == SQL_ROW && !SQL_is_null(nearest.Get(), 0)) {
          // Compacts in place: kept never runs ahead of i, so no unread entry is overwritten.
          entries[kept++] = {entries[i].key, SQL_read_sint64(nearest.Get(), 0)};
        }
        SQL_reset(nearest.Get());
      }
      // If the distance query could not be prepared or bound, all of this slot's trails go, since
      // their distances of 0 would sort them to the front.
      entries.resize(bound ? kept : first);
    }
  } catch (std::bad_alloc const&) {
    return MDB_FAIL;
  }
  // Sorting across all slots comes before the cut to max, so the nearest trails survive whichever
  // database they are in. Equal distances have no fixed order.
  std::sort(entries.begin(), entries.end(), [](Entry_t const& a, Entry_t const& b) { return a.distance < b.distance; });
  uint32_t const n = static_cast<uint32_t>(std::min<std::size_t>(max, entries.size()));
  for (uint32_t i = 0; i < n; ++i) keys[i] = entries[i].key;
  *count = n;
  return status;
}

unsigned MDB_find_trails_by_name(MDB_named_trail_wa_type* wa, char const* pattern, uint32_t* keys, uint32_t max,
                                 uint32_t* count) {
  if (!mnt::Valid(wa) || keys == nullptr || pattern == nullptr || count == nullptr) return MDB_FAIL;
  bool const ran = mnt::CollectKeys(
      wa, mnt::kByName, [pattern](mnt::Stmt_t& s) { return s.Ok() && SQL_bind_text_utf8(s.Get(), 0, pattern) == SQL_OK; },
      keys, max, count);
  return ran ? MDB_OK : MDB_FAIL;
}

// Counts first, then fetches. With max 0 or no array, count is the total over all databases, which
// lets a caller size its array; otherwise it ends as the number of keys written.
unsigned MDB_find_trails_by_link(MDB_named_trail_wa_type* wa, uint32_t map_id, uint32_t link_id, uint32_t org_node_id,
                                 uint32_t dst_node_id, uint32_t* keys, uint32_t max, uint32_t* count) {
  if (count == nullptr) return MDB_FAIL;
  *count = 0;
  if (!mnt::Valid(wa)) return MDB_FAIL;
  // The ids are bound as signed values, so 0xFFFFFFFF is looked up as -1.
  auto bind = [&](mnt::Stmt_t& s) {
    return s.BindSigned(0, static_cast<int32_t>(map_id)) && s.BindSigned(1, static_cast<int32_t>(link_id)) &&
           s.BindSigned(2, static_cast<int32_t>(org_node_id)) && s.BindSigned(3, static_cast<int32_t>(dst_node_id));
  };
  bool ran = false;
  for (uint32_t slot = 0; slot < wa->count; ++slot) {
    mnt::Stmt_t stmt(wa->slots[slot].db, mnt::kCountByLink);
    if (!bind(stmt)) continue;
    ran = true;
    // DISTINCT works within one database, so the same trail id in two databases counts twice,
    // matching the two different keys.
    if (SQL_step(stmt.Get()) == SQL_ROW) *count += SQL_read_uint32(stmt.Get(), 0);
  }
  if (!ran) return MDB_FAIL;
  if (max == 0 || keys == nullptr) return MDB_OK;
  mnt::CollectKeys(wa, mnt::kByLink, bind, keys, max, count);
  return MDB_OK;
}

unsigned MDB_find_trail_adjs(MDB_named_trail_wa_type* wa, MDB_bbox_type const* box, uint32_t key,
                             MDB_trail_link_type* links, uint32_t max, uint32_t* count) {
  if (count == nullptr) return MDB_FAIL;
  *count = 0;
  if (!mnt::Valid(wa) || links == nullptr || box == nullptr || mnt::Slot(key) >= wa->count) return MDB_FAIL;
  mnt::Stmt_t stmt(wa->slots[mnt::Slot(key)].db, mnt::kAdjs);
  if (!(stmt.BindSigned(0, box->south) && stmt.BindSigned(1, box->west) && stmt.BindSigned(2, box->north) &&
        stmt.BindSigned(3, box->east) && stmt.Bind(4, mnt::Id(key)))) {
    return MDB_FAIL;
  }
  uint32_t n = 0;
  // A count equal to max may mean that more links exist; nothing else tells the caller.
  while (n < max && SQL_step(stmt.Get()) == SQL_ROW) {
    links[n].map_id = SQL_read_uint32(stmt.Get(), 0), links[n].link_id = SQL_read_uint32(stmt.Get(), 1);
    links[n].org_node_id = SQL_read_uint32(stmt.Get(), 2), links[n].dst_node_id = SQL_read_uint32(stmt.Get(), 3);
    ++n;
  }
  *count = n;
  return MDB_OK;
}

unsigned MDB_get_trail_info(MDB_named_trail_wa_type* wa, uint32_t key, MDB_trail_type* info) {
  if (info == nullptr) return MDB_FAIL;
  // Cleared before the checks. An unknown trail still returns MDB_OK, with both lengths 0 and the
  // other fields as the caller left them.
  info->name_length = 0, info->description_length = 0;
  if (!mnt::Valid(wa) || mnt::Slot(key) >= wa->count) return MDB_FAIL;
  mnt::Stmt_t stmt(wa->slots[mnt::Slot(key)].db, mnt::kInfo);
  if (!stmt.Bind(0, mnt::Id(key))) return MDB_FAIL;
  if (SQL_step(stmt.Get()) == SQL_ROW) {
    info->id = SQL_read_uint32(stmt.Get(), 0);
    info->difficulty = SQL_read_uint32(stmt.Get(), 1);
    info->colour = SQL_read_uint32(stmt.Get(), 2);
    // The stored length is that of the full text and can exceed the at most 150 bytes kept in
    // name.
    info->name_length = copy_sql_string(info->name, sizeof info->name, SQL_read_text_utf8(stmt.Get(), 3));
    info->description_length =
        copy_sql_string(info->description, sizeof info->description, SQL_read_text_utf8(stmt.Get(), 4));
  }
  return MDB_OK;
}

unsigned MDB_get_trail_icon(MDB_named_trail_wa_type* wa, uint32_t key, void* buffer, uint32_t size,
                            uint32_t* icon_length) {
  if (!mnt::Valid(wa) || key == 0 || mnt::Slot(key) >= wa->count) return MDB_FAIL;
  SQL_dbhndl_struct* const db = wa->slots[mnt::Slot(key)].db;
  uint32_t length = 0;
  {
    mnt::Stmt_t stmt(db, mnt::kInfo);
    if (!stmt.Bind(0, mnt::Id(key))) return MDB_FAIL;
    if (SQL_step(stmt.Get()) == SQL_ROW) length = SQL_read_blob_len(stmt.Get(), 5);
  }
  // Set before the size checks, so a caller can pass size 0 to ask for the length, or learn it
  // from MDB_NO_ROOM: a 2000-byte icon and a 1500-byte buffer give that status and 2000.
  if (icon_length != nullptr) *icon_length = length;
  if (size == 0) return MDB_OK;
  if (size < length) return MDB_NO_ROOM;
  mnt::Stmt_t stmt(db, mnt::kIcon);
  if (stmt.Bind(0, mnt::Id(key)) && SQL_step(stmt.Get()) == SQL_ROW && buffer != nullptr) {
    // The blob's own length, not the earlier answer: the buffer holds size bytes.
    uint32_t const n = std::min(size, SQL_read_blob_len(stmt.Get(), 0));
    void const* const data = SQL_read_blob(stmt.Get(), 0);
    if (data != nullptr && n > 0) std::memcpy(buffer, data, n);
  }
  return MDB_OK;
}

unsigned MDB_get_trail_bbox(MDB_named_trail_wa_type* wa, uint32_t key, MDB_bbox_type* box) {
  if (!mnt::Valid(wa) || box == nullptr || mnt::Slot(key) >= wa->count) return MDB_FAIL;
  mnt::Stmt_t stmt(wa->slots[mnt::Slot(key)].db, mnt::kBox);
  // Here a missing trail is a failure, unlike in MDB_get_trail_info, and the box stays untouched.
  if (!stmt.Bind(0, mnt::Id(key)) || SQL_step(stmt.Get()) != SQL_ROW) return MDB_FAIL;
  box->south = SQL_read_sint32(stmt.Get(), 0), box->west = SQL_read_sint32(stmt.Get(), 1);
  box->north = SQL_read_sint32(stmt.Get(), 2), box->east = SQL_read_sint32(stmt.Get(), 3);
  return MDB_OK;
}

unsigned MDB_iterate_trail_segs(MDB_named_trail_wa_type* wa, uint32_t key,
                                bool (*callback)(void* user, MDB_trail_seg_type const* seg), void* user,
                                MDB_bbox_type const* box) {
  if (!mnt::Valid(wa) || box == nullptr || callback == nullptr || mnt::Slot(key) >= wa->count) return MDB_FAIL;
  mnt::Stmt_t stmt(wa->slots[mnt::Slot(key)].db, mnt::kSegs);
  // The query tests only where a segment starts, so the box is widened to catch segments that
  // start a little outside and run into it. The callback can thus also receive segments that never
  // touch the caller's box.
  if (!(stmt.Bind(0, mnt::Id(key)) && stmt.BindSigned(1, mnt::Widen(box->west, -mnt::kSegMargin)) &&
        stmt.BindSigned(2, mnt::Widen(box->east, mnt::kSegMargin)) &&
        stmt.BindSigned(3, mnt::Widen(box->south, -mnt::kSegMargin)) &&
        stmt.BindSigned(4, mnt::Widen(box->north, mnt::kSegMargin)))) {
    return MDB_FAIL;
  }
  while (SQL_step(stmt.Get()) == SQL_ROW) {
    // Lives for one round of the loop; a callback that needs the segment later must copy it.
    MDB_trail_seg_type seg;
    SQL_stmt_struct* const s = stmt.Get();
    seg.map_id = SQL_read_uint32(s, 0), seg.link_id = SQL_read_uint32(s, 1), seg.trail_id = SQL_read_uint32(s, 2);
    seg.org_node_id = SQL_read_uint32(s, 3), seg.dst_node_id = SQL_read_uint32(s, 4);
    seg.org_lat = SQL_read_sint32(s, 5), seg.org_lon = SQL_read_sint32(s, 6);
    seg.dst_lat = SQL_read_sint32(s, 7), seg.dst_lon = SQL_read_sint32(s, 8);
    // A callback returning false ends the walk early, and the result is still MDB_OK.
    if (!callback(user, &seg)) break;
  }
  return MDB_OK;
}
