// Writing a geodata item into a document like the one it was read from, and reading it
// back: the round trip the item fuzz targets check after every whole read.
#pragma once

#include <vector>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "WIN_Encoding.h"

namespace tlx::fuzz::gdbitem {

using Bytes = std::vector<unsigned char>;

// The value's bytes in a document like `like` (texts in UTF-8, as the owning record sets).
template <class T>
Bytes Written(T const& value, doc::Input_t const& like) {
  bin::stringstream stream;
  doc::Output_t out(stream, like.Info(), like.Folder());
  out.Stream().encodingp(win::Utf8Encoding());
  value.Write(out);
  return stream.Buffer();
}

// Reads the value back from bytes written like `like`; whether the stream stayed good.
template <class T>
bool ReadBack(Bytes const& bytes, doc::Input_t const& like, T& value) {
  bin::stringstream stream(bytes);
  doc::Input_t in(stream, like.Info(), false, like.Folder());
  in.Stream().encodingg(win::Utf8Encoding());
  value.Read(in);
  return stream.good();
}

}  // namespace tlx::fuzz::gdbitem
