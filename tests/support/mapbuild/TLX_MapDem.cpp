/*
 * Builds DEM test data in two layers: a bit-level tile coder and, above it, the writers that place
 * coded tiles, tables and headers in one byte buffer. RasterLayer cuts heights into tiles of
 * offsets from a base, BuildDem passes those values to EncodeTile and then records where each
 * result lies. Inside a tile, Encoder_t works line by line, predicting from reconstructed
 * neighbours and adapting its contexts after each error, so lines must be coded from top to bottom
 * with one encoder. RandomTerrain and SampleDems supply input for this path.
 */
#include "TLX_MapDem.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace tlx::mapbuild::dem {
namespace {

// Exponents of the run segment lengths: at run index i a single 1 bit stands for 1 << kJ[i]
// samples, so index 4 gives 2 samples and index 31 gives 32768.
constexpr uint8_t kJ[32] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Bits, most significant first; the end is padded with zero bits.
class BitWriter_t {
 public:
  void Put(uint32_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) Bit((value >> i) & 1);
  }
  void Bit(unsigned bit) {
    mAcc = static_cast<uint8_t>(mAcc << 1 | bit);
    if (++mCount == 8) {
      mOut.push_back(mAcc);
      mAcc = 0;
      mCount = 0;
    }
  }
  void Zeros(unsigned count) {
    for (unsigned i = 0; i < count; ++i) Bit(0);
  }
  // Ends the stream and moves the bytes out, so this is the writer's last call. A stream that ends
  // on a byte boundary gets no padding.
  Bytes Finish() {
    while (mCount != 0) Bit(0);
    return std::move(mOut);
  }

 private:
  Bytes mOut;
  uint8_t mAcc = 0;
  unsigned mCount = 0;
};

// The coder's adaptive state, in the widths the decoder keeps it (A 16 bits unsigned, B and
// Nn 16 bits signed, N 8 bits).
struct Context_t {
  uint16_t a = 0;
  // Holds two different things: in the regular context the running sum of scaled errors, in the
  // two interruption contexts the count of negative errors (Nn).
  int16_t b = 0;
  // Starts at 1 because K shifts it until it reaches the error sum; with 0 that loop would not
  // end.
  uint8_t n = 1;
};

// Codes the lines of one tile. Contexts, run index and pending bits carry over from line to line,
// so an instance serves a single tile and Finish comes after the last line.
class Encoder_t {
 public:
  Encoder_t(uint16_t maxval, uint16_t near) : mMaxval(maxval), mNear(near) {
    int const step = 2 * near + 1;
    // Number of distinct quantised errors. For maxval 255 and near 2 the step is 5, which gives
    // (255 + 4) / 5 + 1 = 52; without an error bound it is 256.
    mRange = near ? (maxval + 2 * near) / step + 1 : maxval + 1;
    if (mRange > 0xFFFF) throw std::invalid_argument("range beyond 16 bits");
    int bpp = 1;
    while ((1 << bpp) < maxval + 1) ++bpp;
    mQbpp = 1;
    while ((1 << mQbpp) < mRange) ++mQbpp;
    int const limit = 2 * (bpp + std::max(8, bpp));
    // Longest run of zeros before the escape form, chosen so that zeros, stop bit and raw value
    // together fill the limit. For maxval 255 and near 0: bpp 8, limit 32, mQbpp 8, so 23 zeros +
    // 1 + 8 bits = 32.
    mLimitQ = limit - mQbpp - 1;
    uint16_t const a0 = static_cast<uint16_t>(mRange < 160 ? 2 : (mRange + 32) >> 6);
    for (Context_t& c : mCtx) c = {a0, 0, 1};
  }

