// The dispatch endpoint's answer as the usage reporter reads it: found, not found or
// ignored, never a crash; a sent file may be deleted only when the code read is 0, that is
// the found text is a decimal integer whose value is 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "TLX_FuzzSupport.h"
#include "TY_DispatchReply.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string answer(reinterpret_cast<char const*>(data), size);
  const TYDispatchReply_t reply = TYDispatchReply_t::Read(answer);
  if (reply.kind != TYDispatchReply_t::Found) {
    tlx::fuzz::Check(!reply.Taken(), "taken without a ResponseCode");
    tlx::fuzz::Check(reply.text.empty(), "text without a ResponseCode");
  }
  if (reply.Taken()) {
    // Only an optional sign followed by zeros reads as 0.
    size_t i = 0;
    if (!reply.text.empty() && (reply.text[0] == '+' || reply.text[0] == '-')) i = 1;
    tlx::fuzz::Check(i < reply.text.size(), "taken on a sign alone");
    for (; i < reply.text.size(); ++i) tlx::fuzz::Check(reply.text[i] == '0', "taken on a code other than 0");
  }
  // Nothing beyond the read limit changes the verdict.
  if (size > TYDispatchReply_t::kMaxBytes) {
    const TYDispatchReply_t cut = TYDispatchReply_t::Read(answer.substr(0, TYDispatchReply_t::kMaxBytes));
    tlx::fuzz::Check(cut.Taken() == reply.Taken() && cut.kind == reply.kind, "bytes past the limit counted");
  }
  return 0;
}
