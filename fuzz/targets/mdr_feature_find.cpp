// Bytes as a product's search index, walked by the feature spell-find: typed texts in every
// mode and end behaviour, without groups, with two groups, with one sub-class and with a
// map list and locality filters, each placed and then stepped forward and backward. Only
// status codes may come out, every walk ends, names end inside their buffers, the current
// feature lies in the feature table and the name range inside it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_MdrFeatureFind.h"
#include "MDB_MdrFile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"
#include "mdr_fuzz_index.h"

namespace mdr_feature_find_fuzz {

void Walk(MDB_mdr_work_area_type* wa, char const* text, uint32_t flags, std::vector<MDB_mdr_feat_grp_sws_type> groups,
          uint8_t locality) {
  char name[40];
  std::memset(name, 0x55, sizeof name);
  MDB_mdr_feat_sws_type s;
  s.name = name;
  s.name_size = 32;
  s.flags = flags;
  s.name_len = static_cast<uint8_t>(std::strlen(text));
  s.groups = groups.empty() ? nullptr : groups.data();
  s.group_count = static_cast<uint32_t>(groups.size());
  uint32_t const maps[] = {1, 2};
  if (locality != 0) {
    s.maps = maps, s.map_count = 2;
    s.locality = locality;
    s.k_first = 1, s.k_second = 1, s.l_number = 3;
    s.k_text = "MUNICH", s.l_text = "BAVARIA", s.m_text = "GERMANY";
  }
  unsigned st = MDB_mdr_splfnd_nrst_feat(wa, text, &s, 1);
  for (int i = 0; i < 24 && st == MDB_OK; ++i) {
    tlx::fuzz::Check(std::memchr(name, 0, 32) != nullptr, "name ends inside its buffer");
    tlx::fuzz::Check(name[32] == 0x55, "nothing written past the buffer");
    tlx::fuzz::Check(s.current >= 1 && s.current <= wa->feat.cnt, "current feature in the table");
    tlx::fuzz::Check(s.range_first >= 0 && s.range_first <= s.range_last &&
                         static_cast<uint32_t>(s.range_last) < wa->feat.cnt,
                     "name range inside the table");
    st = (i % 5 == 4) ? MDB_mdr_splfnd_prev_feat(wa, &s) : MDB_mdr_splfnd_next_feat(wa, &s);
  }
  tlx::fuzz::Check(st <= MDB_STOPPED || st == MDB_OK, "status code");
}

void FeatureFind(MDB_mdr_work_area_type* wa) {
  MDB_mdr_feat_grp_sws_type g3, g5, sub;
  g3.group = 3, g5.group = 5, sub.group = 3, sub.subtypes = 1u << 2;
  for (char const* text : {"", "B", "BAK", "CAFE", "ZZZ", "A\x01"}) {
    for (uint32_t flags : {0u, 1u, 2u, 3u, 0x8u, 0x10u | 0x4u, 0x20000002u, 0x1000003u}) {
      Walk(wa, text, flags, {}, 0);
      Walk(wa, text, flags, {g3, g5}, 0);
      Walk(wa, text, flags, {sub}, 0);
    }
    for (uint8_t locality = 1; locality <= 7; ++locality) Walk(wa, text, 0, {g3}, locality);
  }
}

}  // namespace mdr_feature_find_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  mdr_fuzz_index::OpenedIndex_t opened(data, size);
  MDB_mdr_work_area_type& wa = opened.wa;
  if (opened.status == MDB_OK) {
    opened.InitHuffman();
    try {
      mdr_feature_find_fuzz::FeatureFind(&wa);
    } catch (mpl::MapException_t const&) {
    }
  }
  MDB_mdr_close(&wa);
  return 0;
}
