/*
 * Turns label texts into section bytes and fills sample tiles for tests. A Huffman table comes
 * from weights or from given lengths; both paths end in Assign, which fixes the codes that Record
 * serializes and Encode uses. A label section encodes one text at a time and returns its
 * reference, so the order of additions decides the references. The label sample chains these
 * steps: texts and words, table, section, dictionary, place tables. Huffman and 6-bit codes fill
 * bytes from the top bit down, while multi-byte numbers are written low byte first.
 */
#include "TLX_MapLabels.h"

#include "TLX_MapPlaces.h"

#include <algorithm>
#include <queue>
#include <stdexcept>

namespace tlx::mapbuild {
namespace maplabels {

// Bits written most significant first.
class BitWriter_t {
 public:
  // Starts a new zero byte when the bit count reaches a multiple of 8, so unused low bits of the
  // last byte stay zero. Putting 5 in 3 bits into an empty writer gives 0xA0.
  void Put(uint32_t value, uint32_t bits) {
    for (uint32_t i = bits; i-- > 0;) {
      if (mBits % 8 == 0) mBytes.push_back(0);
      if ((value >> i) & 1) mBytes.back() |= static_cast<uint8_t>(0x80 >> (mBits % 8));
      ++mBits;
    }
  }
  Bytes const& Data() const { return mBytes; }
  uint32_t Bits() const { return mBits; }

