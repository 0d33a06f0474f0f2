// The street spell-find with the bodies of every k-th street, and with every body, kept in
// the work area against the same searches over the file alone: generated products of several sizes and layouts,
// with and without a sort file, typed texts that match many, few or no names, every mode,
// the last-of-name and wrap flags, the delimiter-tolerant search, a map filter and a country
// without lists, each walked forward and back, and two searches stepped in turn; every answer
// must be the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MDB_MdrLabels.h"
#include "MDB_MdrStreetSpellFind.h"
#include "TLX_SortFile.h"
#include "TLX_StreetIndex.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_street_kept_bodies_test {

namespace mdr = tlx::mapbuild::mdr;
namespace srt = tlx::mapbuild::srt;

struct Index_t {
  unt_test::MdrFolder_t folder;
  std::vector<std::string> names;  // in table order
};

// With long names, a third of the generated names (chosen by the name, so that a name's
// entries in several maps stay alike) written twice over: bodies of 30 to 45 bytes, which
// the kept bodies hold apart from their slots.
void Open(Index_t* x, uint32_t count, mdr::StreetLayout_t const& layout, bool sorted, bool longNames = false) {
  mdr::StreetTables_t tables;
  mdr::Product_t p = mdr::GeneratedStreetProduct(count, 3, 5, layout, &tables);
  if (longNames) {
    std::vector<mdr::StreetEntry_t> entries = tables.streets;
    for (mdr::StreetEntry_t& e : entries) {
      if (e.name.size() % 3 == 0) e.name += " " + e.name;
    }
    p = mdr::Product_t();
    p.mapIds = {1001, 1002, 1003};
    tables = mdr::AddStreets(p, std::move(entries), layout);
  }
  std::vector<uint8_t> bytes = mdr::BuildStreets(p, tables, layout);
  std::vector<uint8_t> sort;
  if (sorted) {
    // The header's sort ids (bytes 23 and 25) name the sort file's table.
    bytes[23] = 4, bytes[24] = 0, bytes[25] = 1, bytes[26] = 0;
    srt::File_t file;
    file.primary = {srt::LatinTable(4, 1)};
    sort = srt::Build(file);
  }
  ASSERT_EQ(0u, x->folder.Open(bytes, sort, sorted));
  for (mdr::StreetEntry_t const& e : tables.streets) x->names.push_back(e.name);
}

// Texts typed into the search: prefixes of one to six letters of names spread over the
// table (lower case too when a sort file folds case), each also with a last letter that no
// name has there, and texts before, after and between every name.
std::vector<std::string> Texts(std::vector<std::string> const& names, bool folded) {
  std::vector<std::string> out = {"", "A", "AAA", "ZZZZ", "~", "BA ", "KA-"};
  for (std::size_t i = 0; i < 40; ++i) {
    std::string const& name = names[(names.size() - 1) * i / 39];
    std::string const prefix = name.substr(0, 1 + i % 6);
    out.push_back(prefix);
    out.push_back(prefix.substr(0, prefix.size() - 1) + (i % 2 ? "Q" : "Y"));
    if (folded && i % 3 == 0) {
      std::string lower = prefix;
      for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      out.push_back(lower);
    }
  }
  return out;
}

struct Walk_t {
  uint32_t flags, options;
  bool back, filtered, country;
};

// Nearest, then 25 steps: the status of each call and, after a found name, the search
// state that the caller reads.
std::vector<std::string> Trace(MDB_mdr_work_area_type* wa, std::vector<std::string> const& texts) {
  static uint32_t const kMap2[] = {2};
  Walk_t const walks[] = {{0, 0, false, false, false}, {1, 0, false, false, false}, {2, 0, true, false, false},
                          {3, 0, false, false, false}, {3, 0, true, false, false},
                          {MDB_MDR_STREET_LAST, 0, false, false, false},
                          {MDB_MDR_STREET_WRAP, 0, false, false, false},
                          {3 | MDB_MDR_STREET_WRAP, MDB_MDR_STREET_OPT_DELIMS, false, false, false},
                          {0, MDB_MDR_STREET_OPT_NO_PREFIX, false, true, false}, {3, 0, false, false, true}};
  std::vector<std::string> out;
  for (std::string const& text : texts) {
    for (Walk_t const& w : walks) {
      char name[151] = {};
      MDB_mdr_street_sws_type sws;
      sws.name = name, sws.name_size = sizeof(name), sws.flags = w.flags;
      sws.name_len = static_cast<uint8_t>(text.size());
      sws.delimiters = " -";
      if (w.filtered) sws.maps = kMap2, sws.map_count = 1;
      // A country of a product without locality lists searches the whole street table.
      if (w.country) sws.restriction = 3, sws.restriction_kind = MDB_MDR_RESTRICT_COUNTRY;
      unsigned s = MDB_mdr_splfnd_nrst_street(wa, text.c_str(), &sws, w.options);
      std::string line = text + " " + std::to_string(w.flags) + ":";
      for (int step = 0; step < 26; ++step) {
        line.append(" ").append(std::to_string(s));
        if (s != 0) break;
        line.append(" ").append(name).append(" ").append(std::to_string(sws.current));
        line.append("x").append(std::to_string(sws.match_count)).append(" m").append(std::to_string(sws.map));
        line.append(" l").append(std::to_string(sws.label)).append(" n").append(std::to_string(sws.nearest));
        line.append(" [").append(std::to_string(sws.range_first)).append(",");
        line.append(std::to_string(sws.range_last)).append("]");
        s = w.back ? MDB_mdr_splfnd_prev_street(wa, &sws) : MDB_mdr_splfnd_nxt_street(wa, &sws);
      }
      out.push_back(line);
    }
  }
  // Two searches of the names that begin with a text, stepped in turn on one work area: each
  // step starts from its own state's entry, not from what the other read last.
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    char names[2][151] = {};
    MDB_mdr_street_sws_type sws[2];
    unsigned s[2] = {};
    std::string line;
    for (int k = 0; k < 2; ++k) {
      sws[k].name = names[k], sws[k].name_size = sizeof(names[k]), sws[k].flags = 3;
      sws[k].name_len = static_cast<uint8_t>(texts[i + k].size());
      s[k] = MDB_mdr_splfnd_nrst_street(wa, texts[i + k].c_str(), &sws[k], 0);
    }
    for (int step = 0; step < 12 && (s[0] == 0 || s[1] == 0); ++step) {
      for (int k = 0; k < 2; ++k) {
        if (s[k] != 0) continue;
        line.append(" ").append(names[k]).append(" ").append(std::to_string(sws[k].current));
        s[k] = MDB_mdr_splfnd_nxt_street(wa, &sws[k]);
        if (s[k] != 0) line += " end" + std::to_string(s[k]);
      }
    }
    out.push_back(texts[i] + " and " + texts[i + 1] + ":" + line);
  }
  return out;
}

