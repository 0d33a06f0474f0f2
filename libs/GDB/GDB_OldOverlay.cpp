// Readers of the overlay records of the older record files (data versions 126 to 143).
#include "GDB_OldOverlay.h"

#include <algorithm>
#include <utility>

#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_OptionalTime.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_old_overlay {

// The first data version that stores the old overlay records.
constexpr unsigned short gcFirstOverlayVersion = 126;
// The first data version whose raster metadata carries its fourth text.
constexpr unsigned short gcFirstFourthTextVersion = 127;

// Reads the stream's own text form, while GdbText goes through String_t. The two are not
// interchangeable: each field below uses the form it was stored in.
std::wstring WideText(doc::Input_t& in) {
  std::wstring text;
  in.Stream() >> text;
  return text;
}

std::wstring GdbText(doc::Input_t& in) {
  String_t text;
  text.Read(in);
  return text.Str();
}

glo::Optional_t<std::wstring> OptionalWideText(doc::Input_t& in) {
  glo::Optional_t<std::wstring> text;
  ReadOptional(in, text);
  return text;
}

// Reads a count, then calls `element` for each entry while the stream stays good, so a
// count larger than the bytes left ends at the first failed read instead of reserving
// memory for it.
template <class F>
void ReadEach(doc::Input_t& in, F&& element) {
  uint32_t count = 0;
  in.Stream() >> count;
  for (uint32_t i = 0; i < count && in.Stream().good(); ++i) element();
}

// A mode number beyond the KML modes fails the stream: the current items could store it
// but never read it back.
template <class E>
void ReadMode(doc::Input_t& in, glo::Optional_t<E>& mode) {
  // Read as a plain number first, so that no value outside the enumerators is ever cast to the
  // enum.
  glo::Optional_t<uint32_t> value;
  ReadOptional(in, value);
  // An absent mode leaves `mode` as it was passed in, which is unset for both callers.
  if (!value.IsKnown() || !in.Stream().good()) return;
  if (value.Value() > 2) {
    // Rejects more than the mode: the enclosing readers share this stream and commit only while it
    // is good. A refresh mode of 3 in an icon thus discards the whole ground overlay, while 0 to 2
    // pass.
    in.Stream().setstate(bin::ios::errorbit);
    return;
  }
  mode.Value(static_cast<E>(value.Value()));
}

}  // namespace gdb_old_overlay

void OldGroundOverlayId_t::Read(doc::Input_t& in) {
  String_t fresh;
  fresh.Read(in);
  if (in.Stream().good()) text = fresh.Str();
}

// The nested readers of the ground overlay do not test the data version, because
// OldGroundOverlay_t::Read has already returned for versions without these records.
void OldGroundOverlay_t::LookAtType_t::Read(doc::Input_t& in) {
  LookAtType_t fresh;
  ReadOptional(in, fresh.position);
  ReadOptional(in, fresh.heading);
  ReadOptional(in, fresh.tilt);
  ReadOptional(in, fresh.range);
  CommitIfGood(in, *this, std::move(fresh));
}

void OldGroundOverlay_t::Icon_t::Read(doc::Input_t& in) {
  using namespace gdb_old_overlay;
  Icon_t fresh;
  fresh.href = OptionalWideText(in);
  ReadMode(in, fresh.refreshMode);
  ReadOptional(in, fresh.viewRefreshTime);
  ReadOptional(in, fresh.viewBoundScale);
  fresh.viewFormat = OptionalWideText(in);
  fresh.httpQuery = OptionalWideText(in);
  CommitIfGood(in, *this, std::move(fresh));
}

void OldGroundOverlay_t::DegreesBox_t::Read(doc::Input_t& in) {
  DegreesBox_t fresh;
  // All five values have the same type, so a swapped pair would still read without failure and
  // only give wrong bounds.
  ReadOptional(in, fresh.north);
  ReadOptional(in, fresh.south);
  ReadOptional(in, fresh.east);
  ReadOptional(in, fresh.west);
  ReadOptional(in, fresh.rotation);
  CommitIfGood(in, *this, std::move(fresh));
}

void OldGroundOverlay_t::JnxTileMetadata_t::Read(doc::Input_t& in) {
  using namespace gdb_old_overlay;
  JnxTileMetadata_t fresh;
  // The member types select how each value is extracted. The image size is 16-bit here but float
  // in the overlay itself, and changing a type would shift every field after it.
  in.Stream() >> fresh.resolution >> fresh.layerId >> fresh.imageWidth >> fresh.imageHeight;
  fresh.text = WideText(in);
  in >> fresh.box;
  CommitIfGood(in, *this, std::move(fresh));
}

