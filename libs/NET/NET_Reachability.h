// Whether the computer can reach the internet, answered passively: no request leaves the
// computer. The answer comes from the kernel's routing table: a default route (IPv4 or
// IPv6) over an interface that is up means a way out exists. Tests install their own check.
#pragma once

#include <functional>
#include <string>

namespace net {

// True when the installed check says so; without one, from the routing table (see
// HasDefaultRoute). Any thread.
bool IsInternetAvailable();

// Installs the check that IsInternetAvailable answers from; an empty function restores
// the routing-table check. Any thread.
void SetInternetAvailabilityCheck(std::function<bool()> check);

// Whether a routing table lists a default route over an interface that is up. The texts
// are the kernel's IPv4 table ("/proc/net/route" form: a header line, then one route per
// line with the interface, destination, gateway and flags in hexadecimal) and IPv6 table
// ("/proc/net/ipv6_route" form: destination, prefix length, ..., flags, interface); either
// may be empty. Loopback routes do not count.
bool HasDefaultRoute(const std::string& ipv4Routes, const std::string& ipv6Routes);

}  // namespace net
