/*
 * Parses compiled zone files into a Tzif_t and writes one back to bytes. ReadTzifFile loads the
 * bytes and hands them to ReadTzif, which moves a single Reader_t cursor through headers, arrays
 * and footer, so the order of its reads is the file layout. A failed check throws BadTzif_t.
 * OffsetAt leans on what ReadTzif has checked: ascending transitions and type indices in range.
 */
#include "TZM_Tzif.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tzm {

namespace tzm_tzif {

struct Reader_t {
  uint8_t const* p;
  std::size_t left;
  void Need(std::size_t n) const {
    if (n > left) throw BadTzif_t("TZif file ends early");
  }
  uint32_t U32() {
    Need(4);
    uint32_t const v = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    p += 4, left -= 4;
    return v;
  }
  // The high half is read in its own statement because the operands of | have no fixed evaluation
  // order; two U32 calls in one expression could swap the halves.
  int64_t I64() {
    uint64_t const hi = U32();
    return static_cast<int64_t>(hi << 32 | U32());
  }
  uint8_t U8() {
    Need(1);
    --left;
    return *p++;
  }
  void Skip(uint64_t n) {
    Need(n);
    p += n, left -= n;
  }
};

struct Header_t {
  int version;
  uint32_t isut, isstd, leap, time, type, chars;
};

Header_t ReadHeader(Reader_t& r) {
  r.Need(44);
  if (r.p[0] != 'T' || r.p[1] != 'Z' || r.p[2] != 'i' || r.p[3] != 'f') throw BadTzif_t("not a TZif file");
  uint8_t const v = r.p[4];
  if (v != 0 && v != '2' && v != '3' && v != '4') throw BadTzif_t("unknown TZif version");
  r.Skip(20);
  // Braces evaluate their initialisers left to right, so the six reads take the counts in file
  // order.
  Header_t h{v == 0 ? 0 : v - '0', r.U32(), r.U32(), r.U32(), r.U32(), r.U32(), r.U32()};
  if (h.type == 0 || h.type > 256 || h.chars == 0) throw BadTzif_t("TZif file without local time types");
  if ((h.isut != 0 && h.isut != h.type) || (h.isstd != 0 && h.isstd != h.type)) throw BadTzif_t("TZif indicator counts");
  return h;
}

// The bytes of a data block after its header, summed in 64 bits so that 32-bit counts cannot wrap.
// One type and one character with no transitions give 6 + 1 = 7.
uint64_t BlockSize(Header_t const& h, unsigned timeSize) {
  return uint64_t{h.time} * timeSize + h.time + uint64_t{h.type} * 6 + h.chars + uint64_t{h.leap} * (timeSize + 4) +
         h.isstd + h.isut;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

}  // namespace tzm_tzif

int32_t Tzif_t::OffsetAt(int64_t utc) const {
  // Finds the first transition later than utc, so an instant equal to a transition already has the
  // new type. With transitions 100 and 200, 99 gives type 0, 100 gives typeOf[0] and 200 gives
  // typeOf[1].
  auto const after = std::upper_bound(transitions.begin(), transitions.end(), utc);
  if (after == transitions.begin()) return types.empty() ? 0 : types[0].utoff;
  return types[typeOf[static_cast<std::size_t>(after - transitions.begin() - 1)]].utoff;
}

Tzif_t ReadTzif(uint8_t const* bytes, std::size_t size) {
  using namespace tzm_tzif;
  Reader_t r{bytes, size};
  Header_t h = ReadHeader(r);
  unsigned timeSize = 4;
  if (h.version >= 2) {
    // The first block (32-bit times) is skipped: the second repeats it with 64-bit times.
    r.Skip(BlockSize(h, 4));
    int const first = h.version;
    h = ReadHeader(r);
    if (h.version != first) throw BadTzif_t("TZif headers disagree");
    timeSize = 8;
  }
  // The whole block is checked before the loops, so a huge count fails here instead of growing the
  // vectors first.
  r.Need(BlockSize(h, timeSize));
  Tzif_t t;
  t.version = h.version;
  for (uint32_t i = 0; i < h.time; ++i) {
    // The cast restores the sign of a 32-bit time: 0xFFFFFFFF becomes -1.
    int64_t const v = timeSize == 8 ? r.I64() : static_cast<int32_t>(r.U32());
    // Equal times are refused too; the binary search in OffsetAt needs sorted transitions.
    if (!t.transitions.empty() && v <= t.transitions.back()) throw BadTzif_t("TZif transitions out of order");
    t.transitions.push_back(v);
  }
  for (uint32_t i = 0; i < h.time; ++i) {
    uint8_t const type = r.U8();
    if (type >= h.type) throw BadTzif_t("TZif transition to an unknown type");
    t.typeOf.push_back(type);
  }
  for (uint32_t i = 0; i < h.type; ++i) {
    TzifType_t type;
    type.utoff = static_cast<int32_t>(r.U32());
    uint8_t const dst = r.U8();
    type.abbreviation = r.U8();
    // Offsets beyond 25 hours west or 26 hours east are refused (no zone has them, and the
    // conversion adds and subtracts them).
    if (dst > 1 || type.abbreviation >= h.chars || type.utoff < -89999 || type.utoff > 93599)
      throw BadTzif_t("TZif local time type");
    type.isdst = dst == 1;
    t.types.push_back(type);
  }
  t.abbreviations.assign(reinterpret_cast<char const*>(r.p), h.chars);
  r.Skip(h.chars);
  // Leap-second records and indicators are passed over, not stored.
  r.Skip(uint64_t{h.leap} * (timeSize + 4) + h.isstd + h.isut);
  if (h.version >= 2) {
    if (r.U8() != '\n') throw BadTzif_t("TZif footer");
    while (true) {
      uint8_t const c = r.U8();
      if (c == '\n') break;
      t.footer.push_back(static_cast<char>(c));
    }
  }
  return t;
}

Tzif_t ReadTzifFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadTzif_t("cannot open " + path);
  std::vector<uint8_t> bytes;
  char buffer[65536];
  // The last read usually comes up short and fails, yet gcount still reports its bytes, so the
  // tail is kept.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > (1u << 20)) throw BadTzif_t("TZif file too large: " + path);
  }
  return ReadTzif(bytes.data(), bytes.size());
}