void OldGroundOverlay_t::Read(doc::Input_t& in) {
  using namespace gdb_old_overlay;
  if (DataVersion(in) < gcFirstOverlayVersion) return;
  OldGroundOverlay_t fresh;
  bin::istream& s = in.Stream();
  // The order follows the stream, not the member declarations: the two paths come first although
  // they are declared after the optional fields.
  fresh.filePath = WideText(in);
  fresh.imagePath = WideText(in);
  fresh.name = OptionalWideText(in);
  s >> fresh.visibility;
  ReadOptional(in, fresh.open);
  fresh.address = OptionalWideText(in);
  fresh.phoneNumber = OptionalWideText(in);
  fresh.snippet = OptionalWideText(in);
  fresh.description = OptionalWideText(in);
  ReadOptional(in, fresh.lookAt);
  fresh.styleURL = OptionalWideText(in);
  ReadOptional(in, fresh.color);
  ReadOptional(in, fresh.drawOrder);
  ReadOptional(in, fresh.icon);
  ReadOptional(in, fresh.altitude);
  ReadMode(in, fresh.altitudeMode);
  ReadOptional(in, fresh.latLonBox);
  ReadOptional(in, fresh.jnxTileMetadata);
  // These fields have no presence mark and are read in every record, unlike the optional ones
  // before them.
  s >> fresh.downloadState >> fresh.relative >> fresh.downloadable >> fresh.imageWidth >> fresh.imageHeight >>
      fresh.imageFileSize;
  in >> fresh.imageBox;
  in >> fresh.clipBox;
  CommitIfGood(in, *this, std::move(fresh));
}

void OldOverlayDataId_t::Read(doc::Input_t& in) {
  Name_t fresh;
  fresh.Read(in);
  if (in.Stream().good()) mName = fresh;
}

void OldOverlayData_t::ProviderLayer_t::Read(doc::Input_t& in) {
  using namespace gdb_old_overlay;
  ProviderLayer_t fresh;
  fresh.name = GdbText(in);
  fresh.copyright = GdbText(in);
  fresh.description = GdbText(in);
  in.Stream() >> fresh.id;
  CommitIfGood(in, *this, std::move(fresh));
}

void OldOverlayData_t::OpaqueEntry_t::Read(doc::Input_t& in) {
  OpaqueEntry_t fresh;
  bin::istream& s = in.Stream();
  // The key is the second stored field; JnxMetadata_t::Read files the entry under it.
  s >> fresh.first >> fresh.key;
  in >> fresh.box;
  s >> fresh.third >> fresh.fourth >> fresh.fifth >> fresh.sixth >> fresh.seventh;
  uint32_t length = 0;
  s >> length;
  // Byte by byte while the stream lasts: a length beyond the record's end reserves nothing.
  for (uint32_t i = 0; i < length && s.good(); ++i) {
    unsigned char byte = 0;
    s >> byte;
    // With a length of 10 and 4 bytes left, four bytes are added, the fifth read fails and ends
    // the loop, and the commit below then refuses the entry.
    if (s.good()) fresh.bytes.push_back(byte);
  }
  CommitIfGood(in, *this, std::move(fresh));
}

void OldOverlayData_t::JnxMetadata_t::Read(doc::Input_t& in) {
  using namespace gdb_old_overlay;
  JnxMetadata_t fresh;
  fresh.productName = GdbText(in);
  fresh.copyright = GdbText(in);
  fresh.description = GdbText(in);
  in.Stream() >> fresh.number;
  in >> fresh.box;
  // Sits between the box and the layer count. At data version 126 the text stays empty; reading it
  // there would consume the bytes of the layer list.
  if (DataVersion(in) >= gcFirstFourthTextVersion) fresh.text = GdbText(in);
  ReadEach(in, [&] {
    ProviderLayer_t layer;
    layer.Read(in);
    if (!in.Stream().good()) return;
    // A linear search keeps the stored order, which a map by id would lose. Layers with ids 1, 2,
    // 1 end up as two: the third one in first place, then id 2.
    auto same = std::find_if(fresh.layers.begin(), fresh.layers.end(),
                             [&](ProviderLayer_t const& earlier) { return earlier.id == layer.id; });
    if (same != fresh.layers.end()) {
      *same = std::move(layer);
    } else {
      fresh.layers.push_back(std::move(layer));
    }
  });
  ReadEach(in, [&] {
    OpaqueEntry_t entry;
    entry.Read(in);
    // The key is read before the assignment moves the entry's contents, since std::move alone is
    // only a cast.
    if (in.Stream().good()) fresh.table[entry.key] = std::move(entry);
  });
  CommitIfGood(in, *this, std::move(fresh));
}

void OldOverlayData_t::Read(doc::Input_t& in) {
  using namespace gdb_old_overlay;
  if (DataVersion(in) < gcFirstOverlayVersion) return;
  OldOverlayData_t fresh;
  in >> fresh.box;
  fresh.path = WideText(in);
  ReadOptional(in, fresh.jnxMetadata);
  in.Stream() >> fresh.downloadableCount >> fresh.downloadsFinished;
  in >> fresh.addedTime;
  // Only the keys of the ground overlays are stored here, not the overlays. They keep their stored
  // order, and a repeated key stays in the list, unlike a repeated layer id.
  ReadEach(in, [&] {
    OldGroundOverlayId_t key;
    key.Read(in);
    if (in.Stream().good()) fresh.groundOverlays.push_back(std::move(key));
  });
  CommitIfGood(in, *this, std::move(fresh));
}

}  // namespace gdb
