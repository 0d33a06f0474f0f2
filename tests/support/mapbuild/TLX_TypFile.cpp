#include "TLX_TypFile.h"

#include <algorithm>
#include <cstring>

namespace tlx::mapbuild::typ {

namespace tlx_typ_file {

void Le(Bytes& b, uint64_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutAt(Bytes& b, std::size_t at, uint64_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

unsigned OffsetBytes(uint64_t length) {
  unsigned digits = 1;
  while (digits < 32 && (length >> digits) != 0) ++digits;
  return (digits + 7) / 8;
}

// Least significant bit first.
class BitWriter_t {
 public:
  explicit BitWriter_t(Bytes& out) : mOut(out) {}
  void Put(uint64_t v, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      if (mBit == 0) mOut.push_back(0);
      if ((v >> i) & 1) mOut.back() = static_cast<uint8_t>(mOut.back() | (1u << mBit));
      mBit = (mBit + 1) % 8;
    }
  }
  void Align() { mBit = 0; }

 private:
  Bytes& mOut;
  unsigned mBit = 0;
};

unsigned ModeBits(uint32_t mode) { return mode == 2 ? 28 : mode == 3 ? 32 : 24; }

unsigned IndexBits(uint32_t k) {
  unsigned digits = 0;
  while ((k >> digits) != 0) ++digits;
  for (unsigned p : {1u, 2u, 4u, 8u}) {
    if (digits <= p) return p;
  }
  return 16;
}

void PutPart(Bytes& out, Image_t const& image, Part_t const& part, bool ownPixels) {
  Le(out, (part.colours.size() & 0xFFF) | (part.mode & 3) << 12, 2);
  unsigned const bits = ModeBits(part.mode);
  BitWriter_t w(out);
  for (uint32_t c : part.colours) w.Put(c, bits);
  w.Align();
  if (!ownPixels) return;
  if (part.colours.empty()) {
    if (part.mode == 1) w.Put(part.key, bits);
    for (uint32_t p : part.pixels) w.Put(p, bits);
    w.Align();
    return;
  }
  unsigned const p = IndexBits(static_cast<uint32_t>(part.colours.size()) + (part.mode == 1 ? 1 : 0));
  for (unsigned y = 0; y < image.height; ++y) {
    for (unsigned x = 0; x < image.width; ++x) {
      std::size_t const i = std::size_t{y} * image.width + x;
      w.Put(i < part.pixels.size() ? part.pixels[i] : 0, p);
    }
    w.Align();
  }
}

// Writes an index over records (keys of key bytes) and returns the data section.
struct Entry_t {
  uint64_t key;
  Bytes const* record;
};

Bytes Section(std::vector<Entry_t>& entries, uint32_t padding, std::vector<uint32_t>& offsets) {
  std::stable_sort(entries.begin(), entries.end(), [](Entry_t const& a, Entry_t const& b) { return a.key < b.key; });
  Bytes data;
  for (auto const& e : entries) {
    offsets.push_back(static_cast<uint32_t>(data.size()));
    data.insert(data.end(), e.record->begin(), e.record->end());
  }
  data.resize(data.size() + padding, 0);
  return data;
}

Bytes Index(std::vector<Entry_t> const& entries, std::vector<uint32_t> const& offsets, unsigned keyBytes,
            uint64_t dataLength, uint16_t slack, uint16_t* recordSize) {
  unsigned const ob = OffsetBytes(dataLength);
  *recordSize = static_cast<uint16_t>(keyBytes + ob + slack);
  Bytes out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Le(out, entries[i].key, keyBytes);
    Le(out, offsets[i], ob);
    out.resize(out.size() + slack, 0);
  }
  return out;
}

}  // namespace tlx_typ_file

namespace ttf = tlx_typ_file;

uint16_t Key(unsigned kind, uint16_t type, uint8_t subtype) {
  uint16_t const base = kind == 0 ? 0x80 : kind == 2 ? 0x40 : 0x100;
  uint16_t key = subtype & 0x1F;
  if (type >= base) return static_cast<uint16_t>(key | 0x2000 | ((type - base) & 0xFF) << 5);
  return static_cast<uint16_t>(key | (type & 0xFF) << 5);
}

void Colour(Bytes& out, uint32_t rgb) { ttf::Le(out, rgb, 3); }

Bytes VarCount(uint32_t n) {
  Bytes b;
  if (n < 0x80) {
    b.push_back(static_cast<uint8_t>(n << 1 | 1));
  } else if (n < 0x4000) {
    b.push_back(static_cast<uint8_t>((n & 0x3F) << 2 | 2));
    b.push_back(static_cast<uint8_t>(n >> 6));
  } else if (n < 0x200000) {
    b.push_back(static_cast<uint8_t>((n & 0x1F) << 3 | 4));
    ttf::Le(b, n >> 5, 2);
  } else {
    b.push_back(static_cast<uint8_t>((n & 0x1F) << 3));
    ttf::Le(b, n >> 5, 3);
  }
  return b;
}

Bytes LabelBlock(std::vector<std::pair<uint8_t, std::string>> const& entries) {
  Bytes body;
  for (auto const& [language, text] : entries) {
    body.push_back(language);
    body.insert(body.end(), text.begin(), text.end());
    body.push_back(0);
  }
  Bytes out = VarCount(static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes ImageBlock(Image_t const& image) {
  Bytes out{image.width, image.height};
  ttf::PutPart(out, image, image.day, true);
  if (image.night) {
    bool const own = !image.nightPart.pixels.empty() || image.nightPart.colours.empty();
    ttf::PutPart(out, image, image.nightPart, own);
  }
  return out;
}

Bytes BrandBitmap(uint8_t flags, Image_t const& image) {
  Bytes body{flags};
  Bytes const block = ImageBlock(image);
  body.insert(body.end(), block.begin(), block.end());
  Bytes out = VarCount(static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes BrandVector(uint8_t flags, uint8_t width, uint8_t height, Bytes const& day, Bytes const& night) {
  Bytes body{flags, width, height};
  Bytes const l1 = VarCount(static_cast<uint32_t>(day.size()));
  body.insert(body.end(), l1.begin(), l1.end());
  body.insert(body.end(), day.begin(), day.end());
  if ((flags & 0x0C) == 0x08) {
    Bytes const l2 = VarCount(static_cast<uint32_t>(night.size()));
    body.insert(body.end(), l2.begin(), l2.end());
    body.insert(body.end(), night.begin(), night.end());
  }
  Bytes out = VarCount(static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes BrandRecord(uint8_t countByte, std::vector<Bytes> const& images) {
  Bytes out{countByte};
  for (auto const& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

TypBuilt_t Build(File_t const& file) {
  using ttf::Entry_t;
  TypBuilt_t built;
  Bytes out(174, 0);
  uint16_t const headerLength = file.headerLength;
  ttf::PutAt(out, 0, headerLength, 2);
  std::memcpy(out.data() + 2, "TALVEX TYP", 10);
  ttf::PutAt(out, 12, file.formatWord, 2);
  ttf::PutAt(out, 21, file.codePage, 2);
  ttf::PutAt(out, 47, file.family, 2);
  out[49] = file.product;
  // The header's fields are set in a full-size copy; only its own length goes into the file.
  Bytes header = out;
  out.resize(headerLength, 0);
  auto put = [&header](unsigned at, uint64_t v, unsigned width) { ttf::PutAt(header, at, v, width); };

  auto section = [&out](Bytes const& data) {
    uint32_t const at = static_cast<uint32_t>(out.size());
    out.insert(out.end(), data.begin(), data.end());
    return at;
  };
  // Data sections.
  struct Kind_t {
    std::vector<Entry_t> entries;
    std::vector<uint32_t> offsets;
    Bytes data;
  };
  Kind_t points, lines, areas, variants;
  for (auto const& s : file.points) points.entries.push_back({Key(4, s.type, s.subtype), &s.record});
  for (auto const& s : file.lines) lines.entries.push_back({Key(2, s.type, s.subtype), &s.record});
  for (auto const& s : file.areas) areas.entries.push_back({Key(0, s.type, s.subtype), &s.record});
  points.data = ttf::Section(points.entries, file.pointPadding, points.offsets);
  // Line variants share the line data section: their records follow the plain lines'.
  for (auto const& v : file.lineVariants) {
    variants.entries.push_back(
        {uint64_t{Key(2, v.type, v.subtype)} | uint64_t{v.variant1} << 16 | uint64_t{v.variant2} << 24, &v.record});
  }
  std::stable_sort(variants.entries.begin(), variants.entries.end(),
                   [](Entry_t const& a, Entry_t const& b) { return a.key < b.key; });
  lines.data = ttf::Section(lines.entries, 0, lines.offsets);
  for (auto const& e : variants.entries) {
    variants.offsets.push_back(static_cast<uint32_t>(lines.data.size()));
    lines.data.insert(lines.data.end(), e.record->begin(), e.record->end());
  }
  lines.data.resize(lines.data.size() + file.linePadding, 0);
  areas.data = ttf::Section(areas.entries, file.areaPadding, areas.offsets);

  built.pointData = section(points.data);
  put(23, built.pointData, 4), put(27, points.data.size(), 4);
  built.lineData = section(lines.data);
  put(31, built.lineData, 4), put(35, lines.data.size(), 4);
  built.areaData = section(areas.data);
  put(39, built.areaData, 4), put(43, areas.data.size(), 4);

  uint16_t rs = 0;
  Bytes index = ttf::Index(points.entries, points.offsets, 2, points.data.size(), file.indexSlack, &rs);
  put(51, section(index), 4), put(55, rs, 2), put(57, index.size(), 4);
  index = ttf::Index(lines.entries, lines.offsets, 2, lines.data.size(), file.indexSlack, &rs);
  put(61, section(index), 4), put(65, rs, 2), put(67, index.size(), 4);
  index = ttf::Index(areas.entries, areas.offsets, 2, areas.data.size(), file.indexSlack, &rs);
  built.areaIndex = section(index);
  put(71, built.areaIndex, 4), put(75, rs, 2), put(77, index.size(), 4);

  Bytes order;
  for (auto const& d : file.drawOrder) {
    order.push_back(d.type);
    ttf::Le(order, d.mask, 4);
    order.resize(order.size() + (file.drawOrderRecordSize > 5 ? file.drawOrderRecordSize - 5 : 0), 0);
  }
  built.drawOrder = section(order);
  put(81, built.drawOrder, 4), put(85, file.drawOrderRecordSize, 2), put(87, order.size(), 4);

  index = ttf::Index(variants.entries, variants.offsets, 4, lines.data.size(), file.indexSlack, &rs);
  put(164, section(index), 4), put(168, rs, 2), put(170, index.size(), 4);

  // Brands: index keys of (bits + 8) / 8 bytes.
  Kind_t brands;
  for (auto const& b : file.brands) brands.entries.push_back({b.id, &b.record});
  brands.data = ttf::Section(brands.entries, file.brandPadding, brands.offsets);
  index = ttf::Index(brands.entries, brands.offsets, ((file.brandKeyBits % 32u) + 8u) / 8u, brands.data.size(), 0, &rs);
  put(91, section(index), 4), put(95, rs, 2), put(97, index.size(), 4);
  header[101] = file.brandKeyBits;
  built.brandData = section(brands.data);
  put(102, built.brandData, 4), put(106, brands.data.size(), 4);

  put(110, file.labelPoolFormat, 4), put(114, section(file.labelPool), 4), put(118, file.labelPool.size(), 4);

  auto width = [](uint32_t format, unsigned shift) { return (format >> shift) & 7; };
  uint32_t nameSize = file.nameRecordSize;
  if (nameSize == 0) nameSize = width(file.nameFormat, 0) + width(file.nameFormat, 3) + ((file.nameFormat >> 6) & 1);
  Bytes names;
  for (auto const& n : file.names) {
    std::size_t const at = names.size();
    ttf::Le(names, n.label, width(file.nameFormat, 0));
    ttf::Le(names, n.id, width(file.nameFormat, 3));
    if (file.nameFormat & 0x40) names.push_back(n.extra);
    names.resize(at + nameSize, 0);
  }
  put(122, nameSize, 4), put(126, file.nameFormat, 4), put(130, section(names), 4), put(134, names.size(), 4);

  uint32_t idSize = file.idRecordSize;
  if (idSize == 0) idSize = width(file.idFormat, 0) + width(file.idFormat, 3) + ((file.idFormat >> 6) & 1);
  Bytes ids;
  for (auto const& r : file.ids) {
    std::size_t const at = ids.size();
    ttf::Le(ids, r.id, width(file.idFormat, 0));
    ttf::Le(ids, r.label, width(file.idFormat, 3));
    if (file.idFormat & 0x40) ids.push_back(r.variantByte);
    ids.resize(at + idSize, 0);
  }
  put(138, idSize, 4), put(142, file.idFormat, 4);
  uint32_t const idAt = section(ids);
  if (file.idTableAtAlternative) {
    put(156, idAt, 4), put(160, ids.size(), 4);
  } else {
    put(146, idAt, 4), put(150, ids.size(), 4);
  }
  // Only the header's own length goes into the file.
  std::copy(header.begin(), header.begin() + std::min<std::size_t>(headerLength, 174), out.begin());
  built.bytes = std::move(out);
  return built;
}

std::vector<Bytes> SampleFiles() {
  std::vector<Bytes> files;
  File_t f;
  f.family = 2388;
  Bytes area{0x39};  // night colours, pattern, label block, extension
  Colour(area, 0x112233), Colour(area, 0x445566), Colour(area, 0x778899), Colour(area, 0xAABBCC);
  area.resize(area.size() + 128, 0x55);
  Bytes const label = LabelBlock({{0, "Wood"}, {2, "Bois"}});
  area.insert(area.end(), label.begin(), label.end());
  area.push_back(0x1A), Colour(area, 0x010203), Colour(area, 0x040506);
  f.areas = {{0x7F, 3, area}, {0x80, 0, Bytes{0x02, 1, 2, 3}}, {0x17F, 31, Bytes{0x00, 1, 2, 3, 4, 5, 6}}};
  Bytes line{0x11, 0x05};  // two pattern rows, label block, extension bit 10
  line[1] = 0x05;
  Colour(line, 0x0000FF), Colour(line, 0x00FF00);
  Colour(line, 0xFF0000), Colour(line, 0x000001);
  line.insert(line.end(), {0xF0, 0x0F, 0xF0, 0x0F, 0x01, 0x02, 0x03, 0x04});
  line.insert(line.end(), label.begin(), label.end());
  line.push_back(0x0A), Colour(line, 0x123456);
  Bytes plain{0x00, 0x00};
  Colour(plain, 0x010101), Colour(plain, 0x020202);
  plain.push_back(3), plain.push_back(1);
  f.lines = {{0x01, 0, line}, {0x40, 2, plain}};
  f.lineVariants = {{0x01, 0, 1, 2, plain}};
  Image_t img;
  img.width = 3, img.height = 2;
  img.day.mode = 1, img.day.colours = {0x0000FF, 0x00FF00}, img.day.pixels = {0, 1, 2, 2, 1, 0};
  img.night = true, img.nightPart.mode = 2, img.nightPart.colours = {0xF123456, 0x1654321, 0x0ABCDEF};
  img.nightPart.pixels = {2, 1, 0, 0, 1, 2};
  Bytes point{0x07};
  Bytes const block = ImageBlock(img);
  point.insert(point.end(), block.begin(), block.end());
  point.insert(point.end(), label.begin(), label.end());
  Image_t truecolour;
  truecolour.width = 2, truecolour.height = 2;
  truecolour.day.mode = 1, truecolour.day.key = 0x00FF00, truecolour.day.pixels = {0x00FF00, 1, 2, 0x00FF00};
  Bytes point2{0x09};
  Bytes const block2 = ImageBlock(truecolour);
  point2.insert(point2.end(), block2.begin(), block2.end());
  point2.push_back(0x0C), Colour(point2, 0x111111);
  f.points = {{0x2F, 1, point}, {0x100, 0, point2}};
  f.drawOrder = {{1, 0}, {2, 0}, {0, 0}, {3, 0x5}};
  f.brands = {{5, BrandRecord(3, {BrandBitmap(1, img), BrandVector(0x08, 16, 16, {1, 2, 3}, {4, 5}),
                                  BrandBitmap(3, img)})},
              {9, BrandRecord(0x40, {})}};
  f.labelPool = {'S', 'h', 'o', 'p', 0, 'C', 'a', 'f', 'e', 0};
  f.names = {{5, 9}, {0, 5}};
  f.ids = {{5, 0, 0x01}, {5, 5, 0x82}, {9, 5, 0x00}};
  files.push_back(Build(f).bytes);
  f.headerLength = 91;
  files.push_back(Build(f).bytes);
  f.headerLength = 174;
  f.areaPadding = 300;
  f.idTableAtAlternative = true;
  files.push_back(Build(f).bytes);
  return files;
}

}  // namespace tlx::mapbuild::typ
