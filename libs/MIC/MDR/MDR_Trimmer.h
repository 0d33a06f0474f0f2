// The search-index trimmer: copies a map family's search index ("TALVEX MDR") into a new
// index holding only the records of the kept maps, renumbering maps and records and
// repacking every table, in the first or the second layout of the index. One object serves
// one trim (TrimMdr) or one size estimate (EstimateSize), on the caller's thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_MdrJapanese.h"
#include "MDR_BitQueue.h"
#include "MDR_Exception.h"

struct MDB_mdr_ustreet_type;

namespace mdr {

// The 772-byte search-index header exactly as it lies in the file (little-endian, packed);
// fields are read and written at their byte positions.
struct pckd_mdr_hdr_type {
  static constexpr unsigned kSize = 772;
  uint8_t bytes[kSize] = {};

  uint8_t u8(unsigned pos) const { return bytes[pos]; }
  uint16_t u16(unsigned pos) const { return static_cast<uint16_t>(bytes[pos] | bytes[pos + 1] << 8); }
  uint32_t u32(unsigned pos) const {
    return static_cast<uint32_t>(bytes[pos]) | static_cast<uint32_t>(bytes[pos + 1]) << 8 |
           static_cast<uint32_t>(bytes[pos + 2]) << 16 | static_cast<uint32_t>(bytes[pos + 3]) << 24;
  }
  void set_u8(unsigned pos, uint8_t v) { bytes[pos] = v; }
  void set_u16(unsigned pos, uint16_t v) {
    bytes[pos] = static_cast<uint8_t>(v);
    bytes[pos + 1] = static_cast<uint8_t>(v >> 8);
  }
  void set_u32(unsigned pos, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i) bytes[pos + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // A table descriptor at pos: u32 offset, u32 size, u16 record size, u32 flags.
  uint32_t ofs(unsigned pos) const { return u32(pos); }
  uint32_t size(unsigned pos) const { return u32(pos + 4); }
  uint16_t rec_sz(unsigned pos) const { return u16(pos + 8); }
  uint32_t flags(unsigned pos) const { return u32(pos + 10); }
  void set_tbl(unsigned pos, uint32_t offset, uint32_t sz) {
    set_u32(pos, offset);
    set_u32(pos + 4, sz);
  }
};

// The header of the fast name-lookup file, 177 bytes as in the file.
struct pckd_fbn_hdr_type {
  static constexpr unsigned kSize = 177;
  uint8_t bytes[kSize] = {};
};

// The key of a feature-type list record: list kind, the record's first byte, its last byte
// (list kinds 2 and 3; 0 otherwise) and a word that is always 0; ordered by the three bytes.
struct flist_info_type {
  uint8_t mKind = 0;
  uint8_t mB1 = 0;
  uint8_t mB2 = 0;
  uint32_t mZero = 0;
  bool operator<(flist_info_type const& o) const {
    if (mKind != o.mKind) return mKind < o.mKind;
    if (mB1 != o.mB1) return mB1 < o.mB1;
    return mB2 < o.mB2;
  }
};

// One kept map's record-number information: source map index, file offset of its
// record-number block and the block's first 70 bytes (zero where it is shorter).
struct rnm_info_type {
  uint32_t mMapIdx = 0;
  uint32_t mOffset = 0;
  uint8_t mData[70] = {};
};

// One kept map's optional extension block: its file offset (0 none) and first 10 bytes.
struct rnm2_info_type {
  uint32_t mUnused = 0;
  uint32_t mOffset = 0;
  uint8_t mData[10] = {};
};

// An accelerator entry: the leading bytes of a record's sort key and the output record
// number it leads to.
struct pckd_acc_type {
  uint8_t mKey[16] = {};
  uint32_t mRnum = 0;
};

// An accelerator table as the packers collect it; written by pack_accel_tbls.
struct pckd_acc_tbl_t {
  uint16_t mFlags = 0;  // descriptor word; bit 0 set: fixed-size table
  uint16_t mWord2 = 0;
  uint8_t mKind = 0;
  std::vector<pckd_acc_type> mEntries;
};

// A feature-list entry: the 16-bit feature-type key and the output feature record number
// with the run marker.
struct feat_flist_type {
  uint16_t mKey = 0;
  uint32_t mValue = 0;
};

using TrimmerOptions_t = uint8_t;
constexpr TrimmerOptions_t TrimWithFbn = 1;

using ProgressCallback_t = bool (*)(uint8_t percent, void* data);

class Trimmer_t {
 public:
  // A version-2 state or country spelling (second layout).
  struct v2_sc_spell_type {
    uint32_t mSpellRec = 0;
    uint32_t mStateLbl = 0;
    uint32_t mCntryLbl = 0;
    uint32_t mLlocFirstOld = 0;
    uint32_t mLlocCntOld = 0;
    uint32_t mLeadFirstOld = 0;
    uint32_t mLeadCntOld = 0;
    uint32_t mLlocFirst = 0;
    uint32_t mLlocCnt = 0;
    uint32_t mLeadFirst = 0;
    uint32_t mLeadCnt = 0;
    uint8_t mAccKeyLen = 0;
    uint32_t mAccOffset = 0;
    uint32_t mAccCnt = 0;
    uint8_t mLlocBits = 0;
    uint8_t mAccIdxSz = 0;
    uint32_t mPfFirstOld = 0;
    uint32_t mPfCntOld = 0;
    uint32_t mPfFirst = 0;
    uint32_t mPfCnt = 0;
    uint8_t mSpellFlags = 0;
    uint32_t mMainSpellRec = 0;
    uint32_t mMainSpellIdx = 0;
    uint32_t mAddrFmtIdx = 0;
  };

