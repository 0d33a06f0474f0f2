// The built-in capability tables for units that send no capability list or an incomplete
// one, keyed by product id and software version, the rules that fill a unit's list from
// them, and the older products that have AVD information whatever their list says.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>

#include "IOA_ProductData.h"
#include "IOA_Protocols.h"

namespace ioa {

class Candidates_t {
 public:
  struct Candidate_t {
    uint16_t productId = 0;
    int16_t softwareVersion = 0;
    Protocols_t protocols;
  };
  // Inner maps in descending version order.
  using Versions_t = std::map<int16_t, Candidate_t, std::greater<int16_t>>;

  // Rows of "<product> <version> <entries...>"; the suffix's entries are appended to each
  // row. The first row of a product and version wins.
  Candidates_t(std::size_t count, const char* const* rows, const char* suffix);

  void Add(const Candidate_t& candidate);
  // Reads entries (a tag, then a number) until one cannot be read.
  static void ReadProtocols(std::istream& text, Protocols_t& protocols);
  // 0 and the candidate when found; 1 for an unknown product; 2 when the product has no
  // row for the version or a lower one.
  int FindBest(uint16_t productId, int16_t softwareVersion, Candidate_t& candidate) const;

 private:
  std::map<uint16_t, Versions_t> mTable;
};

const Candidates_t& NoPcpCandidates();
const Candidates_t& IncompletePcpCandidates();

// A list made from the no-capability table when the unit sent none.
void SynthesizeMissingPcp(const ProductData_t& product, Protocols_t& protocols);
// Entries the incomplete-capability table adds, then A001 when the list lacks it.
void AppendMissingProtocols(const ProductData_t& product, Protocols_t& protocols);

// AVD information of a unit (packet 38).
class UnitAVDInfo_t : public iol::Packet_t {
 public:
  UnitAVDInfo_t() : iol::Packet_t(38) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;

  bool flag = false;
  uint8_t value = 0;
  std::array<uint32_t, 3> values{};
  std::array<unsigned char, 7> identifier{};
  Protocol_t transferProtocol;
};

// Older products granted AVD information; only the product ids are used.
const std::map<uint16_t, UnitAVDInfo_t>& LegacyAvdProducts();

}  // namespace ioa