 private:
  Bytes mBytes;
  uint32_t mBits = 0;
};

// Bytes of the value above the given width are dropped: 0x1234 in 1 byte is 0x34.
void PutLE(Bytes& out, uint64_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The 6-bit code (with its shift code, 0 for none) of a byte, or false.
bool SixBit(uint8_t c, uint8_t& shift, uint8_t& code) {
  // The shift is set before each row of ranges is tried, so a match returns the row it belongs to:
  // 'A' gives shift 0, code 1; 'a' gives shift 27, code 1; '-' gives shift 28, code 13. On false,
  // shift is left at 28 and must not be used.
  shift = 0;
  if (c == 0x20) return code = 0, true;
  if (c >= 'A' && c <= 'Z') return code = static_cast<uint8_t>(c - 'A' + 1), true;
  if (c >= 0x1D && c <= 0x1F) return code = static_cast<uint8_t>(c - 0x1D + 29), true;
  if (c >= '0' && c <= '9') return code = static_cast<uint8_t>(c - '0' + 32), true;
  if (c >= 1 && c <= 6) return code = static_cast<uint8_t>(c - 1 + 42), true;
  shift = 27;
  if (c == 0x60) return code = 0, true;
  if (c >= 'a' && c <= 'z') return code = static_cast<uint8_t>(c - 'a' + 1), true;
  if (c >= 0x7B && c <= 0x7E) return code = static_cast<uint8_t>(c - 0x7B + 27), true;
  if (c == 0x1B || c == 0x1C) return code = static_cast<uint8_t>(c - 0x1B + 43), true;
  shift = 28;
  if (c == 0x40) return code = 0, true;
  if (c >= 0x21 && c <= 0x2F) return code = static_cast<uint8_t>(c - 0x21 + 1), true;
  if (c >= 0x3A && c <= 0x3F) return code = static_cast<uint8_t>(c - 0x3A + 26), true;
  if (c == 0xB0) return code = 32, true;
  if (c >= 0x5B && c <= 0x5F) return code = static_cast<uint8_t>(c - 0x5B + 43), true;
  return false;
}

}  // namespace maplabels

// Merges the two lightest nodes until one is left; each merge puts its symbols one level deeper,
// hence one bit longer. Weights 1, 1 and 2 give lengths 2, 2 and 1. Only the lengths are kept, as
// Assign derives the codes from them.
Huffman_t::Huffman_t(std::map<uint32_t, uint64_t> const& weights, Options_t options) : mOptions(options) {
  if (weights.empty()) throw std::invalid_argument("Huffman table without symbols");
  // Tree nodes: weight, then the symbols below.
  using Node_t = std::pair<uint64_t, std::vector<uint32_t>>;
  // The queue keeps its greatest element on top, so the reversed comparison brings out the
  // lightest node.
  auto const heavier = [](Node_t const& a, Node_t const& b) { return a.first > b.first; };
  std::priority_queue<Node_t, std::vector<Node_t>, decltype(heavier)> queue(heavier);
  std::map<uint32_t, uint8_t> lengths;
  for (auto const& [symbol, weight] : weights) {
    // A weight of 0 counts as 1, so the symbol still gets a code.
    queue.push({std::max<uint64_t>(weight, 1), {symbol}});
    lengths[symbol] = 0;
  }
  // A lone symbol is never merged and would keep length 0, which Assign refuses.
  if (queue.size() == 1) lengths.begin()->second = 1;
  while (queue.size() > 1) {
    Node_t a = queue.top();
    queue.pop();
    Node_t b = queue.top();
    queue.pop();
    for (uint32_t s : a.second) ++lengths[s];
    for (uint32_t s : b.second) ++lengths[s];
    a.second.insert(a.second.end(), b.second.begin(), b.second.end());
    queue.push({a.first + b.first, std::move(a.second)});
  }
  Assign(lengths);
}

// Takes the lengths as given, without a tree: there must be at least one, and together they must
// fit a prefix code.
Huffman_t Huffman_t::FromLengths(std::map<uint32_t, uint8_t> const& lengths, Options_t options) {
  Huffman_t table;
  table.mOptions = options;
  table.Assign(lengths);
  return table;
}

// Numbers the codes canonically: sorted by length, then by symbol, each code is the previous one
// plus 1, shifted left by the growth in length. Lengths 1, 2, 2 give the codes 0, 10 and 11 in
// binary. Since only the lengths matter, a reader can rebuild the codes from the runs that Record
// writes.
void Huffman_t::Assign(std::map<uint32_t, uint8_t> const& lengths) {
  std::vector<std::pair<uint8_t, uint32_t>> order;
  for (auto const& [symbol, length] : lengths) {
    if (length < 1 || length > 32) throw std::invalid_argument("Huffman code length outside 1 to 32");
    order.push_back({length, symbol});
  }
  std::sort(order.begin(), order.end());
  uint64_t code = 0;
  uint8_t previous = order.front().first;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0) code = (code + 1) << (order[i].first - previous);
    previous = order[i].first;
    mCodes[order[i].second] = {static_cast<uint32_t>(code), order[i].first};
    mOrder.push_back(order[i].second);
  }
  // The order is sorted by length, so the last length is the longest.
  mMaxLength = previous;
}

