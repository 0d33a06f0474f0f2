// An adventure metadata file ("metadata.adv") from memory through the adventure namespace
// table: a validated document whose root is an Adventure, or the XML layer's error. An
// adventure is copied, written, read again and written the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GADV1/GADV1_Adventure.h"
#include "TLX_FuzzSupport.h"
#include "XML_Document.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_Lib.h"
#include "XML_OStream.h"

namespace adv_metadata_file {

// The adventure of the bytes, or null when the document holds none.
glo::SmartPtr_t<gadv1::Adventure_t> Read(const std::string& bytes) {
  xml::IStringStream_t stream(bytes, gadv1::Namespaces(gadv1::gcSchema));
  xml::Document_t document;
  document.Read(stream);
  const auto* adventure = dynamic_cast<const gadv1::Adventure_t*>(document.Root().Get());
  if (adventure == nullptr) return glo::SmartPtr_t<gadv1::Adventure_t>();
  return glo::SmartPtr_t<gadv1::Adventure_t>(new gadv1::Adventure_t(*adventure));
}

std::string Written(const gadv1::Adventure_t& adventure) {
  xml::OStringStream_t stream;
  adventure.Write(stream);
  return stream.Str();
}

}  // namespace adv_metadata_file

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  glo::SmartPtr_t<gadv1::Adventure_t> adventure;
  try {
    adventure = adv_metadata_file::Read(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const xml::Exception_t&) {
    return 0;
  }
  if (!adventure) return 0;
  const std::string written = adv_metadata_file::Written(*adventure);
  glo::SmartPtr_t<gadv1::Adventure_t> again;
  try {
    again = adv_metadata_file::Read(written);
  } catch (const xml::Exception_t&) {
    tlx::fuzz::Check(false, "a written adventure reads again");
  }
  tlx::fuzz::Check(again.Get() != nullptr, "a written adventure is an adventure");
  tlx::fuzz::Check(adv_metadata_file::Written(*again) == written, "a written adventure writes the same again");
  return 0;
}