  // A city record as the city table assembles it.
  struct pckd_add_city_type {
    uint32_t mMapIdx = 0;
    uint32_t mCityIdx = 0;
    uint32_t mLabel = 0;  // name offset in bits 0-21, bit 23 the first city of a group
    uint32_t mLlocIdx = 0;
  };
  // A location record as the location passes assemble it.
  struct pckd_add_llctn_type {
    uint32_t mMapIdx = 0;
    uint32_t mLabel = 0;
    uint8_t mByte = 0;
    uint32_t mBody = 0;
    uint32_t mGroup = 0;
  };
  // Orders location records by group number.
  struct pckd_add_llctn_compare {
    bool operator()(pckd_add_llctn_type const& a, pckd_add_llctn_type const& b) const { return a.mGroup < b.mGroup; }
  };
  // A state or country spelling record waiting for the next spelling.
  struct sc_alpha_spl_type {
    uint32_t mAlpha = 0;
    uint32_t mLloc = 0;
    uint32_t mCity = 0;
    uint32_t mCntryState = 0;  // countries only
    uint32_t mAccel = 0;
  };
  using pckd_state_alpha_spl_type = sc_alpha_spl_type;
  using pckd_cntry_alpha_spl_type = sc_alpha_spl_type;
  // Name order of the work maps (defined with the location passes).
  struct ltstr_lvls;

  using LabelPair_t = std::pair<uint32_t, uint32_t>;
  using JapanLevelFiles_t = std::vector<std::shared_ptr<std::fstream>>;
  using JapanForwardRefs_t = std::map<std::pair<uint32_t, uint32_t>, std::vector<BitQueue_t::BitAddr_t>>;

  explicit Trimmer_t(MDB_mdr_work_area_type& wa);
  ~Trimmer_t();
  Trimmer_t(Trimmer_t const&) = delete;
  Trimmer_t& operator=(Trimmer_t const&) = delete;

  void SetTrimOptions(TrimmerOptions_t options) { mTrimOptions = options; }
  uint32_t EstimateSize(std::vector<uint32_t> const& mapIds);
  void TrimMdr(std::wstring path, std::vector<uint32_t> const& mapIds, ProgressCallback_t callback,
               void* callbackData);