TEST(MdbMdrStreetKeptBodies, AnswersAsTheFileAlone) {
  mdr::StreetLayout_t marks;
  mdr::StreetLayout_t plain;
  plain.runMarks = false;
  mdr::StreetLayout_t index;
  index.localityIndexKey = 2;
  mdr::StreetLayout_t accel;
  accel.accelPrefix = 2;
  struct Case_t {
    uint32_t count;
    mdr::StreetLayout_t layout;
    bool sorted;
    bool longNames = false;
  };
  // 15 and 17 streets: a table of one kept body and one more than the step.
  Case_t const cases[] = {{15, marks, false},      {17, plain, false},       {600, marks, true},
                          {2500, index, false},    {2500, accel, false},     {6000, plain, true},
                          {12000, index, true},    {3000, marks, false, true}, {5000, index, true, true}};
  for (Case_t const& c : cases) {
    Index_t x;
    Open(&x, c.count, c.layout, c.sorted, c.longNames);
    MDB_mdr_work_area_type* wa = &x.folder.Area();
    std::vector<std::string> const texts = Texts(x.names, c.sorted);
    wa->street_keys_off = 1;
    std::vector<std::string> const plainTrace = Trace(wa, texts);
    ASSERT_EQ(nullptr, wa->street_keys);
    // Every k-th body kept (the entries between read from the file), then every body.
    wa->street_keys_off = 2;
    std::vector<std::string> const sampled = Trace(wa, texts);
    ASSERT_NE(nullptr, wa->street_keys) << c.count;
    wa->street_keys_off = 0;
    std::vector<std::string> const kept = Trace(wa, texts);
    ASSERT_NE(nullptr, wa->street_keys) << c.count;
    ASSERT_EQ(plainTrace.size(), kept.size());
    ASSERT_EQ(plainTrace.size(), sampled.size());
    int differences = 0;
    for (std::size_t i = 0; i < kept.size() && differences < 5; ++i) {
      EXPECT_EQ(plainTrace[i], sampled[i]) << c.count << " streets, sorted " << c.sorted << ", every k-th body";
      EXPECT_EQ(plainTrace[i], kept[i]) << c.count << " streets, sorted " << c.sorted << ", every body";
      differences += plainTrace[i] != kept[i] || plainTrace[i] != sampled[i] ? 1 : 0;
    }
    // With every body kept the street records and the labels are read from memory: each
    // record and its names (as text, and wide through the printable names' own path) read as
    // the file has them.
    std::vector<std::string> pinnedReads;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0) {
        ASSERT_NE(0u, wa->read_buf.pin_count[0]) << c.count;
        ASSERT_NE(0u, wa->read_buf.pin_count[1]) << c.count;
      } else {
        mdb_mdr_street_keys_free(wa);
        ASSERT_EQ(0u, wa->read_buf.pin_count[0] + wa->read_buf.pin_count[1]);
      }
      for (uint32_t n = 1; n <= wa->street.cnt; ++n) {
        MDB_mdr_ustreet_type e;
        std::string line = std::to_string(MDB_mdr_get_street(wa, &e, n));
        for (auto const field : {uint64_t{e.map}, uint64_t{e.map_lbl}, uint64_t{e.lbl}, uint64_t{e.byte},
                                 uint64_t{e.flag}, uint64_t{e.low}, uint64_t{e.high}}) {
          line.append(" ").append(std::to_string(field));
        }
        for (uint32_t options : {0x800006u, 0x800004u, 0u}) {
          for (uint32_t size : {151u, 7u}) {
            char text[151];
            std::memset(text, 0x5A, sizeof text);
            unsigned const s = MDB_mdr_get_lbl(wa, &e, options == 0x800006u ? 8 : 2, text, size, options);
            line.append(" ").append(std::to_string(s)).append(":").append(std::string(text, size));
          }
        }
        if (pass == 0) {
          pinnedReads.push_back(line);
        } else if (line != pinnedReads[n - 1] && differences++ < 5) {
          EXPECT_EQ(line, pinnedReads[n - 1]) << c.count << " streets, entry " << n;
        }
      }
    }
    wa->street_keys_off = 0;
    // The walks find names (not only failures), and most texts match.
    int found = 0;
    for (std::string const& line : kept) found += line.find(": 0 ") != std::string::npos ? 1 : 0;
    EXPECT_GT(found, static_cast<int>(kept.size()) / 2) << c.count;
    // Closing the index frees them.
    MDB_mdr_close(wa);
    EXPECT_EQ(nullptr, wa->street_keys);
  }
}

}  // namespace unt_mdr_street_kept_bodies_test
