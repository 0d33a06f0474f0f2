// The common part of the feature class tables (areas, lines, points): an ordered map from
// the key (type << 16) | subtype to a class number, looked up exactly, then by the type's
// subtype 0, then giving the table's default class.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>

namespace map {

class FeatureClassTable_t {
 public:
  // Types first to last, each with the subtypes of the mask (bit n for subtype n), in class cls.
  struct Row_t {
    uint32_t cls;
    uint16_t first;
    uint16_t last;
    uint32_t subtypes = 1;  // subtype 0
  };
  // One entry of the table as the rows expand into it.
  struct Entry_t {
    uint32_t cls;
    uint16_t type;
    uint8_t subtype;
  };

  std::size_t size() const { return mTable.size(); }

 protected:
  FeatureClassTable_t(std::initializer_list<Row_t> rows, uint32_t defaultClass);
  uint32_t LookupClass(uint16_t type, uint8_t subtype) const;

 private:
  std::map<uint32_t, uint32_t> mTable;
  uint32_t mDefault;
};

}  // namespace map
