// The key of a raster-tile (JNX) overlay record in the geodata database: the overlay's
// name. Keys compare by the name (case and surrounding white space ignored).
//
// Stream form: the name as Name_t writes it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "GDB_Key.h"
#include "GDB_Name.h"

namespace gdb {

class OldOverlayDataId_t;

class JnxOverlayDataId_t : public Key_t {
 public:
  JnxOverlayDataId_t() = default;
  explicit JnxOverlayDataId_t(Name_t const& name) : mName(name) {}
  // The key of an older record: its name, text and key alike.
  explicit JnxOverlayDataId_t(OldOverlayDataId_t const& old);

  Name_t Name() const override { return mName; }
  // The same name, without a copy.
  Name_t const& NameRef() const { return mName; }
  // "JNX overlay: " and the name's text.
  std::wstring String() const override;

  bool operator<(JnxOverlayDataId_t const& other) const { return mName.LessThan(other.mName); }

  // The key changes only when the name was read whole.
  void Read(doc::Input_t& in) { mName.Read(in); }
  void Write(doc::Output_t& out) const { mName.Write(out); }
  // The name from the front of `bytes`, as Name_t::Decode reads it.
  bool Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion) {
    return mName.Decode(bytes, dataVersion);
  }
  // The name's stored form, as Name_t::Encode appends it.
  void Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const { mName.Encode(to, dataVersion); }

 private:
  Name_t mName;
};

}  // namespace gdb
