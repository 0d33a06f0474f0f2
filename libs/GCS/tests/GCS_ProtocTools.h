// The tests' independent view of the wire: request bodies read back by `protoc
// --decode_raw` (field numbers, not our schemas), answers built by `protoc --encode` from
// their text form, gzip bodies made by the gzip tool.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TLX_Spawn.h"

namespace gcs::protoc {

// `protoc --decode_raw` of the bytes: one "number: value" line per field, nested fields
// indented by two blanks a level.
inline std::string DecodeRaw(std::string const& bytes) {
  std::string out;
  tlx::test::SpawnOptions_t options;
  options.input = &bytes;
  options.output = &out;
  EXPECT_EQ(tlx::test::Spawn({GCS_PROTOC, "--decode_raw"}, options), 0);
  return out;
}

// The binary answer that `protoc --encode` makes of the text form of a TransactionResponse.
inline std::string Encode(std::string const& text, std::string const& type = "CSM.Proto.TransactionResponse") {
  std::string out;
  tlx::test::SpawnOptions_t options;
  options.input = &text;
  options.output = &out;
  EXPECT_EQ(tlx::test::Spawn({GCS_PROTOC, std::string("--proto_path=") + GCS_PROTO_DIR, "--encode=" + type,
                              "transaction.proto"},
                             options),
            0)
      << text;
  return out;
}

inline std::string Gzip(std::string const& bytes) {
  std::string out;
  tlx::test::SpawnOptions_t options;
  options.input = &bytes;
  options.output = &out;
  EXPECT_EQ(tlx::test::Spawn({"gzip", "-c"}, options), 0);
  return out;
}

inline bool HasLine(std::string const& decoded, std::string const& line) {
  return ("\n" + decoded).find("\n" + line + "\n") != std::string::npos;
}

}  // namespace gcs::protoc