  // Codes one line; prev and cur hold width + 3 entries (entry 0 the left border); cur
  // receives the reconstruction of line.
  void Line(uint16_t const* line, std::vector<int>& prev, std::vector<int>& cur, int width) {
    cur.assign(static_cast<std::size_t>(width) + 3, 0);
    // The left neighbour of the first sample is the sample above it. This makes ra equal rb at x =
    // 1, so each line opens in run mode.
    cur[0] = prev[1];
    int ra = cur[0];
    int x = 1;
    while (x <= width) {
      int rb = prev[x];
      // Mode choice from already reconstructed neighbours only, which the decoder also has. A run
      // may turn out to be empty; it still writes its end mark and goes on to the interruption
      // sample.
      if (std::abs(ra - rb) <= mNear) {
        int run = 0;
        while (x + run <= width && std::abs(int{line[x + run - 1]} - ra) <= mNear) ++run;
        int const remaining = width - x + 1;
        Run(run, remaining);
        // The run is rebuilt as ra throughout, even where samples differ from it within the bound,
        // since later predictions must start from what the decoder holds.
        for (int i = 0; i < run; ++i) cur[x + i] = ra;
        x += run;
        // A run that reaches the line's end has no interruption sample.
        if (run == remaining) break;
        rb = prev[x];
        int const rx = Interruption(line[x - 1], ra, rb);
        cur[x] = rx;
        ra = rx;
        ++x;
        continue;
      }
      int const rx = Regular(line[x - 1], ra, rb, prev[x - 1]);
      cur[x] = rx;
      ra = rx;
      ++x;
    }
  }

  Bytes Finish() { return mBits.Finish(); }

 private:
  // Smallest Golomb parameter k with n << k at least a, roughly the logarithm of the mean error.
  // For n = 1 and a = 4 it is 2.
  static unsigned K(unsigned n, unsigned a) {
    unsigned k = 0;
    while ((n << k) < a) ++k;
    return k;
  }

  // The error of a sample against its prediction, quantised by the error bound and brought
  // into the range's residues around 0.
  int Quantised(int diff) const {
    int q = diff;
    // Rounds to the nearest multiple of the step, with equal treatment of both signs because
    // integer division truncates towards 0: with near 2, 7 gives 1, 8 gives 2 and -8 gives -2.
    if (mNear) q = diff > 0 ? (diff + mNear) / (2 * mNear + 1) : -((mNear - diff) / (2 * mNear + 1));
    if (q < 0) q += mRange;
    // For range 256 this leaves -128 to 127: an error of 200 becomes -56, which Reconstruct turns
    // back.
    if (q >= (mRange + 1) / 2) q -= mRange;
    return q;
  }

  // Undoes the wrap of Quantised, then clamps. With maxval 255, near 0, prediction 10 and error
  // -56 the sum is -46, and adding 256 gives the sample 210.
  int Reconstruct(int64_t rx) const {
    int64_t const step = 2 * mNear + 1;
    if (rx < -mNear) {
      rx += int64_t{mRange} * step;
    } else if (rx > mMaxval + mNear) {
      rx -= int64_t{mRange} * step;
    }
    return static_cast<int>(std::clamp<int64_t>(rx, 0, mMaxval));
  }

  // Writes v as v >> k zeros, a 1 and the low k bits: v = 9 with k = 2 gives 00 1 01. When the
  // zeros would reach the limit, exactly limit zeros announce the escape form, which carries v - 1
  // in mQbpp bits.
  void Golomb(uint32_t v, unsigned k, int limit) {
    uint32_t const z = v >> k;
    if (z < static_cast<uint32_t>(limit)) {
      mBits.Zeros(z);
      mBits.Bit(1);
      mBits.Put(v & ((1u << k) - 1), k);
      return;
    }
    if (v - 1 >= (1u << mQbpp)) throw std::logic_error("escape value beyond qbpp bits");
    mBits.Zeros(static_cast<unsigned>(limit));
    mBits.Bit(1);
    mBits.Put(v - 1, static_cast<unsigned>(mQbpp));
  }

  void SetRun(int index) {
    mRunIndex = index;
    mRunJ = kJ[index];
    mRunM = 1 << mRunJ;
  }
  void Grow() {
    if (mRunIndex < 31) SetRun(mRunIndex + 1);
  }

