// A text entity of a map tile as the map layer hands it out: its whole text (the engine's
// chunks joined, in the tile's narrow encoding) and its kind; and the workspace of a walk
// over a list of them, which owns the buffer the engine writes the chunks into.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "MDB_TextEntities.h"

namespace mpl {

class TextEntity_t {
 public:
  std::string const& Text() const { return text; }
  std::string& Text() { return text; }
  void Text(std::string const& value) { text = value; }
  uint32_t Type() const { return type; }
  // Kinds 0 to 4; a larger kind raises the assertion.
  void Type(unsigned char kind);

 private:
  std::string text;
  uint32_t type = 0;
};

// The engine's text-unpacking workspace (tx_offset, its first member, is where the walk
// starts) with a chunk buffer of its own: a copy points at its own copy of the buffer, so
// the ranges that copy their workspace never share or outlive one.
class TextEntityWorkspace_t : public MDB_txt_unpck_ws_type {
 public:
  static constexpr std::size_t kBufferSize = 256;
  TextEntityWorkspace_t() { Attach(); }
  TextEntityWorkspace_t(TextEntityWorkspace_t const& other) : MDB_txt_unpck_ws_type(other), buffer(other.buffer) {
    Attach();
  }
  TextEntityWorkspace_t& operator=(TextEntityWorkspace_t const& other) {
    MDB_txt_unpck_ws_type::operator=(other);
    buffer = other.buffer;
    Attach();
    return *this;
  }
  ~TextEntityWorkspace_t() = default;
  // The chunk the engine delivered last (zero-terminated within the buffer).
  std::string Chunk() const;

 private:
  void Attach() {
    tx_buf = buffer.data();
    tx_buf_size = static_cast<uint16_t>(buffer.size());
  }
  std::array<char, kBufferSize> buffer{};
};

}  // namespace mpl
