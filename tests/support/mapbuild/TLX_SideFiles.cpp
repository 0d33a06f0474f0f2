/*
 * Serialises a SideFile_t into bytes in two passes: string positions are computed first because
 * the header that stores them is written ahead of the strings.
 */
#include "TLX_SideFiles.h"

#include <algorithm>

namespace tlx::mapbuild {

namespace tlx_side_files {

// Little-endian; the n bytes at the offset must already exist, since nothing here grows the
// buffer.
void Put(Bytes& b, std::size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void Append(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace tlx_side_files

Bytes BuildSideFile(SideFile_t const& f) {
  using namespace tlx_side_files;
  // Both tags are ten bytes, so a bad tag shifts no offset.
  std::string const tag = f.badTag ? "TALVEX SIX" : "TALVEX SID";
  Bytes out(tag.begin(), tag.end());
  Append(out, f.headerLength, 4);
  // At least 28 bytes, so the last write (24 + 4) stays in bounds even when the resize below cuts
  // the header.
  Bytes header(std::max<uint32_t>(f.headerLength, 28), 0);
  // The strings follow the header as long as it says it is.
  uint32_t at = 14 + f.headerLength;
  auto place = [&at](std::string const& text) {
    uint32_t const position = at;
    at += 4 + static_cast<uint32_t>(text.size());
    return position;
  };
  // Positions point at the length prefix; with the defaults they are 42, 60 and 76.
  uint32_t const description = place(f.description);
  uint32_t const part = place(f.partNumber);
  uint32_t const copyright = place(f.copyright);
  Put(header, 0, f.key, 2);
  Put(header, 2, description, 4);
  Put(header, 6, part, 4);
  Put(header, 10, f.value10, 2);
  Put(header, 12, f.value12, 1);
  Put(header, 13, copyright, 4);
  Put(header, 17, f.value17, 4);
  Put(header, 21, f.value21, 2);
  Put(header, 23, f.value23, 1);
  Put(header, 24, f.value24, 4);
  header.resize(f.headerLength);
  out.insert(out.end(), header.begin(), header.end());
  // Must keep the order of the place calls.
  for (std::string const* text : {&f.description, &f.partNumber, &f.copyright}) {
    Append(out, static_cast<uint32_t>(text->size()), 4);
    out.insert(out.end(), text->begin(), text->end());
  }
  return out;
}

}  // namespace tlx::mapbuild
