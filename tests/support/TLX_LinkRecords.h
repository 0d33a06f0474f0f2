// The expected bytes of link-protocol records, packed by the tools' struct generator
// (tools/link/make_link_records.py) from the protocol's layout tables.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "TLX_TestPaths.h"

namespace tlx::test {

// The generator's bytes for its arguments ("trkpt 301 1 2 3 alt=5", ...); empty when it fails.
inline std::vector<unsigned char> LinkRecordBytes(const std::string& arguments) {
  const std::string command = "python3 " + SourceDir() + "/tools/link/make_link_records.py " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  std::string hex;
  if (pipe) {
    int c;
    while ((c = fgetc(pipe)) != EOF) hex += static_cast<char>(c);
    pclose(pipe);
  }
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

}  // namespace tlx::test
