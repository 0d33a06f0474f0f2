#include "DEV_MachineIdentity.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace dev_machine_identity {

// The program's key of the keyed hash (fixed: the identifier must stay the same from run
// to run on one computer).
constexpr unsigned char kAppKey[16] = {0x5c, 0x21, 0x9e, 0x07, 0xb3, 0x4a, 0x4d, 0x1f,
                                       0x8a, 0x62, 0x3e, 0xd0, 0x97, 0x15, 0xc4, 0x6b};

std::string FirstLine(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::string line;
  char c = 0;
  while (line.size() < limit && in.get(c) && c != '\n') line += c;
  return line;
}

bool IsHex(const std::string& text) {
  for (unsigned char c : text) {
    if (!std::isxdigit(c)) return false;
  }
  return !text.empty();
}

}  // namespace dev_machine_identity

namespace dev {

namespace dmi = dev_machine_identity;

std::optional<std::string> AppSpecificMachineId(const std::string& machineIdPath) {
  std::string id = dmi::FirstLine(machineIdPath, 64);
  while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
  if (id.size() != 32 || !dmi::IsHex(id)) return std::nullopt;
  for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), dmi::kAppKey, sizeof dmi::kAppKey, reinterpret_cast<const unsigned char*>(id.data()),
           id.size(), digest, &length) == nullptr ||
      length < 16) {
    return std::nullopt;
  }
  std::string out;
  char pair[3];
  for (unsigned int i = 0; i < 16; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", digest[i]);
    out += pair;
  }
  return out;
}

std::optional<std::string> PrimaryEthernetAddress(const std::string& routePath, const std::string& netClassFolder) {
  std::ifstream routes(routePath);
  if (!routes) return std::nullopt;
  std::string line;
  std::getline(routes, line);  // the heading
  std::string interface;
  for (int lines = 0; lines < 4096 && std::getline(routes, line); ++lines) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refCount, use, metric, mask;
    if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
    // The default route: destination and mask 0, and the route is up (flag 1).
    unsigned long up = 0;
    try {
      up = std::stoul(flags, nullptr, 16) & 1u;
    } catch (...) {
      continue;
    }
    if (destination == "00000000" && mask == "00000000" && up != 0) {
      interface = name;
      break;
    }
  }
  // A name that could leave the folder is no interface.
  if (interface.empty() || interface.find('/') != std::string::npos || interface == "." || interface == "..") {
    return std::nullopt;
  }
  std::string address = dmi::FirstLine(netClassFolder + "/" + interface + "/address", 64);
  while (!address.empty() && std::isspace(static_cast<unsigned char>(address.back()))) address.pop_back();
  unsigned int bytes[6];
  char tail = 0;
  if (address.size() != 17 ||
      std::sscanf(address.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                  &bytes[5], &tail) != 6) {
    return std::nullopt;
  }
  char out[18];
  std::snprintf(out, sizeof out, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                bytes[5]);
  return std::string(out);
}

}  // namespace dev
