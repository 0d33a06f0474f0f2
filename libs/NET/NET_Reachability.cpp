/*
 * Decides whether a way out to the internet exists, either by asking an installed check or by
 * parsing the kernel's two route tables as text. IsInternetAvailable reads both tables afresh on
 * each call without a check, and HasDefaultRoute needs only one of them to hold a usable default
 * route. The installed check is the only shared state, and gLock guards it.
 */
#include "NET_Reachability.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace net {
namespace net_reachability {

// The route flags of the kernel (linux/route.h): the route is usable.
constexpr unsigned long kRouteUp = 0x0001;
// The routing tables are small; a bound keeps an odd file from being read whole.
constexpr std::streamsize kMaxTableBytes = 1 << 20;

std::mutex gLock;
std::function<bool()> gCheck;  // guarded by gLock

// Files under /proc do not report their size, so the text is read up to the bound and then cut to
// what arrived. A table that cannot be opened yields an empty text, which counts as no routes.
std::string ReadTable(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(static_cast<size_t>(kMaxTableBytes), '\0');
  in.read(text.data(), kMaxTableBytes);
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// True only when the whole text is one hexadecimal number: "0003" gives 3, while "00g" stops after
// 2 of 3 characters and fails. stoul throws on text without digits or a value out of range, and
// both become false.
bool ParseHex(const std::string& text, unsigned long& value) {
  if (text.empty() || text.size() > 16) return false;
  try {
    size_t used = 0;
    value = std::stoul(text, &used, 16);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

bool IsLoopback(const std::string& interface) { return interface == "lo"; }

bool HasIpv4Default(const std::string& table) {
  std::istringstream in(table);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    const std::vector<std::string> f = Fields(line);
    // The mask is the eighth field, so a shorter line cannot be judged and is skipped.
    if (f.size() < 8 || IsLoopback(f[0])) continue;
    unsigned long destination = 1, flags = 0, mask = 1;
    if (!ParseHex(f[1], destination) || !ParseHex(f[3], flags) || !ParseHex(f[7], mask)) continue;
    if (destination == 0 && mask == 0 && (flags & kRouteUp)) return true;
  }
  return false;
}

bool HasIpv6Default(const std::string& table) {
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    // destination prefix-length source source-length next-hop metric refcount use flags interface
    const std::vector<std::string> f = Fields(line);
    // This table has no header line, so the first line is already a route; the interface comes
    // last, at index 9.
    if (f.size() < 10 || IsLoopback(f[9])) continue;
    unsigned long prefix = 1, flags = 0;
    if (f[0] != std::string(32, '0') || !ParseHex(f[1], prefix) || !ParseHex(f[8], flags)) continue;
    if (prefix == 0 && (flags & kRouteUp)) return true;
  }
  return false;
}

}  // namespace net_reachability

bool HasDefaultRoute(const std::string& ipv4Routes, const std::string& ipv6Routes) {
  return net_reachability::HasIpv4Default(ipv4Routes) || net_reachability::HasIpv6Default(ipv6Routes);
}

bool IsInternetAvailable() {
  // The check is copied under the lock and called outside it, so it may itself call
  // SetInternetAvailabilityCheck without a deadlock. A check replaced meanwhile may still finish
  // its call on the copy.
  std::function<bool()> check;
  {
    std::lock_guard<std::mutex> lock(net_reachability::gLock);
    check = net_reachability::gCheck;
  }
  if (check) return check();
  return HasDefaultRoute(net_reachability::ReadTable("/proc/net/route"),
                         net_reachability::ReadTable("/proc/net/ipv6_route"));
}

void SetInternetAvailabilityCheck(std::function<bool()> check) {
  std::lock_guard<std::mutex> lock(net_reachability::gLock);
  net_reachability::gCheck = std::move(check);
}

}  // namespace net
