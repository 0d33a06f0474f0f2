// mdr::bloom_filter_t: the name filter of a second-layout search index. For every name it
// marks, in a table of 4-bit entries addressed by the djb2 hash of a text cut to a bit size,
// each leading run of whole words (level 1), the whole name (level 3) and the whole name
// combined with its country text (the country-match bit). A device reads the table to rule a
// name out at once: an entry at level 0 means the name is in no kept record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

namespace mdr {

class bloom_filter_t {
 public:
  // The word delimiters (also written, terminated, into the index) and the characters taken
  // out of a name before its second pass.
  static char const m_delim_str[];
  static char const m_punc_str[];

  // A table of 2^bits 4-bit entries; 0 is taken as 23. Above 32: mdr::Exception_t.
  explicit bloom_filter_t(unsigned long bits);
  virtual ~bloom_filter_t();
  bloom_filter_t(bloom_filter_t const&) = delete;
  bloom_filter_t& operator=(bloom_filter_t const&) = delete;

  static uint32_t get_default_city_mask_sz() { return 23; }
  static uint32_t get_default_state_mask_sz() { return 17; }
  static uint32_t get_default_cntry_mask_sz() { return 17; }

  // Marks a name twice: without hyphens and apostrophes, then as written; the word slots of
  // the name as written.
  uint32_t process_string(std::string const& name, std::string const& country);
  // One pass over one spelling: the leading runs ending at a delimiter at level 1, the whole
  // name at level 3, the country match; the word slots.
  uint32_t process_string_ex(std::string const& name, std::string const& country);
  // The djb2 hash of text cut to the mask.
  uint32_t hash(std::string const& text) const;
  // Raises the entry of h to level (never lowers it); nothing outside the table.
  void set_hash_bits(uint32_t h, uint8_t level);
  // Sets the country-match bit of h; outside the table: mdr::Exception_t.
  void set_country_match_bit(uint32_t h);
  // The table bytes; returns the size (the stream's state is the caller's to test).
  uint32_t to_file(std::ostream& out) const;
  // The table as one block; a null handle or a short write: mdr::Exception_t.
  uint32_t to_file(FILE* out) const;
  // byte = h / 2; inside the table also shift (4 even, 0 odd) and true.
  bool get_byte_shift_numbers(uint32_t h, uint32_t& byte, uint32_t& shift) const;
  // True when the country map holds name with exactly that code.
  bool check_country_abbrev(char const* name, char const* code) const;

  // The table as it stands (read-only view for the packer and the tests).
  uint8_t const* table() const { return m_table.get(); }

 private:
  std::map<std::string, std::string> m_countries;
  std::unique_ptr<uint8_t[]> m_table;

 public:
  uint32_t mask = 0;
  uint32_t size = 0;
};

}  // namespace mdr
