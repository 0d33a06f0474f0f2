// An adventure metadata file ("metadata.adv") from memory through the adventure namespace
// table: a validated document whose root is an Adventure, or the XML layer's error. An
// adventure is copied, written, read again and written the same. The bytes are also read
// as the lone metadata file of an adventure object: one read whole writes back and reads
// again to the same fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "ADV_WaypointOrder.h"
#include "BASE_Utf.h"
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

// The fields of an adventure that a write and a read keep. The author id is dropped by a
// write when a display name exists, the cover photo when the database lacks its photo.
std::wstring Fields(const adv::Adventure_t& a) {
  std::wstring text = base::string::FromUtf8(a.Id()) + L"|" + base::string::FromUtf8(a.ServerId()) + L"|" +
                      a.Metadata().Title() + L"|" + a.Metadata().Description() + L"|" + a.Metadata().Type() + L"|" +
                      std::to_wstring(a.Metadata().Difficulty()) + L"|" + a.Metadata().MainTrackId().Name().Str() +
                      L"|" + a.DeviceName() + L"|" + a.AuthorDisplayName() + L"|" +
                      (a.AuthorDisplayName().empty() ? a.AuthorId() : std::wstring()) + L"|" +
                      std::to_wstring(a.RatingsCount()) + L"|" +
                      (a.OverallRating().IsKnown() ? std::to_wstring(a.OverallRating().Value()) : L"-") + L"|" +
                      (a.DatePosted().IsKnown() ? std::to_wstring(a.DatePosted().Value().Seconds()) : L"-");
  for (const std::wstring& tag : a.Metadata().Tags()) text += L"|tag " + tag;
  for (const auto& file : a.DeviceUserDataFiles()) text += L"|item " + file.first + L" " + file.second;
  for (const adv::Comment_t& c : a.Comments()) {
    text += L"|comment " + c.Reviewer() + L" " + c.Title() + L" " + c.Text() + L" " + c.Url() + L" " +
            (c.TimeStamp().IsKnown() ? std::to_wstring(c.TimeStamp().Value().Seconds()) : L"-");
  }
  for (const adv::WaypointOrderItem_t& item : a.WaypointOrder().get<adv::WaypointOrderByIndexTag_t>()) {
    text += L"|order " + std::to_wstring(item.mOrder) + L" " + item.mWptId.Name().Str() + L" " +
            std::to_wstring(item.mWptId.Type().Type());
  }
  return text;
}

// Reads the bytes as a lone metadata file; one that reads writes back and reads the same.
void ReadAsAdventure(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  const std::string path = (scratch / "metadata.adv").string();
  tlx::fuzz::WriteFile(path, data, size);
  glo::SmartPtr_t<adv::Adventure_t> adventure;
  try {
    adventure = new adv::Adventure_t(base::string::FromUtf8(path));
  } catch (const adv::FailedRead_t&) {
    return;
  }
  const std::wstring again = base::string::FromUtf8((scratch / "again.adv").string());
  adventure->WriteAdvFile(again);
  glo::SmartPtr_t<adv::Adventure_t> reread;
  try {
    reread = new adv::Adventure_t(again);
  } catch (const adv::FailedRead_t&) {
    tlx::fuzz::Check(false, "a written adventure file reads again");
  }
  tlx::fuzz::Check(Fields(*reread) == Fields(*adventure), "a written adventure file reads to the same fields");
}

}  // namespace adv_metadata_file

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  adv_metadata_file::ReadAsAdventure(data, size);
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
