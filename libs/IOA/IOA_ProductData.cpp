#include "IOA_ProductData.h"

#include "IOL_Exception.h"

namespace ioa {

std::vector<std::wstring> ReadTexts(iol::FrameStream_t& stream) {
  std::vector<std::wstring> texts;
  while (stream.good() && !stream.eof() && stream.RemainingSize() > 0) {
    std::wstring text;
    stream >> text;
    if (!stream.good()) break;
    texts.push_back(text);
  }
  return texts;
}

void ProductData_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t stream(frame);
  SetUtf8(stream);
  stream >> mProductId >> mSoftwareVersion;
  if (!stream.good()) throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame);
  for (std::wstring& text : ReadTexts(stream)) mDescriptions.push_back(std::move(text));
}

iol::Frame_t ProductData_t::ProduceFrame() const {
  iol::FrameStream_t stream;
  SetUtf8(stream);
  stream << mProductId << mSoftwareVersion;
  for (const std::wstring& text : mDescriptions) stream << text;
  return FrameOf(stream);
}

std::wstring ProductData_t::DisplayName() const {
  if (mDescriptions.empty()) return std::wstring();
  const std::wstring& text = mDescriptions.front();
  for (const wchar_t* marker : {L" Software", L" software"}) {
    const std::size_t at = text.find(marker);
    if (at != std::wstring::npos) return text.substr(0, at);
  }
  return text;
}

}  // namespace ioa
