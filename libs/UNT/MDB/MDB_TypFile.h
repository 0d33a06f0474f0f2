// The custom drawing types file ("TALVEX TYP") of a map product family: area, line and point
// styles by feature type with their line variants, the area stacking order, descriptions in
// several languages, point and brand images (packed bitmaps with colour tables, or svgz
// bytes), the brand index with its label pool, name table and identifier table. Plain
// functions over one caller-owned work area per open file; every read goes through the host
// port. The records, items and image buffers belong to the caller.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct mdb_fbitbuf_tag_type;

// Colour word of "no colour": every colour a record does not give.
constexpr uint32_t kMdbTypNoColour = 0xFF000000u;

// Lookup kinds.
enum : uint8_t {
  MDB_TYP_KIND_AREA = 0,
  MDB_TYP_KIND_LINE = 2,
  MDB_TYP_KIND_POINT = 4,
  MDB_TYP_KIND_BRAND = 8,
  MDB_TYP_KIND_LINE_VARIANT = 9
};

struct MDB_typ_wa_type {
  mdb_file_type file = nullptr;
  uint16_t family_id = 0;
  uint8_t product_id = 0;
  uint16_t code_page = 0;
  uint16_t header_word_154 = 0;
  uint16_t point_index_record_size = 0, line_index_record_size = 0, area_index_record_size = 0,
           draw_order_record_size = 0, line_variant_record_size = 0;
  uint32_t point_data_offset = 0, point_data_length = 0, point_index_offset = 0, point_count = 0;
  uint32_t line_data_offset = 0, line_data_length = 0, line_index_offset = 0, line_count = 0;
  uint32_t line_variant_index_offset = 0, line_variant_count = 0;
  uint32_t area_data_offset = 0, area_data_length = 0, area_index_offset = 0, area_count = 0;
  uint32_t draw_order_offset = 0, draw_order_size = 0;
  uint32_t cursor = 0xFFFFFFFFu;
  uint16_t brand_index_record_size = 0;
  uint32_t brand_data_offset = 0, brand_data_length = 0, brand_index_offset = 0, brand_count = 0;
  uint8_t brand_key_bits = 0;
  uint32_t label_pool_format = 0, label_pool_offset = 0, label_pool_size = 0;
  MDB_srt_wa_tag_type* collation = nullptr;  // borrowed, for brand name searches
  uint32_t brand_name_record_size = 0, brand_name_format = 0, brand_name_count = 0, brand_name_offset = 0;
  uint32_t brand_id_record_size = 0, brand_id_format = 0, brand_id_count = 0, brand_id_offset = 0;
  bool has_brand_id_table = false;
};

struct mdb_typ_loc_wa_type {
  uint16_t type = 0;
  uint8_t subtype = 0;
  uint8_t variant_1 = 0;
  uint8_t variant_2 = 0;
  uint8_t kind = 0;
  uint32_t brand_id = 0;
};

struct MDB_typ_item_type {
  uint16_t type = 0;
  uint8_t subtype = 0;
  uint8_t variant_1 = 0;
  uint8_t variant_2 = 0;
  void* info = nullptr;  // the caller's record of the kind iterated
};

struct MDB_typ_carea_tag_type {
  int32_t label_position = -1;
  uint32_t day_colour_1 = kMdbTypNoColour, day_colour_2 = kMdbTypNoColour;
  uint32_t night_colour_1 = kMdbTypNoColour, night_colour_2 = kMdbTypNoColour;
  uint8_t style = 0;  // bits 0-1: 1 solid, 2 pattern; bits 2-4: label font
  uint32_t day_label_colour = kMdbTypNoColour, night_label_colour = kMdbTypNoColour;
  uint8_t pattern[128] = {};
};

struct MDB_typ_cline_tag_type {
  int32_t label_position = -1;
  uint32_t day_colour_1 = kMdbTypNoColour, day_colour_2 = kMdbTypNoColour;
  uint32_t night_colour_1 = kMdbTypNoColour, night_colour_2 = kMdbTypNoColour;
  uint8_t style = 0;  // bit 0 pattern flag, bits 1-3 label font, bit 4 the second flag
  uint8_t width = 0;
  uint8_t border_width = 0;
  uint8_t pattern_rows = 0;
  uint32_t day_label_colour = kMdbTypNoColour, night_label_colour = kMdbTypNoColour;
  uint8_t pattern[124] = {};
};

