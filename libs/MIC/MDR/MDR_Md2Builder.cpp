/*
 * Writes a companion file from the records of a search index: a header, then tables whose offsets
 * are noted in the header as they are reached. The build reserves the header, packs the tables in
 * a fixed order and rewrites the header at the end. The body steps walk the street-location lists,
 * emit one change bit per record and fill vectors in memory; later steps write those vectors and
 * empty them, so each body step must precede the tables fed by it. Errors mostly end the build by
 * exception, but a failed feature read only leaves out the feature index.
 */
#include "MDR_Md2Builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "BASE_Utf.h"
#include "MDB_Collation.h"
#include "MDB_Frame.h"
#include "MDB_Fuzzy.h"
#include "MDB_HostPort.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreets.h"
#include "MDR_Exception.h"
#include "UTL_BitBuffer.h"

namespace md2 {

namespace mdr_md2_builder {

// Marks an entry that has no body bits or no accelerator entries; 0 cannot serve, since it is a
// valid index.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kNameStart = 0x800000;  // top bit of a 24-bit label reference
constexpr uint32_t kLargeRun = 2500;
constexpr std::size_t kStreamBuffer = 1 << 16;
constexpr uint32_t kCityLabel = 0x900000, kStreetLabel = 0x900006;
char const kFirstCity[] = "Error fetching first city record";
char const kIndexCity[] = "Error indexing city lloc table";
char const kCancel[] = "User Cancellation";

// Descriptor positions in the header.
enum : uint32_t {
  // A descriptor without flags takes 12 bytes, as from 39 to 51 to 63 to 75; one with flags takes
  // 16, as from 108 to 124 to 140. Moving one means checking its neighbours.
  kMapIds = 11, kFlags = 23, kCityBody = 39, kStateBody = 51, kCntryBody = 63, kCityTbl = 75, kCityLlocAccel = 108,
  kStateTbl = 124, kCntryTbl = 140, kStateLlocAccel = 156, kCntryLlocAccel = 172, kCityAccel = 188,
  kFeatText = 204, kFeatNdx = 220
};

// The first three bytes of a name stripped of delimiters.
std::string Prefix(char const* name) {
  // The stripping works in place, hence the copy. The result counts bytes, not letters, and is
  // shorter than three, or empty, when little is left of the name.
  char copy[160];
  std::snprintf(copy, sizeof copy, "%s", name);
  mdb_fzy_strip_whitespace(copy);
  return std::string(copy, strnlen(copy, 3));
}

}  // namespace mdr_md2_builder

namespace mmb = mdr_md2_builder;

// The state of one body index step: its bits, its list kind, the previous compared name,
// the street prefix of the current entity and the last percent reported.
struct builder_t::body_step_t {
  std::vector<unsigned char> bytes;
  // The bit writer is given the address of this step's own bytes, so a step is used where it was
  // built and passed on by reference.
  UTL::bit_buffer<> bits{&bytes};
  uint8_t kind = MDB_MDR_LIST_CITY;
  uint32_t flags = 0;
  bool blocked = false;
  // Set only for block-form city lists, where it selects the block that record numbers refer to;
  // otherwise null.
  MDB_mdr_city_lloc_blk_info_type const* block = nullptr;
  char previous[151] = {};
  char name[151] = {};
  std::string last_prefix;
  unsigned last_percent = 0;
  char const* message = "";
};

builder_t::builder_t(MDB_mdr_work_area_type& wa)
    : m_hdr(kHeaderLength, 0), m_wa(std::make_unique<MDB_mdr_work_area_type>(wa)) {
  // Without label data the build is reduced: the accelerator tables for names and the state,
  // country and feature tables are left out.
  m_reduced = wa.lbl.sz == 0;
  // The denominator for progress. In block form the sizes of the blocks are not known yet, so a
  // multiple of the state or country count stands in, and progress has to cope with a total that
  // is too small.
  m_total = wa.city_lloc.cnt + wa.street.cnt + wa.state_lloc.cnt + wa.cntry_lloc.cnt;
  if (wa.city_lloc.flags & (1u << 18)) m_total += wa.state_lloc.cnt != 0 ? 3 * wa.state_lloc.cnt : 5 * wa.cntry_lloc.cnt;
}

builder_t::~builder_t() = default;

void builder_t::write(void const* data, std::size_t size) {
  m_out.write(static_cast<char const*>(data), static_cast<std::streamsize>(size));
  if (m_out.bad()) throw mdr::Exception_t(__FILE__, __LINE__);
}

void builder_t::write_u32(uint32_t value) {
  // Split by shifts, so the file is little-endian whatever the host's byte order.
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 24)};
  write(b, 4);
}