// Writes version 2 whatever tzif.version says, with zero leap-second and indicator counts.
std::vector<uint8_t> WriteTzif(Tzif_t const& tzif) {
  using tzm_tzif::PutU32;
  std::vector<uint8_t> out;
  auto header = [&](uint32_t times, uint32_t types, uint32_t chars) {
    out.insert(out.end(), {'T', 'Z', 'i', 'f', '2'});
    out.insert(out.end(), 15, 0);
    for (uint32_t v : {0u, 0u, 0u, times, types, chars}) PutU32(out, v);
  };
  // ReadHeader refuses a header without types or characters, so even the placeholder block carries
  // one of each; the same reason makes an empty abbreviation string a single NUL below.
  header(0, 1, 1);
  PutU32(out, 0), out.push_back(0), out.push_back(0), out.push_back(0);  // one type, one character
  std::string const chars = tzif.abbreviations.empty() ? std::string(1, '\0') : tzif.abbreviations;
  header(static_cast<uint32_t>(tzif.transitions.size()), static_cast<uint32_t>(tzif.types.size()),
         static_cast<uint32_t>(chars.size()));
  for (int64_t t : tzif.transitions) {
    PutU32(out, static_cast<uint32_t>(static_cast<uint64_t>(t) >> 32));
    PutU32(out, static_cast<uint32_t>(t));
  }
  out.insert(out.end(), tzif.typeOf.begin(), tzif.typeOf.end());
  for (TzifType_t const& type : tzif.types) {
    PutU32(out, static_cast<uint32_t>(type.utoff));
    out.push_back(type.isdst ? 1 : 0);
    out.push_back(type.abbreviation);
  }
  out.insert(out.end(), chars.begin(), chars.end());
  out.push_back('\n');
  out.insert(out.end(), tzif.footer.begin(), tzif.footer.end());
  out.push_back('\n');
  return out;
}

}  // namespace tzm
