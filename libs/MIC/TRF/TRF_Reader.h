// The common ground of the traffic-file code: the exceptions, the packed 73-byte header, a
// thin bit reader over the engine's file bit reader, the label entries with the set that owns
// them, and the stateless reading operations over a traffic file the engine has opened
// (TRF_wa_type). Every failure throws trf::Assert_t.
#pragma once

#include <cstdint>
#include <exception>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MDB_FileBuffers.h"
#include "MDB_TrfFile.h"
#include "UTL_BitBuffer.h"

namespace trf {

using BitBuffer_t = UTL::bit_buffer<std::vector<unsigned char>>;

// Fills the rest of the current byte with zero bits.
inline void AlignBits(BitBuffer_t& bits) {
  if (bits.bit_count % 8 != 0) bits.append_value(0, 8 - bits.bit_count % 8);
}

// Appends a value as `width` whole bytes, little-endian (bytes past the fourth are 0).
inline void AppendBytes(BitBuffer_t& bits, uint32_t value, uint32_t width) {
  for (uint32_t i = 0; i < width; ++i) bits.append_value(i < 4 ? (value >> (8 * i)) & 0xFFu : 0, 8);
}

// A fixed message with the place of the check; what() is the message, a line break, "At ",
// the file, ":" and the line.
class Assert_t : public std::exception {
 public:
  Assert_t(char const* message, char const* file, unsigned line);
  char const* what() const noexcept override { return mText.c_str(); }
  std::string const& Message() const { return mMessage; }
  std::string const& File() const { return mFile; }
  unsigned Line() const { return mLine; }

 private:
  std::string mMessage, mFile, mText;
  unsigned mLine;
};

// A trim whose progress callback asked to stop.
class Abort_t : public std::exception {
 public:
  char const* what() const noexcept override { return "trf::Abort_t"; }
};

#define TRF_ASSERT(condition, message) \
  do {                                 \
    if (!(condition)) throw ::trf::Assert_t(message, __FILE__, __LINE__); \
  } while (0)

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kHeaderSize = 73;

// The header at file position 0 (73 bytes when packed).
struct trf_pckd_trf_hdr_type {
  uint16_t hdr_len = 0;
  char kind[10] = {};
  uint16_t version = 0;
  uint8_t bytes_14[7] = {};  // carried over unchanged
  uint8_t bbox_bits = 0;
  uint8_t link_id_bits = 0;
  uint32_t loc_sect_off = 0, loc_sect_size = 0;
  uint32_t lbl_sect_off = 0, lbl_sect_size = 0;
  uint8_t bytes_39[2] = {};  // carried over unchanged
  uint32_t info_tbl_off = 0, info_tbl_size = 0;
  uint32_t cntry_tbl_off = 0;
  uint16_t cntry_rec_size = 0;
  uint32_t cntry_tbl_size = 0;
  uint32_t map_tbl_off = 0;
  uint16_t map_rec_size = 0;
  uint32_t map_tbl_size = 0;
  uint32_t flags = 0;

  static trf_pckd_trf_hdr_type Unpack(uint8_t const (&bytes)[kHeaderSize]);
  void Pack(uint8_t (&bytes)[kHeaderSize]) const;
};

// Reads bit fields least significant bit first from a file position, through the engine's
// bit reader. Fetch answers false when the data runs out.
class BitReader_t {
 public:
  bool Init(mdb_file_type file, uint32_t position);
  bool Fetch(uint32_t bits, uint32_t& value);
  bool FetchByte(uint8_t& value);
  // Drops the unread bits of a partly read byte.
  void Align() { fb.bits -= fb.bits % 8; }
  // The position of the next unread byte; meaningful when aligned.
  uint32_t BytePosition() const { return fb.pos - fb.bits / 8; }

 private:
  mdb_fbitbuf_tag_type fb;
};

class LabelSet_t;
class TRF_Writer_t;

class InfoRecordBase_t {
 public:
  // One entry of a label-language list; owned by a label set.
  class LabelLang_t {
   public:
    LabelLang_t(uint8_t lang, uint32_t label) : lang_id(lang), label_id(label) {}
    virtual ~LabelLang_t() = default;
    // Appends the string at the label to the new file and notes where it went.
    virtual void CopyLabelTo(TRF_wa_type* wa, TRF_Writer_t& writer, trf_pckd_trf_hdr_type const& new_hdr);
    void Write(BitBuffer_t& bits, uint32_t lang_bits, trf_pckd_trf_hdr_type const& new_hdr) const;

