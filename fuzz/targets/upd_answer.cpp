// An answer of the update service, read as the program update servlet's answer and as the
// device update servlet's: through the validating reader, then into the offered update of
// the program and the device update records. Refused or read, never a crash. The schemas
// come from the program's resources below $TLX_SOURCE_DIR.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "FND_Bundle.h"
#include "UPD_PcSoftwareUpdate.h"
#include "UPD_ServerSession.h"
#include "UPD_UnitSoftwareUpdate.h"
#include "UPD_Units.h"
#include "UPD_Update.h"
#include "XML_IStream.h"
#include "XML_Lib.h"
#include "XML_OStream.h"
#include "XML_WildcardPtr.h"

namespace upd_answer {

xml::WildcardPtr_t Read(const std::string& text, const xml::NamespaceMap_t& map) {
  xml::IStringStream_t stream(text, map);
  glo::Optional_t<unsigned> encoding;
  return stream.Wildcard(encoding);
}

}  // namespace upd_answer

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  if (char const* source = std::getenv("TLX_SOURCE_DIR"); source != nullptr && *source != '\0') {
    fnd::Bundle_t::ResetMainForTesting(std::string(source) + "/resources");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string text(reinterpret_cast<char const*>(data), size);
  try {
    const xml::WildcardPtr_t root = upd_answer::Read(text, updpc2::Namespaces({L"upd", upd::gcPcSchemaResource}));
    if (const auto* responses = dynamic_cast<const updpc2::Responses_t*>(root.Get())) {
      for (const updpc2::Response_t& response : responses->responses) {
        const upd::Update_t update(response, response.requestedPartNumber.Value(),
                                   upd::RunningBuild_t{base::system::Version_t(1, 0, 0, 0), false});
        xml::OStringStream_t out;
        update.Write(out);
      }
    }
  } catch (base::except::Exception_t const&) {
  }
  try {
    const xml::WildcardPtr_t root = upd_answer::Read(text, updunit3::Namespaces({L"upd", upd::gcUnitSchemaResource}));
    if (const auto* responses = dynamic_cast<const updunit3::Responses_t*>(root.Get())) {
      std::vector<upd::UnitProduct_t> products;
      for (const updunit3::Response_t& response : responses->responses)
        products.emplace_back(L"unit", L"Device", response.requestedPartNumber.Value(), L"USB");
      for (const updunit3::Response_t& response : responses->responses) {
        upd::UnitFirmwareUpdate_t record(response, products);
        record.MakeRegionPathsRelative(L"/tmp/");
        try {
          xml::OStringStream_t out;
          record.Write(out);
        } catch (base::except::OutOfRange_t const&) {
          // A description that was a marker only: refused by the writer, as it should be.
        }
      }
    }
  } catch (base::except::Exception_t const&) {
  }
  return 0;
}