struct MDB_typ_cpnt_info_type {
  uint32_t image_position = 0xFFFFFFFFu;
  int32_t label_position = -1;
  uint32_t day_colour_count = 0;
  uint32_t night_colour_count = 0;
  uint8_t day_colour_bits = 0;
  uint8_t night_colour_bits = 0;
  uint8_t day_pixel_bits = 0;
  uint8_t night_pixel_bits = 0;
  uint8_t flags = 0;  // bit 0 day transparent colour, bit 1 night transparent colour, bits 2-4 label font
  uint8_t width = 0, height = 0;
  uint32_t day_label_colour = kMdbTypNoColour, night_label_colour = kMdbTypNoColour;
};

// The caller's buffers of one image: the palette (or all pixels of a true-colour image) and
// the packed pixel indices.
struct MDB_typ_image_type {
  uint32_t* colours = nullptr;
  uint32_t colour_capacity = 0;
  uint8_t* indices = nullptr;
  uint32_t index_capacity = 0;
};

struct MDB_typ_cbrand_info_type {
  uint32_t brand_id = 0;
  uint8_t image_count = 0;
  uint32_t data_offset = 0;
};

struct MDB_typ_cbrand_image_options_type {
  uint8_t day = 1;
  uint8_t prefer_vector = 0;
  uint8_t width = 16;
  uint8_t height = 16;
};

struct MDB_typ_image_info_type {
  uint8_t is_vector = 0;
  uint8_t day = 0;
  uint32_t image_position = 0;
  uint32_t day_colour_count = 0, night_colour_count = 0;
  uint8_t day_colour_bits = 0, night_colour_bits = 0, day_pixel_bits = 0, night_pixel_bits = 0;
  uint32_t vector_day_position = 0xFFFFFFFFu, vector_night_position = 0xFFFFFFFFu;
  uint32_t vector_day_length = 0, vector_night_length = 0;
  uint8_t flags = 0;
  uint8_t width = 0, height = 0;
};

struct MDB_typ_image_review_info_type {
  uint32_t brand_id = 0;
  MDB_typ_image_info_type info;
};

struct brand_name_t {
  uint32_t brand_id = 0;
  uint32_t label_offset = 0;
  uint8_t extra = 0;
};

struct brand_id_t {
  uint32_t brand_id = 0;
  uint32_t label_offset = 0;
  uint8_t variant = 0;
  uint8_t is_default = 0;
};

// The geometry of one image block as read from its header (shared by point and brand images).
struct mdb_typ_img_hdr_type {
  uint32_t image_position = 0xFFFFFFFFu;
  uint32_t day_colour_count = 0, night_colour_count = 0;
  uint8_t day_colour_bits = 0, night_colour_bits = 0, day_pixel_bits = 0, night_pixel_bits = 0;
  uint8_t flags = 0;
  uint8_t width = 0, height = 0;
};

// Copies the image geometry between the records that carry it under the same names (image
// block header, point style, brand image description).
template <class From, class To>
void mdb_typ_copy_image_fields(From const& from, To& to) {
  to.image_position = from.image_position;
  to.day_colour_count = from.day_colour_count, to.night_colour_count = from.night_colour_count;
  to.day_colour_bits = from.day_colour_bits, to.night_colour_bits = from.night_colour_bits;
  to.day_pixel_bits = from.day_pixel_bits, to.night_pixel_bits = from.night_pixel_bits;
  to.flags = from.flags, to.width = from.width, to.height = from.height;
}