  // A run of `run` samples out of `remaining` to the line's end.
  void Run(int run, int remaining) {
    int count = 0;
    // The decoder knows the line's width, so a run to the end needs only 1 bits and the last
    // segment may overshoot. From index 0, six remaining samples take segments 1, 1, 1, 1, 2 and
    // move the index to 5; five take the same bits but leave it at 4, because growth needs an
    // exact fit.
    if (run == remaining) {
      for (;;) {
        mBits.Bit(1);
        count += mRunM;
        if (count >= remaining) {
          if (count == remaining) Grow();
          return;
        }
        Grow();
      }
    }
    // Whole segments first, then a 0 and the rest in mRunJ bits, which fits because the rest is
    // below mRunM. A run of 3 from index 4 writes 1, 0, 1: one segment of 2, the end mark, then a
    // rest of 1.
    while (run - count >= mRunM) {
      mBits.Bit(1);
      count += mRunM;
      Grow();
    }
    mBits.Bit(0);
    mBits.Put(static_cast<uint32_t>(run - count), static_cast<unsigned>(mRunJ));
    // Takes the mRunJ + 1 bits just written off the interruption sample's limit. It must come
    // before the index steps back, as that can change mRunJ.
    mRiLimit = mLimitQ - (mRunJ + 1);
    if (mRunIndex > 0) SetRun(mRunIndex - 1);
  }

  int Regular(int x, int ra, int rb, int rc) {
    // Planar prediction from left, above and above-left: 50, 60 and 55 predict 55.
    int const px = std::clamp(ra + rb - rc, 0, int{mMaxval});
    Context_t& c = mCtx[1];
    unsigned const k = K(c.n, c.a);
    // Errors are mirrored when the left neighbour is the larger one, so that both slopes share one
    // context; the same sign turns the error back in the reconstruction. Equal neighbours do not
    // get here, they go to run mode.
    int const sign = ra < rb ? 1 : -1;
    int const q = Quantised(sign * (x - px));
    int coded = q;
    // When errors lean negative and k is 0, the mapping is swapped so that -1 gets the shortest
    // code: q = -1 becomes 0 and q = 0 becomes 1. Otherwise 0, -1, 1, -2 map to 0, 1, 2, 3. The
    // context still learns from q, not from the swapped value.
    if (mNear == 0 && k == 0 && 2 * c.b <= -c.n) coded = -q - 1;
    uint32_t const v = coded >= 0 ? static_cast<uint32_t>(2 * coded) : static_cast<uint32_t>(-2 * coded - 1);
    Golomb(v, k, mLimitQ);
    int64_t const scaled = int64_t{q} * (2 * mNear + 1);
    int const rx = Reconstruct(px + sign * scaled);
    int64_t b = c.b + scaled;
    int64_t a = int64_t{c.a} + std::abs(q);
    int n = c.n;
    // Halving at 64 makes older errors fade and keeps n within its 8 bits.
    if (n == 64) {
      n = 32;
      a /= 2;
      b >>= 1;
    }
    ++n;
    // Keeps b between -n + 1 and 0 by one correction of n and then a clamp: with n = 5, -12
    // becomes -7 and then -4, while 7 becomes 2 and then 0.
    if (b <= -n) {
      b += n;
      if (b <= -n) b = -n + 1;
    } else if (b > 0) {
      b -= n;
      if (b > 0) b = 0;
    }
    c.a = static_cast<uint16_t>(a);
    c.b = static_cast<int16_t>(b);
    c.n = static_cast<uint8_t>(n);
    return rx;
  }

