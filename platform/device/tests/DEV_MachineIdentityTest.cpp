// The computer's identifiers from files the test writes: the keyed machine identifier
// checked against Python's hmac module, and the default route's hardware address.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "DEV_MachineIdentity.h"
#include "TLX_TestFolder.h"

namespace dev_machine_identity_test {

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Shell(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(DevMachineIdentity, KeyedHashOfTheMachineIdNeverTheIdItself) {
  tlx::test::TempFolder_t folder("devid.");
  const std::string id = "0123456789abcdef0123456789abcdef";
  Write(folder.Path() / "machine-id", id + "\n");
  const auto derived = dev::AppSpecificMachineId((folder.Path() / "machine-id").string());
  ASSERT_TRUE(derived.has_value());
  const std::string oracle = Shell(
      "python3 -c \"import hmac,hashlib;k=bytes([0x5c,0x21,0x9e,0x07,0xb3,0x4a,0x4d,0x1f,0x8a,0x62,0x3e,0xd0,0x97,"
      "0x15,0xc4,0x6b]);print(hmac.new(k,b'" + id + "',hashlib.sha256).hexdigest()[:32].upper())\"");
  EXPECT_EQ(*derived, oracle);
  EXPECT_EQ(derived->find(id), std::string::npos);
  // Upper-case digits in the file name the same machine.
  Write(folder.Path() / "upper", "0123456789ABCDEF0123456789ABCDEF\n");
  EXPECT_EQ(dev::AppSpecificMachineId((folder.Path() / "upper").string()), derived);
  for (const std::string bad : {"", "uninitialized\n", "0123456789abcdef\n", "0123456789abcdef0123456789abcdeg\n"}) {
    Write(folder.Path() / "bad", bad);
    EXPECT_EQ(dev::AppSpecificMachineId((folder.Path() / "bad").string()), std::nullopt) << bad;
  }
  EXPECT_EQ(dev::AppSpecificMachineId((folder.Path() / "missing").string()), std::nullopt);
}

TEST(DevMachineIdentity, TheDefaultRoutesInterfaceAddress) {
  tlx::test::TempFolder_t folder("devmac.");
  const std::string heading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  Write(folder.Path() / "route",
        heading + "wlan0\t0010A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
                  "eth1\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"  // down
                  "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
  Write(folder.Path() / "net/eth0/address", "0a:1b:2c:3d:4e:5f\n");
  Write(folder.Path() / "net/eth1/address", "11:11:11:11:11:11\n");
  EXPECT_EQ(dev::PrimaryEthernetAddress((folder.Path() / "route").string(), (folder.Path() / "net").string()),
            "0A:1B:2C:3D:4E:5F");
  // No default route, an interface without an address, a name that leaves the folder.
  Write(folder.Path() / "noroute", heading + "wlan0\t0010A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n");
  EXPECT_EQ(dev::PrimaryEthernetAddress((folder.Path() / "noroute").string(), (folder.Path() / "net").string()),
            std::nullopt);
  Write(folder.Path() / "lo", heading + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");
  EXPECT_EQ(dev::PrimaryEthernetAddress((folder.Path() / "lo").string(), (folder.Path() / "net").string()),
            std::nullopt);
  Write(folder.Path() / "dots", heading + "..\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");
  EXPECT_EQ(dev::PrimaryEthernetAddress((folder.Path() / "dots").string(), (folder.Path() / "net").string()),
            std::nullopt);
  EXPECT_EQ(dev::PrimaryEthernetAddress((folder.Path() / "missing").string(), (folder.Path() / "net").string()),
            std::nullopt);
}

}  // namespace dev_machine_identity_test
