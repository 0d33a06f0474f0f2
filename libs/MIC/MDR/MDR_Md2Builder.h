// md2::builder_t: the companion city index (".MD2") written beside a trimmed search index.
// For the cities, states and countries of the index it records where each one's streets
// begin in the index's street-location tables (one body bit per street-location record, set
// where the street name changes), three-letter accelerators of street and city names into
// them, the index's map ids and a text block of feature names with an index into it. Every
// read of the index goes through the map engine's search-index readers on the work area of
// the opened (trimmed) index; the builder never closes or frees what that work area holds.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct MDB_mdr_work_area_type;

// The records of the file (little-endian; 0xFFFFFFFF: none).
struct MDB_md2_city_type {
  uint32_t body_ndx = 0xFFFFFFFF;   // the city's first bit in the city body index
  uint32_t accel_ndx = 0xFFFFFFFF;  // its first entry in the city street accelerator table
};
struct MDB_md2_state_type {
  uint32_t accel_ndx = 0xFFFFFFFF;  // first entry in the state street accelerator table
};
struct MDB_md2_cntry_type {
  uint32_t accel_ndx = 0xFFFFFFFF;  // first entry in the country street accelerator table
};

namespace md2 {

constexpr uint32_t kHeaderLength = 236;

class builder_t {
 public:
  using callback_t = bool (*)(unsigned char percent, void* user);

  // Copies the work area of the opened index; reduced when its label table is empty.
  explicit builder_t(MDB_mdr_work_area_type& wa);
  virtual ~builder_t();
  builder_t(builder_t const&) = delete;
  builder_t& operator=(builder_t const&) = delete;

  // Writes the whole file at path or throws mdr::Exception_t / mdr::Assert_t. Once per builder.
  void build(std::wstring const& path, callback_t callback, void* user);

 private:
  using accel_list_t = std::vector<std::pair<std::string, uint32_t>>;
  struct body_step_t;

  void init_hdr();
  void pack_map_id_tbl();
  void pack_city_lloc_body_ndx_tbl();
  void pack_city_tbl();
  void pack_city_lloc_accel_tbl();
  void pack_state_lloc_body_ndx_tbl();
  void pack_cntry_lloc_body_ndx_tbl();
  void pack_state_tbl();
  void pack_state_lloc_accel_tbl();
  void pack_cntry_tbl();
  void pack_cntry_lloc_accel_tbl();
  void pack_city_accel_tbl();
  void pack_feat_ndx_tbl();

  // Shared steps.
  void pack_cs_lloc_body_ndx_tbl(bool state);
  void pack_cs_tbl(bool state);
  void pack_accel_tbl(accel_list_t& list, uint32_t descriptor);
  void city_accel_step(void const* city, std::string& last, char const* message);
  bool street_bit(body_step_t& step, uint32_t k, bool force_read);
  void street_accel_step(body_step_t& step, accel_list_t& list, uint32_t index);
  void progress(body_step_t& step);
  void write(void const* data, std::size_t size);
  void write_u32(uint32_t value);
  uint32_t position();
  void put_u16(uint32_t at, uint32_t value);
  void put_u32(uint32_t at, uint32_t value);
  void put_descriptor(uint32_t at, uint32_t offset, uint32_t size, uint32_t rec_size, uint32_t flags, bool with_flags);
  void write_bits(std::vector<unsigned char> const& bytes, uint32_t descriptor);

  accel_list_t m_city_accel;
  accel_list_t m_city_lloc_accel;
  std::vector<MDB_md2_city_type> m_cities;
  accel_list_t m_cntry_lloc_accel;
  std::vector<MDB_md2_cntry_type> m_cntrys;
  std::unique_ptr<char[]> m_out_buffer;  // before the stream: it outlives the stream's last flush
  std::ofstream m_out;
  std::vector<uint8_t> m_hdr;
  bool m_reduced = false;
  std::unique_ptr<MDB_mdr_work_area_type> m_wa;
  uint32_t m_processed = 0;
  callback_t m_callback = nullptr;
  void* m_user = nullptr;
  accel_list_t m_state_lloc_accel;
  std::vector<MDB_md2_state_type> m_states;
  uint32_t m_total = 0;
  std::string m_path;
};

}  // namespace md2