Bytes Huffman_t::Record() const {
  using namespace maplabels;
  uint8_t const L = mMaxLength, W = mOptions.symbolBits, k = mOptions.directBits;
  uint32_t const codeBytes = (L + 7u) / 8, symBytes = (W + 7u) / 8;
  Bytes const count = EncodeVarSize(static_cast<uint32_t>(mOrder.size()));
  // Symbol bases in the runs take as many bytes as the encoded symbol count does.
  auto const m = static_cast<uint32_t>(count.size());
  // One code run per length: first code left-aligned to L bits, length, symbol base.
  struct Run_t {
    uint32_t first;
    uint8_t length;
    uint32_t base;
  };
  std::vector<Run_t> runs;
  for (uint32_t i = 0; i < mOrder.size(); ++i) {
    Code_t const& c = mCodes.at(mOrder[i]);
    // Codes of one length are consecutive, so a run needs only its first code and the index of its
    // first symbol. For the codes 0, 10, 11 (L = 2) the runs are first 0, length 1, base 0 and
    // first 2, length 2, base 1.
    if (runs.empty() || runs.back().length != c.length) runs.push_back({c.code << (L - c.length), c.length, i});
  }
  if (runs.size() > 255) throw std::invalid_argument("too many code runs");
  Bytes body;
  body.push_back(static_cast<uint8_t>(k | (mOptions.packed ? 0x10 : 0) | (mOptions.duplicatesFlag ? 0x20 : 0)));
  body.push_back(L);
  body.push_back(static_cast<uint8_t>(runs.size()));
  body.push_back(W);
  body.insert(body.end(), count.begin(), count.end());
  for (Run_t const& r : runs) {
    PutLE(body, r.first, codeBytes);
    body.push_back(r.length);
    PutLE(body, r.base, m);
  }
  // Finds the last run whose first code is not above the L-bit value; it relies on the
  // left-aligned first codes rising from run to run.
  auto lastRun = [&runs](uint64_t v) {
    std::size_t e = 0;
    while (e + 1 < runs.size() && runs[e + 1].first <= v) ++e;
    return e;
  };
  if (k > 0) {
    if (k > L) throw std::invalid_argument("direct lookup wider than the longest code");
    for (uint64_t i = 0; i < (uint64_t{1} << k); ++i) {
      // The range of L-bit values that begin with the k-bit prefix i. With L = 2 and k = 1, prefix
      // 1 covers 2 to 3.
      uint64_t const low = i << (L - k), high = ((i + 1) << (L - k)) - 1;
      std::size_t const e = lastRun(low);
      Run_t const& r = runs[e];
      // A code no longer than k is settled by the prefix alone, so the entry holds the symbol
      // itself, with bit 0 set and the length above it.
      if (r.length <= k) {
        body.push_back(static_cast<uint8_t>(1 | (r.length << 1)));
        uint32_t const index = r.base + static_cast<uint32_t>((low - r.first) >> (L - r.length));
        // A prefix that no code covers has no symbol, and at() throws std::out_of_range. That
        // happens for a table of one symbol with k = 1: prefix 1 asks for index 1.
        PutLE(body, mOrder.at(index), symBytes);
      } else {
        // Otherwise the entry holds the first and last run to search, with bit 0 clear. The first
        // run shares its byte with that flag and is held to 5 bits.
        if (e > 31) throw std::invalid_argument("direct entry's first run above 31");
        body.push_back(static_cast<uint8_t>(e << 1));
        body.push_back(static_cast<uint8_t>(lastRun(high)));
        // Fills the entry up to 1 + symBytes bytes, the size of a symbol entry, so that entries
        // can be indexed by prefix.
        for (uint32_t b = 1; b < symBytes; ++b) body.push_back(0);
      }
    }
  }
  if (mOptions.packed) {
    uint64_t bit = 0;
    std::size_t const at = body.size();
    // Packed symbols are stored lowest bit first, unlike the codes, and may cross bytes: 3 symbols
    // of 6 bits take 18 bits, so 3 bytes.
    body.resize(at + (mOrder.size() * W + 7) / 8, 0);
    for (uint32_t s : mOrder) {
      for (uint32_t i = 0; i < W; ++i, ++bit) {
        if ((s >> i) & 1) body[at + (bit >> 3)] |= static_cast<uint8_t>(1u << (bit & 7));
      }
    }
  } else {
    for (uint32_t s : mOrder) PutLE(body, s, symBytes);
  }
  // The length prefix counts the body only, not itself.
  Bytes record = EncodeVarSize(static_cast<uint32_t>(body.size()));
  record.insert(record.end(), body.begin(), body.end());
  return record;
}

Bytes Huffman_t::Encode(std::vector<uint32_t> const& symbols, uint32_t* bits) const {
  maplabels::BitWriter_t w;
  for (uint32_t s : symbols) {
    // A symbol without a code makes at() throw std::out_of_range, so the table must be built over
    // each byte that will be coded.
    Code_t const& c = mCodes.at(s);
    w.Put(c.code, c.length);
  }
  if (bits) *bits = w.Bits();
  return w.Data();
}