// Descriptors take this value just before their table is written; a failed tellp gives kNone
// instead of a wrapped offset.
uint32_t builder_t::position() {
  auto const p = m_out.tellp();
  return p < 0 ? mmb::kNone : static_cast<uint32_t>(p);
}

void builder_t::put_u16(uint32_t at, uint32_t value) {
  m_hdr[at] = static_cast<uint8_t>(value);
  m_hdr[at + 1] = static_cast<uint8_t>(value >> 8);
}

void builder_t::put_u32(uint32_t at, uint32_t value) {
  for (unsigned i = 0; i < 4; ++i) m_hdr[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void builder_t::put_descriptor(uint32_t at, uint32_t offset, uint32_t size, uint32_t rec_size, uint32_t flags,
                               bool with_flags) {
  put_u32(at, offset);
  put_u32(at + 4, size);
  put_u32(at + 8, rec_size);
  if (with_flags) put_u32(at + 12, flags);
}

void builder_t::build(std::wstring const& path, callback_t callback, void* user) {
  m_path = base::string::ToUtf8(path);
  m_out_buffer = std::make_unique<char[]>(mmb::kStreamBuffer);
  // The buffer has to be set before open, as the library may ignore it afterwards, and it is a
  // member because the stream uses it for the whole build.
  m_out.rdbuf()->pubsetbuf(m_out_buffer.get(), mmb::kStreamBuffer);
  m_out.open(m_path, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!m_out.is_open() || m_out.fail() || m_out.bad()) throw mdr::Assert_t(__FILE__, __LINE__);
  m_callback = callback;
  m_user = user;
  if (m_callback != nullptr && !m_callback(0, m_user)) throw mdr::Exception_t(__FILE__, __LINE__, mmb::kCancel);
  init_hdr();
  // Reserves the header's space so that the positions noted from here on are final; the
  // descriptors in it are still zero.
  write(m_hdr.data(), m_hdr.size());
  pack_map_id_tbl();
  // This step fills the city entries and both city accelerator lists, which the two steps after it
  // and pack_city_accel_tbl write out.
  pack_city_lloc_body_ndx_tbl();
  pack_city_tbl();
  pack_city_lloc_accel_tbl();
  pack_state_lloc_body_ndx_tbl();
  pack_cntry_lloc_body_ndx_tbl();
  // The state and country bits are written in a reduced build too; only the tables that would
  // point into them are skipped, and their descriptors stay zero.
  if (!m_reduced) {
    pack_state_tbl();
    pack_state_lloc_accel_tbl();
    pack_cntry_tbl();
    pack_cntry_lloc_accel_tbl();
    pack_city_accel_tbl();
    pack_feat_ndx_tbl();
  }
  // A companion file without its final header would be taken for a whole one: a failed
  // positioning or write of the header fails the build.
  m_out.seekp(0);
  if (m_out.fail()) throw mdr::Exception_t(__FILE__, __LINE__, "Cannot rewrite the MD2 header");
  write(m_hdr.data(), m_hdr.size());
  m_out.close();
  // Closing flushes the buffer, so a write error may show up only here.
  if (m_out.fail()) throw mdr::Exception_t(__FILE__, __LINE__);
}

void builder_t::init_hdr() {
  std::fill(m_hdr.begin(), m_hdr.end(), 0);
  put_u16(0, kHeaderLength);
  std::time_t const now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
    throw mdr::Assert_t(__FILE__, __LINE__);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  put_u16(4, static_cast<uint32_t>(local.tm_year + 1900));
  m_hdr[6] = static_cast<uint8_t>(local.tm_mon + 1);
  m_hdr[7] = static_cast<uint8_t>(local.tm_mday);
  m_hdr[8] = static_cast<uint8_t>(local.tm_hour);
  m_hdr[9] = static_cast<uint8_t>(local.tm_min);
  m_hdr[10] = static_cast<uint8_t>(local.tm_sec);
  // Twelve characters and the terminator fill bytes 91 to 103, right up to the field at 104.
  std::memcpy(&m_hdr[91], "000-00000-00", 13);
  put_u16(104, 2);
  put_u16(106, 0);
  if (m_reduced) m_hdr[mmb::kFlags] |= 1;
}

void builder_t::pack_map_id_tbl() {
  uint32_t const count = m_wa->map.cnt;
  put_descriptor(mmb::kMapIds, position(), 4 * count, 4, 0, false);
  mdb_ltoh_type const hook{mdb_ltoh32, nullptr};
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    // Computed in 64 bits so that a large table cannot wrap round; the limit is checked before the
    // cast to the signed 32-bit offset.
    uint64_t const at = uint64_t{m_wa->map.ofs} + uint64_t{i} * m_wa->map.rec_sz;
    if (at > 0x7FFFFFFF || mdb_fread(m_wa->file, static_cast<int32_t>(at), &id, 4, &hook) != 0) {
      // The descriptor already announces every map: a shorter table would mislead the
      // device, so no companion file is left behind.
      m_out.close();
      std::remove(m_path.c_str());
      throw mdr::Exception_t(__FILE__, __LINE__, "Cannot read the map ids of the search index");
    }
    write_u32(id);
  }
}

// Counts one record across all steps and calls back only when the whole percent changes. With a
// total of 400, the 100th record reports 25 and the next three stay silent.
void builder_t::progress(body_step_t& step) {
  if (m_callback == nullptr || m_total == 0) return;
  ++m_processed;
  float const share = static_cast<float>(m_processed) / static_cast<float>(m_total);
  // More steps than the tables' counts promised (a damaged index) stay at 100.
  unsigned const percent = share >= 1.0f ? 100u : static_cast<unsigned>(static_cast<double>(share) * 100.0);
  if (percent == step.last_percent) return;
  step.last_percent = percent;
  if (!m_callback(static_cast<unsigned char>(percent), m_user))
    throw mdr::Exception_t(__FILE__, __LINE__, mmb::kCancel);
}

void builder_t::city_accel_step(void const* city, std::string& last, char const* message) {
  if (m_reduced) return;
  char name[151] = {};
  if (MDB_mdr_get_lbl(m_wa.get(), city, 1, name, sizeof name, mmb::kCityLabel) != 0)
    throw mdr::Exception_t(__FILE__, __LINE__, message);
  name[sizeof name - 1] = '\0';
  std::string const prefix = mmb::Prefix(name);
  if (prefix.empty() || prefix == last) return;
  // The index is the zero-based place of the city about to be added, so this must run before that
  // city's entry is pushed.
  m_city_accel.emplace_back(prefix, static_cast<uint32_t>(m_cities.size()));
  last = prefix;
}

// The body bit of street-location record k: 1 where the street name differs from the one
// compared before. With run-start marks a record that starts no run is 0 unread, unless the
// caller forces the read (the first record of a new owner, whose name must become the
// previous one).
bool builder_t::street_bit(body_step_t& step, uint32_t k, bool force_read) {
  MDB_mdr_ustreet_type street;
  if (MDB_mdr_get_lloc_rec(m_wa.get(), &street, k, step.kind, step.block != nullptr ? 1 : 0, step.block) != 0)
    throw mdr::Exception_t(__FILE__, __LINE__, step.message);
  if (!force_read && (step.flags & 2) && !step.blocked && (street.map_lbl & mmb::kNameStart) == 0) return false;
  std::memset(step.name, 0, sizeof step.name);
  if (MDB_mdr_get_lbl(m_wa.get(), &street, 8, step.name, sizeof step.name, mmb::kStreetLabel) != 0)
    throw mdr::Exception_t(__FILE__, __LINE__, step.message);
  step.name[sizeof step.name - 1] = '\0';
  // An equal name leaves previous as it was. It is not cleared between owners either, so the first
  // record of a city run is compared with the last name of the run before.
  if (mdb_chr_strncmp_lvls(&m_wa->srt, step.previous, step.name, 0xFFFFFFFF, 0) == 0) return false;
  std::memcpy(step.previous, step.name, sizeof step.previous);
  return true;
}

void builder_t::street_accel_step(body_step_t& step, accel_list_t& list, uint32_t index) {
  // After a set bit, previous holds the name just read, or one that compares equal to it; callers
  // therefore come here only for set bits.
  std::string const prefix = mmb::Prefix(step.previous);
  if (prefix.empty() || prefix == step.last_prefix) return;
  list.emplace_back(prefix, index);
  step.last_prefix = prefix;
}

void builder_t::write_bits(std::vector<unsigned char> const& bytes, uint32_t descriptor) {
  put_descriptor(descriptor, position(), static_cast<uint32_t>(bytes.size()), 0, 0, false);
  if (!bytes.empty()) write(bytes.data(), bytes.size());
}

void builder_t::pack_city_lloc_body_ndx_tbl() {
  using mmb::kNone;
  MDB_mdr_work_area_type* const wa = m_wa.get();
  uint32_t const N = wa->city.cnt, M = wa->city_lloc.cnt;
  body_step_t step;
  step.kind = MDB_MDR_LIST_CITY;
  step.flags = wa->city_lloc.flags;
  step.blocked = (wa->city_lloc.flags & (1u << 18)) != 0;
  step.message = mmb::kIndexCity;
  bool const grouped = (wa->city.flags & 0x10) != 0;
  std::string last_city_prefix;

  // A run owner; in block form with its block.
  auto is_owner = [&](MDB_mdr_ucity_type const& c, uint32_t n, uint32_t owner_f, MDB_mdr_city_lloc_blk_info_type* block,
                      char const* message) {
    // In the plain form a run belongs to a city whose first record is set and differs from the
    // current owner's; cities repeating that number share the run.
    if (!step.blocked) return c.lloc != 0 && c.lloc != owner_f;
    // In block form only a base city that starts a name can own a run, and a block with no records
    // makes it no owner.
    if (!c.is_base || !(c.map_lbl & mmb::kNameStart)) return false;
    if (MDB_mdr_get_city_lloc_blk_info(wa, n, block) != 0) throw mdr::Exception_t(__FILE__, __LINE__, message);
    return block->count >= 1;
  };

  if (N != 0) {
    MDB_mdr_ucity_type c;
    MDB_mdr_city_lloc_blk_info_type block, next_block;
    uint32_t owner = 0;
    for (uint32_t n = 1;; ++n) {
      // Running out of cities before the first owner is an error, so a city table that is not
      // empty needs at least one owner.
      if (n > N || MDB_mdr_get_city(wa, &c, n) != 0) throw mdr::Exception_t(__FILE__, __LINE__, mmb::kFirstCity);
      city_accel_step(&c, last_city_prefix, mmb::kFirstCity);
      if (is_owner(c, n, 0, &block, mmb::kFirstCity)) {
        owner = n;
        break;
      }
      m_cities.push_back({kNone, kNone});
    }
    uint32_t owner_f = c.lloc;
    bool first = true;
    m_cities.push_back({0, kNone});
    for (;;) {
      // Scan for the next owner; the cities between share the owner's entry.
      MDB_md2_city_type current = m_cities.back();
      // City numbers start at 1, so 0 in next means that the current run is the last.
      uint32_t next = 0, next_f = 0;
      for (uint32_t n = owner + 1; n <= N; ++n) {
        if (MDB_mdr_get_city(wa, &c, n) != 0) throw mdr::Exception_t(__FILE__, __LINE__, mmb::kIndexCity);
        // A city that does not start a name takes the entry of the name before it, which may be
        // the owner's or the empty one.
        if (grouped && !(c.map_lbl & mmb::kNameStart)) {
          if (!step.blocked && c.lloc != 0 && c.lloc != owner_f) {
            next = n, next_f = c.lloc;
            break;
          }
          m_cities.push_back(current);
          continue;
        }
        city_accel_step(&c, last_city_prefix, mmb::kIndexCity);
        if (!step.blocked) {
          if (c.lloc == 0) {
            // A name without street records ends the sharing: it and the grouped cities after it
            // get the empty entry until the next owner.
            current = {kNone, kNone};
          } else if (c.lloc != owner_f) {
            next = n, next_f = c.lloc;
            break;
          }
        } else {
          current = {kNone, kNone};
          if (is_owner(c, n, owner_f, &next_block, mmb::kIndexCity)) {
            // The new owner's block waits in next_block, because block is still needed to read the
            // current run below.
            next = n, next_f = c.lloc;
            break;
          }
        }
        m_cities.push_back(current);
      }
      // The owner's run.
      uint64_t run_first = 1, run_end = 1;
      if (step.blocked) {
        run_end = uint64_t{block.count} + 1;
      } else {
        // The first run starts at record 1 whatever its owner says. With owners at 1 and 4 and M =
        // 10 the runs are 1 to 3 and 4 to 10, and the second owner's bits begin at index 3.
        run_first = first ? 1 : owner_f;
        run_end = next != 0 ? next_f : uint64_t{M} + 1;
        // Gives an empty run when the next first record lies lower; without it the unsigned
        // difference below would wrap and count as large.
        if (run_end < run_first) run_end = run_first;
      }
      bool const large = run_end - run_first >= mmb::kLargeRun;
      // In the plain form a run's length is known only once the next owner is found, so the
      // accelerator index is filled in afterwards, in every entry that shares this body index. It
      // must be taken before the run adds its own entries.
      if (!step.blocked && large && !first) {
        uint32_t const body = m_cities[owner - 1].body_ndx;
        for (auto& e : m_cities)
          if (e.body_ndx == body) e.accel_ndx = static_cast<uint32_t>(m_city_lloc_accel.size());
      }
      step.block = step.blocked ? &block : nullptr;
      for (uint64_t k = run_first; k < run_end; ++k) {
        bool const bit = street_bit(step, static_cast<uint32_t>(k), false);
        step.bits.append_value(bit ? 1 : 0, 1);
        if (large && bit) street_accel_step(step, m_city_lloc_accel, static_cast<uint32_t>(k - 1));
        progress(step);
      }
      if (next == 0) break;
      owner = next, owner_f = next_f, first = false;
      block = next_block;
      bool const next_large = step.blocked && block.count >= mmb::kLargeRun;
      // The bits written so far are where the next run begins. In block form its length is already
      // known, so the accelerator index can be set at once.
      m_cities.push_back({step.bits.bit_count, next_large ? static_cast<uint32_t>(m_city_lloc_accel.size()) : kNone});
      // A new run must get an entry for its first prefix even if the run before ended on the same
      // one.
      step.last_prefix.clear();
    }
  }
  write_bits(step.bytes, mmb::kCityBody);
}

void builder_t::pack_state_lloc_body_ndx_tbl() { pack_cs_lloc_body_ndx_tbl(true); }
void builder_t::pack_cntry_lloc_body_ndx_tbl() { pack_cs_lloc_body_ndx_tbl(false); }

void builder_t::pack_cs_lloc_body_ndx_tbl(bool state) {
  MDB_mdr_work_area_type* const wa = m_wa.get();
  uint32_t const S = state ? wa->state_spl.cnt : wa->cntry_spl.cnt;
  uint32_t const L = state ? wa->state_lloc.cnt : wa->cntry_lloc.cnt;
  char const* const first_message = state ? "Error fetching first state record" : "Error fetching first country record";
  char const* const index_message = state ? "Error indexing state lloc table" : "Error indexing country lloc table";
  accel_list_t& accel = state ? m_state_lloc_accel : m_cntry_lloc_accel;
  body_step_t step;
  step.kind = state ? MDB_MDR_LIST_STATE : MDB_MDR_LIST_COUNTRY;
  step.flags = state ? wa->state_lloc.flags : wa->cntry_lloc.flags;
  step.message = index_message;
  auto entry = [&](uint32_t value) {
    if (state) m_states.push_back({value});
    else m_cntrys.push_back({value});
  };
  auto read_f = [&](uint32_t i, char const* message) {
    MDB_mdr_uspelling_type s;
    unsigned const status = state ? MDB_mdr_get_state_alpha_spl(wa, &s, i) : MDB_mdr_get_cntry_alpha_spl(wa, &s, i);
    if (status != 0) throw mdr::Exception_t(__FILE__, __LINE__, message);
    return s.lloc;
  };
  if (S != 0 && L != 0) {
    uint32_t i = 1;
    for (; i <= S; ++i) {
      uint32_t const f = read_f(i, first_message);
      // Spellings before the first owner have no records; the first owner's accelerator entries
      // begin at 0.
      entry(f == 0 ? mmb::kNone : 0);
      if (f != 0) {
        ++i;
        break;
      }
    }
    // Reads on to the next spelling that owns a run: its first record, 0 when none is left.
    auto next_owner = [&]() -> uint32_t {
      // Spellings without records get their empty entry on the way. The position i lives outside
      // the lambda, so the next call resumes after the owner returned.
      for (; i <= S; ++i) {
        uint32_t const f = read_f(i, index_message);
        if (f != 0) {
          ++i;
          return f;
        }
        entry(mmb::kNone);
      }
      return 0;
    };
    uint32_t next_f = next_owner();
    for (uint32_t k = 1; k <= L; ++k) {
      bool const starts = next_f != 0 && k == next_f;
      // The read is forced at an owner's first record so that its name becomes the one later
      // records are compared with.
      bool bit = street_bit(step, k, starts);
      if (starts) {
        // Points at the place the owner's first accelerator entry will take, so it precedes
        // street_accel_step. It also precedes next_owner, which appends the entries of the
        // spellings that follow.
        entry(static_cast<uint32_t>(accel.size()));
        step.last_prefix.clear();
        // A new owner starts a new name in the bits even when its first street equals the last one
        // before it.
        bit = true;
        next_f = next_owner();
      }
      step.bits.append_value(bit ? 1 : 0, 1);
      if (bit && !m_reduced) street_accel_step(step, accel, k - 1);
      progress(step);
    }
    // Bit k - 1 stands for record k, which holds only if each record gave exactly one bit.
    if (step.bits.bit_count != L) throw mdr::Exception_t(__FILE__, __LINE__, "Unexpected number of body change bits");
  }
  write_bits(step.bytes, state ? mmb::kStateBody : mmb::kCntryBody);
}

void builder_t::pack_city_tbl() {
  put_descriptor(mmb::kCityTbl, position(), static_cast<uint32_t>(8 * m_cities.size()), 8, 3, true);
  // Entry n - 1 belongs to city n, so one entry too many or too few would shift the others.
  if (m_cities.size() != m_wa->city.cnt)
    throw mdr::Exception_t(__FILE__, __LINE__, "The number of MD2 cities does not match the number of MDR cities");
  for (auto const& c : m_cities) {
    write_u32(c.body_ndx);
    write_u32(c.accel_ndx);
  }
  m_cities.clear();
}

void builder_t::pack_state_tbl() { pack_cs_tbl(true); }
void builder_t::pack_cntry_tbl() { pack_cs_tbl(false); }

void builder_t::pack_cs_tbl(bool state) {
  std::size_t const count = state ? m_states.size() : m_cntrys.size();
  put_descriptor(state ? mmb::kStateTbl : mmb::kCntryTbl, position(), static_cast<uint32_t>(4 * count), 4, 2, true);
  if (count != (state ? m_wa->state_spl.cnt : m_wa->cntry_spl.cnt))
    throw mdr::Exception_t(__FILE__, __LINE__,
                           state ? "The number of MD2 states does not match the number of MDR states"
                                 : "The number of MD2 countries does not match the number of MDR countries");
  if (state) {
    for (auto const& s : m_states) write_u32(s.accel_ndx);
    m_states.clear();
  } else {
    for (auto const& s : m_cntrys) write_u32(s.accel_ndx);
    m_cntrys.clear();
  }
}

void builder_t::pack_accel_tbl(accel_list_t& list, uint32_t descriptor) {
  // An empty list writes nothing and leaves its descriptor zero.
  if (list.empty()) return;
  put_descriptor(descriptor, position(), static_cast<uint32_t>(7 * list.size()), 7, 3, true);
  std::vector<uint8_t> bytes;
  bytes.reserve(7 * list.size());
  for (auto const& [prefix, index] : list) {
    // Short prefixes are padded with zeros and the index follows low byte first: "AB" with 258
    // becomes 41 42 00 02 01 00 00.
    for (std::size_t i = 0; i < 3; ++i) bytes.push_back(i < prefix.size() ? static_cast<uint8_t>(prefix[i]) : 0);
    for (unsigned i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(index >> (8 * i)));
  }
  write(bytes.data(), bytes.size());
  list.clear();
}

void builder_t::pack_city_lloc_accel_tbl() { pack_accel_tbl(m_city_lloc_accel, mmb::kCityLlocAccel); }
void builder_t::pack_state_lloc_accel_tbl() { pack_accel_tbl(m_state_lloc_accel, mmb::kStateLlocAccel); }
void builder_t::pack_cntry_lloc_accel_tbl() { pack_accel_tbl(m_cntry_lloc_accel, mmb::kCntryLlocAccel); }
void builder_t::pack_city_accel_tbl() { pack_accel_tbl(m_city_accel, mmb::kCityAccel); }

void builder_t::pack_feat_ndx_tbl() {
  MDB_mdr_work_area_type* const wa = m_wa.get();
  put_u32(mmb::kFeatText, position());
  uint32_t length = 0;
  // The size in the header is raised after each name, so it matches the text written even if a
  // later read fails.
  put_u32(mmb::kFeatText + 4, length);
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  uint32_t previous = mmb::kNone;
  bool failed = false;
  for (uint32_t i = 1; i <= wa->feat.cnt && !failed; ++i) {
    MDB_mdr_ufeat_type f;
    if (MDB_mdr_get_feat(wa, &f, i) != 0) {
      failed = true;
      break;
    }
    // Only neighbouring features with the same label are merged. The test on i keeps the first
    // feature from being dropped by the start value of previous.
    if (i > 1 && f.lbl == previous) continue;
    previous = f.lbl;
    char name[152] = {};
    if (MDB_mdr_get_lbl(wa, &f.lbl, 6, name, sizeof name, mmb::kCityLabel) != 0) {
      failed = true;
      break;
    }
    name[sizeof name - 1] = '\0';
    mdb_fzy_strip_whitespace(name);
    std::size_t const n = std::strlen(name);
    if (n == 0) continue;
    // Names are written without terminators, so the offsets separate them: CAFE for record 1 and
    // BAR for record 3 give (0, 1) and (4, 3), and a length of 7.
    entries.emplace_back(length, i);
    write(name, n);
    length += static_cast<uint32_t>(n);
    put_u32(mmb::kFeatText + 4, length);
  }
  // A failure here does not throw: the text already written stays described, while the index is
  // not written and its descriptor stays zero.
  if (failed || entries.empty()) return;
  put_descriptor(mmb::kFeatNdx, position(), static_cast<uint32_t>(8 * entries.size()), 8, 0, false);
  for (auto const& [offset, record] : entries) {
    write_u32(offset);
    write_u32(record);
  }
}

}  // namespace md2