  // The decoder's reading of an interruption value v: the error and whether it counted in Nn.
  struct Read_t {
    int errval;
    bool odd;
    int d;
  };
  // Shared by the search for a code value and the context update, so both follow the same rule. An
  // odd p stands for a negative error and an even one for zero or a positive error; d is the
  // magnitude in both cases. With k = 0, t = 0, b = 0 and n = 1, v = 1 reads as 1 and v = 2 as -1.
  static Read_t Decoded(uint32_t v, int t, unsigned k, Context_t const& c) {
    int const map = k == 0 && (t == 1 || v != 0) && 2 * c.b < c.n ? 1 : 0;
    int const p = static_cast<int>(v) + t + map;
    if (p & 1) {
      int const e = map - (p + 1) / 2;
      return {e, true, -e};
    }
    return {p / 2, false, p / 2};
  }

  int Interruption(int x, int ra, int rb) {
    // t = 1 means left and above agree within the bound. The run then ended because the sample
    // differs from ra by more than the bound, so q is not 0, and the codes for t = 1 have no value
    // for 0.
    int const t = std::abs(ra - rb) <= mNear ? 1 : 0;
    Context_t& c = mCtx[2 + t];
    unsigned const temp = c.a + (t ? c.n >> 1 : 0);
    unsigned const k = K(c.n, temp);
    int const pred = t ? ra : rb;
    // With t = 0 the error is counted along the direction from ra to rb, so rising and falling
    // edges share a context.
    int const sign = t ? 1 : (rb < ra ? -1 : 1);
    int const q = Quantised(sign * (x - pred));
    // The value whose decoding gives q: the map bit depends on the value itself, so both
    // forms are tried.
    std::optional<uint32_t> chosen;
    // The first form assumes map 0, the second map 1. For q = 1 with t = 0, k = 0, b = 0 and n =
    // 1, the first gives 2, which decodes to -1, so the second, 1, is taken.
    int64_t const candidates[] = {q > 0 ? 2 * q - t : -2 * q - 1 - t, q > 0 ? 2 * q - t - 1 : -2 * q - t};
    for (int64_t v : candidates) {
      if (v < 0) continue;
      if (Decoded(static_cast<uint32_t>(v), t, k, c).errval == q) {
        chosen = static_cast<uint32_t>(v);
        break;
      }
    }
    if (!chosen) throw std::logic_error("run interruption error cannot be coded");
    Golomb(*chosen, k, mRiLimit);
    Read_t const r = Decoded(*chosen, t, k, c);
    int64_t const e = int64_t{q} * (2 * mNear + 1);
    int const rx = Reconstruct(pred + sign * e);
    int nn = c.b + (r.odd ? 1 : 0);
    // Adds the magnitude less t. With t = 1 the magnitude is at least 1, so the sum never falls
    // here.
    int64_t a = int64_t{c.a} + r.d - t;
    int n = c.n;
    if (n == 64) {
      n = 32;
      a >>= 1;
      nn >>= 1;
    }
    ++n;
    c.a = static_cast<uint16_t>(a);
    c.b = static_cast<int16_t>(nn);
    c.n = static_cast<uint8_t>(n);
    return rx;
  }

  int mMaxval, mNear, mRange = 0, mQbpp = 0, mLimitQ = 0, mRiLimit = 0;
  int mRunIndex = 0, mRunJ = 0, mRunM = 1;
  Context_t mCtx[4];
  BitWriter_t mBits;
};

