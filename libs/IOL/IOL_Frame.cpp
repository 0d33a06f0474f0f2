#include "IOL_Frame.h"

#include <ostream>

#include "IOL_Exception.h"

namespace iol {

namespace iol_frame {

constexpr std::size_t kMaxFrameData = 0xFFFFFFFFu;

const std::vector<unsigned char>& EmptyBytes() {
  static const std::vector<unsigned char> empty;
  return empty;
}

void WriteHex(std::wostream& out, unsigned value, int digits) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) out << kDigits[(value >> (4 * i)) & 0xF];
}

}  // namespace iol_frame

Frame_t::Frame_t(uint16_t id) : mId(id) {}

Frame_t::Frame_t(uint16_t id, const unsigned char* bytes, std::size_t count) : mId(id) {
  if (count > iol_frame::kMaxFrameData) BASE_THROW(Exception_t);
  if (count > 0) mData = new Data_t(std::vector<unsigned char>(bytes, bytes + count));
}

Frame_t::Frame_t(uint16_t id, std::vector<unsigned char>&& bytes) : mId(id) {
  if (bytes.size() > iol_frame::kMaxFrameData) BASE_THROW(Exception_t);
  if (!bytes.empty()) mData = new Data_t(std::move(bytes));
}

Frame_t::Frame_t(uint16_t id, const FrameStream_t& stream) : mId(id) {
  const std::vector<unsigned char>& all = stream.Buffer();
  const std::size_t from = std::min<std::size_t>(stream.tellg(), all.size());
  if (all.size() - from > iol_frame::kMaxFrameData) BASE_THROW(Exception_t);
  if (all.size() > from) mData = new Data_t(std::vector<unsigned char>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()));
}

const std::vector<unsigned char>& Frame_t::Bytes() const { return mData ? mData->Bytes() : iol_frame::EmptyBytes(); }
const unsigned char* Frame_t::Data() const { return Bytes().data(); }
std::size_t Frame_t::Size() const { return Bytes().size(); }

void Frame_t::Write(std::wostream& out) const {
  out << L"Frame: (ID,DATA)\n" << L"ID: " << mId << L"\n";
  const std::vector<unsigned char>& bytes = Bytes();
  std::size_t offset = 0;
  for (; offset < bytes.size(); offset += 16) {
    const std::size_t n = std::min<std::size_t>(16, bytes.size() - offset);
    iol_frame::WriteHex(out, static_cast<unsigned>(offset), 4);
    out << L": ";
    for (std::size_t i = 0; i < n; ++i) {
      iol_frame::WriteHex(out, bytes[offset + i], 2);
      out << L' ';
    }
    for (std::size_t i = n; i < 16; ++i) out << L"   ";
    out << L"  ";
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = bytes[offset + i];
      out << (c >= 0x20 && c < 0x7F ? static_cast<wchar_t>(c) : L'.');
    }
    out << L"\n";
  }
  // Data that end on a line boundary (none at all included) get a last line of two blanks.
  if (bytes.size() % 16 == 0) out << L"  \n";
}

FrameStream_t::FrameStream_t(const Frame_t& frame) : bin::stringstream(frame.Bytes()) {}

}  // namespace iol
