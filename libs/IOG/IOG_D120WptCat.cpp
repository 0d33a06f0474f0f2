#include "IOG_D120WptCat.h"

#include "BASE_Exception.h"
#include "GDB_WaypointCategoryNames.h"
#include "IOL_Exception.h"
#include "WIN_Encoding.h"

namespace iog {

void D120WptCat_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t stream(frame);
  stream.encodingg(win::SystemEncoding());
  std::wstring name;
  stream >> name;
  if (!stream.good()) throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame);
  if (name.size() > mcMaxName) name.resize(mcMaxName);
  mName = name;
}

iol::Frame_t D120WptCat_t::ProduceFrame() const {
  iol::FrameStream_t stream;
  stream.encodingp(win::SystemEncoding());
  stream << mName;
  BASE_ASSERT(stream.rdstate() == 0);
  return FrameOf(stream);
}

void D120WptCat_t::ProduceWaypointCategoryName(std::size_t index, std::wstring& name) const {
  (void)name;
  if (!mName.empty()) gdb::WaypointCategoryNames().SetCategoryName(index, mName);
}

}  // namespace iog