  uint8_t GetCompletionPercentage(uint32_t pos) const;
  void UpdateCallback(uint32_t pos);
  // The output map index of a kept map's source index; a map that is not kept is a
  // broken record (mdr::Exception_t).
  uint32_t new_map_index(uint32_t oldMapIdx) const;
  // Reports progress at pos when its percentage differs from last, which it then becomes.
  void report_progress(uint32_t pos, uint8_t& last);

  // Read-only views for callers and tests.
  bool AllMapsKept() const { return mAllMapsKept; }
  uint8_t NewMapIdxSz() const { return mNewMapIdxSz; }
  std::map<uint32_t, uint32_t> const& MapIdxMap() const { return mMapIdxMap; }

  // ---- File access and header ----
  int ReadFileBytes(int pos, void* buf, unsigned n);
  void WriteFileBytes(int pos, void const* data, unsigned n);
  int copy_tbl(int srcPos, int n, int dstPos);
  void UpdateFilePartialByte(unsigned bytePos, unsigned shift, unsigned char value, unsigned char bits);
  void UpdateFileBits(BitQueue_t::BitAddr_t at, void const* data, unsigned bits);
  void InitHeaders();
  void UpdateHeader();
  static void htol_mdr_hdr(pckd_mdr_hdr_type* hdr);
  static void ltoh_mdr_hdr(pckd_mdr_hdr_type* hdr);
  static void ltoh_fbn_hdr(pckd_fbn_hdr_type* hdr);

  // ---- Record numbers and accelerator tables ----
  uint32_t pack_map_id_tbl(std::vector<uint32_t> const& mapIds, uint32_t pos, bool estimateOnly);
  void set_rnum_sizes();
  void fetch_rnums(std::vector<uint32_t>& out, uint8_t kind, uint32_t map);
  bool find_old_rnum_idx(std::vector<uint32_t> const& list, uint32_t oldRnum, uint32_t& newRnum) const;
  static void form_var_sz_fld(uint32_t v, uint32_t& coded, uint16_t& bytes);
  static uint32_t get_acc_elem_cnt_needed(uint32_t n);
  static uint16_t get_acc_flags(uint32_t maxRnum, uint16_t keyWidth, uint16_t significant);
  uint32_t pack_accel_tbls(uint32_t pos);
  uint32_t pack_var_sz_accel_tbl(uint32_t pos, uint32_t index);
  uint32_t pack_feat_list_tbl(uint32_t pos, uint8_t listKind);
  static void set_flist_entry(uint8_t group, uint8_t type, flist_info_type& entry, uint8_t withSubtype);

  // ---- Size estimation ----
  void est_get_counts();
  uint32_t get_old_feat_city_cnt() const;
  uint32_t est_addr_frmt_tbl_sz();
  uint32_t est_city_tbl_sz();
  uint32_t est_pcode_tbl_sz();
  uint32_t est_lloc_tbl_sz();
  uint32_t est_lloc_ndx_sz();
  uint32_t est_feat_tbl_sz();
  // Bytes of the feature extension records the kept features may copy: one per feature.
  uint32_t est_feat_ext_tbl_sz();
  uint32_t est_feat_ndx_sz();
  uint32_t est_feat_grp_tbl_sz();
  uint32_t est_feat_hdr_tbl_sz();
  uint32_t est_city_lloc_tbl_sz();
  uint32_t est_state_lloc_tbl_sz();
  uint32_t est_cntry_lloc_tbl_sz();
  uint32_t est_feat_flist_tbl_sz();
  uint32_t est_feat_frecs_tbl_sz();
  uint32_t est_pcode_fndr_sz();
  uint32_t est_state_pcode_tbl_sz();
  uint32_t est_cntry_pcode_tbl_sz();
  uint32_t est_japan_addr_to_poi_tbl_sz();
  uint32_t est_japan_addr_fndr_sz(uint32_t n);
  uint32_t est_phone_num_fndr_sz(uint32_t n);

  // ---- Postal-code tables ----
  uint32_t pack_addr_pcode_tbl(uint32_t pos);
  uint32_t pack_pcode_fndr_blk_tbl(uint32_t pos);
  uint32_t pack_pcode_fndr_tbl(uint32_t pos);