Huffman_t ByteHuffman(std::vector<std::string> const& texts, Huffman_t::Options_t options) {
  // The zero byte ends each Huffman label, so it gets a code even when there are no texts.
  std::map<uint32_t, uint64_t> weights{{0, 1}};
  for (std::string const& t : texts) {
    // The cast keeps bytes from 0x80 up as symbols 128 to 255 where char is signed; the label
    // encoder casts in the same way.
    for (char c : t) ++weights[static_cast<uint8_t>(c)];
    ++weights[0];
  }
  return Huffman_t(weights, options);
}

// For example, "A1" in encoding 6 becomes the codes 1, 33, 63, 48 and so the bytes 06 1F F0; "AB"
// in encoding 7 becomes 41 C2. Encodings 11 and 12 need a table and throw here.
Bytes EncodeLabel(std::string const& text, uint8_t encoding) {
  using namespace maplabels;
  Bytes out;
  switch (encoding) {
    case 6: {
      std::vector<uint8_t> codes;
      for (char ch : text) {
        uint8_t shift = 0, code = 0;
        if (!SixBit(static_cast<uint8_t>(ch), shift, code)) throw std::invalid_argument("byte outside the 6-bit alphabet");
        if (shift) codes.push_back(shift);
        codes.push_back(code);
      }
      // The end mark, then end codes (48) to fill the last group of four codes.
      codes.push_back(63);
      while (codes.size() % 4 != 0) codes.push_back(48);
      maplabels::BitWriter_t w;
      for (uint8_t c : codes) w.Put(c, 6);
      return w.Data();
    }
    case 7:
      // The top bit marks the last character, so an empty text needs a byte of its own to carry
      // it.
      if (text.empty()) return {0x80};
      for (char ch : text) out.push_back(static_cast<uint8_t>(ch) & 0x7F);
      out.back() |= 0x80;
      return out;
    case 9:
    case 10:
      out.assign(text.begin(), text.end());
      out.push_back(0);
      return out;
    default: throw std::invalid_argument("no plain form of this encoding");
  }
}

Bytes EncodeHuffmanLabel(std::string const& text, Huffman_t const& table) {
  std::vector<uint32_t> symbols;
  for (char c : text) symbols.push_back(static_cast<uint8_t>(c));
  symbols.push_back(0);
  return table.Encode(symbols);
}

// The table is kept as a pointer and not owned: it must outlive the section's use, and must be
// given for encodings 11 and 12.
LabelSection_t::LabelSection_t(uint8_t encoding, uint8_t shift, Huffman_t const* table)
    : mEncoding(encoding), mShift(shift), mTable(table), mData{0} {}

// Pads to the next multiple of 1 << shift and returns the offset in those units. With shift 2 and
// only the initial zero byte, it pads to 4 bytes and returns 1.
uint32_t LabelSection_t::Align() {
  uint32_t const unit = 1u << mShift;
  while (mData.size() % unit != 0) mData.push_back(0);
  return static_cast<uint32_t>(mData.size() >> mShift);
}

uint32_t LabelSection_t::AddRaw(Bytes const& bytes) {
  // The reference must be taken before the bytes are appended, as it is the aligned end of the
  // data so far.
  uint32_t const ref = Align();
  mData.insert(mData.end(), bytes.begin(), bytes.end());
  return ref;
}

uint32_t LabelSection_t::Add(std::string const& text, Bytes const& extra) {
  Bytes bytes = (mEncoding == 11 || mEncoding == 12) ? EncodeHuffmanLabel(text, *mTable) : EncodeLabel(text, mEncoding);
  bytes.insert(bytes.end(), extra.begin(), extra.end());
  return AddRaw(bytes);
}

Bytes EncodeDictionary(std::map<uint8_t, uint32_t> const& words, uint8_t entrySize) {
  Bytes out;
  // The counter is an int because a uint8_t would wrap at 255 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    auto const it = words.find(static_cast<uint8_t>(b));
    maplabels::PutLE(out, it == words.end() ? 0 : it->second, entrySize);
  }
  return out;
}

}  // namespace tlx::mapbuild

