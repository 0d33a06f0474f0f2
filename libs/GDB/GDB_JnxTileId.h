// The key of a raster-tile (JNX) overlay tile in the geodata database: one ASCII text.
// Keys order byte by byte over their common length, a prefix before the longer key.
//
// Stream form: the text as a narrow text (its bytes and a NUL).
#pragma once

#include <string>

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

struct OldGroundOverlayId_t;

class JnxTileId_t {
 public:
  JnxTileId_t() = default;
  explicit JnxTileId_t(std::string const& key) : mKey(key) {}
  // The key of an older record: its wide text as ASCII (a character beyond ASCII
  // becomes "?").
  explicit JnxTileId_t(OldGroundOverlayId_t const& old);

  std::string const& Key() const { return mKey; }
  // "JNX Tile: " and the key.
  std::wstring String() const;

  bool LessThan(JnxTileId_t const& other) const;
  bool operator<(JnxTileId_t const& other) const { return LessThan(other); }
  bool operator==(JnxTileId_t const&) const = default;

  // The key changes only when the text was read whole.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  std::string mKey;
};

}  // namespace gdb