    uint8_t lang_id = 0;
    uint32_t label_id = 0;
    uint32_t new_label_id = kNone;
  };

  // One entry of a map-info list.
  class MapInfo_t {
   public:
    virtual ~MapInfo_t() = default;
    static uint8_t ReadOldMapInfoSz(TRF_wa_type* wa, BitReader_t& bits, uint16_t flags);
    uint16_t GetMapInfoSize(uint16_t flags, trf_pckd_trf_hdr_type const& hdr, uint32_t map_count) const;
    void Write(BitBuffer_t& bits, uint16_t flags, uint32_t map_count, bool index_shift,
               trf_pckd_trf_hdr_type const& hdr) const;

    uint32_t map_index = 0;
    uint8_t direction = 0;
    uint32_t link_id = 0;
    uint32_t start_aseg_idx = 0;
    uint32_t end_aseg_idx = 0;
    uint32_t bbox_2 = 0;
    uint32_t bbox_1 = 0;
    uint32_t bbox_4 = 0;
    uint32_t bbox_3 = 0;
    uint32_t new_map_index = 0;
  };

  InfoRecordBase_t() = default;
  virtual ~InfoRecordBase_t() = default;
  InfoRecordBase_t(InfoRecordBase_t const&) = delete;
  InfoRecordBase_t& operator=(InfoRecordBase_t const&) = delete;
  virtual uint32_t GetRecordLoc() const { return record_loc; }

  uint32_t record_loc = kNone;
  uint8_t flags = 0;
};

// Owns its entries; an entry is the same as another when label id and language agree.
class LabelSet_t {
 public:
  struct LabelLangLessThan_t {
    bool operator()(InfoRecordBase_t::LabelLang_t const* a, InfoRecordBase_t::LabelLang_t const* b) const {
      return a->label_id != b->label_id ? a->label_id < b->label_id : a->lang_id < b->lang_id;
    }
  };
  using Set_t = std::set<InfoRecordBase_t::LabelLang_t*, LabelLangLessThan_t>;
  using Position_t = Set_t::const_iterator;

  LabelSet_t() = default;
  virtual ~LabelSet_t();
  LabelSet_t(LabelSet_t const&) = delete;
  LabelSet_t& operator=(LabelSet_t const&) = delete;

  // Takes the entry; answers the position of the equal entry already held (the new one is
  // then deleted) or of the new one, and whether the entry was inserted.
  std::pair<Position_t, bool> insert(InfoRecordBase_t::LabelLang_t* entry);
  Set_t const& Entries() const { return set; }
  std::size_t size() const { return set.size(); }

 private:
  Set_t set;
};

using LabelList_t = std::vector<LabelSet_t::Position_t>;
using MapInfoList_t = std::vector<InfoRecordBase_t::MapInfo_t>;

class TRF_Reader_t {
 public:
  enum LabelTypeEnum_t : uint8_t { kPlainLabel = 0, kRoadMainLabel = 1 };

  static uint32_t GetRequiredBits(uint32_t v);
  static uint32_t GetRequiredBytes(uint32_t v);

  static void ReadHeader(TRF_wa_type* wa, trf_pckd_trf_hdr_type& hdr);
  static void GetMapIdList(TRF_wa_type* wa, std::vector<uint32_t>& ids);
  static void ReadCountryRec(TRF_wa_type* wa, uint16_t index, trf_cntry_tbl_rec_type& rec);
  static uint32_t GetInfoBytesForMapId(TRF_wa_type* wa, std::vector<uint32_t> const& ids);
  static void ReadLabelLangRecords(TRF_wa_type* wa, BitReader_t& bits, uint8_t& lang_code, LabelList_t& list,
                                   LabelSet_t& set, uint8_t label_type, bool align_after);
  static uint32_t ReadVariableLengthRecordNum(BitReader_t& bits, uint32_t count);
  static void ReadFileString(BitReader_t& bits, std::string& text);
  static void ReadMapInfoRecords(TRF_wa_type* wa, BitReader_t& bits, uint16_t& flags, uint8_t& size_ext,
                                 uint16_t& record_size, MapInfoList_t& infos);
};

}  // namespace trf

enum mdb_bscf_rslt_type : uint8_t;

namespace trf {

// The key of the search for the map whose range of the info table holds a file position.
struct MapSearchKey_t {
  uint32_t position = 0;
  TRF_wa_type* wa = nullptr;
};

// The comparison of that search over map indices (the engine's binary search).
mdb_bscf_rslt_type FindMapBscf(void* key, int32_t index);

}  // namespace trf
