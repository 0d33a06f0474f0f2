/*
 * Checks the reading of the IPv4 and IPv6 routing tables from fixed texts, and then the
 * replaceable check behind IsInternetAvailable. HasDefaultRoute gets both tables as arguments, so
 * its results do not depend on the machine's network.
 */
#include <gtest/gtest.h>

#include <string>

#include "NET_Reachability.h"

namespace net_reachability_test {

const std::string kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(Reachability, DefaultRouteFromTheRoutingTables) {
  const std::string v4Default = kHeader + "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
  const std::string v4Local = kHeader + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
  // Differs from v4Default in the flags alone, 0002 for 0003: the lowest bit is clear.
  const std::string v4Down = kHeader + "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
  // Destination and mask are zero as in a default route, yet a route over "lo" must not count.
  const std::string v4Loopback = kHeader + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
  const std::string zero(32, '0');
  const std::string v6Default = zero + " 00 " + zero + " 00 fe800000000000000000000000000001 00000400 00000001 "
                                "00000000 00000003     eth0\n";
  const std::string v6Local = "fe800000000000000000000000000000 40 " + zero + " 00 " + zero +
                              " 00000100 00000001 00000000 00000001     eth0\n";
  const std::string v6Loopback = zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200 lo\n";
  // The members are references, and the "" entries bind to temporary strings. Brace initialisation
  // of this aggregate keeps those alive as long as the array; a constructor taking references
  // would not.
  struct Case_t {
    const std::string& v4;
    const std::string& v6;
    bool expected;
  } const cases[] = {
      {v4Default, "", true},     {v4Local, "", false},     {v4Down, "", false},     {v4Loopback, "", false},
      {"", v6Default, true},     {"", v6Local, false},     {"", v6Loopback, false}, {v4Local, v6Default, true},
      {"garbage", "bad line", false}, {"", "", false},
  };
  for (const Case_t& c : cases) EXPECT_EQ(net::HasDefaultRoute(c.v4, c.v6), c.expected) << c.v4 << "|" << c.v6;
}

TEST(Reachability, AnInstalledCheckAnswersAndCanBeRemoved) {
  // The installed check outlasts this test, so it has to be removed at the end or later callers in
  // the process would get its answer.
  net::SetInternetAvailabilityCheck([] { return false; });
  EXPECT_FALSE(net::IsInternetAvailable());
  net::SetInternetAvailabilityCheck([] { return true; });
  EXPECT_TRUE(net::IsInternetAvailable());
  net::SetInternetAvailabilityCheck(nullptr);
  // Back to the machine's own tables: whatever they say, it is said without a request.
  (void)net::IsInternetAvailable();
}

}  // namespace net_reachability_test
