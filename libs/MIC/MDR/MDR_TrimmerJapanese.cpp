// The Japanese address tables of a search index: one bit-packed table per address level and
// a directory of the levels, copied for the kept maps. Levels are packed from the last to
// the first so that a parent's children already have their new numbers; each level keeps a
// temporary file of its new record numbers (4 bytes per source record, so memory does not
// grow with the table), and references to records of the same level not yet written are
// patched into the output once they are.
#include <algorithm>
#include <cstring>

#include "BASE_Utf.h"
#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"
#include "MDR_Trimmer.h"
#include "UTL_BitBuffer.h"

namespace mdr {

namespace MDR_TrimmerJapanese {

// The source file named in the exceptions of this table.
constexpr char kSource[] = "libs/MIC/MDR/mdr_trim_addr";
[[noreturn]] void Fail(unsigned line) { throw Exception_t(kSource, line, ""); }

// Bytes written per flush of a level's bit buffer.
constexpr unsigned kFlush = 4096;

// Put together byte by byte, so the number files and the directory read the same on any host.
uint32_t Le32(uint8_t const* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void Put32(uint8_t* p, uint32_t v) {
  for (unsigned i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The next level of a record from its type flags; 0 none.
uint32_t NextLevel(uint32_t flags) {
  // Bits 6-8 win over bits 0-2 when any of them is set: 0x80 gives 2 + 6 = level 8, while 0x03
  // alone gives level 3.
  if (flags & 0x1C0) return ((flags >> 6) & 7) + 6;
  return flags & 7;
}

// The path of level file L: the output path without its last ".mdr" (any case), then L.
std::wstring LevelPath(std::wstring const& out, uint32_t level) {
  // Only A-Z is lowered, one character for one, so a position found in the copy fits the original
  // too. What follows the match is dropped with it: "a.MDR" and level 0 give "a0_ja_rnum.tmp".
  std::wstring lower = out;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + 32 : c; });
  auto const at = lower.rfind(L".mdr");
  if (at == std::wstring::npos) Fail(__LINE__);
  return out.substr(0, at) + std::to_wstring(level) + L"_ja_rnum.tmp";
}

}  // namespace MDR_TrimmerJapanese

// Returns the new number of a source record, or 0 if it has none: for number 0, for a record past
// the file's end, and for one whose slot was skipped and so reads as zeros. A 0 therefore means
// dropped or not yet packed, and the caller has to know which can apply. With all maps kept there
// are no level files, so this must not be called then.
uint32_t Trimmer_t::get_japan_addr_rnum(JapanLevelFiles_t& files, uint32_t level, uint32_t oldRnum) {
  MDR_ASSERT(level >= 1 && level <= files.size() && files[level - 1]);
  if (oldRnum == 0) return 0;
  std::fstream& f = *files[level - 1];
  // A stream left in a failed state would ignore the seeks; the seek is also what lets one fstream
  // turn from writing to reading.
  f.clear();
  f.seekg(0, std::ios::end);
  auto const end = f.tellg();
  MDR_ASSERT(end >= 0);
  // Numbers start at 1, so record 3 sits in bytes 8 to 11.
  uint64_t const at = (uint64_t{oldRnum} - 1) * 4;
  if (at + 4 > static_cast<uint64_t>(end)) return 0;
  f.seekg(static_cast<std::streamoff>(at));
  uint8_t b[4] = {};
  f.read(reinterpret_cast<char*>(b), 4);
  MDR_ASSERT(!f.fail());
  return MDR_TrimmerJapanese::Le32(b);
}

void Trimmer_t::set_japan_addr_rnum(JapanLevelFiles_t& files, uint32_t level, uint32_t oldRnum, uint32_t newRnum) {
  MDR_ASSERT(level >= 1 && level <= files.size() && files[level - 1]);
  if (oldRnum == 0) return;
  std::fstream& f = *files[level - 1];
  f.clear();
  // Dropped records are never stored, so this may seek past the end; the gap left behind reads as
  // 0, which is the mark for "no number".
  f.seekp(static_cast<std::streamoff>((uint64_t{oldRnum} - 1) * 4));
  uint8_t b[4];
  MDR_TrimmerJapanese::Put32(b, newRnum);
  f.write(reinterpret_cast<char const*>(b), 4);
  MDR_ASSERT(!f.fail());
}

// Fills in same-level references whose targets have got a number since they were written as 0. A
// target still without one stays in refs for a later pass; if it was dropped, its fields keep
// their 0. fieldWidth must be the width the fields were written with, as exactly that many bits
// are replaced.
void Trimmer_t::update_ha_first_rnums(JapanLevelFiles_t& files, JapanForwardRefs_t& refs, uint32_t fieldWidth) {
  for (auto it = refs.begin(); it != refs.end();) {
    uint32_t const v = get_japan_addr_rnum(files, it->first.first, it->first.second);
    if (v == 0) {
      ++it;
      continue;
    }
    // Patching reads and writes elsewhere in the same stream, so the put position is taken first
    // and restored afterwards.
    auto const back = mOut.tellp();
    for (BitQueue_t::BitAddr_t const& a : it->second) {
      // Byte by byte: a field may span more than two bytes.
      uint32_t byte = a.mByte, bit = a.mBit, left = fieldWidth;
      uint64_t value = v;
      while (left > 0) {
        // Lowest bits go first: a 20-bit field starting at bit 5 is patched in pieces of 3, 8, 8
        // and 1 bits.
        unsigned const n = std::min<uint32_t>(8 - bit, left);
        uint8_t const chunk = static_cast<uint8_t>(value & ((1u << n) - 1u));
        UpdateFileBits({byte, static_cast<uint8_t>(bit)}, &chunk, n);
        value >>= n;
        left -= n;
        ++byte;
        bit = 0;
      }
    }
    mOut.clear();
    mOut.seekp(back);
    if (!mOut) MDR_THROW("");
    it = refs.erase(it);
  }
}

// Writes the level's records of kept maps at pos and returns the bytes written. The layout comes
// from mWa; entry is only filled, not read. Unless all maps are kept, the levels these records
// point down to must be packed already, because their number files give the new child numbers.
uint32_t Trimmer_t::pack_japan_addr_lvl(uint32_t pos, uint32_t level, MDB_mdr_packed_japan_addr_dir_type& entry,
                                        JapanLevelFiles_t& files) {
  namespace J = MDR_TrimmerJapanese;
  MDB_mdr_japan_addr_sws_type sws;
  if (MDB_mdr_init_japan_addr_sws(&mWa, &sws) != 0 || level < 1 || level > sws.level_count) J::Fail(__LINE__);
  MDB_mdr_packed_japan_addr_dir_type const& d = sws.levels[level - 1];
  uint32_t hn = 0;
  // Wide enough for the number of kept maps itself: 5 maps take 3 bits, 8 take 4.
  for (auto n = static_cast<uint32_t>(mMapIdxMap.size()); n != 0; n >>= 1) ++hn;
  hn = std::max<uint32_t>(hn, 1);
  unsigned const lblCount = (d.has_sort ? 1 : 0) + (d.has_name ? 1 : 0);
  uint64_t const fixed = uint64_t{d.map_bits} + uint64_t{lblCount} * d.lbl_bits + d.parent_bits + d.link_bits +
                         d.type_bits + 2ull * d.coord_bits + d.ha1_bits + d.ha2_bits + d.poi_bits;
  // The bits after the known fields are counted as rec_bits - fixed, which would wrap to a huge
  // number if the fields were wider than the record.
  if (d.count != 0 && fixed > d.rec_bits) J::Fail(__LINE__);
  for (unsigned w : {unsigned{d.map_bits}, unsigned{d.lbl_bits}, unsigned{d.parent_bits}, unsigned{d.link_bits},
                     unsigned{d.type_bits}, unsigned{d.coord_bits}, unsigned{d.ha1_bits}, unsigned{d.ha2_bits},
                     unsigned{d.poi_bits}})
    if (w > 32) J::Fail(__LINE__);
  std::vector<unsigned char> bytes;
  bytes.reserve(8192);
  UTL::bit_buffer<> out(&bytes);
  uint32_t written = 0;
  JapanForwardRefs_t refs;
  mdb_fbitbuf_tag_type in;
  if (d.count != 0 && mdb_fbitbuf_init(mWa.file, d.ofs, 0, &in) != 0) J::Fail(__LINE__);
  auto fetch = [&in](unsigned bits) {
    uint32_t v = 0;
    if (bits != 0 && mdb_fbitbuf_fetch(&in, &v, bits) != 0) J::Fail(__LINE__);
    return v;
  };
  uint8_t lastPercent = GetCompletionPercentage(pos);
  auto progress = [&](uint32_t at) {
    if (uint8_t const p = GetCompletionPercentage(at); p != lastPercent) {
      lastPercent = p;
      UpdateCallback(at);
    }
  };
  // A record with bit 0x10 clear starts a group and those with it set continue it; this remembers
  // that the start of the current group was dropped.
  bool headDropped = false;
  uint32_t kept = 0;
  for (uint32_t i = 1; i <= d.count; ++i) {
    // The fields are fetched in record order, and in full even for a record about to be dropped,
    // since only fetching moves the reader on to the next record.
    uint32_t const map = fetch(d.map_bits);
    uint32_t const lbl1 = d.has_sort ? fetch(d.lbl_bits) : 0;
    uint32_t const lbl2 = d.has_name ? fetch(d.lbl_bits) : 0;
    uint32_t const n = fetch(d.parent_bits);
    uint32_t const count = fetch(d.link_bits);
    uint32_t flags = fetch(d.type_bits);
    uint32_t const x = fetch(d.coord_bits), y = fetch(d.coord_bits);
    uint32_t const ha1 = fetch(d.ha1_bits), ha2 = fetch(d.ha2_bits);
    uint32_t const extra = fetch(d.poi_bits);
    std::vector<std::pair<uint32_t, unsigned>> rest;
    // Bits with no field of their own are carried over unchanged: 70 of them are held as 32, 32
    // and 6.
    for (uint64_t left = d.rec_bits - fixed; left > 0;) {
      auto const b = static_cast<unsigned>(std::min<uint64_t>(left, 32));
      rest.emplace_back(fetch(b), b);
      left -= b;
    }
    auto const it = mMapIdxMap.find(map);
    bool const head = (flags & 0x10) == 0;
    if (it == mMapIdxMap.end()) {
      if (head) headDropped = true;
      continue;
    }
    if (head) headDropped = false;
    out.append_value(it->second, hn);
    if (d.has_sort) out.append_value(lbl1, d.lbl_bits);
    if (d.has_name) out.append_value(lbl2, d.lbl_bits);
    uint32_t const next = J::NextLevel(flags);
    if (d.parent_bits != 0) {
      uint32_t value = 0;
      // With ha1 or ha2 set, n names a record of this same level, perhaps one further on;
      // otherwise n is the first of count records in the next level.
      if ((ha1 != 0 || ha2 != 0) && n != 0) {
        if (mAllMapsKept) {
          value = n;
        } else if ((value = get_japan_addr_rnum(files, level, n)) == 0) {
          // Noted before the field is appended, so bit_count is still the field's first bit: pos
          // 1000, 4096 bytes written and 53 bits held give byte 5102, bit 5.
          refs[{level, n}].push_back(
              {pos + written + out.bit_count / 8, static_cast<uint8_t>(out.bit_count % 8)});
        }
      } else if (next == 0) {
        value = 0;
      } else if (mAllMapsKept) {
        value = n;
      } else {
        // Takes the first record from n on that was kept. The search includes n + count, one past
        // the children, so with no child left the field can still hold the number of the record
        // after them.
        for (uint64_t c = 0; c <= count && value == 0; ++c)
          if (n + c <= 0xFFFFFFFFu) value = get_japan_addr_rnum(files, next, static_cast<uint32_t>(n + c));
      }
      // New numbers never exceed the old ones, so the source's width is kept. A 0 may be a
      // placeholder for a noted reference.
      out.append_value(value, d.parent_bits);
    }
    if (d.link_bits != 0) {
      uint32_t children = 0;
      if (next == 0) {
        children = 0;
      } else if (mAllMapsKept) {
        children = count;
      } else {
        // Kept children stay adjacent under their new numbers, so first and count still describe
        // them: of 10, 11 and 12, with 10 dropped and the others now 7 and 8, the record gets 7
        // and 2.
        for (uint64_t j = 0; j < count; ++j)
          if (n + j <= 0xFFFFFFFFu && get_japan_addr_rnum(files, next, static_cast<uint32_t>(n + j)) != 0) ++children;
      }
      out.append_value(children, d.link_bits);
    }
    if (d.type_bits != 0) {
      // Left set, the bit would attach this record to whatever group was kept before it.
      if (!head && headDropped) flags &= ~0x10u;
      out.append_value(flags, d.type_bits);
    }
    out.append_value(x, d.coord_bits);
    out.append_value(y, d.coord_bits);
    out.append_value(ha1 & 0xFF, d.ha1_bits);
    out.append_value(ha2 & 0xFF, d.ha2_bits);
    out.append_value(extra, d.poi_bits);
    for (auto const& [v, b] : rest) out.append_value(v, b);
    // More than kFlush, not equal to it: the last byte held may be incomplete, and it must stay in
    // the buffer.
    if (bytes.size() > J::kFlush) {
      WriteFileBytes(static_cast<int>(pos + written), bytes.data(), J::kFlush);
      out.clear_lead_bytes(J::kFlush);
      written += J::kFlush;
      // Runs before record i's number is stored. A reference noted in record i may still lie in
      // the unflushed tail, where the file cannot be patched; its target had no number when looked
      // up and none was stored since, so this pass leaves it alone.
      if (!mAllMapsKept) update_ha_first_rnums(files, refs, d.parent_bits);
      progress(pos + written);
    }
    ++kept;
    if (!mAllMapsKept) set_japan_addr_rnum(files, level, i, kept);
  }
  if (!bytes.empty()) {
    WriteFileBytes(static_cast<int>(pos + written), bytes.data(), static_cast<unsigned>(bytes.size()));
    written += static_cast<uint32_t>(bytes.size());
  }
  // With the tail written and every kept record numbered, references still open point to dropped
  // records.
  if (!mAllMapsKept) update_ha_first_rnums(files, refs, d.parent_bits);
  UpdateCallback(pos + written);
  entry.ofs = pos;
  entry.size = written;
  // Only the map field changes width: 90 bits with an 11-bit map field become 88 with a 9-bit one.
  // The low six bits of width_a hold that width.
  entry.rec_bits = d.rec_bits - d.map_bits + hn;
  entry.width_a = (d.width_a & ~0x3Fu) | hn;
  entry.width_b = d.width_b;
  return written;
}

// Writes the level tables at pos, then their directory, and returns the bytes written for both.
uint32_t Trimmer_t::pack_japan_addr_tbls(uint32_t pos) {
  namespace J = MDR_TrimmerJapanese;
  uint32_t const dirOfs = mOldHdr.u32(600), dirSize = mOldHdr.u32(604), entrySize = mOldHdr.u32(608);
  uint32_t const second = mOldHdr.u32(728);
  // The directory's entries are counted from two sizes: 120 and 40 bytes at 20 per entry make 6 +
  // 2 = 8 levels.
  uint32_t const levels = entrySize == 0 ? 0 : dirSize / entrySize + (second != 0 ? second / entrySize : 0);
  uint32_t total = 0;
  // Marks the tables as absent in the header but still returns the bytes already written, so that
  // the caller's position stays right.
  auto absent = [&]() {
    mNewHdr.set_u32(600, pos + total);
    mNewHdr.set_u32(604, 0), mNewHdr.set_u32(608, 0), mNewHdr.set_u32(612, 0), mNewHdr.set_u32(728, 0);
    return total;
  };
  if (levels == 0) return absent();
  JapanLevelFiles_t files;
  if (!mAllMapsKept) {
    MDB_mdr_japan_addr_sws_type sws;
    bool const good = MDB_mdr_init_japan_addr_sws(&mWa, &sws) == 0 && sws.level_count == levels;
    if (!good) return absent();
    for (uint32_t l = 0; l < levels; ++l) {
      std::wstring const path = J::LevelPath(mOutPath, l);
      // Truncation creates the file and also empties one left by an earlier run, whose numbers
      // would otherwise pass for new ones.
      auto f = std::make_shared<std::fstream>(base::string::ToUtf8(path),
                                              std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
      MDR_ASSERT(f->is_open());
      files.push_back(std::move(f));
      mTempFiles.push_back(path);
    }
  }
  // The last level's entry, read first, is the directory's end: a directory reaching past the
  // source file fails that read, and is taken as such before room is made for its entries.
  uint32_t const here = mdb_ftell(mMdrFile);
  uint32_t const fileSize = mdb_fseek(mMdrFile, 0, 2);
  mdb_fseek(mMdrFile, static_cast<int32_t>(here), 0);
  if (fileSize == 0xFFFFFFFFu || uint64_t{dirOfs} + uint64_t{levels} * entrySize > fileSize) {
    for (auto& f : files) f->close();
    return absent();
  }
  // Levels from the last to the first; entries and their further bytes collected in level order.
  std::vector<std::pair<MDB_mdr_packed_japan_addr_dir_type, std::vector<uint8_t>>> dir(levels);
  uint32_t p = pos;
  // Tables therefore lie in the output last level first, while dir keeps the entries in level
  // order.
  for (uint32_t l = levels; l >= 1; --l) {
    uint8_t raw[20] = {};
    std::vector<uint8_t> further(entrySize > 20 ? entrySize - 20 : 0);
    uint32_t const at = dirOfs + (l - 1) * entrySize;
    if (mdb_fread(mMdrFile, static_cast<int32_t>(at), raw, std::min<uint32_t>(entrySize, 20), nullptr) != 0 ||
        (!further.empty() && mdb_fread(mMdrFile, -1, further.data(), static_cast<uint32_t>(further.size()), nullptr) != 0)) {
      for (auto& f : files) f->close();
      return absent();
    }
    MDB_mdr_packed_japan_addr_dir_type e;
    e.ofs = J::Le32(raw), e.size = J::Le32(raw + 4), e.rec_bits = J::Le32(raw + 8);
    e.width_a = J::Le32(raw + 12), e.width_b = J::Le32(raw + 16);
    uint32_t const n = pack_japan_addr_lvl(p, l, e, files);
    dir[l - 1] = {e, std::move(further)};
    p += n;
    total += n;
  }
  for (auto& f : files) f->close();
  // The directory follows the tables. Its entry size and count do not change, so the other fields
  // are copied from the source.
  mNewHdr.set_u32(600, p);
  for (unsigned at : {604u, 608u, 612u, 728u}) mNewHdr.set_u32(at, mOldHdr.u32(at));
  std::vector<uint8_t> rec;
  for (auto const& [e, further] : dir) {
    rec.assign(entrySize, 0);
    uint8_t raw[20];
    J::Put32(raw, e.ofs), J::Put32(raw + 4, e.size), J::Put32(raw + 8, e.rec_bits);
    J::Put32(raw + 12, e.width_a), J::Put32(raw + 16, e.width_b);
    std::memcpy(rec.data(), raw, std::min<uint32_t>(entrySize, 20));
    // Entry bytes past the first 20 are passed through as read.
    if (!further.empty()) std::copy(further.begin(), further.end(), rec.begin() + 20);
    WriteFileBytes(static_cast<int>(p), rec.data(), entrySize);
    p += entrySize;
    total += entrySize;
  }
  return total;
}

}  // namespace mdr