namespace tlx::mapbuild {

LabelSample_t SampleLabelTile(uint8_t encoding) {
  LabelSample_t sample;
  Tile_t& tile = sample.tile;
  tile = FullTile("SAMPLE", {{0, false, 24, 1}});
  tile.mapNumber = 0x5A5A;
  tile.lblCoding = encoding;
  bool const dbcs = encoding == 10 || encoding == 12;
  tile.codePage = dbcs ? 932 : 1252;
  // Literals are split after a hex escape because the escape would otherwise swallow following hex
  // digits, such as the 95 after \x01.
  std::vector<std::string> texts = {"MAIN ST", "\x01" "95", "OLD MILL\x1d" "MUEHLE", "\x1e" "I 5\x1f" "NORTH", "A\x1b" "B\x1c" "C"};
  // The 6-bit alphabet has no code for 0x07, so encoding 6 would throw on this text.
  if (encoding != 6 && encoding != 7) texts.push_back("X\x07\x45Y");
  if (dbcs) texts.push_back("\x93\x8c\x8b\x9e 1");
  std::map<uint8_t, std::string> words;
  if (encoding == 11 || encoding == 12) {
    words = {{0x80, "STREET"}, {0x81, "ROAD"}};
    texts.push_back("MAIN\x80");
    texts.push_back("\x81 5");
  }
  // The dictionary words are coded with the same table, so their bytes must be weighed in before
  // it is built.
  std::vector<std::string> all = texts;
  for (auto const& [b, w] : words) all.push_back(w);
  Huffman_t::Options_t options;
  options.directBits = 4;
  Huffman_t const table = ByteHuffman(all, options);
  LabelSection_t section(encoding, 0, &table);
  for (std::string const& t : texts) {
    Bytes extra;
    if (t.find('\x07') != std::string::npos) extra = {0xAB};
    sample.references.push_back(section.Add(t, extra));
  }
  std::map<uint8_t, uint32_t> entries;
  for (auto const& [b, w] : words) {
    // Bit 23 belongs to the dictionary entry only; the mask below takes it off again for the list
    // of label references.
    entries[b] = section.Add(w) | 0x800000u;
    sample.references.push_back(entries[b] & 0x7FFFFF);
  }
  // Taken after the last addition, so that the dictionary words are in the data too.
  tile.labelData = section.Data();
  if (encoding == 11 || encoding == 12) {
    tile.huffmanTables = table.Record();
    tile.lblTables[20] = {256 * 3, 3, 0, EncodeDictionary(entries, 3)};
  }
  // Places named by the first labels (a country in two languages, a region, a city and a
  // point city) and two photos.
  uint32_t const a = sample.references[0], b = sample.references[1], c = sample.references[2];
  PlaceTables_t places;
  places.languages = true;
  places.countries = {{a, 1, 1}, {b, 3, 2}};
  places.regions = {{1, c, 0, 1}};
  City_t city, point;
  city.label = a, city.parent = 1;
  point.point = (1u << 16) | 2, point.parent = 1, point.countryParent = true;
  places.cities = {city, point};
  AddPlaceTables(tile, places);
  AddPhotoTable(tile, {{{0xFF, 0xD8}, Bytes{1}, 1u}, {{0xFF}, Bytes{}, 0xFFFFFFFFu}});
  return sample;
}

// Builds one top subdivision and two below it. The second is copied from the first once that is
// complete, so later additions to a must come before the copy to appear in both.
Tile_t SamplePointTile() {
  Tile_t t = FullTile("SAMPLE", {{0, false, 22, 1}, {1, false, 24, 2}});
  t.year = 2005;
  t.mapNumber = 0x2468;
  Subdivision_t top;
  top.halfWidth = top.halfHeight = 0x800;
  top.points = {{0x2A, 5, 10, 20, 0}};
  Subdivision_t a;
  a.parent = 0;
  a.halfWidth = a.halfHeight = 0x1000;
  a.indexedPoints = {{0x2A, 5, 10, 20, 0}, {0x2B, 6, -10, -20, 0}};
  a.points = {{0x2C, 0x400003, 30, 40, 0}, {0x2D, 0x800009, -30, -40, 0xC5}};
  Feature_t line;
  line.type = 0x47;
  line.label = 7;
  line.points = {{0, 0}, {40, 10}, {80, -20}};
  a.lines = {line};
  Feature_t area;
  area.type = 0x0D;
  area.points = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
  a.areas = {area};
  // Extended points: a named one, a replaced one and one with class fields.
  ExtPoint_t named;
  named.type = 0x05, named.subtype = 3, named.lon = 12, named.lat = -7, named.label = 5;
  ExtPoint_t replaced;
  replaced.type = 0x07, replaced.subtype = 2, replaced.replacement = 0x0F45;
  ExtPoint_t info;
  // Embedded point information: 0xF0, its length 9, then the bits of label 0x21, the house
  // number 0x8C 0xAB, street label 5, and no city, postal code or phone.
  info.type = 0x0B, info.lon = -3;
  info.classFields = {0xF0, 0x13, 0x21, 0x00, 0x40, 0xC6, 0xD5, 0x05, 0x00, 0x00, 0x00};
  a.extPoints = {named, replaced, info};
  Subdivision_t b = a;
  // Moved by twice the half width of 0x1000.
  b.lon = 0x2000;
  b.indexedPoints.clear();
  // The top subdivision goes first, at index 0, the value that a and its copy carry as parent.
  t.subdivisions = {top, a, b};
  return t;
}

}  // namespace tlx::mapbuild

