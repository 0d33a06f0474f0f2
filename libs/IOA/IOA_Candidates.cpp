#include "IOA_Candidates.h"

#include <locale>
#include <sstream>

#include "IOL_Exception.h"

namespace ioa {

namespace ioa_candidates {

// Units without a capability list. The rows of products 7, 20, 29 and 1201 are the known
// ones; the entries of product 77 are PLACEHOLDERS (known is only that its row of version
// 350 lacks A400), and the table's other rows are the maker's and not known here.
const char* const kNoPcpRows[] = {
    "7 0 L001 A010 A100 D100 A200 D200 D100 A500 D500",
    "29 0 L001 A010 A100 D101 A200 D201 D101 A300 D300 A400 D101 A500 D500",
    "29 400 L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D500",
    "77 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A400 D400 A500 D501",    // PLACEHOLDER entries
    "77 301 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",  // PLACEHOLDER entries
    "77 350 L001 A010 A100 D103 A200 D201 D103 A300 D300 A500 D501",            // PLACEHOLDER entries
    "77 361 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",  // PLACEHOLDER entries
    "20 0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D550",
    "1201 0 L001 A010",
};
constexpr char kNoPcpSuffix[] = "P000 A000 A600 D600 A700 D700";

// Entries missing from the lists of some units. Product 67's rows are the known ones; the
// other rows of the table are the maker's and not known here.
const char* const kIncompleteRows[] = {
    "67 202 A900",
    "67 205",
};

}  // namespace ioa_candidates

Candidates_t::Candidates_t(std::size_t count, const char* const* rows, const char* suffix) {
  for (std::size_t i = 0; i < count; ++i) {
    std::istringstream text(std::string(rows[i]) + " " + (suffix ? suffix : ""));
    text.imbue(std::locale::classic());
    unsigned product = 0;
    int version = 0;
    text >> product >> version;
    Candidate_t candidate;
    candidate.productId = static_cast<uint16_t>(product);
    candidate.softwareVersion = static_cast<int16_t>(version);
    ReadProtocols(text, candidate.protocols);
    Add(candidate);
  }
}

void Candidates_t::Add(const Candidate_t& candidate) {
  mTable[candidate.productId].emplace(candidate.softwareVersion, candidate);
}

void Candidates_t::ReadProtocols(std::istream& text, Protocols_t& protocols) {
  for (;;) {
    char tag = 0;
    unsigned number = 0;
    if (!(text >> tag)) return;
    if (!(text >> number)) return;
    protocols.push_back(Protocol_t{tag, static_cast<uint16_t>(number)});
  }
}

int Candidates_t::FindBest(uint16_t productId, int16_t softwareVersion, Candidate_t& candidate) const {
  auto product = mTable.find(productId);
  if (product == mTable.end()) return 1;
  // Descending order: the first row not above the version.
  auto row = product->second.lower_bound(softwareVersion);
  if (row == product->second.end()) return 2;
  candidate = row->second;
  return 0;
}

const Candidates_t& NoPcpCandidates() {
  static const Candidates_t table(std::size(ioa_candidates::kNoPcpRows), ioa_candidates::kNoPcpRows,
                                  ioa_candidates::kNoPcpSuffix);
  return table;
}

const Candidates_t& IncompletePcpCandidates() {
  static const Candidates_t table(std::size(ioa_candidates::kIncompleteRows), ioa_candidates::kIncompleteRows, "");
  return table;
}

void SynthesizeMissingPcp(const ProductData_t& product, Protocols_t& protocols) {
  Candidates_t::Candidate_t candidate;
  if (NoPcpCandidates().FindBest(product.ProductId(), product.SoftwareVersion(), candidate) == 0) {
    protocols = candidate.protocols;
  }
}

void AppendMissingProtocols(const ProductData_t& product, Protocols_t& protocols) {
  Candidates_t::Candidate_t candidate;
  if (IncompletePcpCandidates().FindBest(product.ProductId(), product.SoftwareVersion(), candidate) == 0) {
    for (const Protocol_t& entry : candidate.protocols) {
      if (protocols.find(entry) == protocols.end()) protocols.push_back(entry);
    }
  }
  if (protocols.find(Protocol_t{'A', 1}) == protocols.end()) protocols.push_back(Protocol_t{'A', 1});
}

void UnitAVDInfo_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t stream(frame);
  stream >> values[1] >> values[0] >> values[2];
  stream.read(reinterpret_cast<char*>(identifier.data()), identifier.size());
  stream >> value;
  if (!stream.good()) throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame);
}

iol::Frame_t UnitAVDInfo_t::ProduceFrame() const {
  iol::FrameStream_t stream;
  stream << values[1] << values[0] << values[2];
  stream.BinOutput(identifier.data(), identifier.size());
  stream << value;
  return FrameOf(stream);
}

const std::map<uint16_t, UnitAVDInfo_t>& LegacyAvdProducts() {
  // PLACEHOLDER product ids: the eight products are the maker's and not known here.
  static const std::map<uint16_t, UnitAVDInfo_t> products = [] {
    std::map<uint16_t, UnitAVDInfo_t> map;
    for (uint16_t id : {251, 252, 253, 254, 255, 256, 257, 258}) map.emplace(id, UnitAVDInfo_t());
    return map;
  }();
  return products;
}

}  // namespace ioa