// Opening, lookups and iteration.
unsigned MDB_typ_open(MDB_typ_wa_type* wa, char const* path, MDB_user_hndl_type_struct* host);
void MDB_typ_close(MDB_typ_wa_type* wa);
unsigned MDB_typ_get_carea_info(MDB_typ_wa_type* wa, uint16_t type, uint8_t subtype, MDB_typ_carea_tag_type* out);
unsigned MDB_typ_get_cline_info(MDB_typ_wa_type* wa, uint16_t type, uint8_t subtype, MDB_typ_cline_tag_type* out);
unsigned MDB_typ_get_cline_info_ex(MDB_typ_wa_type* wa, uint16_t type, uint8_t subtype, uint8_t variant_1,
                                   uint8_t variant_2, MDB_typ_cline_tag_type* out);
unsigned MDB_typ_get_cpnt_info(MDB_typ_wa_type* wa, uint16_t type, uint8_t subtype, MDB_typ_cpnt_info_type* out);
// One stacking level per call; *position starts at 0 and is handed back each time.
unsigned MDB_typ_read_area_lyrs(MDB_typ_wa_type* wa, uint32_t* position, int16_t* types, int32_t* masks,
                                uint32_t* count, uint32_t max, bool backwards);
unsigned MDB_typ_get_desc(MDB_typ_wa_type* wa, uint32_t label_position, uint8_t language, char* buffer,
                          uint32_t length);
unsigned MDB_typ_get_first(MDB_typ_wa_type* wa, uint8_t kind, MDB_typ_item_type* item);
unsigned MDB_typ_get_nxt(MDB_typ_wa_type* wa, uint8_t kind, MDB_typ_item_type* item);
bool mdb_is_unmarked_abe_map(uint16_t family);

// Internal readers.
uint32_t mdb_typ_key(mdb_typ_loc_wa_type const* loc);
unsigned mdb_typ_find_feature(MDB_typ_wa_type* wa, mdb_typ_loc_wa_type const* loc, uint32_t* data_offset);
unsigned mdb_typ_read_carea_info(MDB_typ_wa_type* wa, uint32_t data_offset, MDB_typ_carea_tag_type* out);
unsigned mdb_typ_read_cline_info(MDB_typ_wa_type* wa, uint32_t data_offset, MDB_typ_cline_tag_type* out);
unsigned mdb_typ_read_cpnt_info(MDB_typ_wa_type* wa, uint32_t data_offset, MDB_typ_cpnt_info_type* out);
// Bytes of a data offset in an index over a data section of this length.
uint32_t mdb_typ_offset_bytes(uint32_t section_length);
// The bit reader at a file position; the byte position of its next unread byte; a skip of
// whole bytes from there.
unsigned mdb_typ_bits_at(MDB_typ_wa_type const* wa, uint64_t position, mdb_fbitbuf_tag_type* fb);
uint32_t mdb_typ_bits_tell(mdb_fbitbuf_tag_type const* fb);
unsigned mdb_typ_bits_skip(mdb_fbitbuf_tag_type* fb, uint64_t bytes);

// Images (point symbols, brand bitmaps, patterns).
unsigned MDB_typ_get_cpnt_sym(MDB_typ_wa_type* wa, MDB_typ_cpnt_info_type const* info, MDB_typ_image_type* image,
                              bool day);
unsigned MDB_typ_expand_carea_info(MDB_typ_carea_tag_type const* area, bool day, uint32_t* out);
unsigned MDB_typ_expand_cline_info(MDB_typ_cline_tag_type const* line, bool day, uint32_t* out);
unsigned MDB_typ_expand_cpnt_info(MDB_typ_cpnt_info_type const* info, MDB_typ_image_type const* image, bool day,
                                  uint32_t* out);
unsigned mdb_typ_read_clr_tbl(mdb_fbitbuf_tag_type* fb, uint32_t count, uint8_t bits, uint32_t const* key,
                              uint32_t* out);
unsigned mdb_type_expand_img(uint32_t const* palette, uint32_t count, uint8_t bits, uint32_t width, uint32_t height,
                             uint8_t const* data, uint32_t* out);
