#include "MDB_MdrFeatureFind.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "MDB_Collation.h"
#include "MDB_BinarySearch.h"
#include "MDB_HostPort.h"
#include "MDB_MdrAccel.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreets.h"

namespace mdb_mdr_feature_find {

constexpr uint32_t kKeySize = 151;
// A rejected candidate count after which a prefix search checks whether names still begin
// with the text, and the positions at which the progress callback is asked.
constexpr uint32_t kRejectionsBeforeCheck = 10;
constexpr uint32_t kPollEvery = 16;

// Type codes of the type groups 2 to 14; the feature-type list index files a sub-class of
// such a group under the code OR its sub-type.
constexpr uint16_t kGroupCodes[13] = {0x4540, 0x4560, 0x4580, 0x45A0, 0x45C0, 0x45E0, 0x4600,
                                      0x4600, 0x4B20, 0x4C80, 0x4CA0, 0x4CC0, 0x4240};

inline uint32_t Mode(MDB_mdr_feat_sws_type const* s) { return s->flags & 3; }
inline uint32_t End(MDB_mdr_feat_sws_type const* s) { return s->flags & 0x38; }
inline bool Wrap(MDB_mdr_feat_sws_type const* s) { return End(s) == MDB_FEAT_SWS_WRAP; }
inline bool Stop(MDB_mdr_feat_sws_type const* s) { return End(s) == 0; }
inline bool OnePerName(MDB_mdr_feat_sws_type const* s) { return (s->flags & MDB_FEAT_SWS_ONE_PER_NAME) != 0; }
inline bool SecondStage(MDB_mdr_feat_sws_type const* s) {
  return (s->flags & 7) == 2 || (Mode(s) != 2 && (s->flags & MDB_FEAT_SWS_LAST) != 0);
}

inline bool GoOn(MDB_mdr_work_area_type* wa) {
  return wa->srch_prg_cb == nullptr || wa->srch_prg_cb(1, 0, wa->srch_prg_ctx) != 0;
}

// Names compare by collation at the first level; without a sort table that is byte order
// over the first elements bytes, up to a terminator.
inline int Compare(MDB_mdr_work_area_type* wa, char const* a, char const* b, uint32_t elements) {
  if (wa->srt.file != nullptr) return mdb_chr_strncmp_lvls(&wa->srt, a, b, elements, 0);
  auto const* x = reinterpret_cast<uint8_t const*>(a != nullptr ? a : "");
  auto const* y = reinterpret_cast<uint8_t const*>(b != nullptr ? b : "");
  for (uint32_t i = 0; i < elements; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    if (x[i] == 0) break;
  }
  return 0;
}

// The widths and counts of the feature-type index and list.
inline uint32_t TypeListWidth(MDB_mdr_work_area_type const* wa) { return (wa->ftype_list.flags & 3) + 1; }
inline uint32_t TypeIndexWidth(MDB_mdr_work_area_type const* wa) { return (wa->ftype_ndx.flags & 3) + 1; }
inline uint32_t TypeListCount(MDB_mdr_work_area_type const* wa) { return wa->ftype_list.sz / TypeListWidth(wa); }
inline uint32_t TypeIndexSize(MDB_mdr_work_area_type const* wa) {
  return wa->ftype_ndx.rec_sz != 0 ? wa->ftype_ndx.rec_sz : 2 + TypeIndexWidth(wa);
}
inline uint32_t TypeIndexCount(MDB_mdr_work_area_type const* wa) { return wa->ftype_ndx.sz / TypeIndexSize(wa); }

// ---- The feature table in memory.
//
// The searches probe and step through the feature table, the group and feature-type lists
// and the small tables over them in name order, and every probe or step otherwise reads a
// record and a label through the file layer, whose pages a round of typed texts soon evicts.
// On the first feature search of a work area the tables are read once, in file order, into
// one copy kept in the work area: each feature's record fields (with its redirection
// followed, and as stored), its name as the searches load it, the group entries, the header
// records, and the bytes of the feature index and the feature-type index and list. A record
// or table that does not read, or a name the copy cannot stand for exactly (a read error,
// control bytes, more than kMirrorName - 2 bytes, a label that ends the label area, a map
// label that only the feature's tile holds), is marked and read from the file as before, so
// every answer stays that of the file. The copy is not made when it would pass
// kMirrorLimit bytes; it is made again when the tables it copies change (another index
// opened into the work area, another Huffman table).

constexpr uint32_t kMirrorName = 256;                 // bytes a name is read with
constexpr uint64_t kMirrorLimit = uint64_t{48} << 20;  // the copy's bound in bytes
constexpr uint32_t kMirrorNoName = 0xFFFFFFFFu;

struct MirrorFeature_t {
  uint32_t map = 0, city = 0;          // the record with its redirection followed
  uint32_t own_map = 0, own_city = 0;  // the record as stored
  uint8_t value = 0, own_value = 0;    // the feature bytes' language numbers
  uint8_t bits = 0;                    // kMirror... below
};

// A feature's name: up to kMirrorInline bytes in place, terminated, so that a probe of the
// binary search touches one slot; a longer one at ofs in the copy's text (its first
// kMirrorInline bytes in place as well, not terminated).
constexpr uint32_t kMirrorInline = 10;
constexpr uint8_t kMirrorNoLength = 0xFF;
struct MirrorName_t {
  char text[kMirrorInline + 1] = {};
  uint8_t len = kMirrorNoLength;  // kMirrorNoLength: read from the file
  uint32_t ofs = 0;
};
static_assert(sizeof(MirrorName_t) == 16, "a name slot is 16 bytes");
// Flags 6 and 7 of the record reached and of the record as stored, and which of them read.
constexpr uint8_t kMirrorFlag6 = 1, kMirrorFlag7 = 2, kMirrorOwnFlag6 = 4, kMirrorOwnFlag7 = 8, kMirrorRecord = 16,
                  kMirrorOwnRecord = 32;

struct MirrorEntry_t {
  uint32_t feature = 0;
  uint8_t subtype = 0, mark = 0, ok = 0;
};
// Beside each group entry, what a step over it reads of its feature: the record fields of
// the acceptance test (its redirection followed) and the name slot, so that a step through a
// group's run reads two tables in order instead of two scattered feature slots; the binary
// searches over a run's feature numbers keep to the small entries.
struct MirrorEntryFeature_t {
  uint32_t map = 0;             // as MirrorFeature_t::map
  uint8_t value = 0, bits = 0;  // as MirrorFeature_t for the record reached; 0: not held
  MirrorName_t name;            // the feature's name slot
};
static_assert(sizeof(MirrorEntryFeature_t) == 24, "an entry's feature is 24 bytes");

struct MirrorHeader_t {
  uint32_t first_grp = 0;
  uint8_t type = 0, ok = 0;
};

// The bytes of one table, when it read whole.
struct MirrorBytes_t {
  uint64_t ofs = 0;
  std::vector<uint8_t> data;
  bool held = false;
  bool Copy(uint64_t at, void* out, uint32_t n) const {
    if (!held || at < ofs || at - ofs > data.size() || data.size() - (at - ofs) < n) return false;
    if (n != 0) std::memcpy(out, data.data() + (at - ofs), n);
    return true;
  }
};

// What the copy was made from: a change of any of it makes the copy stale.
struct MirrorKey_t {
  mdb_file_type file = nullptr;
  uint8_t const* huff = nullptr;
  mdb_mdr_tbl_type feat, feat_grp, feat_hdr, feat_ndx, ftype_ndx, ftype_list, lbl;
};

inline bool SameTable(mdb_mdr_tbl_type const& a, mdb_mdr_tbl_type const& b) {
  static_assert(sizeof(mdb_mdr_tbl_type) == 7 * sizeof(uint32_t), "a table descriptor is seven words");
  return std::memcmp(&a, &b, sizeof a) == 0;
}

MirrorKey_t KeyOf(MDB_mdr_work_area_type const* wa) {
  return MirrorKey_t{wa->file,     wa->huff_buf,  wa->feat,      wa->feat_grp,   wa->feat_hdr,
                     wa->feat_ndx, wa->ftype_ndx, wa->ftype_list, wa->lbl};
}

// The same against the work area's own fields, without a key made of them.
inline bool SameKeyAs(MirrorKey_t const& a, MDB_mdr_work_area_type const* wa) {
  return a.file == wa->file && a.huff == wa->huff_buf && SameTable(a.feat, wa->feat) &&
         SameTable(a.feat_grp, wa->feat_grp) && SameTable(a.feat_hdr, wa->feat_hdr) &&
         SameTable(a.feat_ndx, wa->feat_ndx) && SameTable(a.ftype_ndx, wa->ftype_ndx) &&
         SameTable(a.ftype_list, wa->ftype_list) && SameTable(a.lbl, wa->lbl);
}

bool SameKey(MirrorKey_t const& a, MirrorKey_t const& b) {
  return a.file == b.file && a.huff == b.huff && SameTable(a.feat, b.feat) && SameTable(a.feat_grp, b.feat_grp) &&
         SameTable(a.feat_hdr, b.feat_hdr) && SameTable(a.feat_ndx, b.feat_ndx) &&
         SameTable(a.ftype_ndx, b.ftype_ndx) && SameTable(a.ftype_list, b.ftype_list) && SameTable(a.lbl, b.lbl);
}

// Copies n bytes of a name: in words of 8 and 4 bytes, overlapping at the end, so that the
// few bytes of a name do not go through a string instruction whose start costs more than
// the copy.
inline void MirrorCopy(char* to, char const* from, uint32_t n) {
  while (n > 16) {
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + 8, &b, 8);
    to += 16, from += 16, n -= 16;
  }
  if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else {
    for (uint32_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

struct FeatureMirror_t {
  MirrorKey_t key;
  bool usable = false;  // false: too big or not to be had; the file path serves
  uint64_t bytes = 0;
  bool huffman = false;                   // names are Huffman-coded labels
  std::vector<MirrorFeature_t> features;  // by feature number, item 0 unused
  std::vector<MirrorName_t> names;        // by feature number, item 0 unused
  // By feature number too, what the walk without groups reads of a feature (its record
  // fields as in features and its name slot), so that a step touches one table.
  std::vector<MirrorEntryFeature_t> walk;
  uint32_t walk_features = 0;  // the features walk holds (walk.size() - 1), for the steps' check
  std::vector<MirrorEntry_t> entries;     // feature group table, by entry number, item 0 unused
  std::vector<MirrorEntryFeature_t> entry_features;  // beside entries
  // By entry number, the first entry of the stretch ending at it over which the entries are
  // held and their features rise strictly (an entry not held: its own number + 1). A window
  // [a, b] of the group table rises strictly when rise_from[b] <= a (see RunRises).
  std::vector<uint32_t> rise_from;
  std::vector<MirrorHeader_t> headers;    // feature header table, by record number, item 0 unused
  // The header search's answer by group number (PlaceElement), when every header record is
  // held and their types rise strictly (runs_direct): whether a record has the group, and
  // the run feat_hdr_bscf gives it.
  struct GroupRun_t {
    int32_t start = 0;
    uint32_t count = 0;
    bool found = false;
    bool sampled = false;     // samples below hold the run's bounds
    uint32_t samples_at = 0;  // where in samples
  };
  bool runs_direct = false;
  GroupRun_t runs[256];
  // For a group whose whole run is held and rises strictly: at samples_at + s, the first entry
  // of the run whose feature is not below s << kSampleShift (the run's end + 1 when there is
  // none), s = 0 to sample_count - 1; the lower bound of a feature number v over the run lies
  // between the samples of v >> kSampleShift and the one after (RunSearchDirect).
  static constexpr uint32_t kSampleShift = 6;
  std::vector<uint32_t> samples;
  uint32_t sample_count = 0;
  MirrorBytes_t feat_ndx, ftype_ndx, ftype_list;
  std::vector<char> text;                 // the names, each terminated
  // Whether the name searches may be answered by one search over the names (DirectRange
  // below): the index was found consistent in every way its narrowing relies on
  // (DirectConsistent). The search compares names by their first eight bytes as a
  // big-endian word (zero past the name's end), in tables of every 16th, 256th, ... name's
  // word up to one of at most kDirectTop words, and last in the walk's name slots: a search
  // probes that small table, one run of 16 words (two cache lines) in each table below it,
  // and then the slots where the steps that follow it read.
  bool direct = false;
  std::vector<std::vector<uint64_t>> tops;  // tops[l]: every kDirectStride^(l + 1)-th name's word
  // heads[h] (h = 0 to 65536): the number of names whose first two bytes, as a big-endian
  // number (zero past the name's end), are below h; a key that its first two bytes decide
  // gets both bounds from it (DirectBoundByWord).
  std::vector<uint32_t> heads;
  // The names the narrowing reads from the file (the copy's slot does not stand for them),
  // as it reads them: feature number - 1 and offset in text, by feature.
  std::vector<std::pair<uint32_t, uint32_t>> read_names;

  MirrorFeature_t const* Feature(uint32_t n) const { return n != 0 && n < features.size() ? &features[n] : nullptr; }

  // Whether the name of feature n read into a buffer of size bytes is known exactly: a
  // plain name (no control bytes) is what the label read leaves cut to size - 1 bytes; a
  // Huffman-coded one only when it fits and the read takes as much of the coded text as the
  // copy's read did.
  char const* Name(uint32_t n, uint32_t size, uint32_t* length) const {
    if (n == 0 || n >= names.size()) return nullptr;
    return NameOf(names[n], size, length);
  }
  // The same from a copy of feature n's name slot.
  char const* NameOf(MirrorName_t const& x, uint32_t size, uint32_t* length) const {
    if (x.len == kMirrorNoLength) return nullptr;
    uint32_t len = x.len;
    if (len + 1 > size) {
      if (huffman) return nullptr;
      len = size - 1;
    } else if (huffman && size < kKeySize) {
      return nullptr;
    }
    *length = len;
    return x.len <= kMirrorInline ? x.text : text.data() + x.ofs;
  }

  // Name n into text as the label read leaves it (the rest of the buffer as it was, its last
  // byte 0, a Huffman-decoded one zeroed); false when the copy cannot stand for the read.
  bool CopyName(uint32_t n, char* text, uint32_t size) const {
    if (n == 0 || n >= names.size()) return false;
    return CopyNameOf(names[n], text, size);
  }
  bool CopyNameOf(MirrorName_t const& slot, char* text, uint32_t size) const {
    uint32_t len = 0;
    char const* name = NameOf(slot, size, &len);
    if (name == nullptr) return false;
    MirrorCopy(text, name, len);
    if (huffman) std::memset(text + len, 0, size - len);
    text[len] = 0;
    text[size - 1] = 0;
    return true;
  }

  // The map and language tests of the acceptance test (a search without locality filter)
  // from the copy: 1 passes, 0 fails, -1 the copy does not hold the record.
  int Passes(uint32_t feature_flags, MDB_mdr_feat_sws_type const* sws, uint32_t n, bool language,
             bool follow) const {
    if (n == 0 || n >= features.size()) return -1;
    MirrorFeature_t const& x = features[n];
    if ((x.bits & (follow ? kMirrorRecord : kMirrorOwnRecord)) == 0) return -1;
    uint8_t const any = follow ? kMirrorFlag6 | kMirrorFlag7 : kMirrorOwnFlag6 | kMirrorOwnFlag7;
    return PassFields(feature_flags, sws, follow ? x.map : x.own_map, follow ? x.value : x.own_value,
                      (x.bits & any) != 0, language);
  }
  // The same for a group entry's copy of its feature's record (redirection followed, the
  // language tested).
  static int PassesEntry(uint32_t feature_flags, MDB_mdr_feat_sws_type const* sws, MirrorEntryFeature_t const& x) {
    if ((x.bits & kMirrorRecord) == 0) return -1;
    return PassFields(feature_flags, sws, x.map, x.value, (x.bits & (kMirrorFlag6 | kMirrorFlag7)) != 0, true);
  }
  static int PassFields(uint32_t feature_flags, MDB_mdr_feat_sws_type const* sws, uint32_t map, uint8_t value,
                        bool any_language, bool language) {
    if (sws->map_count != 0 && sws->maps != nullptr) {
      bool found = false;
      for (uint32_t i = 0; i < sws->map_count && !found; ++i) found = sws->maps[i] == map;
      if (!found) return 0;
    }
    if (language && (feature_flags & 0x400) != 0) {
      bool const strict = (sws->flags & MDB_FEAT_SWS_STRICT_LANGUAGE) != 0;
      if ((!any_language || strict) && value != 0 && value != sws->language) return 0;
    }
    return 1;
  }
  // Group entry n when the copy holds it, else nullptr.
  MirrorEntry_t const* HeldEntry(int64_t n) const {
    return n >= 1 && n < static_cast<int64_t>(entries.size()) && entries[n].ok ? &entries[n] : nullptr;
  }
  MirrorEntryFeature_t const& EntryFeature(MirrorEntry_t const* x) const { return entry_features[x - entries.data()]; }
  // Whether group entries a to b (1-based, a <= b) are held and their features rise strictly.
  bool RunRises(int64_t a, int64_t b) const {
    return a >= 1 && b >= a && b < static_cast<int64_t>(rise_from.size()) && rise_from[b] <= a;
  }
};

inline FeatureMirror_t* Mirror(MDB_mdr_work_area_type const* wa) {
  auto* m = static_cast<FeatureMirror_t*>(wa->feat_mirror);
  return m != nullptr && m->usable ? m : nullptr;
}

// Whether a name, as read, holds none of the bytes that the label read's clean-up or its
// options would act on (below 32, 127).
bool MirrorPlain(char const* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    auto const b = static_cast<uint8_t>(text[i]);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

void PrepareDirect(MDB_mdr_work_area_type* wa, FeatureMirror_t* m);

// Reads what the copy holds; false when it would pass the bound or memory runs out.
bool BuildMirror(MDB_mdr_work_area_type* wa, FeatureMirror_t* m) {
  uint32_t const count = wa->feat.cnt;
  uint32_t const entries = wa->feat_grp.cnt;
  uint32_t const headers = wa->feat_hdr.cnt;
  auto table_bytes = [](mdb_mdr_tbl_type const& t, uint64_t size) { return t.cnt != 0 || t.sz != 0 ? size : 0; };
  uint64_t const ndx = table_bytes(wa->feat_ndx, uint64_t{wa->feat_ndx.cnt} * wa->feat_ndx.rec_sz);
  uint64_t const tndx = uint64_t{TypeIndexCount(wa)} * TypeIndexSize(wa);
  uint64_t const tlist = uint64_t{TypeListCount(wa)} * TypeListWidth(wa);
  uint64_t bytes = (uint64_t{count} + 1) * (sizeof(MirrorFeature_t) + sizeof(MirrorName_t) + sizeof(MirrorEntryFeature_t)) +
                   (uint64_t{entries} + 1) * (sizeof(MirrorEntry_t) + sizeof(MirrorEntryFeature_t) + sizeof(uint32_t)) +
                   (uint64_t{headers} + 1) * sizeof(MirrorHeader_t) + ndx + tndx + tlist;
  if (bytes > kMirrorLimit) return false;
  // The records the copy reads one by one lie inside the file: a damaged header may claim
  // millions of them in a small file, and the failed reads of them all would hold the
  // search for minutes.
  uint32_t const file = mdb_fseek(wa->file, 0, 2);
  auto inside = [file](mdb_mdr_tbl_type const& t) { return uint64_t{t.ofs} + uint64_t{t.cnt} * t.rec_sz <= file; };
  if (file == 0xFFFFFFFFu || !inside(wa->feat) || !inside(wa->feat_grp) || !inside(wa->feat_hdr)) return false;
  try {
    m->features.resize(uint64_t{count} + 1);
    m->names.resize(uint64_t{count} + 1);
    m->walk.resize(uint64_t{count} + 1);
    m->entries.resize(uint64_t{entries} + 1);
    m->entry_features.resize(uint64_t{entries} + 1);
    m->rise_from.resize(uint64_t{entries} + 1);
    m->headers.resize(uint64_t{headers} + 1);
    auto hold = [wa](MirrorBytes_t& b, uint64_t ofs, uint64_t size) {
      if (size == 0 || size > 0xFFFFFFFFu) return;
      b.ofs = ofs;
      b.data.resize(size);
      b.held = mdb_mdr_read(wa, ofs, b.data.data(), static_cast<uint32_t>(size)) == MDB_OK;
      if (!b.held) std::vector<uint8_t>().swap(b.data);
    };
    hold(m->feat_ndx, wa->feat_ndx.ofs, ndx);
    hold(m->ftype_ndx, wa->ftype_ndx.ofs, tndx);
    hold(m->ftype_list, wa->ftype_list.ofs, tlist);
    for (uint32_t n = 1; n <= headers; ++n) {
      MDB_mdr_feat_hdr_type h;
      MirrorHeader_t& x = m->headers[n];
      x.ok = MDB_mdr_get_feat_hdr_rec(wa, &h, n) == MDB_OK;
      x.type = h.type, x.first_grp = h.first_grp;
    }
    // The header search over records of strictly rising types answers, for a group, the one
    // record of that type or none, whatever probes it makes: feat_hdr_bscf compares the group
    // with the record's type and sets the run (from the record and the next one, or the
    // feature count + 1 after the last) only on that match, and no read fails when every
    // record is held.
    m->runs_direct = headers > 0;
    for (uint32_t n = 1; n <= headers && m->runs_direct; ++n) {
      m->runs_direct = m->headers[n].ok && (n == 1 || m->headers[n - 1].type < m->headers[n].type);
    }
    for (uint32_t n = 1; n <= headers && m->runs_direct; ++n) {
      MirrorHeader_t const& h = m->headers[n];
      uint32_t const next = n < headers ? m->headers[n + 1].first_grp : count + 1;
      m->runs[h.type] = {static_cast<int32_t>(h.first_grp), next > h.first_grp ? next - h.first_grp : 0, true};
    }
    bool const labels = (wa->feat.flags & 0x2) != 0;
    m->huffman = wa->lbl.extra[0] != 0;
    char name[kMirrorName];
    for (uint32_t n = 1; n <= count; ++n) {
      MirrorFeature_t& x = m->features[n];
      MDB_mdr_ufeat_type f;
      if (MDB_mdr_get_feat_ex(wa, &f, n, false) != MDB_OK) continue;
      x.own_map = f.map, x.own_city = f.city, x.own_value = f.value;
      x.bits |= kMirrorOwnRecord | (f.flag6 ? kMirrorOwnFlag6 : 0) | (f.flag7 ? kMirrorOwnFlag7 : 0);
      if (f.next != 0 && MDB_mdr_get_feat_ex(wa, &f, n, true) != MDB_OK) continue;
      x.map = f.map, x.city = f.city, x.value = f.value;
      x.bits |= kMirrorRecord | (f.flag6 ? kMirrorFlag6 : 0) | (f.flag7 ? kMirrorFlag7 : 0);
      // The name as the label read of feature n gives it: the index label of the record
      // reached; map labels live in the tiles and stay with the file path.
      // A label that ends the label area is cut at the area's end, which leaves a zero in the
      // buffer past the name: read from the file too.
      if (!labels || f.lbl >= wa->lbl.sz || wa->lbl.sz - f.lbl < kMirrorName) continue;
      name[0] = 0;
      if (get_mdr_lbl(wa, f.lbl, name, kMirrorName, MDB_MDR_LBL_NO_CONVERSION) != MDB_OK) continue;
      name[kMirrorName - 1] = 0;
      uint32_t const len = static_cast<uint32_t>(std::strlen(name));
      if (len + 2 > kMirrorName || len >= kMirrorNoLength || !MirrorPlain(name, len)) continue;
      MirrorName_t& slot = m->names[n];
      slot.len = static_cast<uint8_t>(len);
      if (len <= kMirrorInline) {
        std::memcpy(slot.text, name, len + 1);
        continue;
      }
      // A longer name's first bytes stay in the slot too (for the direct search's words).
      std::memcpy(slot.text, name, kMirrorInline);
      bytes += len + 1;
      if (bytes > kMirrorLimit) return false;
      slot.ofs = static_cast<uint32_t>(m->text.size());
      m->text.insert(m->text.end(), name, name + len + 1);
    }
    m->text.shrink_to_fit();
    m->walk_features = count;
    for (uint32_t n = 1; n <= count; ++n) {
      MirrorFeature_t const& f = m->features[n];
      MirrorEntryFeature_t& y = m->walk[n];
      y.map = f.map, y.value = f.value;
      y.bits = f.bits & (kMirrorRecord | kMirrorFlag6 | kMirrorFlag7);
      y.name = m->names[n];
    }
    for (uint32_t n = 1; n <= entries; ++n) {
      MDB_mdr_feat_grp_type g;
      MirrorEntry_t& x = m->entries[n];
      x.ok = MDB_mdr_get_feat_grp_rec(wa, &g, n) == MDB_OK;
      x.feature = g.feature, x.subtype = g.subtype, x.mark = g.flag != 0;
      if (!x.ok || g.feature == 0 || g.feature > count) continue;
      MirrorFeature_t const& f = m->features[g.feature];
      MirrorEntryFeature_t& y = m->entry_features[n];
      y.map = f.map, y.value = f.value;
      y.bits = f.bits & (kMirrorRecord | kMirrorFlag6 | kMirrorFlag7);
      y.name = m->names[g.feature];
    }
    // The stretches of strictly rising entries (only held entries take part).
    m->rise_from[0] = 1;
    for (uint32_t n = 1; n <= entries; ++n) {
      MirrorEntry_t const& x = m->entries[n];
      MirrorEntry_t const& before = m->entries[n - 1];
      if (!x.ok) {
        m->rise_from[n] = n + 1;
      } else {
        m->rise_from[n] = n > 1 && before.ok && before.feature < x.feature ? m->rise_from[n - 1] : n;
      }
    }
    // The sampled bounds of the runs that rise as a whole.
    m->sample_count = (count >> FeatureMirror_t::kSampleShift) + 2;
    for (uint32_t t = 0; t < 256 && m->runs_direct; ++t) {
      FeatureMirror_t::GroupRun_t& run = m->runs[t];
      int64_t const first = run.start, end = int64_t{run.start} + run.count;  // entries first to end - 1
      if (!run.found || run.count == 0 || !m->RunRises(first, end - 1)) continue;
      if (bytes + uint64_t{m->sample_count} * sizeof(uint32_t) > kMirrorLimit) break;  // the rest unsampled
      bytes += uint64_t{m->sample_count} * sizeof(uint32_t);
      run.samples_at = static_cast<uint32_t>(m->samples.size());
      run.sampled = true;
      int64_t at = first;
      for (uint32_t k = 0; k < m->sample_count; ++k) {
        uint64_t const v = uint64_t{k} << FeatureMirror_t::kSampleShift;
        while (at < end && m->entries[at].feature < v) ++at;
        m->samples.push_back(static_cast<uint32_t>(at));
      }
    }
    m->bytes = bytes;
    PrepareDirect(wa, m);
  } catch (std::bad_alloc const&) {
    return false;
  }
  return true;
}

void RefreshMirror(MDB_mdr_work_area_type* wa, bool build);

// The check of a step: the copy made for the search's start still stands.
inline void RefreshMirrorForStep(MDB_mdr_work_area_type* wa) {
  auto const* m = static_cast<FeatureMirror_t const*>(wa->feat_mirror);
  if (m == nullptr || (wa->feat_mirror_off == 0 && m->key.file == wa->file && m->key.huff == wa->huff_buf)) return;
  RefreshMirror(wa, false);
}

// Makes the work area's copy current for a search: dropped when turned off or stale, built
// when asked and not yet made. A search starts (build) with every table compared; its steps
// compare the file and the Huffman table only, since the tables change with the file alone.
void RefreshMirror(MDB_mdr_work_area_type* wa, bool build) {
  auto* m = static_cast<FeatureMirror_t*>(wa->feat_mirror);
  if (m != nullptr && !build && wa->feat_mirror_off == 0 && m->key.file == wa->file && m->key.huff == wa->huff_buf)
    return;
  if (m != nullptr && (wa->feat_mirror_off != 0 || !SameKeyAs(m->key, wa))) {
    mdb_mdr_feat_mirror_free(wa);
    m = nullptr;
  }
  if (m != nullptr || !build || wa->feat_mirror_off != 0 || wa->file == nullptr || wa->feat.cnt == 0) return;
  m = new (std::nothrow) FeatureMirror_t;
  if (m == nullptr) return;
  m->key = KeyOf(wa);
  wa->feat_mirror = m;
  if (BuildMirror(wa, m)) {
    m->usable = true;
  } else {
    // Kept unusable, so that later searches do not try again; the tables are let go.
    MirrorKey_t const key = m->key;
    *m = FeatureMirror_t{};
    m->key = key;
  }
}

// Names the search has read, kept while the index is open: the binary searches probe the
// same features again for every text typed, and each probe otherwise reads a feature record
// and its label through the file layer. A slot is chosen by the feature number (or the
// label offset) and holds one short name; longer names are read every time.
struct FeatureNameSlot_t {
  uint32_t key;     // the feature number or the label offset, tagged by kind
  uint8_t length;   // the name's length + 1, 0: empty slot
  char text[27];    // the name's bytes, not terminated
};
// The same for the records the acceptance tests read, by feature number and whether its
// redirection was followed.
struct FeatureRecordSlot_t {
  uint32_t key;  // feature number * 2 + follow, 0: empty slot
  MDB_mdr_ufeat_type record;
};
constexpr uint32_t kNameSlots = 16384;    // 512 KiB per open index
constexpr uint32_t kRecordSlots = 8192;  // 384 KiB
constexpr uint32_t kNameTagLabel = 0x80000000u;

struct FeatureMemo_t {
  FeatureNameSlot_t names[kNameSlots];
  FeatureRecordSlot_t records[kRecordSlots];
};

FeatureMemo_t* Memo(MDB_mdr_work_area_type* wa) {
  // With the copy in memory, what it does not hold is read from the file.
  if (wa->feat_names_off != 0 || Mirror(wa) != nullptr) return nullptr;
  if (wa->feat_names == nullptr) wa->feat_names = std::calloc(1, sizeof(FeatureMemo_t));
  return static_cast<FeatureMemo_t*>(wa->feat_names);
}

FeatureNameSlot_t* NameSlot(MDB_mdr_work_area_type* wa, uint32_t key) {
  FeatureMemo_t* m = Memo(wa);
  return m != nullptr ? &m->names[(key * 0x9E3779B1u) >> 18] : nullptr;  // 14 bits: kNameSlots
}

// Feature n's record (its redirection followed when asked), from the kept records or read.
unsigned ReadFeatureRecord(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* f, uint32_t n, bool follow) {
  if (FeatureMirror_t const* mirror = Mirror(wa)) {
    // The fields the acceptance tests read; the names come by feature number.
    MirrorFeature_t const* x = mirror->Feature(n);
    if (x == nullptr || (x->bits & (follow ? kMirrorRecord : kMirrorOwnRecord)) == 0) {
      return MDB_mdr_get_feat_ex(wa, f, n, follow);
    }
    *f = MDB_mdr_ufeat_type{};
    f->map = follow ? x->map : x->own_map;
    f->city = follow ? x->city : x->own_city;
    f->value = follow ? x->value : x->own_value;
    f->flag6 = (x->bits & (follow ? kMirrorFlag6 : kMirrorOwnFlag6)) != 0;
    f->flag7 = (x->bits & (follow ? kMirrorFlag7 : kMirrorOwnFlag7)) != 0;
    return MDB_OK;
  }
  FeatureMemo_t* m = n < kNameTagLabel ? Memo(wa) : nullptr;
  if (m == nullptr) return MDB_mdr_get_feat_ex(wa, f, n, follow);
  uint32_t const key = n * 2 + (follow ? 1 : 0);
  FeatureRecordSlot_t& slot = m->records[(key * 0x9E3779B1u) >> 19];  // 13 bits: kRecordSlots
  if (slot.key == key && key != 0) {
    *f = slot.record;
    return MDB_OK;
  }
  unsigned const s = MDB_mdr_get_feat_ex(wa, f, n, follow);
  if (s == MDB_OK && key != 0) {
    slot.key = key;
    slot.record = *f;
  }
  return s;
}

// Copies a kept name into text when the slot holds key and the name fits with room to
// spare, so that the plain read could not have cut it either.
bool NameFromSlot(FeatureNameSlot_t const* slot, uint32_t key, char* text, uint32_t size) {
  if (slot == nullptr || slot->length == 0 || slot->key != key) return false;
  uint32_t const n = slot->length - 1u;
  if (n + 1 >= size) return false;
  std::memcpy(text, slot->text, n);
  text[n] = 0;
  return true;
}

// Keeps the name just read into text (size bytes), unless it may have been cut short.
void NameToSlot(FeatureNameSlot_t* slot, uint32_t key, char const* text, uint32_t size) {
  if (slot == nullptr) return;
  size_t const n = ::strnlen(text, size);
  if (n + 1 >= size || n >= sizeof(slot->text)) return;
  slot->key = key;
  slot->length = static_cast<uint8_t>(n + 1);
  std::memcpy(slot->text, text, n);
}

// The name of feature n (1-based) in the index code page.
unsigned LoadNameRead(MDB_mdr_work_area_type* wa, uint32_t n, char* text, uint32_t size) {
  // Only index labels are kept: a map label is read from the feature's tile.
  FeatureNameSlot_t* slot = (wa->feat.flags & 0x2) != 0 && n < kNameTagLabel ? NameSlot(wa, n) : nullptr;
  if (NameFromSlot(slot, n, text, size)) return MDB_OK;
  text[0] = 0;
  unsigned const s = MDB_mdr_get_lbl(wa, &n, 0, text, size, MDB_MDR_LBL_NO_CONVERSION);
  text[size - 1] = 0;
  if (s == MDB_OK) NameToSlot(slot, n, text, size);
  return s;
}

// From the copy in memory, else read (and kept).
inline unsigned LoadName(MDB_mdr_work_area_type* wa, uint32_t n, char* text, uint32_t size) {
  if (text == nullptr || size == 0) return MDB_OK;
  if (FeatureMirror_t const* mirror = Mirror(wa)) {
    if (mirror->CopyName(n, text, size)) return MDB_OK;
  }
  return LoadNameRead(wa, n, text, size);
}

inline unsigned LoadStateName(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, uint32_t n) {
  return LoadName(wa, n, sws->name, sws->name_size);
}

// The same from the feature's record already read (its redirection followed): the index
// label when the feature table has them, else the map label, without reading it again.
// n: the feature's number, by which the copy in memory holds its name.
unsigned LoadStateNameOf(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, uint32_t n,
                         MDB_mdr_ufeat_type const& f) {
  if (sws->name == nullptr || sws->name_size == 0) return MDB_OK;
  if (Mirror(wa) != nullptr) return LoadStateName(wa, sws, n);
  unsigned s = MDB_OK;
  if (wa->feat.flags & 0x2) {
    uint32_t label = f.lbl;
    uint32_t const key = label | kNameTagLabel;
    FeatureNameSlot_t* slot = label < kNameTagLabel ? NameSlot(wa, key) : nullptr;
    if (NameFromSlot(slot, key, sws->name, sws->name_size)) return MDB_OK;
    sws->name[0] = 0;
    s = MDB_mdr_get_lbl(wa, &label, 6, sws->name, sws->name_size, MDB_MDR_LBL_NO_CONVERSION);
    sws->name[sws->name_size - 1] = 0;
    if (s == MDB_OK) NameToSlot(slot, key, sws->name, sws->name_size);
  } else {
    sws->name[0] = 0;
    MDB_mdr_tmap_lbl_info_type const ref{f.map, (f.map_lbl & 0x80000000u) ? f.map_lbl : (f.map_lbl & 0x3FFFFFu)};
    s = MDB_mdr_get_lbl(wa, &ref, 7, sws->name, sws->name_size, MDB_MDR_LBL_NO_CONVERSION);
    sws->name[sws->name_size - 1] = 0;
  }
  return s;
}

inline uint32_t ReadLe(uint8_t const* b, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n && i < 4; ++i) v |= uint32_t{b[i]} << (8 * i);
  return v;
}

// ---- The lists an element walks: the feature group table or the feature-type list.

inline uint32_t ListCount(MDB_mdr_work_area_type const* wa, MDB_mdr_feat_grp_sws_type const* e) {
  return e->type_code == -1 ? wa->feat_grp.cnt : TypeListCount(wa);
}

struct Entry_t {
  uint8_t subtype = 0;
  uint32_t feature = 0;
  bool mark = false;
};

// Entry n (1-based) of the element's list, its run-start mark removed.
inline unsigned ReadEntry(MDB_mdr_work_area_type* wa, MDB_mdr_feat_grp_sws_type const* e, int64_t n, Entry_t* out) {
  if (n < 1 || n > ListCount(wa, e)) return MDB_FAIL;
  FeatureMirror_t const* mirror = Mirror(wa);
  if (e->type_code == -1) {
    if (mirror != nullptr && n < static_cast<int64_t>(mirror->entries.size()) && mirror->entries[n].ok) {
      MirrorEntry_t const& x = mirror->entries[n];
      out->subtype = x.subtype;
      out->feature = x.feature;
      out->mark = x.mark != 0;
      return MDB_OK;
    }
    MDB_mdr_feat_grp_type g;
    if (unsigned const s = MDB_mdr_get_feat_grp_rec(wa, &g, static_cast<uint32_t>(n))) return s;
    out->subtype = g.subtype;
    out->feature = g.feature;
    out->mark = g.flag != 0;
    return MDB_OK;
  }
  uint32_t const w = TypeListWidth(wa);
  uint8_t b[4] = {};
  uint64_t const at = wa->ftype_list.ofs + uint64_t(n - 1) * w;
  if (mirror == nullptr || !mirror->ftype_list.Copy(at, b, w)) {
    if (unsigned const s = mdb_mdr_read(wa, at, b, w)) return s;
  }
  uint32_t const v = ReadLe(b, w);
  uint32_t const top = 1u << (8 * w - 1);
  out->subtype = e->subtype;
  out->feature = v & (top - 1);
  out->mark = (v & top) != 0;
  return MDB_OK;
}

// ---- Acceptance tests.

inline bool MapPasses(MDB_mdr_feat_sws_type const* sws, MDB_mdr_ufeat_type const& f) {
  if (sws->map_count == 0 || sws->maps == nullptr) return true;
  for (uint32_t i = 0; i < sws->map_count; ++i) {
    if (sws->maps[i] == f.map) return true;
  }
  return false;
}

inline bool LanguagePasses(MDB_mdr_work_area_type const* wa, MDB_mdr_feat_sws_type const* sws,
                           MDB_mdr_ufeat_type const& f) {
  if ((wa->feat.flags & 0x400) == 0) return true;  // no feature byte
  bool const strict = (sws->flags & MDB_FEAT_SWS_STRICT_LANGUAGE) != 0;
  if ((f.flag6 || f.flag7) && !strict) return true;
  return f.value == 0 || f.value == sws->language;
}

// The label of a resolved reference, as an index label or, without a label area, as a map
// label of the feature's map.
unsigned RegionName(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t label, char* text) {
  text[0] = 0;
  if (wa->lbl.sz != 0) return MDB_mdr_get_lbl(wa, &label, 6, text, kKeySize, MDB_MDR_LBL_NO_CONVERSION);
  MDB_mdr_tmap_lbl_info_type const ref{map, label};
  return MDB_mdr_get_lbl(wa, &ref, 7, text, kKeySize, MDB_MDR_LBL_NO_CONVERSION);
}

// The locality test of a read feature: whether it passes; *code a filter error.
bool Locality(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, MDB_mdr_ufeat_type const& f,
              unsigned* code) {
  *code = MDB_OK;
  uint8_t const kind = sws->locality;
  if (kind == 0) return true;
  uint32_t const flags = wa->feat.flags;
  uint32_t const width = ((flags >> 2) & 3) + 2;
  // A 5-byte field's top bit lies above the 32-bit value: computed in 64 bits.
  uint64_t const top = uint64_t{1} << (8 * width - 1);
  bool const index_city = (flags & 1) != 0 && (f.city & top) != 0;
  if (kind == 1) {
    if ((flags & 1) == 0 || (flags & 0x10) == 0) {
      *code = MDB_FAIL;
      return false;
    }
    if (!index_city) return false;
    uint32_t const c = static_cast<uint32_t>(f.city & (top - 1));
    return c >= sws->k_second && c <= sws->l_number;
  }
  if (kind == 2 && sws->n_last != 0 && index_city) {
    uint32_t const c = static_cast<uint32_t>(f.city & (top - 1));
    return c >= sws->n_first && c <= sws->n_last;
  }
  uint32_t city = 0, state = 0, country = 0;
  if (unsigned const s = MDB_mdr_get_city_st_cntry(wa, f.map, f.city, &city, &state, &country, false)) {
    *code = s;
    return false;
  }
  if (kind == 4) return country == sws->k_second;
  if (kind == 3) return state == sws->k_first && country == sws->k_second;
  char text[kKeySize];
  auto same = [&](uint32_t label, char const* wanted, bool* equal) -> unsigned {
    if (unsigned const s = RegionName(wa, f.map, label, text)) return s;
    *equal = Compare(wa, text, wanted != nullptr ? wanted : "", kKeySize) == 0;
    return MDB_OK;
  };
  bool equal = false;
  if (kind == 2) {
    if ((*code = same(city, sws->k_text, &equal)) != MDB_OK || !equal) return false;
  }
  if (kind == 2 || kind == 5) {
    if ((*code = same(state, sws->l_text, &equal)) != MDB_OK || !equal) return false;
  }
  if (kind == 2 || kind == 5 || kind == 6) {
    if ((*code = same(country, sws->m_text, &equal)) != MDB_OK) return false;
    return equal;
  }
  if (kind == 7) {
    if ((*code = RegionName(wa, f.map, country, text)) != MDB_OK) return false;
    for (uint32_t i = 0; sws->k_list != nullptr && i < sws->l_number; ++i) {
      char const* t = sws->k_list[i];
      if (t != nullptr && t[0] != 0 && Compare(wa, text, t, kKeySize) == 0) return true;
    }
    return false;
  }
  return false;
}

// The acceptance test of a feature: the sub-type (when an element and its mask are given),
// maps, locality, language. *pass the verdict; the return value a read status or a filter
// error, which stops the calling search.
// record (when given) receives the feature's record once read.
unsigned Accept(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, MDB_mdr_feat_grp_sws_type const* e,
                uint8_t subtype, uint32_t feature, bool* pass, bool language = true, bool follow = true,
                MDB_mdr_ufeat_type* record = nullptr) {
  *pass = false;
  if (e != nullptr && e->subtypes != 0 && (subtype > 31 || (e->subtypes & (1u << subtype)) == 0)) return MDB_OK;
  // Without a locality filter the copy in memory decides from its fields alone (the record
  // is then not filled: with the copy, names are loaded by feature number).
  if (FeatureMirror_t const* mirror = sws->locality == 0 ? Mirror(wa) : nullptr) {
    int const kept = mirror->Passes(wa->feat.flags, sws, feature, language, follow);
    if (kept >= 0) {
      *pass = kept != 0;
      return MDB_OK;
    }
  }
  MDB_mdr_ufeat_type local;
  MDB_mdr_ufeat_type& f = record != nullptr ? *record : local;
  if (unsigned const s = ReadFeatureRecord(wa, &f, feature, follow)) return s;
  if (!MapPasses(sws, f)) return MDB_OK;
  unsigned code = MDB_OK;
  if (!Locality(wa, sws, f, &code)) return code;
  if (language && !LanguagePasses(wa, sws, f)) return MDB_OK;
  *pass = true;
  return MDB_OK;
}

// ---- The name search over the feature table.

struct Context_t {
  MDB_mdr_work_area_type* wa;
  char* name;  // buffer of the name read
  uint32_t name_size;
  char const* key;
  uint32_t key_len;  // collation elements
  int64_t current;   // the feature loaded into name, -1 none
  unsigned* status;
  // The group comparators: the element and the feature range they look for (count 0: by
  // name instead).
  MDB_mdr_feat_grp_sws_type* element;
  uint32_t first;
  uint32_t count;
  FeatureMirror_t const* mirror;  // the copy in memory, or none
};

inline mdb_bscf_rslt_type Order(int c) {
  return c < 0 ? MDB_BSCF_KEY_LESS : c > 0 ? MDB_BSCF_KEY_GREATER : MDB_BSCF_MATCH;
}

inline mdb_bscf_rslt_type Fail(Context_t* c, unsigned s) {
  *c->status = s;
  return MDB_BSCF_FAIL;
}

// The name of feature n straight from the copy in memory when it holds the whole name that
// the context's buffer would receive; nullptr: load it.
inline char const* KeptWhole(Context_t const* c, uint32_t n) {
  FeatureMirror_t const* mirror = c->mirror;
  if (mirror == nullptr || c->name == nullptr || c->name_size == 0) return nullptr;
  uint32_t len = 0;
  char const* name = mirror->Name(n, c->name_size, &len);
  return name != nullptr && name[len] == 0 ? name : nullptr;
}
inline char const* KeptWholeOf(Context_t const* c, MirrorName_t const& slot) {
  if (c->name == nullptr || c->name_size == 0) return nullptr;
  uint32_t len = 0;
  char const* name = c->mirror->NameOf(slot, c->name_size, &len);
  return name != nullptr && name[len] == 0 ? name : nullptr;
}

inline mdb_bscf_rslt_type feat_bscf(void* context, int32_t i) {
  auto* c = static_cast<Context_t*>(context);
  uint32_t const n = static_cast<uint32_t>(i) + 1;
  if (c->current != n) {
    if (char const* kept = KeptWhole(c, n)) return Order(Compare(c->wa, c->key, kept, c->key_len));
    if (unsigned const s = LoadName(c->wa, n, c->name, c->name_size)) return Fail(c, s);
    c->current = n;
  }
  return Order(Compare(c->wa, c->key, c->name, c->key_len));
}

inline uint32_t IndexPrefix(MDB_mdr_work_area_type const* wa) { return (wa->feat_ndx.flags >> 8) & 0xFF; }

// The first feature of feature index record i (0-based).
unsigned IndexFirst(MDB_mdr_work_area_type* wa, uint32_t i, uint32_t* first) {
  mdb_mdr_tbl_type const& t = wa->feat_ndx;
  uint32_t const prefix = IndexPrefix(wa);
  if (i >= t.cnt || t.rec_sz <= prefix || t.rec_sz - prefix > 4) return MDB_FAIL;
  uint8_t b[4] = {};
  uint64_t const at = t.ofs + uint64_t{i} * t.rec_sz + prefix;
  FeatureMirror_t const* mirror = Mirror(wa);
  if (mirror == nullptr || !mirror->feat_ndx.Copy(at, b, t.rec_sz - prefix)) {
    if (unsigned const s = mdb_mdr_read(wa, at, b, t.rec_sz - prefix)) return s;
  }
  *first = ReadLe(b, t.rec_sz - prefix);
  return MDB_OK;
}

inline mdb_bscf_rslt_type feat_ndx_bscf(void* context, int32_t i) {
  auto* c = static_cast<Context_t*>(context);
  mdb_mdr_tbl_type const& t = c->wa->feat_ndx;
  uint32_t const prefix = IndexPrefix(c->wa);
  char text[256];
  if (prefix > 255 || prefix > t.rec_sz) return Fail(c, MDB_FAIL);
  if (c->mirror != nullptr && prefix < 16) {
    // The record's prefix straight from the copy of the index's bytes.
    MirrorBytes_t const& held = c->mirror->feat_ndx;
    uint64_t const at = t.ofs + uint64_t(i) * t.rec_sz;
    if (held.held && at >= held.ofs && at - held.ofs + prefix <= held.data.size()) {
      char small[16];
      std::memcpy(small, held.data.data() + (at - held.ofs), prefix);
      small[prefix] = 0;
      c->current = -1;
      return Order(Compare(c->wa, c->key, small, c->key_len));
    }
  }
  // The prefix as a terminated text (the comparison reads no further than its terminator).
  std::memset(text + prefix, 0, 256 - prefix < 8 ? 256 - prefix : 8);
  uint64_t const at = t.ofs + uint64_t(i) * t.rec_sz;
  FeatureMirror_t const* mirror = Mirror(c->wa);
  if (mirror == nullptr || !mirror->feat_ndx.Copy(at, text, prefix)) {
    if (unsigned const s = mdb_mdr_read(c->wa, at, text, prefix)) return Fail(c, s);
  }
  c->current = -1;  // the name buffer no longer holds a feature's name
  return Order(Compare(c->wa, c->key, text, c->key_len));
}

unsigned get_feat_ndx_feat_ids(MDB_mdr_work_area_type* wa, uint32_t record, uint32_t* first, uint32_t* next) {
  if (unsigned const s = IndexFirst(wa, record, first)) return s;
  if (record + 1 >= wa->feat_ndx.cnt) {
    *next = wa->feat.cnt;
    return MDB_OK;
  }
  return IndexFirst(wa, record + 1, next);
}

// ---- One search in place of the narrowing.
//
// feat_srch narrows a name search through the feature index's prefix records before it
// searches the names, and a call spends most of its probes there and on the first touches
// of scattered name slots. Over an index consistent in the ways listed below, one search
// over the names gives the same answer, and DirectRange gives it from a small table of
// every kDirectStride-th name's first bytes and then one run of the names' first bytes.
//
// The conditions, checked once when the copy is made (DirectConsistent), and why they make
// the answers equal. Write a <_m b for the comparators' order over m elements: byte order
// of the first m bytes, up to a terminator (Compare without a sort table); a name n_i is
// feature i + 1's name as the comparators see it, cut to kDirectNameBytes (the buffer the
// narrowing loads names into), and m' = min(m, kDirectNameBytes) gives over the full names
// what m gives over the cut ones, since the key is no longer than that either.
//  (1) No sort table (byte order), no acceleration table (feat_srch's other narrowing).
//  (2) Every name as the comparators see it is known to the copy: its slot, or for the
//      names they read from the file (a label that ends the label area, a Huffman name
//      longer than the cut) the text read once, as they read it, when the copy is made;
//      index labels only (map labels live in the tiles). The names rise in byte order.
//      Byte order of whole texts is kept by every <_m, so for any key K the probes' answers
//      fall GREATER... MATCH... LESS along the names: the three-phase binary search over
//      any window then answers the first name of the window not before K (L) and the
//      number of matches in the window, whatever probes it makes.
//  (3) Feature index records r = 0 .. R-1 (prefix length P < 16, first-feature fields that
//      read): prefixes T_r (the first P bytes up to a zero) rise strictly; first features
//      F_r rise strictly from F_0 = 1 and stay <= the feature count N; each name of record
//      r's features (F_r to F_{r+1} - 1, the last record's to N) begins with T_r in its
//      first P bytes (strncmp(n, T_r, P) == 0). So T_r <=_m n for every name of record r;
//      and n <_m T_s for s > r when m > P, since T_r and T_s differ within P bytes.
// The record search over the T_r (monotone by (3)) gives p, the first record with
// T_p >=_m K, and k records equal to K; feat_srch takes records p' = max(p - 1, 0) to
// last = p' + max(k', 1) - 1 (k' = k + 1 when p > 0), that is the window from F_{p'} - 1 to
// F_{last+1} - 1 (0-based; N - 1 after the last record). Claims: every match lies in the
// window, and L lies in it or just after it.
//  - m <= P: a name of record r compares with K as T_r does, so the matches are exactly
//    the names of records p .. p + k - 1 <= last, and L = F_p - 1 (N when p = R), which is
//    >= F_{p'} - 1 and <= F_{last+1} - 1 (last + 1 >= p), or N when last = R - 1.
//  - m > P: a match of record r has T_r <=_m K and K <_m T_s for s > r, and T_s <_m K for
//    s < r (T_s < T_r within P bytes); so p is r or r + 1 and k <= 1, giving p' <= r <= last.
//    Names of records before p' are below T_{p'+1} <=_m T_{p-1} <_m K, so L >= F_{p'} - 1;
//    the first name of record last + 1 >= p is >=_m T_p >=_m K, so L <= F_{last+1} - 1.
// feat_srch then searches the window cut to [low, high]. When L lies in [low, high + 1]
// the cut window is not empty of it, so by (2) its answer is L and the matches inside
// [low, high]: the direct search's answer. DirectRange answers only then (otherwise the
// narrowing runs), and only while the copy stands for the file (the copy's own checks).
// Without a feature index the window is [low, high] itself and (2) alone gives the claim.
// A read or a failure the narrowing could meet cannot occur: the records and names come
// from the copy, and F_0 = 1 is not 0.

constexpr uint32_t kDirectStride = 16;
constexpr uint32_t kDirectTop = 512;
constexpr uint32_t kDirectScan = 8;
constexpr uint32_t kDirectNameBytes = kKeySize - 1;

// The first eight bytes of a text, big-endian, zero past its end: over the first k <= 8
// bytes, byte order of two texts is the order of their masked words.
inline uint64_t DirectWord(char const* text) {
  uint64_t v = 0;
  uint32_t k = 0;
  for (; k < 8 && text[k] != 0; ++k) v = v << 8 | static_cast<uint8_t>(text[k]);
  return k == 8 ? v : k == 0 ? 0 : v << (8 * (8 - k));
}

// Whether the narrowing's comparators take feature i + 1's name from its slot; else they
// read it from the file.
inline bool DirectHeld(FeatureMirror_t const& m, MirrorName_t const& x) {
  return x.len != kMirrorNoLength && !(m.huffman && x.len > kDirectNameBytes);
}

// Feature i + 1's name as the narrowing's comparators see it (before the cut).
inline char const* DirectName(FeatureMirror_t const& m, uint32_t i) {
  MirrorName_t const& x = m.walk[i + 1].name;
  if (DirectHeld(m, x)) return x.len <= kMirrorInline ? x.text : m.text.data() + x.ofs;
  auto const at = std::lower_bound(m.read_names.begin(), m.read_names.end(), std::make_pair(i, uint32_t{0}));
  return m.text.data() + at->second;
}

// The names outside the slots, read as LoadNameRead reads them (few: labels that end the
// label area, long Huffman names); false when one does not read or they are many.
constexpr uint32_t kDirectReadNames = 4096;
bool DirectReadNames(MDB_mdr_work_area_type* wa, FeatureMirror_t* m) {
  if ((wa->feat.flags & 0x2) == 0) return false;  // map labels: the tiles hold the names
  char name[kKeySize];
  for (uint32_t f = 1; f < m->names.size(); ++f) {
    if (DirectHeld(*m, m->names[f])) continue;
    if (m->read_names.size() >= kDirectReadNames) return false;
    uint32_t n = f;
    name[0] = 0;
    if (MDB_mdr_get_lbl(wa, &n, 0, name, kKeySize, MDB_MDR_LBL_NO_CONVERSION) != MDB_OK) return false;
    name[kKeySize - 1] = 0;
    m->read_names.emplace_back(f - 1, static_cast<uint32_t>(m->text.size()));
    std::size_t const length = std::strlen(name);
    m->text.insert(m->text.end(), name, name + length + 1);
    // Its first bytes in the walk's slot, for the search's words (the slot's name is still
    // read from the file: its length says so).
    char* first = m->walk[f].name.text;
    std::memset(first, 0, kMirrorInline + 1);
    std::memcpy(first, name, length < kMirrorInline ? length : kMirrorInline);
  }
  return true;
}

// The word of name i from its slot in the walk (whose first bytes DirectReadNames sets for
// the names read from the file).
inline uint64_t DirectSlotWord(MirrorEntryFeature_t const* walk, uint32_t i) {
  uint64_t v;
  std::memcpy(&v, walk[i + 1].name.text, 8);  // the bytes past a short name are 0
  return __builtin_bswap64(v);
}

// Whether the index is consistent in the ways listed above.
bool DirectConsistent(MDB_mdr_work_area_type const* wa, FeatureMirror_t const& m) {
  uint32_t const n = wa->feat.cnt;
  if (wa->srt.file != nullptr || (wa->feat.flags & 0xFF) >= 32 || n == 0) return false;
  if (m.names.size() != uint64_t{n} + 1 || m.features.size() != m.names.size()) return false;
  char const* before = nullptr;
  for (uint32_t f = 1; f <= n; ++f) {
    char const* text = DirectName(m, f - 1);
    if (before != nullptr && std::strncmp(before, text, kDirectNameBytes) > 0) return false;
    before = text;
  }
  mdb_mdr_tbl_type const& t = wa->feat_ndx;
  if (t.cnt == 0) return true;
  uint32_t const prefix = IndexPrefix(wa);
  uint64_t const size = uint64_t{t.cnt} * t.rec_sz;
  if (prefix >= 16 || t.rec_sz <= prefix || t.rec_sz - prefix > 4 || !m.feat_ndx.held ||
      m.feat_ndx.ofs != t.ofs || m.feat_ndx.data.size() < size) {
    return false;
  }
  char previous[16] = {}, current[16] = {};
  uint32_t from = 0;  // the previous record's first feature
  for (uint32_t r = 0; r <= t.cnt; ++r) {
    uint32_t first = n + 1;  // past the last record: the end of the table
    if (r < t.cnt) {
      uint8_t const* record = m.feat_ndx.data.data() + uint64_t{r} * t.rec_sz;
      std::memset(current, 0, sizeof current);
      std::memcpy(current, record, prefix);
      first = ReadLe(record + prefix, t.rec_sz - prefix);
      if (r == 0 ? first != 1 : (first <= from || first > n || std::strcmp(previous, current) >= 0)) return false;
    }
    // The names of the previous record begin with its prefix.
    for (uint32_t f = from; r > 0 && f < first; ++f) {
      if (std::strncmp(DirectName(m, f - 1), previous, prefix) != 0) return false;
    }
    std::memcpy(previous, current, sizeof current);
    from = first;
  }
  return true;
}

// Prepares the direct search when the index allows it (the copy's bytes grow by the tables).
void PrepareDirect(MDB_mdr_work_area_type* wa, FeatureMirror_t* m) {
  m->direct = false;
  uint64_t const text = m->text.size();
  bool read = false;
  try {
    read = wa->srt.file == nullptr && (wa->feat.flags & 0xFF) < 32 && DirectReadNames(wa, m);
  } catch (...) {
    // A name the reads cannot give: the narrowing meets it as before.
    read = false;
  }
  if (!read || !DirectConsistent(wa, *m)) {
    m->read_names.clear();
    m->text.resize(text);
    return;
  }
  uint32_t const n = wa->feat.cnt;
  uint64_t const tables = (n + kDirectStride - 1) / kDirectStride * 2;  // bounds the tables' words
  uint64_t const added = (m->text.size() - text) + m->read_names.size() * sizeof m->read_names[0];
  if (m->bytes + added + tables * sizeof(uint64_t) > kMirrorLimit) {
    m->read_names.clear();
    m->text.resize(text);
    return;
  }
  m->bytes += added;
  std::vector<uint64_t> words(n);
  for (uint32_t i = 0; i < n; ++i) {
    words[i] = DirectWord(DirectName(*m, i));
    if (DirectSlotWord(m->walk.data(), i) != words[i]) return;  // the slots' words must agree
  }
  // The bounds by the first two bytes: counted, then summed.
  constexpr uint64_t kHeads = 65537;
  if (m->bytes + kHeads * sizeof(uint32_t) + tables * sizeof(uint64_t) <= kMirrorLimit) {
    m->heads.assign(kHeads, 0);
    for (uint64_t const w : words) ++m->heads[(w >> 48) + 1];
    for (uint64_t h = 1; h < kHeads; ++h) m->heads[h] += m->heads[h - 1];
    m->bytes += kHeads * sizeof(uint32_t);
  }
  std::vector<uint64_t> const* below = &words;
  while (below->size() > kDirectTop) {
    std::vector<uint64_t> level((below->size() + kDirectStride - 1) / kDirectStride);
    for (uint64_t j = 0; j < level.size(); ++j) level[j] = (*below)[j * kDirectStride];
    m->bytes += level.size() * sizeof(uint64_t);
    m->tops.push_back(std::move(level));
    below = &m->tops.back();
  }
  m->direct = true;
}

// A typed text as the direct search compares it: its first word, the mask of the elements
// within it, and whether elements past the word decide (the key has eight bytes and more
// elements count).
struct DirectKey_t {
  uint64_t word = 0, mask = 0;  // word: masked
  bool tail = false;
  char const* key = "";
  uint32_t elements = 0;
};

// Compare(key, name i) from the name's word, and from its text past the word when needed.
inline int DirectOrder(DirectKey_t const& k, uint64_t word, FeatureMirror_t const& m, uint32_t i) {
  uint64_t const a = k.word, b = word & k.mask;
  if (a != b) return a < b ? -1 : 1;
  if (!k.tail) return 0;
  // Both texts have the same eight bytes, none of them 0.
  auto const* x = reinterpret_cast<uint8_t const*>(k.key) + 8;
  auto const* y = reinterpret_cast<uint8_t const*>(DirectName(m, i)) + 8;
  for (uint32_t e = 8; e < k.elements; ++e, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
    if (*x == 0) break;
  }
  return 0;
}

// DirectBound for a key that its word decides (no tail): the probes compare words alone,
// without branches.
template <bool Upper>
uint32_t DirectBoundByWord(FeatureMirror_t const& m, DirectKey_t const& k) {
  uint64_t const key = k.word, mask = k.mask;
  // A key of at most two bytes (the mask within the word's first two): a name's masked word
  // is below the key exactly when its first two bytes are below the key's, and not after it
  // exactly when they are at most the key's with the unmasked bits set; the names' words
  // rise (DirectConsistent), so the counts of names below those numbers are the bounds.
  if (!m.heads.empty() && (mask << 16) == 0) return m.heads[Upper ? ((key | ~mask) >> 48) + 1 : key >> 48];
  // The first entry in [a, b) of a table whose word is not before the key.
  auto search = [key, mask](auto word, uint32_t a, uint32_t b) {
    uint32_t length = b - a;
    while (length > 0) {
      uint32_t const half = length / 2;
      uint64_t const w = word(a + half) & mask;
      bool const before = Upper ? key >= w : key > w;
      a = before ? a + half + 1 : a;
      length = before ? length - half - 1 : half;
    }
    return a;
  };
  auto const n = static_cast<uint32_t>(m.walk.size() - 1);
  uint32_t at = 0, end = n;
  if (!m.tops.empty()) {
    std::vector<uint64_t> const& top = m.tops.back();
    at = search([&top](uint32_t i) { return top[i]; }, 0, static_cast<uint32_t>(top.size()));
    for (std::size_t l = m.tops.size() - 1; l-- > 0;) {
      if (at == 0) return 0;
      std::vector<uint64_t> const& level = m.tops[l];
      auto const size = static_cast<uint32_t>(level.size());
      uint32_t const last = at * kDirectStride < size ? at * kDirectStride : size;
      at = search([&level](uint32_t i) { return level[i]; }, (at - 1) * kDirectStride + 1, last);
    }
    if (at == 0) return 0;
    end = at * kDirectStride < n ? at * kDirectStride : n;
    at = (at - 1) * kDirectStride + 1;
  }
  MirrorEntryFeature_t const* walk = m.walk.data();
  return search([walk](uint32_t i) { return DirectSlotWord(walk, i); }, at, end);
}

// The first name not before the key (Upper: after it).
template <bool Upper>
uint32_t DirectBound(FeatureMirror_t const& m, DirectKey_t const& k) {
  if (!k.tail) return DirectBoundByWord<Upper>(m, k);
  auto const n = static_cast<uint32_t>(m.walk.size() - 1);
  MirrorEntryFeature_t const* walk = m.walk.data();
  auto before = [&](uint64_t word, uint32_t name) {
    int const o = DirectOrder(k, word, m, name);
    return Upper ? o >= 0 : o > 0;
  };
  // Entry j of a table of every step-th name's word stands for name j * step.
  auto search = [&](uint64_t const* words, uint32_t step, uint32_t a, uint32_t b) {
    while (a < b) {
      uint32_t const mid = (a + b) / 2;
      if (before(words[mid], mid * step)) {
        a = mid + 1;
      } else {
        b = mid;
      }
    }
    return a;
  };
  uint32_t step = 1;
  for (std::size_t l = 0; l < m.tops.size(); ++l) step *= kDirectStride;
  // The top table whole; then in each table below, the run between the entries the table
  // above found the bound after and at or before; last the same over the slots.
  uint32_t at = 0, size = n;
  if (!m.tops.empty()) {
    size = static_cast<uint32_t>(m.tops.back().size());
    at = search(m.tops.back().data(), step, 0, size);
    for (std::size_t l = m.tops.size() - 1; l-- > 0;) {
      if (at == 0) return 0;
      step /= kDirectStride;
      size = static_cast<uint32_t>(m.tops[l].size());
      uint32_t const end = at * kDirectStride < size ? at * kDirectStride : size;
      at = search(m.tops[l].data(), step, (at - 1) * kDirectStride + 1, end);
    }
    if (at == 0) return 0;
    uint32_t const end = at * kDirectStride < n ? at * kDirectStride : n;
    at = (at - 1) * kDirectStride + 1;
    size = end;
  }
  for (uint32_t b = size; at < b;) {
    uint32_t const mid = (at + b) / 2;
    if (before(DirectSlotWord(walk, mid), mid)) {
      at = mid + 1;
    } else {
      b = mid;
    }
  }
  return at;
}

// feat_srch's answer by one search, when the copy allows it and the answer is the
// narrowing's (see above); false: the narrowing answers.
bool DirectRange(Context_t const* c, int32_t low, int32_t high, uint32_t* count, int32_t* position) {
  FeatureMirror_t const* m = c->mirror;
  if (m == nullptr || !m->direct || c->wa->srt.file != nullptr || low < 0 || low > high ||
      static_cast<uint64_t>(high) + 1 >= m->walk.size()) {
    return false;
  }
  DirectKey_t k;
  if (c->key != nullptr) k.key = c->key;
  k.elements = c->key_len < kDirectNameBytes ? c->key_len : kDirectNameBytes;
  k.word = DirectWord(k.key);
  uint32_t const bytes = k.elements < 8 ? k.elements : 8;
  k.mask = bytes == 0 ? 0 : ~uint64_t{0} << (8 * (8 - bytes));
  k.word &= k.mask;
  k.tail = k.elements > 8 && ::strnlen(k.key, 8) == 8;
  uint32_t const first = DirectBound<false>(*m, k);
  if (first < static_cast<uint32_t>(low) || first > static_cast<uint32_t>(high) + 1) return false;
  // The end of the matches: a few names past the first are looked at in place (the lower
  // bound's last probes touched them), more through the tables.
  uint32_t end = first;
  auto const n = static_cast<uint32_t>(m->walk.size() - 1);
  if (!k.tail && !m->heads.empty() && (k.mask << 16) == 0) {
    end = DirectBound<true>(*m, k);  // one load of the heads table
  } else {
    if (!k.tail) {
      MirrorEntryFeature_t const* walk = m->walk.data();
      while (end < n && end - first < kDirectScan && (DirectSlotWord(walk, end) & k.mask) == k.word) ++end;
    }
    if (k.tail || (end - first == kDirectScan && end < n)) end = DirectBound<true>(*m, k);
  }
  if (end > static_cast<uint32_t>(high) + 1) end = static_cast<uint32_t>(high) + 1;
  *count = end > first ? end - first : 0;
  *position = static_cast<int32_t>(first);
  return true;
}

// The features between low and high (0-based) whose names match the key: the count and the
// first (or the insertion position).
unsigned feat_srch(Context_t* c, int32_t low, int32_t high, uint32_t* count, int32_t* position) {
  MDB_mdr_work_area_type* wa = c->wa;
  if (DirectRange(c, low, high, count, position)) return MDB_OK;
  uint32_t const byte = wa->feat.flags & 0xFF;
  int64_t lo = low, hi = high;
  if (byte >= 32) {
    MDB_mdr_splfnd_tbl_type table;
    if (unsigned const s = mdb_mdr_get_splfnd_tbl(wa, byte >> 5, wa->feat.cnt, &table)) return s;
    uint32_t s = 0, n = 0;
    if (unsigned const e = mdb_mdr_accel_srch(wa, &table, &s, &n, nullptr, c->key, c->key_len, false)) return e;
    // A table entry that starts at feature 0 or runs past the feature table is damage.
    if (s == 0 || int64_t{s} - 1 + n > int64_t{wa->feat.cnt}) return MDB_FAIL;
    if (((table.hdr >> 8) & 0xFu) + 1 >= c->key_len) {
      *count = n;
      *position = static_cast<int32_t>(s - 1);
      // A key after every prefix gets the last entry's range without matching it: the
      // range's first name tells, and the key then stands after the range.
      if (n > 0 && c->key_len > 0) {
        mdb_bscf_rslt_type const r = feat_bscf(c, static_cast<int32_t>(s - 1));
        if (r == MDB_BSCF_FAIL) return *c->status;
        if (r != MDB_BSCF_MATCH) {
          *count = 0;
          if (r == MDB_BSCF_KEY_GREATER) *position = static_cast<int32_t>(s - 1 + n);
        }
      }
      return MDB_OK;
    }
    lo = s - 1;
    hi = int64_t{s} - 1 + (n > 0 ? n : 1) - 1;
  } else if (wa->feat_ndx.cnt > 0) {
    int32_t p = 0;
    int32_t k = mdb_binary_search_with([c](int32_t i) { return feat_ndx_bscf(c, i); }, 0,
                                       static_cast<int32_t>(wa->feat_ndx.cnt) - 1, &p);
    if (*c->status != MDB_OK) return *c->status;
    if (p > 0) --p, ++k;
    int32_t const last = p + (k > 0 ? k : 1) - 1;
    uint32_t s = 0, next = 0;
    if (unsigned const e = IndexFirst(wa, static_cast<uint32_t>(p), &s)) return e;
    if (static_cast<uint32_t>(last) + 1 < wa->feat_ndx.cnt) {
      if (unsigned const e = IndexFirst(wa, static_cast<uint32_t>(last) + 1, &next)) return e;
    } else {
      next = wa->feat.cnt;
    }
    if (s == 0) return MDB_FAIL;
    lo = s - 1;
    hi = int64_t{next} - 1;
  }
  if (lo < low) lo = low;
  if (hi > high) hi = high;
  int32_t at = static_cast<int32_t>(lo);
  int32_t const n = mdb_binary_search_with([c](int32_t i) { return feat_bscf(c, i); }, static_cast<int32_t>(lo),
                                                static_cast<int32_t>(hi), &at);
  if (*c->status != MDB_OK) return *c->status;
  *count = n > 0 ? static_cast<uint32_t>(n) : 0;
  *position = at;
  return MDB_OK;
}

// ---- The comparators over an element's run.

// Records entry run_start + i of the context's element and compares it.
inline mdb_bscf_rslt_type EntryCompare(Context_t* c, int32_t i) {
  MDB_mdr_feat_grp_sws_type* e = c->element;
  Entry_t entry;
  int64_t const n = int64_t{e->run_start} + i;
  // A group entry of the copy in memory carries its feature's name slot.
  MirrorEntry_t const* held = c->mirror != nullptr && e->type_code == -1 ? c->mirror->HeldEntry(n) : nullptr;
  if (held != nullptr) {
    entry.subtype = held->subtype, entry.feature = held->feature, entry.mark = held->mark != 0;
  } else if (unsigned const s = ReadEntry(c->wa, e, n, &entry)) {
    return Fail(c, s);
  }
  e->position = static_cast<int32_t>(n);
  e->feature = entry.feature;
  if (e->type_code == -1) e->subtype = entry.subtype;
  if (c->count != 0) {
    if (entry.feature < c->first) return MDB_BSCF_KEY_GREATER;
    if (entry.feature > c->first + c->count - 1) return MDB_BSCF_KEY_LESS;
    return MDB_BSCF_MATCH;
  }
  char const* kept = held != nullptr ? KeptWholeOf(c, c->mirror->EntryFeature(held).name) : KeptWhole(c, entry.feature);
  if (kept != nullptr) return Order(Compare(c->wa, c->key, kept, c->key_len));
  if (unsigned const s = LoadName(c->wa, entry.feature, c->name, c->name_size)) return Fail(c, s);
  c->current = entry.feature;
  return Order(Compare(c->wa, c->key, c->name, c->key_len));
}

mdb_bscf_rslt_type feat_grp_bscf(void* context, int32_t i) { return EntryCompare(static_cast<Context_t*>(context), i); }
mdb_bscf_rslt_type ffrl_bscf(void* context, int32_t i) { return EntryCompare(static_cast<Context_t*>(context), i); }

// Feature header record n (1-based), from the copy in memory when it holds it.
unsigned ReadHeader(MDB_mdr_work_area_type* wa, MDB_mdr_feat_hdr_type* h, uint32_t n) {
  FeatureMirror_t const* mirror = Mirror(wa);
  if (mirror != nullptr && n != 0 && n < mirror->headers.size() && mirror->headers[n].ok) {
    h->type = mirror->headers[n].type;
    h->first_grp = mirror->headers[n].first_grp;
    return MDB_OK;
  }
  return MDB_mdr_get_feat_hdr_rec(wa, h, n);
}

mdb_bscf_rslt_type feat_hdr_bscf(void* context, int32_t i) {
  auto* c = static_cast<Context_t*>(context);
  MDB_mdr_feat_hdr_type h;
  if (unsigned const s = ReadHeader(c->wa, &h, static_cast<uint32_t>(i) + 1)) return Fail(c, s);
  uint8_t const group = c->element->group;
  if (group < h.type) return MDB_BSCF_KEY_LESS;
  if (group > h.type) return MDB_BSCF_KEY_GREATER;
  uint32_t next = c->wa->feat.cnt + 1;
  if (static_cast<uint32_t>(i) + 1 < c->wa->feat_hdr.cnt) {
    MDB_mdr_feat_hdr_type n;
    if (unsigned const s = ReadHeader(c->wa, &n, static_cast<uint32_t>(i) + 2)) return Fail(c, s);
    next = n.first_grp;
  }
  c->element->run_start = static_cast<int32_t>(h.first_grp);
  c->element->run_count = next > h.first_grp ? next - h.first_grp : 0;
  return MDB_BSCF_MATCH;
}

// The type code and first entry of feature-type list index record i (0-based).
unsigned TypeIndexRecord(MDB_mdr_work_area_type* wa, uint32_t i, uint16_t* code, uint32_t* first) {
  uint32_t const size = TypeIndexSize(wa), w = TypeIndexWidth(wa);
  if (size < 2 + w || w > 4) return MDB_FAIL;
  uint8_t b[6] = {};
  uint64_t const at = wa->ftype_ndx.ofs + uint64_t{i} * size;
  FeatureMirror_t const* mirror = Mirror(wa);
  if (mirror == nullptr || !mirror->ftype_ndx.Copy(at, b, 2 + w)) {
    if (unsigned const s = mdb_mdr_read(wa, at, b, 2 + w)) return s;
  }
  *code = static_cast<uint16_t>(b[0] | b[1] << 8);
  *first = ReadLe(b + 2, w);
  return MDB_OK;
}

mdb_bscf_rslt_type fffl_bscf(void* context, int32_t i) {
  auto* c = static_cast<Context_t*>(context);
  uint16_t code = 0;
  uint32_t first = 0;
  if (unsigned const s = TypeIndexRecord(c->wa, static_cast<uint32_t>(i), &code, &first)) return Fail(c, s);
  auto const wanted = static_cast<uint16_t>(c->first);
  if (wanted < code) return MDB_BSCF_KEY_LESS;
  if (wanted > code) return MDB_BSCF_KEY_GREATER;
  // The run ends where the next record's starts; the last one at the end of the list.
  uint32_t next = TypeListCount(c->wa) + 1;
  if (static_cast<uint32_t>(i) + 1 < TypeIndexCount(c->wa)) {
    uint16_t ignored = 0;
    if (unsigned const s = TypeIndexRecord(c->wa, static_cast<uint32_t>(i) + 1, &ignored, &next)) return Fail(c, s);
  }
  if (next > TypeListCount(c->wa) + 1) next = TypeListCount(c->wa) + 1;
  c->element->run_start = static_cast<int32_t>(first);
  c->element->run_count = next > first ? next - first : 0;
  return MDB_BSCF_MATCH;
}

Context_t MakeContext(MDB_mdr_work_area_type* wa, char* name, uint32_t size, char const* key, uint32_t len,
                      unsigned* status) {
  *status = MDB_OK;
  return Context_t{wa, name, size, key, len, -1, status, nullptr, 0, 0, Mirror(wa)};
}

// ---- Stepping.

// The name of feature n into the scratch buffer and whether its first name_len elements
// equal the state's name.
unsigned SameStart(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, uint32_t n, char* scratch,
                   bool* same) {
  if (unsigned const s = LoadName(wa, n, scratch, kKeySize)) return s;
  *same = Compare(wa, scratch, sws->name != nullptr ? sws->name : "", sws->name_len) == 0;
  return MDB_OK;
}

// The name of feature n, the element's entry at its position, into the state: from the
// entry's copy of the name slot when the copy holds it, else as LoadStateNameOf (record
// given) or LoadStateName do.
unsigned LoadElementName(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, MDB_mdr_feat_grp_sws_type const* e,
                         uint32_t n, MDB_mdr_ufeat_type const* record) {
  if (sws->name == nullptr || sws->name_size == 0) return MDB_OK;
  if (FeatureMirror_t const* mirror = e->type_code == -1 ? Mirror(wa) : nullptr) {
    MirrorEntry_t const* held = mirror->HeldEntry(e->position);
    if (held != nullptr && held->feature == n &&
        mirror->CopyNameOf(mirror->EntryFeature(held).name, sws->name, sws->name_size)) {
      return MDB_OK;
    }
  }
  return record != nullptr ? LoadStateNameOf(wa, sws, n, *record) : LoadStateName(wa, sws, n);
}

// One step of an element through its list (the feature group table, or with a type code
// the feature-type list, whose sub-type is not tested) within [low, high] of its run.
unsigned StepInList(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, MDB_mdr_feat_grp_sws_type* e,
                    bool forward, bool wrap, int32_t low, int32_t high, bool skip) {
  bool const typed = e->type_code != -1;
  int64_t const start = e->position;
  int64_t pos = start;
  if (forward && OnePerName(sws) && skip) pos = start + (MDB_get_nmbr_dups(wa, e, sws) - 1);
  bool const prefix = Mode(sws) == 3;
  char scratch[kKeySize];  // the names of rejected candidates in mode 3
  scratch[0] = 0;
  if (prefix) {
    if (unsigned const s = LoadStateName(wa, sws, sws->current)) return s;
  }
  int64_t const lo = int64_t{low} + e->run_start, hi = int64_t{high} + e->run_start;
  uint32_t rejected = 0;
  bool found = false;
  bool walked_back = false;
  Entry_t entry;
  MDB_mdr_ufeat_type record;
  FeatureMirror_t const* mirror = sws->locality == 0 ? Mirror(wa) : nullptr;
  for (int64_t steps = 0; steps <= hi - lo + 1; ++steps) {
    pos += forward ? 1 : -1;
    if (pos < lo || pos > hi) {
      if (!wrap) break;
      pos = pos < lo ? hi : lo;
    }
    if (pos == start) break;
    e->position = static_cast<int32_t>(pos);
    // A group entry of the copy carries its feature's record fields: the entries of the run
    // are read in order, without a feature slot each.
    MirrorEntry_t const* held = mirror != nullptr && !typed ? mirror->HeldEntry(pos) : nullptr;
    if (held != nullptr) {
      entry.subtype = held->subtype, entry.feature = held->feature, entry.mark = held->mark != 0;
    } else if (unsigned const s = ReadEntry(wa, e, pos, &entry)) {
      return s;
    }
    // The acceptance test, from the copy in memory when it can tell.
    bool pass = false;
    int kept = -1;
    if (mirror != nullptr) {
      bool const sub = typed || e->subtypes == 0 || (entry.subtype <= 31 && (e->subtypes & (1u << entry.subtype)) != 0);
      kept = !sub                ? 0
             : held != nullptr ? FeatureMirror_t::PassesEntry(wa->feat.flags, sws, mirror->EntryFeature(held))
                               : mirror->Passes(wa->feat.flags, sws, entry.feature, true, true);
      pass = kept > 0;
    }
    if (kept < 0) {
      unsigned const s =
          Accept(wa, sws, typed ? nullptr : e, entry.subtype, entry.feature, &pass, true, true, &record);
      if (s != MDB_OK) return s;
    }
    if (pass) {
      if (!entry.mark && !forward && OnePerName(sws)) {
        // Back to the first entry of this run of equal names, staying inside the window.
        int64_t last_passed = pos;
        Entry_t back = entry;
        for (int64_t q = pos - 1; q >= lo; --q) {
          Entry_t x;
          if (unsigned const s = ReadEntry(wa, e, q, &x)) return s;
          bool ok = false;
          if (unsigned const s = Accept(wa, sws, nullptr, x.subtype, x.feature, &ok, !x.mark)) return s;
          if (!ok) break;
          last_passed = q;
          back = x;
          if (x.mark) break;
        }
        walked_back = last_passed != pos;
        pos = last_passed;
        entry = back;
        e->position = static_cast<int32_t>(pos);
      }
      found = true;
      break;
    }
    if (prefix && ++rejected > kRejectionsBeforeCheck) {
      rejected = 0;
      bool same = false;
      if (unsigned const s = SameStart(wa, sws, entry.feature, scratch, &same)) return s;
      if (!same) {
        e->exhausted = 1;
        e->position = static_cast<int32_t>(start);
        return MDB_NONE;
      }
    }
    if (pos % kPollEvery == 0 && !GoOn(wa)) return MDB_STOPPED;
  }
  if (!found) {
    e->exhausted = 1;
    e->position = static_cast<int32_t>(start);
    return MDB_NONE;
  }
  if (!prefix) {
    if (!typed) {
      unsigned const s = LoadElementName(wa, sws, e, entry.feature, walked_back ? nullptr : &record);
      if (s != MDB_OK) return s;
    }
  } else {
    bool same = false;
    if (unsigned const s = SameStart(wa, sws, entry.feature, scratch, &same)) return s;
    if (!same) {
      e->exhausted = 1;
      return MDB_NONE;
    }
  }
  e->feature = entry.feature;
  if (!typed) e->subtype = entry.subtype;
  return MDB_OK;
}

// The walk's rarer parts, apart so that the walk itself keeps a small frame: the acceptance
// test of a feature whose record the copy does not hold, and the name that is not a short
// plain one.
__attribute__((noinline)) unsigned MirrorStepAccept(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws,
                                                    uint32_t f, bool* pass) {
  MDB_mdr_ufeat_type record;
  return Accept(wa, sws, nullptr, 0, f, pass, true, true, &record);
}
__attribute__((noinline)) unsigned MirrorStepName(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws,
                                                  FeatureMirror_t const* mirror, MirrorName_t const& slot) {
  if (mirror->CopyNameOf(slot, sws->name, sws->name_size)) return MDB_OK;
  // With the copy in use the record is not read for the name (LoadStateNameOf).
  return LoadStateName(wa, sws, sws->current);
}

// The walk of get_next_prev_all_grp below over the copy in memory, for a search without
// locality filter outside mode 3: the copy's acceptance test inline and the name copied
// from its slot, without the scratch buffers and the record of the general walk; a
// feature whose record the copy does not hold is tested as there. The same features are
// tested, rejected and polled for in the same order.
unsigned MirrorStepAll(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, FeatureMirror_t const* mirror,
                       bool forward) {
  uint32_t const n = mirror->walk_features;
  uint32_t const flags = wa->feat.flags;
  MirrorEntryFeature_t const* features = mirror->walk.data();
  // The acceptance test's filters (as FeatureMirror_t::PassFields tests them).
  bool const maps = sws->map_count != 0 && sws->maps != nullptr;
  bool const language = (flags & 0x400) != 0;
  bool const strict = (sws->flags & MDB_FEAT_SWS_STRICT_LANGUAGE) != 0;
  uint8_t const user = sws->language;
  int64_t const step = forward ? 1 : -1;
  int64_t f = sws->current;
  for (;;) {
    f += step;
    if (f < 1 || f > n) return MDB_NONE;
    MirrorEntryFeature_t const& x = features[f];
    bool pass = false;
    if ((x.bits & kMirrorRecord) != 0) {
      pass = !language || ((x.bits & (kMirrorFlag6 | kMirrorFlag7)) != 0 && !strict) || x.value == 0 ||
             x.value == user;
      if (pass && maps) {
        pass = false;
        for (uint32_t i = 0; i < sws->map_count && !pass; ++i) pass = sws->maps[i] == x.map;
      }
    } else if (unsigned const s = MirrorStepAccept(wa, sws, static_cast<uint32_t>(f), &pass)) {
      return s;
    }
    if (pass) break;
    if (f % kPollEvery == 0 && !GoOn(wa)) return MDB_STOPPED;
  }
  sws->current = static_cast<uint32_t>(f);
  char* name = sws->name;
  uint32_t const size = sws->name_size;
  if (name == nullptr || size == 0) return MDB_OK;
  MirrorName_t const& slot = features[f].name;
  if (slot.len <= kMirrorInline && slot.len < size && !mirror->huffman) {
    // A short plain name: its bytes and terminator, as CopyNameOf copies them.
    MirrorCopy(name, slot.text, slot.len + 1u);
    name[size - 1] = 0;
    return MDB_OK;
  }
  return MirrorStepName(wa, sws, mirror, slot);
}

// MirrorStepAll forward in its commonest case, in a small frame: every feature it passes
// held by the copy, no map filter, no poll due, a short plain name found. Anything else goes
// to MirrorStepAll from the start, which then does the same as when called alone (nothing
// was done yet that anyone sees).
inline unsigned MirrorStepForward(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws,
                                  FeatureMirror_t const* mirror) {
  if (sws->map_count != 0 && sws->maps != nullptr) return MirrorStepAll(wa, sws, mirror, true);
  uint64_t const n = mirror->walk_features;
  MirrorEntryFeature_t const* features = mirror->walk.data();
  bool const any = !(wa->feat.flags & 0x400) ? true : false;
  bool const strict = (sws->flags & MDB_FEAT_SWS_STRICT_LANGUAGE) != 0;
  uint8_t const user = sws->language;
  uint64_t f = sws->current;
  for (;;) {
    if (++f > n) return MDB_NONE;
    MirrorEntryFeature_t const& x = features[f];
    if ((x.bits & kMirrorRecord) == 0) return MirrorStepAll(wa, sws, mirror, true);
    if (any || ((x.bits & (kMirrorFlag6 | kMirrorFlag7)) != 0 && !strict) || x.value == 0 || x.value == user) break;
    if (f % kPollEvery == 0) return MirrorStepAll(wa, sws, mirror, true);
  }
  char* name = sws->name;
  uint32_t const size = sws->name_size;
  MirrorName_t const& slot = features[f].name;
  if (name == nullptr || size == 0 || slot.len > kMirrorInline || slot.len >= size || mirror->huffman) {
    return MirrorStepAll(wa, sws, mirror, true);
  }
  sws->current = static_cast<uint32_t>(f);
  MirrorCopy(name, slot.text, slot.len + 1u);
  name[size - 1] = 0;
  return MDB_OK;
}

// The copy in memory when MirrorStepAll serves the search's steps.
inline FeatureMirror_t const* StepAllMirror(MDB_mdr_work_area_type const* wa, MDB_mdr_feat_sws_type const* sws) {
  if (Mode(sws) == 3 || sws->locality != 0) return nullptr;
  FeatureMirror_t const* mirror = Mirror(wa);
  if (mirror == nullptr || mirror->walk_features != wa->feat.cnt) {
    return nullptr;
  }
  return mirror;
}

// The next or previous feature over the whole feature table that passes maps, locality and
// language.
unsigned get_next_prev_all_grp(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, bool forward) {
  if (FeatureMirror_t const* mirror = StepAllMirror(wa, sws)) return MirrorStepAll(wa, sws, mirror, forward);
  bool const prefix = Mode(sws) == 3;
  char scratch[kKeySize];  // the names of rejected candidates in mode 3
  scratch[0] = 0;
  if (prefix) {
    if (unsigned const s = LoadStateName(wa, sws, sws->current)) return s;
  }
  uint32_t const n = wa->feat.cnt;
  uint32_t rejected = 0;
  int64_t f = sws->current;
  MDB_mdr_ufeat_type record;
  FeatureMirror_t const* mirror = sws->locality == 0 ? Mirror(wa) : nullptr;
  for (;;) {
    f += forward ? 1 : -1;
    if (f < 1 || f > n) return MDB_NONE;
    int const kept = mirror != nullptr ? mirror->Passes(wa->feat.flags, sws, static_cast<uint32_t>(f), true, true) : -1;
    bool pass = kept > 0;
    if (kept < 0) {
      unsigned const s = Accept(wa, sws, nullptr, 0, static_cast<uint32_t>(f), &pass, true, true, &record);
      if (s != MDB_OK) return s;
    }
    if (pass) break;
    if (prefix && ++rejected > kRejectionsBeforeCheck) {
      rejected = 0;
      bool same = false;
      if (unsigned const s = SameStart(wa, sws, static_cast<uint32_t>(f), scratch, &same)) return s;
      if (!same) return MDB_NONE;
    }
    if (f % kPollEvery == 0 && !GoOn(wa)) return MDB_STOPPED;
  }
  if (prefix) {
    bool same = false;
    if (unsigned const s = SameStart(wa, sws, static_cast<uint32_t>(f), scratch, &same)) return s;
    if (!same) return MDB_NONE;
  }
  sws->current = static_cast<uint32_t>(f);
  if (sws->name == nullptr || sws->name_size == 0) return MDB_OK;
  if (mirror != nullptr && mirror->CopyName(static_cast<uint32_t>(f), sws->name, sws->name_size)) return MDB_OK;
  return LoadStateNameOf(wa, sws, static_cast<uint32_t>(f), record);
}

// ---- Choosing among the elements.

unsigned find_match(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, bool forward, bool fallback, bool same) {
  bool restricted = false;
  uint32_t limit = 0;
  if (same) {
    MDB_mdr_feat_sws_type copy = *sws;
    copy.groups = nullptr;
    copy.group_count = 0;
    char key[kKeySize] = {};
    char name[kKeySize] = {};
    if (unsigned const s = LoadName(wa, sws->current, key, kKeySize)) return s;
    if (sws->name_len < kKeySize) key[sws->name_len] = 0;
    copy.name = name;
    copy.name_size = kKeySize;
    if (MDB_mdr_splfnd_nrst_feat_name(wa, key, &copy, 1) == MDB_OK) {
      limit = copy.match_count != 0 ? copy.match_count : 1;
      restricted = true;
    }
  }
  auto has_entries = [](MDB_mdr_feat_grp_sws_type const& e) { return e.run_count != 0; };
  int64_t chosen = -1;
  bool all_exhausted = true;
  for (uint32_t i = 0; i < sws->group_count; ++i) all_exhausted &= sws->groups[i].exhausted != 0 || !has_entries(sws->groups[i]);
  if (fallback && all_exhausted && sws->map_count == 0 && sws->locality == 0) {
    uint32_t best = 0;
    for (uint32_t i = 0; i < sws->group_count; ++i) {
      MDB_mdr_feat_grp_sws_type const& e = sws->groups[i];
      if (has_entries(e) && (chosen < 0 || e.feature > best)) chosen = i, best = e.feature;
    }
    if (!restricted || chosen < 0) return MDB_NONE;
  } else {
    int64_t const size = int64_t{sws->range_last} - sws->range_first + 1;
    auto distance = [&](MDB_mdr_feat_grp_sws_type const& e) {
      int64_t m = forward ? int64_t{e.feature} - sws->current : int64_t{sws->current} - e.feature;
      if (m < 0) m += size;
      return m;
    };
    if (restricted) {
      int64_t best = -1;
      for (uint32_t i = 0; i < sws->group_count; ++i) {
        MDB_mdr_feat_grp_sws_type const& e = sws->groups[i];
        if (!has_entries(e) || e.exhausted) continue;
        int64_t const m = distance(e);
        if (m > 0 && m < limit && m > best) best = m, chosen = i;
      }
    }
    if (chosen < 0) {
      int64_t best = -1;
      for (uint32_t i = 0; i < sws->group_count; ++i) {
        MDB_mdr_feat_grp_sws_type const& e = sws->groups[i];
        if (!has_entries(e) || e.exhausted) continue;
        int64_t const m = distance(e);
        if (best < 0 || m < best) best = m, chosen = i;
      }
    }
  }
  if (chosen < 0) return MDB_NONE;
  sws->current_group = static_cast<uint8_t>(chosen);
  sws->current = sws->groups[chosen].feature;
  return LoadElementName(wa, sws, &sws->groups[chosen], sws->current, nullptr);
}

// Brings a position into the window [lo, hi]: wrapping to the other end, or clamped.
inline int64_t IntoWindow(int64_t p, int64_t lo, int64_t hi, bool wrap) {
  if (p < lo) return wrap ? hi : lo;
  if (p > hi) return wrap ? lo : hi;
  return p;
}

// ---- Placing an element by one search over its run's feature numbers.
//
// PlaceElement looks in a window [wlo, whi] of an element's group run (entries run_start +
// wlo to run_start + whi) for the entries whose features lie in [first, first + count - 1],
// by the three-phase binary search over EntryCompare with a feature range: an entry's
// feature below first answers KEY_GREATER, above the range KEY_LESS, inside it MATCH. When
// the copy holds every entry of the window and their features rise strictly (rise_from,
// recorded once when the copy is made: RunRises), the answers fall GREATER... MATCH...
// LESS along the window, so whatever probes the search makes it answers the first entry
// whose feature is not below first (the window's end + 1 when there is none) and the number
// of entries inside the range: a lower and an upper bound over the features give the same.
// The probes leave the element's position, feature and sub-type at the last entry probed;
// PlaceElement overwrites them with the entry it loads next, except where it returns first
// (no entry in the range; stopped by the progress callback before the load, possible only
// when the answer lies outside the window): there the search runs as before. Neither the
// marks nor the names take part, so the check leaves them out; the searches by name
// (the second stage of modes 2 and last-of-name) stay with the comparators.
bool RunSearchDirect(FeatureMirror_t const* m, MDB_mdr_feat_grp_sws_type const* e, int64_t wlo, int64_t whi,
                     uint32_t first, uint32_t count, int32_t* position, uint32_t* found) {
  if (m == nullptr || e->type_code != -1 || wlo > whi || count == 0) return false;
  int64_t const a = int64_t{e->run_start} + wlo, b = int64_t{e->run_start} + whi;
  if (!m->RunRises(a, b)) return false;
  MirrorEntry_t const* x = m->entries.data();
  uint64_t const top = uint64_t{first} + count - 1;
  auto bound = [x](int64_t lo, int64_t hi, uint64_t value) {  // the first in [lo, hi) not below value
    int64_t length = hi - lo;
    while (length > 0) {
      int64_t const half = length / 2;
      bool const below = x[lo + half].feature < value;
      lo = below ? lo + half + 1 : lo;
      length = below ? length - half - 1 : half;
    }
    return lo;
  };
  // When the element's run is a group's whole run and rises as a whole, the lower bound over
  // the window is the run's lower bound brought into [a, b + 1]; the run's lies between two
  // samples (see samples).
  int64_t low = 0;
  FeatureMirror_t::GroupRun_t const& run = m->runs[e->group];
  uint64_t const k = first >> FeatureMirror_t::kSampleShift;
  if (m->runs_direct && run.sampled && run.start == e->run_start && run.count == e->run_count &&
      k + 1 < m->sample_count) {
    uint32_t const* at = m->samples.data() + run.samples_at + k;
    low = std::clamp(bound(at[0], at[1], first), a, b + 1);
  } else {
    low = bound(a, b + 1, first);
  }
  // At most count entries lie in the range (their features are distinct numbers in it), so
  // the upper bound is within count entries of the lower.
  int64_t const high = bound(low, std::min(b + 1, low + int64_t{count}), top + 1);
  *position = static_cast<int32_t>(low - e->run_start);
  *found = static_cast<uint32_t>(high - low);
  return true;
}

// Places one element (group mode, or the one sub-class over the feature-type list) on the
// feature nearest current within the name range.
unsigned PlaceElement(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, MDB_mdr_feat_grp_sws_type* e,
                      char const* text, bool cache_allowed) {
  bool const typed = e->type_code != -1;
  bool const forward = Mode(sws) != 2;
  unsigned status = MDB_OK;
  char scratch[kKeySize] = {};
  Context_t c = MakeContext(wa, scratch, kKeySize, nullptr, 0, &status);
  c.element = e;
  if (!typed) {
    if (c.mirror != nullptr && c.mirror->runs_direct && wa->feat_hdr.cnt != 0) {
      FeatureMirror_t::GroupRun_t const& run = c.mirror->runs[e->group];
      if (run.found) {
        e->run_start = run.start, e->run_count = run.count;
      } else {
        e->run_start = 0, e->run_count = 0;
      }
    } else {
      int32_t at = 0;
      int32_t const found = wa->feat_hdr.cnt == 0 ? 0
                                                  : mdb_binary_search(feat_hdr_bscf, &c, 0,
                                                                      static_cast<int32_t>(wa->feat_hdr.cnt) - 1, &at);
      if (status != MDB_OK) return status;
      if (found == 0) e->run_start = 0, e->run_count = 0;
    }
  }
  if (e->run_count == 0) {
    e->exhausted = 1;
    return MDB_NONE;
  }
  // The window of the run whose features lie in the name range.
  int64_t wlo = 0, whi = int64_t{e->run_count} - 1;
  MDB_mdr_feat_cache_type::Run_t& cache = typed ? wa->feat_cache.subclass : wa->feat_cache.group;
  int32_t const key = typed ? e->type_code : e->group;
  if (sws->range_first == 0 && static_cast<uint32_t>(sws->range_last) + 1 == sws->feature_count) {
    cache.valid = 0;
  } else {
    int32_t position = 0;
    uint32_t count = 0;
    if (cache_allowed && cache.valid && cache.key == key && cache.range_first == sws->range_first &&
        cache.range_last == sws->range_last) {
      position = cache.position, count = cache.count;
    } else {
      c.first = static_cast<uint32_t>(sws->range_first) + 1;
      c.count = static_cast<uint32_t>(sws->range_last - sws->range_first + 1);
      if (!RunSearchDirect(c.mirror, e, 0, whi, c.first, c.count, &position, &count) || count == 0) {
        int32_t const n = mdb_binary_search_with([&c](int32_t i) { return EntryCompare(&c, i); }, 0,
                                                 static_cast<int32_t>(whi), &position);
        if (status != MDB_OK) return status;
        count = n > 0 ? static_cast<uint32_t>(n) : 0;
      }
      cache = {1, key, sws->range_first, sws->range_last, position, count};
    }
    if (count == 0) {
      e->exhausted = 1;
      return MDB_NONE;
    }
    wlo = position, whi = int64_t{position} + count - 1;
  }
  // The entry of current, or where it would stand.
  c.first = sws->current;
  c.count = 1;
  int32_t p = 0;
  uint32_t matched = 0;
  if (!RunSearchDirect(c.mirror, e, wlo, whi, c.first, 1, &p, &matched) ||
      ((p < wlo || p > whi) && wa->srch_prg_cb != nullptr)) {
    mdb_binary_search_with([&c](int32_t i) { return EntryCompare(&c, i); }, static_cast<int32_t>(wlo),
                           static_cast<int32_t>(whi), &p);
    if (status != MDB_OK) return status;
  }
  Entry_t entry;
  auto load = [&](int64_t at) -> unsigned {
    e->position = static_cast<int32_t>(e->run_start + at);
    if (unsigned const s = ReadEntry(wa, e, e->position, &entry)) return s;
    e->feature = entry.feature;
    if (!typed) e->subtype = entry.subtype;
    return MDB_OK;
  };
  int64_t q = p;
  if (q >= wlo && q <= whi) {
    if (unsigned const s = load(q)) return s;
    if (!forward && entry.feature != sws->current) --q;
  } else if (!forward) {
    --q;
  }
  if (Stop(sws) && q > whi && sws->group_count > 1) e->exhausted = 1;
  q = IntoWindow(q, wlo, whi, Wrap(sws));
  if (!GoOn(wa)) return MDB_STOPPED;
  if (unsigned const s = load(q)) return s;
  bool pass = false;
  if (unsigned const s = Accept(wa, sws, typed ? nullptr : e, entry.subtype, entry.feature, &pass)) return s;
  unsigned result = MDB_OK;
  auto const lo = static_cast<int32_t>(wlo), hi = static_cast<int32_t>(whi);
  if (!pass) {
    result = StepInList(wa, sws, e, forward, Wrap(sws), lo, hi, false);
    if (result == MDB_NONE && Stop(sws)) {
      e->exhausted = 1;
      result = StepInList(wa, sws, e, !forward, false, lo, hi, false);
      if (result == MDB_OK) e->exhausted = 1;
    }
    if (result != MDB_OK && result != MDB_NONE) return result;
  }
  if (result == MDB_OK && SecondStage(sws) && !e->exhausted) {
    char key_name[kKeySize] = {};
    if (unsigned const s = LoadName(wa, e->feature, key_name, kKeySize)) return s;
    Context_t n = MakeContext(wa, scratch, kKeySize, key_name, sws->name_len, &status);
    n.element = e;
    int32_t first = 0;
    int32_t const k = mdb_binary_search_with([&n](int32_t i) { return EntryCompare(&n, i); }, lo, hi, &first);
    if (status != MDB_OK) return status;
    if (k > 0) {
      int64_t const at = (sws->flags & MDB_FEAT_SWS_LAST) ? int64_t{first} + k - 1 : first;
      if (unsigned const s = load(at)) return s;
      if (unsigned const s = Accept(wa, sws, typed ? nullptr : e, entry.subtype, entry.feature, &pass)) return s;
      if (!pass) {
        result = StepInList(wa, sws, e, Mode(sws) == 2, false, lo, hi, false);
        if (result != MDB_OK && result != MDB_NONE) return result;
      }
    }
  }
  if (Mode(sws) == 3 && result == MDB_OK) {
    if (unsigned const s = LoadStateName(wa, sws, e->feature)) return s;
    if (Compare(wa, sws->name, text, sws->name_len) != 0) e->exhausted = 1;
  }
  return result;
}

// The sub-class element's run in the feature-type list: found (type_code set) or not.
unsigned FindSubclass(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, MDB_mdr_feat_grp_sws_type* e) {
  e->run_start = -1, e->run_count = 0, e->type_code = -1;
  uint32_t const mask = e->subtypes;
  if (mask == 0 || (mask & (mask - 1)) != 0) return MDB_OK;
  uint16_t code = 0;
  if (TypeIndexCount(wa) == 0 || mdb_mdr_get_feat_tcs(sws, 0, &code) != MDB_OK) return MDB_OK;
  uint32_t const n = mdb_bsf(mask);
  unsigned status = MDB_OK;
  Context_t c = MakeContext(wa, nullptr, 0, nullptr, 0, &status);
  c.element = e;
  c.first = code | n;
  int32_t at = 0;
  int32_t const found = mdb_binary_search(fffl_bscf, &c, 0, static_cast<int32_t>(TypeIndexCount(wa)) - 1, &at);
  if (status != MDB_OK) return status;
  if (found == 0) {
    e->run_start = -1, e->run_count = 0;
    return MDB_OK;
  }
  e->type_code = static_cast<int16_t>(code | n);
  e->subtype = static_cast<uint8_t>(n);
  return MDB_OK;
}

// The next or previous result of the one sub-class over its whole feature-type run.
unsigned StepSubclass(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, bool forward) {
  MDB_mdr_feat_grp_sws_type* e = &sws->groups[0];
  unsigned const s = StepInList(wa, sws, e, forward, Wrap(sws), 0, static_cast<int32_t>(e->run_count) - 1, true);
  if (s != MDB_OK) return s;
  sws->current_group = 0;
  sws->current = e->feature;
  return LoadStateName(wa, sws, sws->current);
}

// An exhausted element whose candidate lies ahead (beyond) takes part again when the
// candidate passes the filters: 0 or a read status.
unsigned Revive(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, MDB_mdr_feat_grp_sws_type* e,
                bool beyond) {
  if (!e->exhausted || !beyond) return MDB_OK;
  bool passes = false;
  if (unsigned const s = is_in_filters(wa, sws, e, e->feature, &passes)) return s;
  if (passes) e->exhausted = 0;
  return MDB_OK;
}

// The next (forward) or previous result: without groups over the feature table, for one
// sub-class over its run, else every other element brought level with the current one (an
// exhausted one whose candidate lies ahead revived when it passes; backward, elements ahead
// of the current one stepped back until they lie before it), the current element stepped
// once and the nearest element in the direction chosen.
unsigned Step(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, bool forward) {
  if (sws->group_count == 0) return get_next_prev_all_grp(wa, sws, forward);
  if (sws->groups[0].type_code != -1) return StepSubclass(wa, sws, forward);
  uint32_t const cur = sws->current_group < sws->group_count ? sws->current_group : 0;
  uint32_t const here = sws->groups[cur].feature;
  for (uint32_t i = 0; i < sws->group_count; ++i) {
    if (i == cur) continue;
    MDB_mdr_feat_grp_sws_type* e = &sws->groups[i];
    if (e->run_count == 0) continue;
    bool const ahead = forward ? e->feature > here && Mode(sws) != 3 : e->feature < here;
    if (unsigned const s = Revive(wa, sws, e, ahead)) return s;
    for (;;) {
      if (forward ? (e->feature >= here || e->exhausted) : e->feature <= here) break;
      if (!forward) e->exhausted = 0;
      unsigned const s = StepInList(wa, sws, e, forward, false, 0, static_cast<int32_t>(e->run_count) - 1, true);
      if (s == MDB_NONE) break;
      if (s != MDB_OK) return s;
    }
  }
  MDB_mdr_feat_grp_sws_type* c = &sws->groups[cur];
  bool const was_exhausted = c->exhausted != 0;
  unsigned const s = StepInList(wa, sws, c, forward, Wrap(sws), 0, static_cast<int32_t>(c->run_count) - 1, true);
  if (s != MDB_OK && s != MDB_NONE) return s;
  unsigned const r = find_match(wa, sws, forward, false, false);
  if (!forward && !was_exhausted) c->exhausted = 0;
  return r;
}

// ---- The grouped next over the copy in memory.
//
// Step forward in group mode, in one frame over the copy: the same elements brought level,
// revived and stepped through the same entries with the same acceptance test, and the same
// element chosen, on copies of the element states that are written back at the end. The
// names the steps and the choice would copy into the caller's buffer are noted instead and
// copied at the end, each one only when no later copy writes at least as many bytes (a
// later copy of n bytes overwrites bytes 0 to n of the buffer and the last byte, so the
// buffer ends with the same bytes). Whatever it does not cover (an entry or record the copy
// does not hold, a name read from the file, a progress callback, mode 3, one result per
// name, a locality filter, a sub-class element, Huffman names, more than kTightElements
// elements) it meets before anything is written and leaves to Step from the start.
constexpr uint32_t kTightElements = 16;

// The names to copy, in order; a name that a later one covers is dropped when that one comes,
// so the lengths written fall along the list.
struct TightNames_t {
  static constexpr uint32_t kSlots = 2 * kTightElements + 2;
  MirrorName_t const* slots[kSlots];
  uint32_t count = 0;
  uint32_t size = 0;  // the caller's buffer
  // The bytes before the terminator that copying slot writes (CopyNameOf cuts to the buffer).
  uint32_t Written(MirrorName_t const* slot) const { return slot->len + 1u > size ? size - 1 : slot->len; }
  bool Add(MirrorName_t const* slot) {
    uint32_t const bytes = Written(slot);
    while (count > 0 && Written(slots[count - 1]) <= bytes) --count;
    if (count == kSlots) return false;
    slots[count++] = slot;
    return true;
  }
};

// What the steps read and change of an element.
struct TightElement_t {
  int32_t position;
  uint32_t feature;
  int32_t run_start;
  uint32_t run_count;
  uint32_t subtypes;
  uint8_t subtype, exhausted;
};

// Step's StepInList forward over the element's whole run (skip: no one-per-name here):
// 0 found, MDB_NONE, or 1 the copy cannot tell (nothing written but the element copy).
inline unsigned TightStepIn(MDB_mdr_work_area_type const* wa, MDB_mdr_feat_sws_type const* sws,
                            FeatureMirror_t const* m, TightElement_t* e, bool wrap, TightNames_t* names) {
  int64_t const start = e->position;
  int64_t pos = start;
  int64_t const lo = e->run_start, hi = int64_t{e->run_start} + static_cast<int32_t>(e->run_count - 1);
  auto const size = static_cast<int64_t>(m->entries.size());
  uint32_t const flags = wa->feat.flags;
  uint32_t const subtypes = e->subtypes;
  for (int64_t steps = 0; steps <= hi - lo + 1; ++steps) {
    ++pos;
    if (pos < lo || pos > hi) {
      if (!wrap) break;
      pos = pos < lo ? hi : lo;
    }
    if (pos == start) break;
    if (pos < 1 || pos >= size) return 1;
    MirrorEntry_t const& x = m->entries[pos];
    if (!x.ok) return 1;
    if (subtypes != 0 && (x.subtype > 31 || (subtypes & (1u << x.subtype)) == 0)) continue;
    MirrorEntryFeature_t const& y = m->entry_features[pos];
    int const kept = FeatureMirror_t::PassesEntry(flags, sws, y);
    if (kept < 0) return 1;
    if (kept == 0) continue;
    if (sws->name != nullptr && sws->name_size != 0) {
      if (y.name.len == kMirrorNoLength || !names->Add(&y.name)) return 1;
    }
    e->position = static_cast<int32_t>(pos);
    e->feature = x.feature;
    e->subtype = x.subtype;
    return MDB_OK;
  }
  e->exhausted = 1;
  e->position = static_cast<int32_t>(start);
  return MDB_NONE;
}

// TightNext's commonest case in a small frame: no other element to bring level or revive
// (each lies at or ahead of the current one, or is exhausted at or behind it, or has no
// run), and the current element's next entry passes. Then Step steps the current element
// once, chooses the nearest element ahead and copies the step's name and the chosen one;
// the first is left out when the second writes at least as many bytes. false: nothing
// written, TightNext serves.
inline bool TightNextCommon(MDB_mdr_work_area_type const* wa, MDB_mdr_feat_sws_type* sws, FeatureMirror_t const* m,
                            unsigned* result) {
  uint32_t const count = sws->group_count;
  MDB_mdr_feat_grp_sws_type* const groups = sws->groups;
  uint32_t const cur = sws->current_group < count ? sws->current_group : 0;
  MDB_mdr_feat_grp_sws_type& c = groups[cur];
  // The current element's next entry, held and passing (plain names only: they are copied
  // below as CopyNameOf copies them without Huffman coding).
  if (m->huffman || c.run_count == 0 || c.run_count > 0x7FFFFFFFu) return false;
  int64_t const pos = int64_t{c.position} + 1;
  if (pos < c.run_start || pos > int64_t{c.run_start} + (c.run_count - 1) || pos < 1 ||
      pos >= static_cast<int64_t>(m->entries.size())) {
    return false;
  }
  MirrorEntry_t const& x = m->entries[pos];
  if (!x.ok || (c.subtypes != 0 && (x.subtype > 31 || (c.subtypes & (1u << x.subtype)) == 0))) return false;
  MirrorEntryFeature_t const& y = m->entry_features[pos];
  if (FeatureMirror_t::PassesEntry(wa->feat.flags, sws, y) != 1) return false;
  // One pass over the elements: none to bring level or revive (each other element lies at
  // or ahead of the current one, or is exhausted at or behind it, or has no run), and
  // find_match's choice with the current one stepped.
  uint32_t const here = c.feature;
  int64_t const from = sws->current;
  int64_t const span = int64_t{sws->range_last} - sws->range_first + 1;
  int64_t chosen = -1, best = -1;
  for (uint32_t i = 0; i < count; ++i) {
    MDB_mdr_feat_grp_sws_type const& e = groups[i];
    if (e.type_code != -1) return false;
    if (e.run_count == 0) continue;
    uint32_t feature = e.feature;
    if (i == cur) {
      feature = x.feature;
    } else if (e.exhausted ? e.feature > here : e.feature < here) {
      return false;
    }
    if (e.exhausted) continue;
    int64_t d = int64_t{feature} - from;
    if (d < 0) d += span;
    if (best < 0 || d < best) best = d, chosen = i;
  }
  MirrorName_t const* step = &y.name;
  MirrorName_t const* last = nullptr;
  char* const name = sws->name;
  uint32_t const size = sws->name_size;
  if (name != nullptr && size != 0) {
    if (step->len == kMirrorNoLength) return false;
    if (chosen >= 0 && chosen != cur) {
      MDB_mdr_feat_grp_sws_type const& e = groups[chosen];
      MirrorEntry_t const* z = m->HeldEntry(e.position);
      if (z == nullptr || z->feature != e.feature) return false;
      last = &m->EntryFeature(z).name;
      if (last->len == kMirrorNoLength) return false;
    } else if (chosen == cur) {
      last = step;
    }
  }
  c.position = static_cast<int32_t>(pos);
  c.feature = x.feature;
  c.subtype = x.subtype;
  if (name != nullptr && size != 0) {
    auto written = [size](MirrorName_t const* slot) { return slot->len + 1u > size ? size - 1 : slot->len; };
    auto copy = [name, size, m, &written](MirrorName_t const* slot) {
      uint32_t const len = written(slot);
      MirrorCopy(name, slot->len <= kMirrorInline ? slot->text : m->text.data() + slot->ofs, len);
      name[len] = 0;
      name[size - 1] = 0;
    };
    if (last == nullptr || (last != step && written(last) < written(step))) copy(step);
    if (last != nullptr) copy(last);
  }
  if (chosen < 0) {
    *result = MDB_NONE;
    return true;
  }
  sws->current_group = static_cast<uint8_t>(chosen);
  sws->current = groups[chosen].feature;
  *result = MDB_OK;
  return true;
}

// Step (forward, group mode) when the copy covers it; false: Step serves, nothing written.
bool TightNext(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, unsigned* result) {
  FeatureMirror_t const* m = Mirror(wa);
  uint32_t const count = sws->group_count;
  if (m == nullptr || m->huffman || count == 0 || count > kTightElements || sws->groups == nullptr ||
      Mode(sws) == 3 || sws->locality != 0 || OnePerName(sws) || wa->srch_prg_cb != nullptr) {
    return false;
  }
  if (TightNextCommon(wa, sws, m, result)) return true;
  for (uint32_t i = 0; i < count; ++i) {
    if (sws->groups[i].type_code != -1) return false;
  }
  // The element copies (field by field: a copy of the whole array costs a string
  // instruction's start).
  TightElement_t groups[kTightElements];
  for (uint32_t i = 0; i < count; ++i) {
    MDB_mdr_feat_grp_sws_type const& g = sws->groups[i];
    groups[i] = TightElement_t{g.position, g.feature, g.run_start, g.run_count, g.subtypes, g.subtype, g.exhausted};
  }
  TightNames_t names;
  names.size = sws->name_size;
  uint32_t const cur = sws->current_group < count ? sws->current_group : 0;
  uint32_t const here = groups[cur].feature;
  for (uint32_t i = 0; i < count; ++i) {
    if (i == cur) continue;
    TightElement_t* e = &groups[i];
    if (e->run_count == 0) continue;
    if (e->exhausted && e->feature > here) {
      // Revive: the element's entry and the feature it stands on tested as is_in_filters does.
      MirrorEntry_t const* x = m->HeldEntry(e->position);
      if (x == nullptr || e->position > static_cast<int64_t>(wa->feat_grp.cnt)) return false;
      bool pass = e->subtypes == 0 || (x->subtype <= 31 && (e->subtypes & (1u << x->subtype)) != 0);
      if (pass) {
        int const kept = m->Passes(wa->feat.flags, sws, e->feature, true, true);
        if (kept < 0) return false;
        pass = kept != 0;
      }
      if (pass) e->exhausted = 0;
    }
    while (e->feature < here && !e->exhausted) {
      unsigned const s = TightStepIn(wa, sws, m, e, false, &names);
      if (s == 1) return false;
      if (s == MDB_NONE) break;
    }
  }
  TightElement_t* c = &groups[cur];
  if (TightStepIn(wa, sws, m, c, Wrap(sws), &names) == 1) return false;
  // find_match without a restriction or fallback: the nearest element ahead.
  int64_t const span = int64_t{sws->range_last} - sws->range_first + 1;
  int64_t chosen = -1, best = -1;
  for (uint32_t i = 0; i < count; ++i) {
    TightElement_t const& e = groups[i];
    if (e.run_count == 0 || e.exhausted) continue;
    int64_t d = int64_t{e.feature} - sws->current;
    if (d < 0) d += span;
    if (best < 0 || d < best) best = d, chosen = i;
  }
  if (chosen >= 0 && sws->name != nullptr && sws->name_size != 0) {
    TightElement_t const& e = groups[chosen];
    MirrorEntry_t const* x = m->HeldEntry(e.position);
    if (x == nullptr || x->feature != e.feature) return false;
    MirrorName_t const& slot = m->EntryFeature(x).name;
    if (slot.len == kMirrorNoLength || !names.Add(&slot)) return false;
  }
  // Nothing left that could send the step back: write it out.
  for (uint32_t i = 0; i < count; ++i) {
    MDB_mdr_feat_grp_sws_type& g = sws->groups[i];
    g.position = groups[i].position, g.feature = groups[i].feature;
    g.subtype = groups[i].subtype, g.exhausted = groups[i].exhausted;
  }
  for (uint32_t i = 0; i < names.count; ++i) m->CopyNameOf(*names.slots[i], sws->name, names.size);
  if (chosen < 0) {
    *result = MDB_NONE;
    return true;
  }
  sws->current_group = static_cast<uint8_t>(chosen);
  sws->current = groups[chosen].feature;
  *result = MDB_OK;
  return true;
}

}  // namespace mdb_mdr_feature_find

unsigned mdb_mdr_get_feat_tcs(MDB_mdr_feat_sws_type const* sws, uint32_t element, uint16_t* type_code) {
  using namespace mdb_mdr_feature_find;
  if (sws == nullptr || type_code == nullptr || element >= sws->group_count || sws->groups == nullptr) return MDB_FAIL;
  uint8_t const g = sws->groups[element].group;
  if (g < 2 || g > 14) return MDB_NONE;
  *type_code = kGroupCodes[g - 2];
  return MDB_OK;
}

uint32_t MDB_get_nmbr_dups(MDB_mdr_work_area_type* wa, MDB_mdr_feat_grp_sws_type* e, MDB_mdr_feat_sws_type const* sws) {
  using namespace mdb_mdr_feature_find;
  RefreshMirror(wa, false);
  uint32_t n = 1;
  uint32_t const count = ListCount(wa, e);
  for (int64_t at = int64_t{e->position} + 1; at >= 1 && at <= count; ++at) {
    Entry_t entry;
    if (ReadEntry(wa, e, at, &entry) != MDB_OK || entry.mark) break;
    bool pass = false;
    if (Accept(wa, sws, nullptr, 0, entry.feature, &pass, false, false) != MDB_OK || !pass) break;
    ++n;
  }
  return n;
}

bool in_csc_fltr(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, uint32_t feature, unsigned* code) {
  using namespace mdb_mdr_feature_find;
  unsigned local = MDB_OK;
  unsigned* out = code != nullptr ? code : &local;
  *out = MDB_OK;
  if (sws->locality == 0) return true;
  RefreshMirror(wa, false);
  MDB_mdr_ufeat_type f;
  if (unsigned const s = MDB_mdr_get_feat(wa, &f, feature)) {
    *out = s;
    return false;
  }
  return Locality(wa, sws, f, out);
}

unsigned is_in_filters(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws,
                       MDB_mdr_feat_grp_sws_type const* e, uint32_t feature, bool* passes) {
  using namespace mdb_mdr_feature_find;
  *passes = false;
  RefreshMirror(wa, false);
  Entry_t entry;
  if (unsigned const s = ReadEntry(wa, e, e->position, &entry)) return s;
  bool const typed = e->type_code != -1;
  return Accept(wa, sws, typed ? nullptr : e, entry.subtype, feature, passes);
}

namespace mdb_mdr_feature_find {

// The name range search of a search whose copy in memory is current.
unsigned NameRange(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* sws, uint8_t use_cache) {
  sws->nearest = 0;
  sws->feature_count = 0;
  sws->language = MDB_get_language();
  // The text cut to kKeySize - 1 bytes, zero to the buffer's end.
  char key[kKeySize] = {};
  std::memcpy(key, text, ::strnlen(text, kKeySize - 1));
  uint32_t const n = wa->feat.cnt;
  sws->feature_count = n;
  if (n == 0) return MDB_NONE;
  int32_t first = 0, last = static_cast<int32_t>(n) - 1;
  uint32_t const mode = Mode(sws);
  char scratch[kKeySize];  // the comparators load names into it before they read it
  scratch[0] = 0;
  unsigned status = MDB_OK;
  MDB_mdr_feat_cache_type& cache = wa->feat_cache;
  if (sws->name_len != 0 && mode != 0 && !(sws->name_len == 1 && mode != 3)) {
    uint32_t const len = mode == 3 ? sws->name_len : sws->name_len - 1u;
    int32_t at = 0;
    uint32_t count = 0;
    mdb_mdr_name_cache_type& named = cache.name;
    if ((use_cache & 1) && named.valid && named.key_len == len && Compare(wa, named.key, key, len) == 0) {
      at = named.first, count = static_cast<uint32_t>(named.count);
    } else {
      Context_t c = MakeContext(wa, scratch, kKeySize, key, len, &status);
      if (unsigned const s = feat_srch(&c, first, last, &count, &at)) return s;
      named.valid = 1;
      std::memcpy(named.key, key, kKeySize);
      named.key_len = len, named.first = at, named.count = static_cast<int32_t>(count);
    }
    if (count == 0) return MDB_NONE;
    first = at, last = at + static_cast<int32_t>(count) - 1;
  } else {
    cache.name.valid = 0;
  }
  sws->range_first = first;
  sws->range_last = last;
  std::size_t const length = std::strlen(key);
  if (length > 0 && key[length - 1] == 1) key[length - 1] = 0;
  Context_t c = MakeContext(wa, scratch, kKeySize, key, sws->name_len, &status);
  uint32_t count = 0;
  int32_t at = 0;
  if (unsigned const s = feat_srch(&c, first, last, &count, &at)) return s;
  if (mode == 3 && count == 0) return MDB_NONE;
  at = static_cast<int32_t>(IntoWindow(at, first, last, Wrap(sws)));
  sws->nearest = at;
  sws->current = static_cast<uint32_t>(at) + 1;
  sws->match_count = count;
  return LoadStateName(wa, sws, sws->current);
}

}  // namespace mdb_mdr_feature_find

unsigned MDB_mdr_splfnd_nrst_feat_name(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* sws,
                                       uint8_t use_cache) {
  using namespace mdb_mdr_feature_find;
  if (wa == nullptr || text == nullptr || sws == nullptr) return MDB_FAIL;
  RefreshMirror(wa, true);
  return NameRange(wa, text, sws, use_cache);
}

unsigned MDB_mdr_splfnd_nrst_feat(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* sws,
                                  uint8_t use_cache) {
  using namespace mdb_mdr_feature_find;
  if (wa == nullptr || text == nullptr || sws == nullptr || (sws->group_count != 0 && sws->groups == nullptr))
    return MDB_FAIL;
  RefreshMirror(wa, true);
  sws->language = MDB_get_language();
  // A city filter takes the city and every exact match of it (same name, state and
  // country, one per map): the run k_second to l_number that the filter tests against.
  if (sws->locality == 1) {
    uint32_t first = 0, count = 0;
    if (unsigned const s = MDB_mdr_find_exact_city_matches(wa, sws->k_first, &first, &count)) return s;
    sws->k_second = first;
    sws->l_number = first + count - 1;
  }
  unsigned status = NameRange(wa, text, sws, use_cache);
  if (status != MDB_OK) return status;
  if (!GoOn(wa)) return MDB_STOPPED;
  // The name search left this feature's name in the state.
  uint32_t const loaded = sws->current;
  int64_t u = int64_t{sws->current} - 1;
  uint32_t const mode = Mode(sws);
  if (mode == 2) u -= 1;
  if (mode == 1) u += sws->match_count;
  u = IntoWindow(u, sws->range_first, sws->range_last, Wrap(sws));
  sws->nearest = static_cast<int32_t>(u);
  sws->current = static_cast<uint32_t>(u) + 1;
  for (uint32_t i = 0; i < sws->group_count; ++i) {
    sws->groups[i].exhausted = 0;
    sws->groups[i].type_code = -1;
  }
  bool const forward = mode != 2;
  if (sws->group_count == 0) {
    bool pass = false;
    MDB_mdr_ufeat_type record;
    if (unsigned const s = Accept(wa, sws, nullptr, 0, sws->current, &pass, true, true, &record)) return s;
    if (!pass) return get_next_prev_all_grp(wa, sws, forward);
    return sws->current == loaded ? MDB_OK : LoadStateNameOf(wa, sws, sws->current, record);
  }
  if (sws->group_count == 1) {
    if (unsigned const s = FindSubclass(wa, sws, &sws->groups[0])) return s;
  }
  if (sws->groups[0].type_code == -1) {
    for (uint32_t i = 0; i < sws->group_count && status == MDB_OK; ++i) {
      status = PlaceElement(wa, sws, &sws->groups[i], text, (use_cache & 1) != 0);
      if (status == MDB_NONE) status = MDB_OK;
    }
    if (status != MDB_OK) return status;
    return find_match(wa, sws, forward, mode != 3, SecondStage(sws));
  }
  // One sub-class through the feature-type list.
  MDB_mdr_feat_grp_sws_type* e = &sws->groups[0];
  uint32_t const kept = sws->current;
  status = PlaceElement(wa, sws, e, text, (use_cache & 1) != 0);
  if (status == MDB_NONE && sws->map_count == 0 && sws->locality == 0) {
    sws->current = kept;
    sws->current_group = 0;
    return LoadStateName(wa, sws, sws->current);
  }
  if (status != MDB_OK) return status;
  sws->nearest = e->position - e->run_start;
  sws->current_group = 0;
  sws->current = e->feature;
  return LoadStateName(wa, sws, sws->current);
}

unsigned MDB_mdr_splfnd_next_feat(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws) {
  if (wa == nullptr || sws == nullptr) return MDB_FAIL;
  {
    // The common step first: without groups, outside mode 3 and without a locality filter,
    // over a copy that stands (RefreshMirrorForStep would leave it as it is).
    using namespace mdb_mdr_feature_find;
    auto const* m = static_cast<FeatureMirror_t const*>(wa->feat_mirror);
    if (m != nullptr && wa->feat_mirror_off == 0 && m->key.file == wa->file && m->key.huff == wa->huff_buf &&
        m->usable && Mode(sws) != 3 && sws->locality == 0) {
      if (sws->group_count == 0) {
        if (m->walk_features == wa->feat.cnt) return MirrorStepForward(wa, sws, m);
      } else if (!m->huffman && sws->group_count <= kTightElements && sws->groups != nullptr && !OnePerName(sws) &&
                 wa->srch_prg_cb == nullptr) {
        // With groups, TightNext's common frame under the same conditions as TightNext
        // takes it (a copy that stands, as RefreshMirrorForStep leaves it); when it does not
        // serve it has written nothing and the general path runs.
        unsigned result = MDB_OK;
        if (TightNextCommon(wa, sws, m, &result)) return result;
      }
    }
  }
  mdb_mdr_feature_find::RefreshMirrorForStep(wa);
  if (sws->group_count == 0) {
    // Straight to the walk over the copy when it serves, past the general walk's frame.
    if (auto const* mirror = mdb_mdr_feature_find::StepAllMirror(wa, sws)) {
      return mdb_mdr_feature_find::MirrorStepAll(wa, sws, mirror, true);
    }
    return mdb_mdr_feature_find::get_next_prev_all_grp(wa, sws, true);
  }
  unsigned result = MDB_OK;
  if (mdb_mdr_feature_find::TightNext(wa, sws, &result)) return result;
  return mdb_mdr_feature_find::Step(wa, sws, true);
}

unsigned MDB_mdr_splfnd_prev_feat(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws) {
  if (wa == nullptr || sws == nullptr) return MDB_FAIL;
  mdb_mdr_feature_find::RefreshMirrorForStep(wa);
  if (sws->group_count == 0) {
    // Straight to the walk over the copy when it serves, past the general walk's frame.
    if (auto const* mirror = mdb_mdr_feature_find::StepAllMirror(wa, sws)) {
      return mdb_mdr_feature_find::MirrorStepAll(wa, sws, mirror, false);
    }
    return mdb_mdr_feature_find::get_next_prev_all_grp(wa, sws, false);
  }
  return mdb_mdr_feature_find::Step(wa, sws, false);
}

void mdb_mdr_feat_mirror_free(MDB_mdr_work_area_type* wa) {
  if (wa == nullptr) return;
  delete static_cast<mdb_mdr_feature_find::FeatureMirror_t*>(wa->feat_mirror);
  wa->feat_mirror = nullptr;
}

uint64_t mdb_mdr_feat_mirror_bytes(MDB_mdr_work_area_type const* wa) {
  if (wa == nullptr) return 0;
  mdb_mdr_feature_find::FeatureMirror_t const* m = mdb_mdr_feature_find::Mirror(wa);
  return m != nullptr ? m->bytes : 0;
}

bool mdb_mdr_feat_mirror_direct(MDB_mdr_work_area_type const* wa) {
  if (wa == nullptr) return false;
  mdb_mdr_feature_find::FeatureMirror_t const* m = mdb_mdr_feature_find::Mirror(wa);
  return m != nullptr && m->direct;
}
