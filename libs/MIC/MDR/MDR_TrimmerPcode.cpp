// The postal-code side of the index: the postal-code table (maps renumbered, the text offset
// dropped) and the two bit-packed tables of the postal-code finder of the second layout,
// whose block entries are renumbered so that the finder entries can follow them.
#include <map>

#include "MDB_FileBuffers.h"
#include "MDR_Trimmer.h"
#include "UTL_BitBuffer.h"

namespace mdr {

namespace MDR_TrimmerPcode {

uint32_t Fetch(mdb_fbitbuf_tag_type& fb, uint32_t n) {
  uint32_t v = 0;
  if (n > 32 || mdb_fbitbuf_fetch(&fb, &v, n) != 0) MDR_THROW("");
  return v;
}

// Skips n bits of the reader, at most 32 at a time.
void Skip(mdb_fbitbuf_tag_type& fb, uint32_t n) {
  while (n > 0) {
    uint32_t const k = n > 32 ? 32 : n;
    Fetch(fb, k);
    n -= k;
  }
}

}  // namespace MDR_TrimmerPcode

// Writes the kept postal-code records at pos, each as map index and then number, and returns the
// bytes written. The new record size goes into the header even when no record is kept.
uint32_t Trimmer_t::pack_addr_pcode_tbl(uint32_t pos) {
  uint32_t const f = mOldHdr.flags(99);
  std::vector<uint32_t> kept;
  fetch_rnums(kept, 4, 0);
  // The low two flag bits hold the number's byte count less one: 2 means 3 bytes.
  unsigned const numberBytes = (f & 3u) + 1u;
  unsigned const newSize = numberBytes + mNewMapIdxSz;
  mNewHdr.set_u16(107, static_cast<uint16_t>(newSize));
  if (kept.empty()) return 0;
  uint32_t const rs = mOldHdr.rec_sz(99);
  uint32_t const ofs = mOldHdr.ofs(99);
  // Keeps the read within rec, and the copy of the number within the bytes read.
  if (rs < mOldMapIdxSz + numberBytes || rs > 64) MDR_THROW("");
  uint8_t rec[64];
  uint8_t out[16];
  uint32_t written = 0;
  for (uint32_t const r : kept) {
    ReadFileBytes(static_cast<int>(ofs + (r - 1) * rs), rec, rs);
    uint32_t oldMap = 0;
    // The map index leads the record, low byte first: 0x34 0x12 is map 0x1234.
    for (unsigned i = 0; i < mOldMapIdxSz; ++i) oldMap |= static_cast<uint32_t>(rec[i]) << (8 * i);
    uint32_t const newMap = new_map_index(oldMap);
    for (unsigned i = 0; i < mNewMapIdxSz; ++i) out[i] = static_cast<uint8_t>(newMap >> (8 * i));
    // The number is copied as bytes; what follows it in the source record is left out.
    std::memcpy(out + mNewMapIdxSz, rec + mOldMapIdxSz, numberBytes);
    WriteFileBytes(written == 0 ? static_cast<int>(pos) : -1, out, newSize);
    written += newSize;
  }
  return written;
}

namespace MDR_TrimmerPcode {

// Streams the appended bits to the output in 512-byte pieces once more than 4103 are held.
struct BitSink_t {
  // Declared before bits, which is built on its address; a copied sink would still point at the
  // first one's vector.
  std::vector<unsigned char> bytes;
  UTL::bit_buffer<> bits{&bytes};
  uint32_t flushed = 0;

