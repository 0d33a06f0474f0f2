// Seeds of the update answer target: answers of both servlets as the update library's
// tests make them, and a local device record written by the library itself.
#include "FUZZ_Seeds.h"
#include "UPD_TestSupport.h"
#include "UPD_Units.h"

namespace tlx::fuzz {

Seeds_t UpdAnswerSeeds() {
  Seeds_t seeds;
  seeds.emplace_back("pc-empty", BytesOf(updtest::PcResponses("")));
  seeds.emplace_back("pc-offers",
                     BytesOf(updtest::PcResponses(updtest::PcResponse(
                         "006-A1234-12", updtest::PcUpdate("1.4.0.0", "Release") + updtest::PcUpdate("3.0.0.0", "Beta") +
                                             updtest::PcUpdate("3.1.0.0", "Alpha")))));
  // A change description of escaped text and CDATA sections, read as one value.
  seeds.emplace_back("pc-cdata-notes",
                     BytesOf(updtest::PcResponses(updtest::PcResponse(
                         "006-A1234-12", updtest::PcUpdate("3.0.0.0", "Release", 5, "https://example.invalid/App.deb",
                                                           "\n  &lt;p&gt;Intro&lt;/p&gt;<![CDATA[<ul><li>Maps</li></ul>]]>"
                                                           "<![CDATA[<p>b</p>]]>\n")))));
  const std::string unit = updtest::UnitResponses(
      "<Response><RequestedPartNumber>006-B1234-00</RequestedPartNumber><LicenseLocation>l</LicenseLocation>"
      "<Update><Description>Main (region file only)</Description><RequestedRegionId>14</RequestedRegionId>"
      "<Version><VersionMajor>3</VersionMajor><VersionMinor>5</VersionMinor><BuildType>Release</BuildType></Version>"
      "<ChangeDescription>A%20b+c</ChangeDescription><UpdateFile><Location>https://example.invalid/f.rgn</Location>"
      "<Size>10</Size><MD5Sum>00</MD5Sum></UpdateFile></Update></Response>");
  seeds.emplace_back("unit-offer", BytesOf(unit));
  return seeds;
}

}  // namespace tlx::fuzz