  // ---- City and address tables ----
  uint32_t pack_addr_city_tbl(uint32_t pos);
  uint32_t write_addr_city_records(std::vector<pckd_add_city_type>& recs, int pos, uint32_t cityIdxBytes);
  uint32_t pack_addr_lloc_tbl(uint32_t pos, uint8_t kind);
  uint32_t pack_lloc_tbl_w_prior_pfx_sfx(uint32_t pos, uint8_t kind, std::vector<uint32_t>* kept, uint32_t first,
                                         uint32_t count, uint8_t oneByteField, uint8_t fromStreets);
  uint32_t GetBodyFlagsFieldSize(uint32_t& bytes, uint32_t& prefixBits, uint32_t& progressPos);
  uint32_t write_addr_lloc_records(std::vector<pckd_add_llctn_type>& batch, int pos, uint32_t bodyBytes);
  // Reads location record o of a pass (through its street when the table refers to streets)
  // and fills the map index, leading-byte count and marked label of its output record.
  void read_lloc_rec(uint8_t kind, uint32_t o, bool fromStreets, bool oneByte, uint32_t first, uint32_t& prevLbl,
                     uint8_t& prevByte, MDB_mdr_ustreet_type& s, pckd_add_llctn_type& r);
  // Appends a location pass's accelerator table and marks its place in the table's flags.
  void finish_lloc_accel(pckd_acc_tbl_t& table, uint32_t lastBlockCount, uint32_t n, uint8_t kind);
  uint32_t pack_addr_lloc_ndx(uint32_t pos);
  uint32_t pack_token_tbls(uint32_t pos, unsigned desc, mdb_mdr_tbl_type const& first);
  uint32_t pack_prefix_token_tbls(uint32_t pos);
  uint32_t pack_suffix_token_tbls(uint32_t pos);
  uint32_t pack_word_delim_str(uint32_t pos);
  uint32_t pack_addr_frmt_tbl(uint32_t pos);
  uint32_t pack_japan_addr_to_poi_tbl(uint32_t pos);
  static unsigned get_lloc_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t rnum, uint8_t kind);

  // ---- State and country tables ----
  int fill_state_rnum_list(bool version2);
  int fill_cntry_rnum_list(bool version2);
  void pack_state_alpha_tbls(uint32_t pos, uint32_t& alphaSize, uint32_t& spellSize);
  void pack_cntry_alpha_tbls(uint32_t pos, uint32_t& alphaSize, uint32_t& spellSize);
  uint32_t pack_state_alpha_tbl(uint32_t pos);
  uint32_t pack_cntry_alpha_tbl(uint32_t pos);
  uint32_t write_state_alpha_spl_records(std::vector<pckd_state_alpha_spl_type> const& pending, int pos, uint8_t wA,
                                         uint8_t wL, uint8_t wG);
  uint32_t write_cntry_alpha_spl_records(std::vector<pckd_cntry_alpha_spl_type> const& pending, int pos, uint8_t wA,
                                         uint8_t wL, uint8_t wG);
  uint32_t pack_state_city_tbl(uint32_t pos);
  uint32_t pack_cntry_city_tbl(uint32_t pos);
  uint32_t pack_cntry_state_tbl(uint32_t pos);
  uint32_t pack_state_pcode_fndr_tbl(uint32_t pos);
  uint32_t pack_cntry_pcode_fndr_tbl(uint32_t pos);

  // The state and country forms share one code, chosen by the flag.
  int fill_sc_rnum_list(bool country, bool version2);
  uint32_t pack_sc_alpha_tbl(bool country, uint32_t pos);
  void pack_sc_alpha_tbls(bool country, uint32_t pos, uint32_t& alphaSize, uint32_t& spellSize);
  uint32_t write_sc_alpha_spl_records(bool country, std::vector<sc_alpha_spl_type> const& pending, int pos, uint8_t wA,
                                      uint8_t wL, uint8_t wG);
  uint32_t pack_cross_tbl(std::vector<uint32_t> const& entries, uint32_t pos, unsigned desc, uint8_t width,
                          unsigned flagsAt, uint32_t flagBit);
  uint32_t pack_sc_pcode_fndr_tbl(bool country, uint32_t pos);