// Reads an image block from its width byte; night says whether night colours follow and
// night_image whether a night image of its own does. Leaves the reader after the block.
unsigned mdb_typ_read_img_block(mdb_fbitbuf_tag_type* fb, bool night, bool night_image, mdb_typ_img_hdr_type* out);
unsigned mdb_typ_read_sym(MDB_typ_wa_type* wa, mdb_typ_img_hdr_type const* hdr, MDB_typ_image_type* image, bool day);

// Brands.
void MDB_typ_init_cbrand_options(MDB_typ_cbrand_image_options_type* options);
unsigned MDB_typ_get_cbrand_image_info(uint32_t brand_id, MDB_typ_wa_type* wa, MDB_typ_image_info_type* info,
                                       bool day, uint8_t width, uint8_t height);
unsigned MDB_typ_get_cbrand_image_info_ex(uint32_t brand_id, MDB_typ_wa_type* wa, MDB_typ_image_info_type* info,
                                          MDB_typ_cbrand_image_options_type const* options);
unsigned MDB_typ_get_cbrand_image(MDB_typ_wa_type* wa, MDB_typ_image_info_type const* info, MDB_typ_image_type* image,
                                  bool day);
unsigned MDB_typ_get_cbrand_svgz_image(MDB_typ_wa_type* wa, MDB_typ_image_info_type const* info, char** buffer);
unsigned mdb_typ_read_cbrand_info(MDB_typ_wa_type* wa, uint32_t key_bytes, uint32_t brand_id,
                                  MDB_typ_cbrand_info_type* out);
unsigned mdb_typ_cbrand_read_image_info(uint32_t position, MDB_typ_wa_type* wa, MDB_typ_image_info_type* info,
                                        MDB_typ_cbrand_image_options_type const* options);
unsigned mdb_typ_read_image_header(mdb_fbitbuf_tag_type* fb, uint8_t* flags, uint8_t* width, uint8_t* height);
unsigned mdb_typ_get_cbrand_count(uint8_t count_byte, uint8_t* count);
unsigned mdb_typ_get_all_review_image_info(MDB_typ_cbrand_info_type const* brand, MDB_typ_wa_type* wa,
                                           MDB_typ_image_review_info_type* entries);
// The style-like record that MDB_typ_expand_cpnt_info takes for a brand image.
void mdb_typ_image_info_as_cpnt(MDB_typ_image_info_type const* info, MDB_typ_cpnt_info_type* out);

// Brand labels and lists.
unsigned MDB_typ_get_lbl(MDB_typ_wa_type const* wa, uint32_t label_offset, char* buffer, uint32_t length);
unsigned mdb_typ_get_lbl(MDB_typ_wa_type const* wa, uint32_t label_offset, char* buffer, uint32_t length);
unsigned MDB_typ_find_brand_ids(MDB_typ_wa_type* wa, char const* name, bool exact, uint32_t max, uint32_t* ids,
                                uint32_t* count);
unsigned MDB_typ_find_brand_label_id_ex(MDB_typ_wa_type* wa, uint32_t brand_id, uint32_t* label_offset,
                                        bool need_table, uint8_t variant);
unsigned MDB_typ_find_brand_label_id(MDB_typ_wa_type* wa, uint32_t brand_id, uint32_t* label_offset, bool need_table);
unsigned MDB_typ_find_brand_label_ex2(MDB_typ_wa_type* wa, uint32_t brand_id, char* buffer, uint32_t length,
                                      bool need_table, uint8_t variant);
unsigned MDB_typ_find_brand_label_ex(MDB_typ_wa_type* wa, uint32_t brand_id, char* buffer, uint32_t length,
                                     bool need_table);
unsigned MDB_typ_find_brand_label(MDB_typ_wa_type* wa, uint32_t brand_id, char* buffer, uint32_t length);
unsigned get_brand_name_rec(MDB_typ_wa_type const* wa, uint32_t index, brand_name_t* out);
unsigned get_brand_id_rec(MDB_typ_wa_type const* wa, uint32_t index, brand_id_t* out);
int mdb_cbrand_qsort_compare_uint32(void const* a, void const* b);
int MDB_typ_is_brand_in_array(uint32_t brand_id, uint32_t const* sorted_ids, int32_t count);
