// The trimmer's file access: positioned reads of the source index, positioned or appending
// writes to the output (every positioning checked), the chunked table copy, read-modify-write
// updates of bits already written, and the header as read and as prepared for the output.
#include <algorithm>
#include <ctime>

#include "MDB_HostPort.h"
#include "MDR_Trimmer.h"

namespace mdr {

int Trimmer_t::ReadFileBytes(int pos, void* buf, unsigned n) {
  MDR_ASSERT(mMdrFile != nullptr);
  if (mdb_fread(mMdrFile, pos < 0 ? -1 : pos, buf, n, nullptr) != 0) MDR_THROW("");
  return 0;
}

void Trimmer_t::SeekOut(uint32_t pos) {
  std::fstream& out = mWritingFbn ? mFbnOut : mOut;
  int64_t& tracked = mWritingFbn ? mFbnPutPos : mOutPutPos;
  MDR_ASSERT(out.is_open());
  // A failed positioning would make the writes after it write nothing and leave a short
  // file behind a success: it ends the trim at once.
  out.seekp(pos);
  if (!out) {
    tracked = -1;
    MDR_THROW("");
  }
  tracked = pos;
}

void Trimmer_t::WriteFileBytes(int pos, void const* data, unsigned n) {
  std::fstream& out = mWritingFbn ? mFbnOut : mOut;
  int64_t& tracked = mWritingFbn ? mFbnPutPos : mOutPutPos;
  MDR_ASSERT(out.is_open());
  if (pos >= 0 && (pos != tracked || !out)) SeekOut(static_cast<uint32_t>(pos));
  out.write(static_cast<char const*>(data), static_cast<std::streamsize>(n));
  if (out.bad() || out.fail()) {
    tracked = -1;
    MDR_THROW("");
  }
  if (tracked >= 0) tracked += n;
}

int Trimmer_t::copy_tbl(int srcPos, int n, int dstPos) {
  if (n <= 0) return 0;
  uint8_t last = GetCompletionPercentage(static_cast<uint32_t>(dstPos));
  uint8_t buf[1024];
  int copied = 0;
  bool first = true;
  while (n > 0) {
    int const c = std::min(n, 1024);
    ReadFileBytes(first ? srcPos : -1, buf, static_cast<unsigned>(c));
    WriteFileBytes(first ? dstPos : -1, buf, static_cast<unsigned>(c));
    first = false;
    n -= c;
    copied += c;
    dstPos += c;
    report_progress(static_cast<uint32_t>(dstPos), last);
  }
  return copied;
}

void Trimmer_t::UpdateFilePartialByte(unsigned bytePos, unsigned shift, unsigned char value, unsigned char bits) {
  MDR_ASSERT(mOut.is_open());
  MDR_ASSERT(bits <= 8 && shift <= 7);
  mOutPutPos = -1;  // reading moves the stream's one position
  mOut.seekg(bytePos);
  if (!mOut) MDR_THROW("");
  char old = 0;
  mOut.read(&old, 1);
  if (!mOut) MDR_THROW("");
  unsigned const mask = (1u << bits) - 1u;
  auto const byte = static_cast<unsigned char>((static_cast<unsigned char>(old) & ~(mask << shift)) |
                                               ((value & mask) << shift));
  WriteFileBytes(static_cast<int>(bytePos), &byte, 1);
  if (mOut.bad()) MDR_THROW("");
}

void Trimmer_t::UpdateFileBits(BitQueue_t::BitAddr_t at, void const* data, unsigned bits) {
  BitQueue_t q(static_cast<uint8_t const*>(data), bits / 8, static_cast<uint8_t>(bits % 8));
  unsigned const b = at.mBit;
  uint8_t taken = 0;
  uint8_t const firstBits = static_cast<uint8_t>(std::min(8u - b, bits));
  uint32_t const first = q.pop_uintx(firstBits, taken);
  UpdateFilePartialByte(at.mByte, b, static_cast<unsigned char>(first), taken);
  if (b + bits > 8) {
    uint32_t const rest = q.pop_uintx(8, taken);
    // A field reaching past the second byte is outside the contract.
    MDR_ASSERT(b + bits <= 16);
    UpdateFilePartialByte(at.mByte + 1, 0, static_cast<unsigned char>(rest), taken);
  }
}

void Trimmer_t::InitHeaders() {
  mOldHdr = pckd_mdr_hdr_type{};
  mNewHdr = pckd_mdr_hdr_type{};
  ReadFileBytes(0, mOldHdr.bytes, 2);
  unsigned const len = mOldHdr.u16(0);
  if (len < 2) MDR_THROW("");
  // A stored length of 700 stands for a 572-byte header; a longer header is cut at 772.
  unsigned const rest = len == 700 ? 570u : len > pckd_mdr_hdr_type::kSize ? 770u : len - 2u;
  if (rest > 0) ReadFileBytes(-1, mOldHdr.bytes + 2, rest);
  ltoh_mdr_hdr(&mOldHdr);
  mNewHdr = mOldHdr;
  mNewHdr.set_u16(0, pckd_mdr_hdr_type::kSize);
  mLblOffSz = mOldHdr.u32(227) > 0xFFFFFFu ? 4 : 3;
}

void Trimmer_t::UpdateHeader() {
  auto clearFlags = [this](unsigned pos, uint32_t bits) {
    mNewHdr.set_u32(pos + 10, mNewHdr.flags(pos) & ~bits);
  };
  clearFlags(29, 1u << 0);
  // Bits 2-4 of the street flags and bits 5-7 of the city and feature flags number the
  // table's accelerator among the accelerator tables; the output writes its own tables and
  // sets its own numbers, so the source's, left in, would be ORed into them and name another
  // table or none.
  clearFlags(85, (1u << 2) | (1u << 3) | 0xE0u);
  clearFlags(99, 1u << 2);
  clearFlags(113, (1u << 0) | (1u << 14) | 0x1Cu);
  clearFlags(167, (1u << 1) | 0xE0u);
  clearFlags(286, 1u << 0);
  if (mNoStates) mNewHdr.set_u32(310, 0); else clearFlags(300, 1u << 0);
  if (mNoCountries) mNewHdr.set_u32(324, 0); else clearFlags(314, 1u << 0);
  std::fill(mNewHdr.bytes + 195, mNewHdr.bytes + 246, uint8_t{0});
  if (mNoCountries) {
    mNewHdr.set_u32(422, 0);
  } else {
    clearFlags(412, mNoStates ? ((1u << 0) | (1u << 3)) : (1u << 0));
  }
  if (mNoStates) mNewHdr.set_u32(408, 0); else clearFlags(398, 1u << 0);
  for (unsigned const pos : {498u, 484u, 470u, 426u, 526u, 512u, 554u, 540u}) mNewHdr.set_tbl(pos, 0, 0);
  std::fill(mNewHdr.bytes + 356, mNewHdr.bytes + 398, uint8_t{0});

  std::time_t const now = std::time(nullptr);
  std::tm local{};
  MDR_ASSERT(now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr);
  mNewHdr.set_u16(14, static_cast<uint16_t>(local.tm_year + 1900));
  mNewHdr.set_u8(16, static_cast<uint8_t>(local.tm_mon + 1));
  mNewHdr.set_u8(17, static_cast<uint8_t>(local.tm_mday));
  mNewHdr.set_u8(18, static_cast<uint8_t>(local.tm_hour));
  mNewHdr.set_u8(19, static_cast<uint8_t>(local.tm_min));
  mNewHdr.set_u8(20, static_cast<uint8_t>(local.tm_sec));
}

// The header is held as its file bytes and read through little-endian accessors, so the
// conversions have nothing to change on any host.
void Trimmer_t::htol_mdr_hdr(pckd_mdr_hdr_type*) {}
void Trimmer_t::ltoh_mdr_hdr(pckd_mdr_hdr_type*) {}
void Trimmer_t::ltoh_fbn_hdr(pckd_fbn_hdr_type*) {}

}  // namespace mdr
