// Base64 text from outside, bare and in its framed form. Decoding never throws; the
// decoded bytes encode to text that decodes to them again; and the input itself, taken
// as bytes, survives the framed encoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GLO_Base64.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string text(reinterpret_cast<char const*>(data), size);
  std::vector<uint8_t> raw;
  (void)glo::Base64DecodeRaw(text, raw);
  std::vector<uint8_t> framed;
  (void)glo::Base64Decode(text, framed);

  std::string encoded;
  glo::Base64EncodeRaw(raw, encoded, false);
  std::vector<uint8_t> decoded;
  tlx::fuzz::Check(glo::Base64DecodeRaw(encoded, decoded), "own encoding decodes whole");
  tlx::fuzz::Check(decoded == raw, "bare encoding round trip");

  const std::vector<uint8_t> bytes(data, data + size);
  std::string wrapped;
  glo::Base64Encode(bytes, wrapped, "fuzz.bin");
  std::vector<uint8_t> unwrapped;
  tlx::fuzz::Check(glo::Base64Decode(wrapped, unwrapped), "framed encoding decodes");
  tlx::fuzz::Check(unwrapped == bytes, "framed encoding round trip");
  return 0;
}