  // ---- Feature and phone tables ----
  uint32_t pack_feat_tbl(uint32_t pos);
  uint32_t pack_feat_ndx(uint32_t pos);
  void pack_feat_grp_and_hdr_tbls(uint32_t pos, uint32_t& grpSize, uint32_t& hdrSize);
  void pack_feat_flist_tbls(uint32_t pos, uint32_t& ndxSize, uint32_t& valuesSize);
  uint32_t pack_phone_num_tbls(uint32_t pos, bool second);
  uint32_t pack_phone_acode_tbl(uint32_t pos);
  uint32_t get_feat_city_rnum(uint32_t oldCityRnum) const;
  // Bytes of a feature record as written: every field of the source layout but the name offset.
  uint32_t feat_out_rec_sz() const;

  // ---- Japanese address tables (MDR_TrimmerJapanese.cpp) ----
  uint32_t pack_japan_addr_tbls(uint32_t pos);
  uint32_t pack_japan_addr_lvl(uint32_t pos, uint32_t level, MDB_mdr_packed_japan_addr_dir_type& entry,
                               JapanLevelFiles_t& files);
  uint32_t get_japan_addr_rnum(JapanLevelFiles_t& files, uint32_t level, uint32_t oldRnum);
  void set_japan_addr_rnum(JapanLevelFiles_t& files, uint32_t level, uint32_t oldRnum, uint32_t newRnum);
  void update_ha_first_rnums(JapanLevelFiles_t& files, JapanForwardRefs_t& refs, uint32_t fieldWidth);

  // ---- Second layout and the fast name-lookup file (MDR_TrimmerV2.cpp) ----
  uint32_t est_v2_size(uint32_t n);  // the size estimate of a second-layout index
  void do_v2_packing(unsigned int* pos);
  void set_v2_cntry_ranges();
  void set_v2_state_ranges();
  static void bit_pack_buffer(unsigned char* buf, unsigned int* byteIdx, unsigned char* bitPos, unsigned int nBits,
                              unsigned int value);
  static unsigned char get_bit_size(unsigned int n);
  unsigned int pack_v2_city_and_city_lloc_tbls(unsigned int pos, unsigned int& cityBytes);
  unsigned int get_sc_spl_match_for_city(unsigned int stateLbl, unsigned int cntryLbl);
  void pack_v2_feature_tbls(unsigned int& pos);
  void pack_fbn_file();
  unsigned int create_blocked_sc_accel_tbl();
  void pack_v2_cntry_alpha_and_spell_tbls(unsigned int pos, unsigned int& alphaBytes, unsigned int& spellBytes);
  void pack_v2_state_alpha_and_spell_tbls(unsigned int pos, unsigned int& alphaBytes, unsigned int& spellBytes);
  unsigned int pack_cntry_zone_tbl(unsigned int pos);