// Writes the low `width` bytes of value in little-endian order and grows the buffer with zeros
// when needed; higher bytes are dropped.
void Put(Bytes& out, std::size_t at, uint64_t value, unsigned width) {
  if (out.size() < at + width) out.resize(at + width, 0);
  for (unsigned i = 0; i < width; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

Bytes EncodeTile(std::vector<uint16_t> const& samples, uint16_t width, uint16_t height, uint16_t maxval, uint16_t near,
                 std::vector<uint16_t>* reconstructed) {
  if (samples.size() != std::size_t{width} * height) throw std::invalid_argument("sample count");
  for (uint16_t s : samples) {
    if (s > maxval) throw std::invalid_argument("sample above maxval");
  }
  Encoder_t encoder(maxval, near);
  // The line above the first one counts as all zeros.
  std::vector<int> prev(std::size_t{width} + 3, 0), cur;
  if (reconstructed) reconstructed->clear();
  for (uint16_t y = 0; y < height; ++y) {
    encoder.Line(samples.data() + std::size_t{y} * width, prev, cur, width);
    if (reconstructed) {
      for (int x = 1; x <= width; ++x) reconstructed->push_back(static_cast<uint16_t>(cur[x]));
    }
    // The next line predicts from this reconstruction rather than from the source samples;
    // otherwise errors within the bound would add up in the decoder.
    prev.swap(cur);
  }
  return encoder.Finish();
}

Bytes BuildDem(Dem_t const& dem, uint32_t base) {
  // The fixed fields end at byte 41, so that much is reserved even when a shorter header length is
  // declared; a longer one leaves zeros after them.
  uint32_t const head = std::max<uint32_t>(dem.headerLength, 41);
  Bytes out(head, 0);
  Put(out, 0, dem.headerLength, 2);
  char const tag[] = "TALVEX DEM";
  std::copy(tag, tag + 10, out.begin() + 2);
  Put(out, 12, dem.format, 2);
  Put(out, 21, dem.unit, 4);
  Put(out, 25, dem.layers.size(), 2);
  Put(out, 31, dem.layerRecordSize, 2);
  Put(out, 33, base + head, 4);
  Put(out, 37, dem.layerFlags, 4);
  std::size_t const table = head;
  out.resize(table + dem.layers.size() * dem.layerRecordSize, 0);
  for (std::size_t n = 0; n < dem.layers.size(); ++n) {
    Layer_t const& l = dem.layers[n];
    if (l.tiles.size() != std::size_t{l.cols} * l.rows) throw std::invalid_argument("tile count");
    // The coded tiles first, to know the widths of the record fields.
    std::vector<Bytes> data;
    std::vector<uint32_t> offsets;
    uint32_t total = 0;
    bool wideBase = false, wideDiff = false, flags = false;
    for (std::size_t t = 0; t < l.tiles.size(); ++t) {
      Tile_t const& tile = l.tiles[t];
      uint32_t const col = static_cast<uint32_t>(t % l.cols), row = static_cast<uint32_t>(t / l.cols);
      uint16_t const w = col + 1 == l.cols ? l.lastW : l.tileW;
      uint16_t const h = row + 1 == l.rows ? l.lastH : l.tileH;
      Bytes coded;
      // Given bytes go in unchanged, whatever maxDiff says. Otherwise a tile with maxDiff 0 gets
      // no coded bytes, and its offset equals that of the next tile.
      if (tile.data) {
        coded = *tile.data;
      } else if (tile.maxDiff != 0) {
        coded = EncodeTile(tile.values, w, h, tile.maxDiff, l.near);
      }
      offsets.push_back(total);
      total += static_cast<uint32_t>(coded.size());
      data.push_back(std::move(coded));
      wideBase = wideBase || tile.base < -128 || tile.base > 127;
      wideDiff = wideDiff || tile.maxDiff > 255;
      flags = flags || tile.flags != 0;
    }
    unsigned offsetBytes = 1;
    while (offsetBytes < 4 && total >= (1u << (8 * offsetBytes))) ++offsetBytes;
    // With 300 coded bytes, a base of 200 and small differences without flags, this gives 1 | 4 =
    // 5 and a record of 2 + 2 + 1 = 5 bytes. A preset layout decides the field widths below as
    // well, while a preset record size changes only the distance between records.
    uint16_t const layout = l.recordLayout.value_or(
        static_cast<uint16_t>((offsetBytes - 1) | (wideBase ? 4 : 0) | (wideDiff ? 8 : 0) | (flags ? 16 : 0)));
    unsigned const ob = (layout & 3u) + 1, bb = layout & 4u ? 2 : 1, db = layout & 8u ? 2 : 1;
    uint16_t const recSize = l.recordSize.value_or(static_cast<uint16_t>(ob + bb + db + (layout & 16u ? 1 : 0)));
    std::size_t const tileTable = out.size();
    out.resize(tileTable + l.tiles.size() * recSize, 0);
    for (std::size_t t = 0; t < l.tiles.size(); ++t) {
      std::size_t at = tileTable + t * recSize;
      Put(out, at, offsets[t], ob);
      Put(out, at + ob, static_cast<uint16_t>(l.tiles[t].base), bb);
      Put(out, at + ob + bb, l.tiles[t].maxDiff, db);
      if (layout & 16u) Put(out, at + ob + bb + db, l.tiles[t].flags, 1);
    }
    // Tile offsets count from here, not from the start of the sub-file.
    std::size_t const dataAt = out.size();
    for (Bytes const& d : data) out.insert(out.end(), d.begin(), d.end());
    // The layer record: set byte, then the layer header.
    std::size_t const r = table + n * dem.layerRecordSize;
    out[r] = l.set;
    // The fields from here end 60 bytes after r, the default record size; a larger layerRecordSize
    // leaves zeros behind them.
    std::size_t const h = r + 1;
    out[h] = l.level;
    Put(out, h + 1, l.tileW, 4);
    Put(out, h + 5, l.tileH, 4);
    // Sizes of the last row and column, like the tile counts below, are stored less one, and the
    // height comes before the width.
    Put(out, h + 9, l.lastH - 1u, 4);
    Put(out, h + 13, l.lastW - 1u, 4);
    Put(out, h + 17, l.near, 2);
    Put(out, h + 19, l.cols - 1u, 4);
    Put(out, h + 23, l.rows - 1u, 4);
    Put(out, h + 27, layout, 2);
    Put(out, h + 29, recSize, 2);
    Put(out, h + 31, base + tileTable, 4);
    Put(out, h + 35, base + dataAt, 4);
    Put(out, h + 39, static_cast<uint32_t>(l.west), 4);
    Put(out, h + 43, static_cast<uint32_t>(l.north), 4);
    Put(out, h + 47, static_cast<uint32_t>(l.latStep), 4);
    Put(out, h + 51, static_cast<uint32_t>(l.lonStep), 4);
    Put(out, h + 55, static_cast<uint16_t>(l.minHgt), 2);
    Put(out, h + 57, static_cast<uint16_t>(l.maxHgt), 2);
  }
  return out;
}

Layer_t RasterLayer(std::vector<int32_t> const& heights, uint32_t width, uint32_t height, uint16_t tileW, uint16_t tileH,
                    uint16_t near) {
  if (heights.size() != std::size_t{width} * height) throw std::invalid_argument("raster size");
  Layer_t l;
  l.tileW = tileW;
  l.tileH = tileH;
  l.near = near;
  // Rounds up, so a partial tile counts: width 13 with tiles of 8 gives 2 columns, the last 13 - 8
  // = 5 wide. Raster and tile sizes must be at least 1.
  l.cols = (width + tileW - 1) / tileW;
  l.rows = (height + tileH - 1) / tileH;
  l.lastW = static_cast<uint16_t>(width - (l.cols - 1) * tileW);
  l.lastH = static_cast<uint16_t>(height - (l.rows - 1) * tileH);
  for (uint32_t tr = 0; tr < l.rows; ++tr) {
    for (uint32_t tc = 0; tc < l.cols; ++tc) {
      uint32_t const w = tc + 1 == l.cols ? l.lastW : tileW, h = tr + 1 == l.rows ? l.lastH : tileH;
      int32_t lo = INT32_MAX, hi = INT32_MIN;
      bool missing = false;
      for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
          int32_t const v = heights[std::size_t{tr * tileH + y} * width + tc * tileW + x];
          if (v == kNoHeight) {
            missing = true;
            continue;
          }
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
      Tile_t tile;
      if (lo > hi) {  // nothing but missing samples
        tile.flags = 1;
        l.tiles.push_back(tile);
        continue;
      }
      // Heights must fit 16 signed bits, and their spread plus the reserved band 16 unsigned bits,
      // as both are narrowed here.
      tile.base = static_cast<int16_t>(lo);
      int32_t const top = hi - lo;
      tile.flags = missing ? 1 : 0;
      // The band keeps missing samples apart after lossy coding. With top 300 and near 2 they are
      // coded as 305 and come back as 303 or more, while heights come back as 302 at most. A flat
      // tile with gaps therefore still has values to code.
      tile.maxDiff = static_cast<uint16_t>(missing ? top + 2 * near + 1 : top);
      if (tile.maxDiff != 0) {
        for (uint32_t y = 0; y < h; ++y) {
          for (uint32_t x = 0; x < w; ++x) {
            int32_t const v = heights[std::size_t{tr * tileH + y} * width + tc * tileW + x];
            tile.values.push_back(static_cast<uint16_t>(v == kNoHeight ? tile.maxDiff : v - lo));
          }
        }
      }
      l.tiles.push_back(std::move(tile));
    }
  }
  return l;
}

std::vector<int32_t> RandomTerrain(uint32_t width, uint32_t height, int32_t low, int32_t high, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Summit_t {
    double x, y, r, h;
  };
  std::vector<Summit_t> summits;
  for (int i = 0; i < 6; ++i) {
    // Braces evaluate their elements from left to right, which fixes the order of the random draws
    // for a given seed.
    summits.push_back({unit(random) * width, unit(random) * height, 2 + unit(random) * (width + height) / 4.0,
                       unit(random)});
  }
  std::vector<int32_t> out;
  out.reserve(std::size_t{width} * height);
  std::uniform_int_distribution<int> noise(-2, 2);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      double v = 0;
      for (Summit_t const& s : summits) {
        double const d2 = ((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / (s.r * s.r);
        // The highest summit wins instead of a sum, so v stays between 0 and 1 and the height
        // between low and high before noise.
        v = std::max(v, s.h * std::exp(-d2));
      }
      auto h = static_cast<int32_t>(low + v * (high - low)) + noise(random);
      out.push_back(std::clamp(h, low, high));
    }
  }
  return out;
}

std::vector<Dem_t> SampleDems() {
  std::vector<Dem_t> dems;
  // Metres, coded tiles over two columns and two rows with narrower last ones.
  Dem_t metres;
  metres.layers.push_back(RasterLayer(RandomTerrain(13, 11, 100, 900, 1), 13, 11, 8, 8, 0));
  dems.push_back(metres);
  // Feet with an error bound and samples without height; a flat tile.
  std::vector<int32_t> terrain = RandomTerrain(10, 10, -50, 400, 2);
  for (int i = 0; i < 10; ++i) terrain[static_cast<std::size_t>(i * 10 + i)] = kNoHeight;
  // Runs after the gaps are set and overwrites those in the last tile, which becomes flat and
  // complete: base 77 and no coded values. The remaining gaps all lie in the first tile.
  for (uint32_t y = 5; y < 10; ++y)
    for (uint32_t x = 5; x < 10; ++x) terrain[y * 10 + x] = 77;
  Dem_t feet;
  feet.unit = 1;
  feet.layers.push_back(RasterLayer(terrain, 10, 10, 5, 5, 2));
  dems.push_back(feet);
  // Two layer sets over the whole circle at level 0.
  Dem_t sets;
  sets.layerFlags = 1;
  Layer_t world = RasterLayer(RandomTerrain(16, 4, 0, 3000, 3), 16, 4, 8, 4, 0);
  world.west = INT32_MIN;
  // 16 columns of 1 << 28 make 1 << 32, the full circle from the west edge.
  world.lonStep = 1 << 28;
  world.north = 1 << 29;
  world.latStep = 1 << 27;
  dems.push_back(sets);
  dems.back().layers.push_back(world);
  // The same heights go in again under set 1, so the two layers differ only in their set byte.
  world.set = 1;
  dems.back().layers.push_back(world);
  return dems;
}

}  // namespace tlx::mapbuild::dem
