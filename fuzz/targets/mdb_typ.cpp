// Bytes as a custom drawing types file: opened, then every area, line (plain and variant) and
// point style of a spread of types with their descriptions, each point image read for day
// and night into fixed buffers and expanded, the draw order both ways, every record of every
// kind iterated, the brands' images chosen, described, reviewed and read, their svgz bytes,
// labels and name searches. Only status codes may come out; buffers are never overrun.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "BASE_Utf.h"
#include "GLO_SmartPtr.h"
#include "MDB_TypFile.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"

namespace mdb_typ_fuzz {

// Counted in elements, not bytes: Image passes it as the room of both its buffers, which makes 16
// KiB of colours but 4 KiB of indices.
constexpr uint32_t kRoom = 4096;

// Any code up to MDB_STOPPED passes, so a record that is absent or unreadable does not fail the
// run.
void Status(unsigned s) { tlx::fuzz::Check(s <= MDB_STOPPED, "status code"); }

// The buffers are static, which keeps more than 256 KiB off the stack, and they hold the last
// image between calls. The expansion therefore runs only after a successful read; otherwise it
// would work on leftovers.
void Image(MDB_typ_wa_type* wa, MDB_typ_cpnt_info_type const& p) {
  static uint32_t colours[kRoom];
  static uint8_t indices[kRoom];
  static uint32_t out[256 * 256];
  for (bool day : {true, false}) {
    MDB_typ_image_type image{colours, kRoom, indices, kRoom};
    unsigned const s = MDB_typ_get_cpnt_sym(wa, &p, &image, day);
    Status(s);
    if (s == MDB_OK) Status(MDB_typ_expand_cpnt_info(&p, &image, day, out));
    // The same image once more with no index buffer and an index room of 0, so the reader has only
    // the colour buffer to fill. This result is not expanded.
    MDB_typ_image_type truecolour{colours, kRoom, nullptr, 0};
    Status(MDB_typ_get_cpnt_sym(wa, &p, &truecolour, day));
  }
}

// The position comes signed from the style records and is cast, so -1 is passed as 0xFFFFFFFF. The
// terminator is checked whatever the status, so a failed read must end the text too.
void Desc(MDB_typ_wa_type* wa, int32_t position) {
  char text[24];
  for (uint8_t language : {uint8_t{0}, uint8_t{2}}) {
    unsigned const s = MDB_typ_get_desc(wa, static_cast<uint32_t>(position), language, text, sizeof text);
    Status(s);
    tlx::fuzz::Check(std::memchr(text, 0, sizeof text) != nullptr, "description terminated");
  }
}

void Styles(MDB_typ_wa_type* wa) {
  static uint32_t out[1024];
  for (uint16_t type : {0x01, 0x2F, 0x40, 0x7F, 0x80, 0x100, 0x17F}) {
    for (uint8_t sub : {0, 1, 3, 31}) {
      MDB_typ_carea_tag_type a;
      if (MDB_typ_get_carea_info(wa, type, sub, &a) == MDB_OK) {
        Desc(wa, a.label_position);
        for (bool day : {true, false}) Status(MDB_typ_expand_carea_info(&a, day, out));
      }
      MDB_typ_cline_tag_type l;
      for (uint8_t v : {uint8_t{1}, uint8_t{255}}) {
        if (MDB_typ_get_cline_info_ex(wa, type, sub, v, 2, &l) == MDB_OK) {
          // Checked before the expansion, which is given no size for the 1024 pixels of out.
          tlx::fuzz::Check(l.pattern_rows <= 31, "pattern rows");
          Desc(wa, l.label_position);
          Status(MDB_typ_expand_cline_info(&l, true, out));
        }
      }
      MDB_typ_cpnt_info_type p;
      if (MDB_typ_get_cpnt_info(wa, type, sub, &p) == MDB_OK) {
        Desc(wa, p.label_position);
        Image(wa, p);
      }
    }
  }
}

void Iterate(MDB_typ_wa_type* wa) {
  MDB_typ_carea_tag_type a;
  MDB_typ_cline_tag_type l;
  MDB_typ_cpnt_info_type p;
  MDB_typ_cbrand_info_type b;
  // Pairs a kind with the record its items are read into. The pointer is untyped, so record and
  // kind must match; both line kinds share one record.
  struct Kind_t {
    uint8_t kind;
    void* info;
  };
  for (Kind_t k : {Kind_t{MDB_TYP_KIND_AREA, &a}, Kind_t{MDB_TYP_KIND_LINE, &l}, Kind_t{MDB_TYP_KIND_POINT, &p},
                   Kind_t{MDB_TYP_KIND_LINE_VARIANT, &l}, Kind_t{MDB_TYP_KIND_BRAND, &b}}) {
    MDB_typ_item_type item;
    item.info = k.info;
    unsigned s = MDB_typ_get_first(wa, k.kind, &item);
    // MDB_NONE ends the walk for the other kinds but not for brands, which step on to the next
    // item. The step count and the cursor test below bound that walk.
    for (int n = 0; n < 64 && (s == MDB_OK || (k.kind == MDB_TYP_KIND_BRAND && s == MDB_NONE)); ++n) {
      if (k.kind == MDB_TYP_KIND_POINT && s == MDB_OK) Image(wa, p);
      if (k.kind == MDB_TYP_KIND_BRAND && s == MDB_OK) {
        static MDB_typ_image_review_info_type entries[64];
        Status(mdb_typ_get_all_review_image_info(&b, wa, entries));
      }
      if (wa->cursor >= 64) break;
      s = MDB_typ_get_nxt(wa, k.kind, &item);
    }
    Status(s);
  }
}

void DrawOrder(MDB_typ_wa_type* wa) {
  int16_t types[8];
  int32_t masks[8];
  for (bool backwards : {false, true}) {
    // The position carries over from call to call, so each read goes on where the last one
    // stopped; each direction starts again at 0.
    uint32_t position = 0, count = 0;
    for (int n = 0; n < 64; ++n) {
      unsigned const s = MDB_typ_read_area_lyrs(wa, &position, types, masks, &count, 8, backwards);
      Status(s);
      tlx::fuzz::Check(count <= 8, "no more entries than room");
      if (s != MDB_OK) break;
    }
  }
}

void Brands(MDB_typ_wa_type* wa) {
  static char svgz[1 << 16];
  for (uint32_t id : {0u, 1u, 5u, 9u, 0x12345u}) {
    for (uint8_t prefer : {uint8_t{0}, uint8_t{1}}) {
      MDB_typ_cbrand_image_options_type options;
      options.prefer_vector = prefer;
      MDB_typ_image_info_type info;
      if (MDB_typ_get_cbrand_image_info_ex(id, wa, &info, &options) != MDB_OK) continue;
      if (info.is_vector == 0) {
        MDB_typ_cpnt_info_type p;
        // A raster brand image is recast as a point record, so it takes the same path as the point
        // styles.
        mdb_typ_image_info_as_cpnt(&info, &p);
        Image(wa, p);
      } else {
        for (uint8_t day : {uint8_t{0}, uint8_t{1}}) {
          info.day = day;
          // The day length counts only if a day image exists: with day 1 and a day position of
          // 0xFFFFFFFF, the night length is used. The read is given no room, so the length is
          // compared with the 65536 bytes beforehand.
          uint32_t const length = day && info.vector_day_position != 0xFFFFFFFFu ? info.vector_day_length
                                                                                  : info.vector_night_length;
          char* buffer = svgz;
          if (length <= sizeof svgz) Status(MDB_typ_get_cbrand_svgz_image(wa, &info, &buffer));
        }
      }
    }
    char label[16];
    for (uint8_t variant : {uint8_t{0}, uint8_t{9}}) {
      Status(MDB_typ_find_brand_label_ex2(wa, id, label, sizeof label, variant != 0, variant));
      tlx::fuzz::Check(std::memchr(label, 0, sizeof label) != nullptr, "label terminated");
    }
  }
  MDB_srt_wa_tag_type bytes;
  bytes.code_page = wa->code_page;
  // The collation is a local lent for the name searches only. It must be unhooked before
  // returning, or the work area would keep a dangling pointer up to its close.
  wa->collation = &bytes;
  uint32_t ids[8];
  uint32_t count = 0;
  for (bool exact : {true, false}) {
    unsigned const s = MDB_typ_find_brand_ids(wa, "Shop", exact, 8, ids, &count);
    Status(s);
    if (s == MDB_OK) tlx::fuzz::Check(count <= 8, "no more identifiers than room");
  }
  wa->collation = nullptr;
}

}  // namespace mdb_typ_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_typ_fuzz;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "FUZZ.TYP", data, size);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host(new MDB_user_hndl_type_struct);
  host->folder = base::string::FromUtf8(scratch.Path().string() + "/");
  MDB_typ_wa_type wa;
  unsigned const s = MDB_typ_open(&wa, "FUZZ.TYP", host.Get());
  Status(s);
  if (s == MDB_OK) {
    Styles(&wa);
    Iterate(&wa);
    DrawOrder(&wa);
    Brands(&wa);
  }
  // Runs after a failed open as well. The host is declared before the work area, so it is still
  // alive here.
  MDB_typ_close(&wa);
  return 0;
}