  // ---- Data (declaration order as the trimmer's model gives it) ----
  fil::FileIntf_t* mMdrFile = nullptr;
  MDB_mdr_work_area_type mWa;
  ProgressCallback_t mCallback = nullptr;
  void* mCallbackData = nullptr;
  uint32_t mEstimatedSize = 0;
  std::vector<uint32_t> mMapIds;
  bool mAllMapsKept = false;
  pckd_mdr_hdr_type mOldHdr;
  pckd_mdr_hdr_type mNewHdr;
  uint8_t mNewMapIdxSz = 0;
  uint8_t mOldMapIdxSz = 0;
  std::fstream mOut;
  std::wstring mOutPath;
  std::fstream mFbnOut;
  bool mWritingFbn = false;
  pckd_fbn_hdr_type mFbnHdr;
  std::set<flist_info_type> mFbnFlistSet;
  bool mSrtFlag = false;
  TrimmerOptions_t mTrimOptions = 0;
  std::map<uint32_t, uint32_t> mMapIdxMap;
  std::map<uint32_t, uint32_t> mCityRnumMap;
  std::map<uint32_t, uint32_t> mPcodeRnumMap;
  std::vector<rnm_info_type> mRnmInfo;
  std::vector<rnm2_info_type> mRnm2Info;
  std::set<flist_info_type> mFlistSet;
  uint32_t mOldRnumSz[8] = {};
  uint32_t mKeptCnt[8] = {};
  double mKeptMapRatio = 0.0;
  uint8_t mLblOffSz = 3;
  bool mRnumSzSet = false;
  bool mNoStates = false;
  bool mNoCountries = false;
  bool mLlocOpt = true;
  bool mIsV2 = false;
  bool mFeatFlag1000 = false;
  std::unique_ptr<std::vector<uint32_t>> mStreetRnums;
  std::unique_ptr<std::vector<uint32_t>> mLlocBlockStarts;
  std::unique_ptr<std::vector<uint32_t>> mLlocBlockStarts2;
  std::unique_ptr<std::vector<uint32_t>> mLlocAccCounts;
  std::unique_ptr<std::vector<uint32_t>> mFeatRnums;
  std::unique_ptr<std::vector<uint32_t>> mCityLlocRnums;
  std::unique_ptr<std::vector<uint32_t>> mStateLlocRnums;
  std::unique_ptr<std::vector<uint32_t>> mCntryLlocRnums;
  std::unique_ptr<std::vector<uint32_t>> mStateAlphaRnums;
  std::unique_ptr<std::vector<uint32_t>> mStateSpellRnums;
  std::unique_ptr<std::vector<uint32_t>> mCntryAlphaRnums;
  std::unique_ptr<std::vector<uint32_t>> mCntrySpellRnums;
  std::unique_ptr<std::vector<uint32_t>> mCntryCityOrder;
  std::unique_ptr<std::vector<LabelPair_t>> mStateCityOrder;
  std::unique_ptr<std::multimap<uint32_t, uint32_t>> mCntryCityMap;
  std::unique_ptr<std::multimap<LabelPair_t, uint32_t>> mStateCityMap;
  std::unique_ptr<std::multimap<uint32_t, uint32_t>> mCntryStateMap;
  std::unique_ptr<std::vector<uint32_t>> mPcodeFndrRnums;
  std::unique_ptr<std::vector<uint32_t>> mStatePcodeFndrList;
  std::unique_ptr<std::vector<uint32_t>> mCntryPcodeFndrList;
  std::vector<v2_sc_spell_type> mV2ScSpell;
  std::vector<pckd_acc_tbl_t> mAccTbls;
  std::vector<pckd_acc_tbl_t> mFbnAccTbls;
  std::vector<feat_flist_type> mFeatFlist;
  uint32_t mCityLlocCntSz = 0;
  uint32_t mStateLlocCntSz = 0;
  uint32_t mCntryLlocCntSz = 0;
  // Entry widths of the state-city, country-city and country-state tables.
  uint8_t mStateCityRefSz = 1;
  uint8_t mCntryCityRefSz = 1;
  uint8_t mCntryStateRefSz = 1;
  std::vector<std::wstring> mTempFiles;
  // Byte length of all blocks of the blocked state and country spelling accelerator table.
  uint32_t mV2AccBytes = 0;
  // All bits except the output run marker of a feature-list value.
  static uint32_t mFeatRnumChangedMask;

  // Moves the put position of the output (the FBN file while it is written) to pos; a
  // failed positioning throws mdr::Exception_t.
  void SeekOut(uint32_t pos);

 private:
  void release_scratch_lists();
  // The put position of mOut and of mFbnOut as the last write left it, -1 when unknown: a
  // write at the position the stream already has needs no seek (a seek flushes the stream).
  int64_t mOutPutPos = -1;
  int64_t mFbnPutPos = -1;
};

// Bytes needed for n written base 256: 0 for 0, 1 up to 255, ..., 4 above 16777215.
uint8_t BytesNeeded(uint32_t n);
// Binary digits of n, and 1 for 0.
uint32_t BitsFor(uint32_t n);

}  // namespace mdr