namespace tlx::mapbuild {

// Packs three lists of references, stored in 8, 16 and 10 bits each, behind a byte of width codes
// and the base. Each list may hold at most 1024 entries, the most that a 10-bit count can express.
Bytes EncodeRoadRefGroup(uint32_t base, uint32_t baseBytes, std::vector<uint8_t> const& one,
                         std::vector<uint16_t> const& two, std::vector<uint16_t> const& ten) {
  auto code = [](std::size_t n) -> uint32_t { return n == 0 ? 0 : n <= 16 ? 1 : n <= 256 ? 2 : 3; };
  constexpr uint32_t kWidths[4] = {0, 4, 8, 10};
  uint32_t const c1 = code(one.size()), c10 = code(ten.size()), c2 = code(two.size());
  Bytes body;
  body.push_back(static_cast<uint8_t>(c1 | c10 << 2 | c2 << 4));
  maplabels::PutLE(body, base, baseBytes);
  uint64_t packed = 0;
  uint32_t bits = 0;
  // Counts are stored less 1, in the order one, ten, two, though the entries follow in the order
  // one, two, ten. With 3 in one and 20 in ten, the code byte is 9 and the counts pack as 2 | 19
  // << 4 = 0x132 in 12 bits, written as 32 01.
  for (auto [c, n] : {std::pair{c1, one.size()}, std::pair{c10, ten.size()}, std::pair{c2, two.size()}}) {
    if (c == 0) continue;
    packed |= uint64_t{n - 1} << bits;
    bits += kWidths[c];
  }
  maplabels::PutLE(body, packed, (bits + 7) / 8);
  body.insert(body.end(), one.begin(), one.end());
  for (uint16_t r : two) maplabels::PutLE(body, r, 2);
  uint64_t tenBits = 0;
  uint32_t have = 0;
  for (uint16_t r : ten) {
    tenBits |= uint64_t{r & 0x3FFu} << have;
    have += 10;
    // Whole bytes leave from the low end, so fewer than 8 bits wait for the next entry. A single
    // 0x155 gives 55, then 01 from the remainder below.
    while (have >= 8) {
      body.push_back(static_cast<uint8_t>(tenBits));
      tenBits >>= 8;
      have -= 8;
    }
  }
  if (have > 0) body.push_back(static_cast<uint8_t>(tenBits));
  Bytes out = EncodeVarSize(static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace tlx::mapbuild
