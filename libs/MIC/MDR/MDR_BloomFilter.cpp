/*
 * Builds a table of 4-bit entries, two to a byte, from the words of names. A name is cut at
 * delimiters and the word hashes are combined by XOR into a running value, which addresses the
 * entry to mark. Both marking functions find their place through get_byte_shift_numbers; outside
 * the table one does nothing and the other throws. Marking only adds bits to a table that starts
 * at zero, and to_file writes it as it stands, so names must be processed first.
 */
#include "MDR_BloomFilter.h"

#include <cstring>
#include <ostream>
#include <utility>

#include "MDR_Exception.h"

namespace mdr {

namespace mdr_bloom_filter {

// Upper-case country names, English or the country's own (U+FFFD where the source had a
// letter outside ASCII), to their three-letter code.
std::pair<char const*, char const*> const kCountries[] = {
    {"ARUBA", "ABW"},
    {"ALBANIA", "ALB"},
    {"SHQIP\xEF\xBF\xBDRIA", "ALB"},
    {"ANDORRA", "AND"},
    {"AUSTRALIA", "AUS"},
    {"AUSTRIA", "AUT"},
    {"\xEF\xBF\xBDSTERREICH", "AUT"},
    {"BELGI\xEF\xBF\xBD", "BEL"},
    {"BELGIUM", "BEL"},
    {"BALGARIYA", "BGR"},
    {"BULGARIA", "BGR"},
    {"BOSNA I HERCEGOVINA", "BIH"},
    {"BOSNIA AND HERZEGOVINA", "BIH"},
    {"BELARUS", "BLR"},
    {"BELARUS'", "BLR"},
    {"CANADA", "CAN"},
    {"SCHWEIZ", "CHE"},
    {"SWITZERLAND", "CHE"},
    {"CESKA REPUBLIKA", "CZE"},
    {"CZECH REPUBLIC", "CZE"},
    {"DEUTSCHLAND", "DEU"},
    {"GERMANY", "DEU"},
    {"DANMARK", "DNK"},
    {"DENMARK", "DNK"},
    {"ESPA\xEF\xBF\xBD" "A", "ESP"},
    {"SPAIN", "ESP"},
    {"EESTI", "EST"},
    {"ESTONIA", "EST"},
    {"FINLAND", "FIN"},
    {"SUOMI", "FIN"},
    {"FRANCE", "FRA"},
    {"CHANNEL ISLANDS", "GBR"},
    {"ENGLAND", "GBR"},
    {"NORTHERN IRELAND", "GBR"},
    {"SCOTLAND", "GBR"},
    {"UNITED KINGDOM", "GBR"},
    {"WALES", "GBR"},
    {"GIBRALTAR", "GIB"},
    {"ELLADA", "GRC"},
    {"GREECE", "GRC"},
    {"CROATIA", "HRV"},
    {"HRVATSKA", "HRV"},
    {"HUNGARY", "HUN"},
    {"MAGYARORSZ\xEF\xBF\xBDG", "HUN"},
    {"ISLE OF MAN", "IMN"},
    {"IRELAND", "IRL"},
    {"ICELAND", "ISL"},
    {"ITALIA", "ITA"},
    {"ITALY", "ITA"},
    {"LIECHTENSTEIN", "LIE"},
    {"LIETUVA", "LTU"},
    {"LITHUANIA", "LTU"},
    {"LUXEMBOURG", "LUX"},
    {"LUXEMBURG", "LUX"},
    {"LATVIJA", "LVA"},
    {"LATVIA", "LVA"},
    {"MOROCCO", "MAR"},
    {"MONACO", "MCO"},
    {"MOLDOVA", "MDA"},
    {"MEXICO", "MEX"},
    {"MACEDONIA", "MKD"},
    {"MAKEDONIJA", "MKD"},
    {"NORGE", "NOR"},
    {"NORWAY", "NOR"},
    {"NEDERLAND", "NLD"},
    {"NETHERLANDS", "NLD"},
    {"NEW ZEALAND", "NZL"},
    {"POLAND", "POL"},
    {"POLSKA", "POL"},
    {"PUERTO RICO", "PRI"},
    {"PORTUGAL", "PRT"},
    {"ROMANIA", "ROU"},
    {"RUSSIAN FEDERATION", "RUS"},
    {"SAUDI ARABIA", "SAU"},
    {"SERBIA AND MONTENEGRO", "SCG"},
    {"SRBIJA I CRNA GORA", "SCG"},
    {"SAN MARINO", "SMR"},
    {"SLOVAK REPUBLIC", "SVK"},
    {"SLOVAKIA", "SVK"},
    {"SLOVENSKA REPUBLIKA", "SVK"},
    {"SLOVENIA", "SVN"},
    {"SLOVENIJA", "SVN"},
    {"SVERIGE", "SWE"},
    {"SWEDEN", "SWE"},
    {"THAILAND", "THA"},
    {"TURKEY", "TUR"},
    {"UKRAINE", "UKR"},
    {"UKRAYINA", "UKR"},
    {"UNITED STATES", "USA"},
    {"STATO DELLA CITT\xEF\xBF\xBD DEL VATICANO", "VAT"},
    {"VATICAN CITY", "VAT"},
};
static_assert(sizeof(kCountries) / sizeof(kCountries[0]) == 91, "the country map has 91 entries");

}  // namespace mdr_bloom_filter

char const bloom_filter_t::m_delim_str[] = ", -'/.&\\\"";
char const bloom_filter_t::m_punc_str[] = "-'";

bloom_filter_t::bloom_filter_t(unsigned long bits) {
  if (bits > 32) throw Exception_t(__FILE__, __LINE__, "Bloom filter bit size is too large");
  if (bits == 0) bits = 23;
  // Shifting a 32-bit value by 32 is undefined, so the full mask is written out. With 23 bits the
  // mask is 0x7FFFFF and size is 4194304 bytes, one for two entries.
  mask = bits == 32 ? 0xFFFFFFFFu : (uint32_t{1} << bits) - 1u;
  size = uint32_t{1} << (bits - 1);
  m_table = std::make_unique<uint8_t[]>(size);  // value-initialised: all zero
  for (auto const& [name, code] : mdr_bloom_filter::kCountries) m_countries.emplace(name, code);
}

bloom_filter_t::~bloom_filter_t() = default;

uint32_t bloom_filter_t::hash(std::string const& text) const {
  uint32_t h = 5381;
  // Reading bytes as unsigned keeps letters above 0x7F from depending on the sign of char; the
  // product wraps modulo 2^32.
  for (unsigned char const c : text) h = h * 33u + c;
  return h & mask;
}

bool bloom_filter_t::get_byte_shift_numbers(uint32_t h, uint32_t& byte, uint32_t& shift) const {
  byte = h / 2;
  if (byte >= size) return false;
  // Even values use the high half of the byte, odd ones the low half: 6 gives byte 3 with shift 4,
  // 7 gives byte 3 with shift 0.
  shift = (h & 1u) == 0 ? 4u : 0u;
  return true;
}

void bloom_filter_t::set_hash_bits(uint32_t h, uint8_t level) {
  uint32_t byte = 0, shift = 0;
  if (!get_byte_shift_numbers(h, byte, shift)) return;
  uint8_t& entry = m_table[byte];
  // The level is in the low two bits of the entry; the country-match bit above them must stay out
  // of the comparison.
  if (level > ((entry >> shift) & 3u)) entry = static_cast<uint8_t>(entry | (level << shift));
}

void bloom_filter_t::set_country_match_bit(uint32_t h) {
  uint32_t byte = 0, shift = 0;
  if (!get_byte_shift_numbers(h, byte, shift)) {
    char text[64];
    std::snprintf(text, sizeof text, "Failed to set hash bit for: 08x%X", h);
    throw Exception_t(__FILE__, __LINE__, text);
  }
  m_table[byte] = static_cast<uint8_t>(m_table[byte] | (4u << shift));
}

uint32_t bloom_filter_t::process_string_ex(std::string const& name, std::string const& country) {
  uint32_t acc = 0, slots = 1;
  std::string::size_type start = 0;
  for (;;) {
    auto const d = name.find_first_of(m_delim_str, start);
    if (d == std::string::npos) break;
    // Two delimiters in a row enclose no word: nothing is marked, yet the slot counts, so "A, B"
    // returns 3.
    if (d > start) {
      acc ^= hash(name.substr(start, d - start));
      set_hash_bits(acc, 1);
    }
    start = d + 1;
    ++slots;
  }
  if (start < name.size()) acc ^= hash(name.substr(start));
  // For "NEW YORK" the hash of NEW was marked at level 1, and hash(NEW) ^ hash(YORK) is marked
  // here at level 3. An empty name marks entry 0.
  set_hash_bits(acc, 3);
  if (!country.empty()) set_country_match_bit(acc ^ hash(country));
  return slots;
}

uint32_t bloom_filter_t::process_string(std::string const& name, std::string const& country) {
  std::string joined;
  joined.reserve(name.size());
  // strchr also finds the terminating zero, so a zero byte in the name needs its own test to be
  // kept.
  for (char const c : name)
    if (std::strchr(m_punc_str, c) == nullptr || c == '\0') joined.push_back(c);
  // O'NEIL is marked first as the one word ONEIL, then as O and NEIL; the second pass gives the
  // returned count, 2.
  process_string_ex(joined, country);
  return process_string_ex(name, country);
}

uint32_t bloom_filter_t::to_file(std::ostream& out) const {
  out.write(reinterpret_cast<char const*>(m_table.get()), static_cast<std::streamsize>(size));
  return size;
}

uint32_t bloom_filter_t::to_file(FILE* out) const {
  // The table is written as one item, so a result of 1 means that it was taken whole.
  if (out == nullptr || std::fwrite(m_table.get(), size, 1, out) != 1)
    throw Exception_t(__FILE__, __LINE__, "Cannot write Bloom filter to file");
  return size;
}

bool bloom_filter_t::check_country_abbrev(char const* name, char const* code) const {
  if (name == nullptr || code == nullptr) return false;
  auto const it = m_countries.find(name);
  return it != m_countries.end() && it->second == code;
}

}  // namespace mdr