  template <class Write>
  void Append(uint32_t value, uint32_t n, Write const& write) {
    bits.append_value(value, n);
    // 4103 is 512 * 8 + 7, so a flush takes 512 complete bytes and leaves at least one. An append
    // adds at most 32 bits, so one flush is enough.
    if (bits.bit_count > 4103) {
      write(bytes.data(), 512u);
      bits.clear_lead_bytes(512);
      flushed += 512 * 8;
    }
  }
  template <class Write>
  uint32_t Finish(Write const& write) {
    // The total is in bits, unlike the byte counts other pack methods return; the write rounds up
    // to whole bytes, so 4100 bits take 513.
    uint32_t const total = flushed + bits.bit_count;
    if (!bytes.empty()) write(bytes.data(), static_cast<unsigned>((bits.bit_count + 7) / 8));
    return total;
  }
};

}  // namespace MDR_TrimmerPcode

// Copies the block entries of kept maps and returns their length in bits. It also fills
// mPcodeRnumMap, from old to new block number, both counted from 0, so it has to run before
// pack_pcode_fndr_tbl.
uint32_t Trimmer_t::pack_pcode_fndr_blk_tbl(uint32_t pos) {
  namespace L = MDR_TrimmerPcode;
  uint32_t const f = mOldHdr.flags(526);
  uint32_t const secondBits = (f & 0x1Fu) + 1u;
  uint32_t const hs = BitsFor(mWa.map.cnt);
  uint32_t const hn = BitsFor(static_cast<uint32_t>(mMapIdxMap.size()));
  uint32_t const hw = BitsFor((f & 0x20u) ? mWa.cntry_spl.cnt : mWa.state_spl.cnt);
  uint32_t const hv = BitsFor(static_cast<uint32_t>(mV2ScSpell.size()));
  std::map<uint32_t, uint32_t> spelling;
  // Source spelling record to its place in the new list, counted from 1: records 4 and 9 become 1
  // and 2, and one not listed is written as 0.
  for (uint32_t i = 1; i <= mV2ScSpell.size(); ++i) spelling[mV2ScSpell[i - 1].mSpellRec] = i;
  mdb_fbitbuf_tag_type fb{};
  if (mdb_fbitbuf_init(mMdrFile, mOldHdr.ofs(526), 0, &fb) != 0) MDR_THROW("");
  mNewHdr.set_u16(534, static_cast<uint16_t>(secondBits + hn + hv));
  mNewHdr.set_u32(536, f);
  // The sink's writes only append, so the position must be set before the first of them.
  SeekOut(pos);
  uint32_t const entries = mWa.pcode_fndr_blk.cnt;
  if (entries == 0) return 0;
  uint32_t const width = mOldHdr.rec_sz(526);
  // Otherwise the subtraction below would wrap and the skip would run far past the entry.
  if (width < hs + secondBits + hw) MDR_THROW("");
  uint32_t const rest = width - hs - secondBits - hw;
  L::BitSink_t sink;
  auto write = [this](void const* d, unsigned n) { WriteFileBytes(-1, d, n); };
  uint32_t keptCount = 0;
  for (uint32_t k = 0; k < entries; ++k) {
    uint32_t const oldMap = L::Fetch(fb, hs);
    uint32_t const second = L::Fetch(fb, secondBits);
    uint32_t const oldSpell = L::Fetch(fb, hw);
    // Skipping comes before the map test, as the next entry starts after these bits even when this
    // one is dropped.
    L::Skip(fb, rest);
    auto const it = mMapIdxMap.find(oldMap);
    if (it == mMapIdxMap.end()) continue;
    mPcodeRnumMap[k] = keptCount++;
    sink.Append(it->second, hn, write);
    sink.Append(second, secondBits, write);
    auto const sp = spelling.find(oldSpell);
    sink.Append(sp == spelling.end() ? 0 : sp->second, hv, write);
  }
  return sink.Finish(write);
}

// Writes the kept finder entries with their new block numbers and returns the length in bits; with
// no block kept it writes nothing.
uint32_t Trimmer_t::pack_pcode_fndr_tbl(uint32_t pos) {
  namespace L = MDR_TrimmerPcode;
  if (mPcodeRnumMap.empty()) return 0;
  mNewHdr.set_u32(522, 0);
  uint32_t const srcBlocks = mWa.pcode_fndr_blk.cnt;
  uint32_t const bi = BitsFor(srcBlocks == 0 ? 0 : srcBlocks - 1);
  // Block numbers start at 0, so the width follows from the largest, not the count: 257 kept
  // blocks need room for 256.
  uint32_t const bn = BitsFor(static_cast<uint32_t>(mPcodeRnumMap.size() - 1));
  uint32_t recSize = bn + 8;
  if (!mPcodeFndrRnums) MDR_THROW("");
  fetch_rnums(*mPcodeFndrRnums, 8, 0);
  SeekOut(pos);
  bool const withFlag = (mOldHdr.flags(512) & 0x2u) != 0;
  if (withFlag) {
    ++recSize;
    mNewHdr.set_u32(522, 0x2u);
  }
  mNewHdr.set_u16(520, static_cast<uint16_t>(recSize));
  if (mPcodeFndrRnums->empty()) return 0;
  uint32_t const width = mOldHdr.rec_sz(512);
  L::BitSink_t sink;
  auto write = [this](void const* d, unsigned n) { WriteFileBytes(-1, d, n); };
  for (uint32_t const r : *mPcodeFndrRnums) {
    // Kept entries are reached directly, not read in sequence: entry 4 at 18 bits starts at bit
    // 54, which is byte 6, bit 6. The product is formed in 64 bits so that it cannot wrap.
    uint64_t const bit = static_cast<uint64_t>(r - 1) * width;
    mdb_fbitbuf_tag_type fb{};
    if (bit / 8 + mOldHdr.ofs(512) > 0xFFFFFFFFu ||
        mdb_fbitbuf_init(mMdrFile, static_cast<uint32_t>(mOldHdr.ofs(512) + bit / 8), static_cast<uint32_t>(bit % 8),
                         &fb) != 0)
      MDR_THROW("");
    uint32_t const oldBlock = L::Fetch(fb, bi);
    auto const it = mPcodeRnumMap.find(oldBlock);
    // A kept entry must point to a kept block; there is no number to write in its place, so the
    // trim ends here.
    if (it == mPcodeRnumMap.end()) MDR_THROW("");
    sink.Append(it->second, bn, write);
    sink.Append(L::Fetch(fb, 8), 8, write);
    if (withFlag) sink.Append(L::Fetch(fb, 1), 1, write);
  }
  return sink.Finish(write);
}

}  // namespace mdr
