// Seeds of the link-protocol targets, made with the simulated unit's packet writers: the
// buffers of the transport tests (whole packets, a packet of exactly 4096 bytes, one longer
// than a read, refused buffers) and the identification packets of the channel tests.
#include "FUZZ_Seeds.h"
#include "IOA_ChannelPackets.h"
#include "IOA_FileSender.h"
#include "IOA_Gftp.h"
#include "IOA_InitFixData.h"
#include "IOA_Packet.h"
#include "IOA_Position.h"
#include "IOA_TmapRgnInfo.h"
#include "IOG_D105Wpt.h"
#include "IOG_D150Wpt.h"
#include "IOG_D120WptCat.h"
#include "IOG_RouteHeader.h"
#include "IOG_RouteLink.h"
#include "IOG_TrackHeader.h"
#include "IOG_MapWaypoint.h"
#include "IOG_TrackPoint.h"
#include "IOG_Waypoint.h"
#include "IOU_SimBus.h"

namespace tlx::fuzz {

namespace seeds_link {

// Makes binary inputs for three groups of link targets: transport buffers, answers to requests,
// and stored records. Buffer frames each transport buffer with a two-byte length, low byte first,
// so that several fit into one seed; a size above 65535 would not fit the prefix. The other seeds
// begin with a byte that selects the reader, followed by what the packet or record itself writes.
// Small lambdas fill the fields that related records share, so a value set before such a call
// survives only if the lambda does not set it too.
void Buffer(SeedBytes_t& out, const iou::sim::Bytes_t& bytes) {
  out.push_back(static_cast<uint8_t>(bytes.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Turns a readable list into tag and number entries: "L001 A010" gives 'L' with 1, then 'A' with
// 10. Empty text gives no bytes.
iou::sim::Bytes_t Entries(const char* text) {
  iou::sim::Bytes_t out;
  while (*text) {
    const char tag = *text++;
    unsigned number = 0;
    while (*text >= '0' && *text <= '9') number = number * 10 + static_cast<unsigned>(*text++ - '0');
    // Skips a single space only; a second one would be taken as the next entry's tag.
    if (*text == ' ') ++text;
    iou::sim::PutU8(out, static_cast<unsigned char>(tag));
    iou::sim::PutU16(out, number);
  }
  return out;
}

}  // namespace seeds_link

// Each seed is a run of length-prefixed buffers, read in the order they are appended here.
Seeds_t IolFramesSeeds() {
  using iou::sim::UsbPacket;
  Seeds_t seeds;
  SeedBytes_t plain;
  seeds_link::Buffer(plain, UsbPacket(20, 42, {9}));
  seeds_link::Buffer(plain, UsbPacket(0, 6, {1, 2, 3, 4}));
  seeds_link::Buffer(plain, UsbPacket(20, 302, {}));
  seeds.emplace_back("plain", plain);
  SeedBytes_t refused;
  // Eleven bytes of value 20, one short of the 12-byte packet header. The parentheses matter:
  // braces would list two bytes, 11 and 20.
  seeds_link::Buffer(refused, iou::sim::Bytes_t(11, 20));
  seeds_link::Buffer(refused, UsbPacket(1, 40, {1}));
  iou::sim::Bytes_t badSize = UsbPacket(20, 41, {1, 2});
  // Offset 8 holds the low byte of the packet's data size, so the header now claims 3 bytes while
  // 2 follow.
  badSize[8] = 3;
  seeds_link::Buffer(refused, badSize);
  // A well-formed packet comes last, so the input also covers reading on after the refused
  // buffers.
  seeds_link::Buffer(refused, UsbPacket(20, 42, {9}));
  seeds.emplace_back("refused", refused);
  SeedBytes_t big;
  // The 12-byte header and 4084 data bytes make exactly 4096.
  seeds_link::Buffer(big, UsbPacket(20, 300, iou::sim::Bytes_t(4096 - 12, 7)));
  // With its header this packet has 5012 bytes, so its length prefix is 0x94, 0x13.
  seeds_link::Buffer(big, UsbPacket(20, 301, iou::sim::Bytes_t(5000, 0x5A)));
  seeds.emplace_back("big", big);
  return seeds;
}

// The first byte picks the answer form: 0 for product data, 1 for the protocol list, 2 for the
// extended strings, 3 for the inventory.
Seeds_t IoaProductDataSeeds() {
  Seeds_t seeds;
  iou::sim::Bytes_t product;
  iou::sim::PutU16(product, 29);
  iou::sim::PutU16(product, 400);
  iou::sim::PutText(product, "Unit Software Version 4.00");
  iou::sim::PutText(product, "extra");
  seeds.emplace_back("product", WithOptions(0, product));
  // The same two numbers as above, with 400 as 0x90, 0x01 (low byte first), but no text after
  // them.
  seeds.emplace_back("product-bare", WithOptions(0, {29, 0, 0x90, 0x01}));
  // The order carries meaning: a D entry gives a data type of the A entry before it, as D108 does
  // for A100.
  seeds.emplace_back("protocols", WithOptions(1, seeds_link::Entries("L001 A010 A100 D108 A200 D201 D108 D210 A301 D310 D301 A601")));
  // An A entry with no D entry after it, so the list ends where a data type could follow.
  seeds.emplace_back("protocols-short", WithOptions(1, seeds_link::Entries("A100")));
  // Zero bytes end "a" and "bc", while the final "d" runs to the end of the input without one.
  seeds.emplace_back("extended", WithOptions(2, {'a', 0, 'b', 'c', 0, 'd'}));
  iou::sim::Bytes_t region = {3, 0, 0x40, 0x01, 0x15, 0, 0, 0};
  for (const char* text : {"FIRST", "SECOND"}) {
    // A fixed field of 13 bytes, filled with zeros: "SECOND" takes 6 and leaves 7. The copy below
    // does not check the length, so a text here must not be longer than the field.
    iou::sim::Bytes_t field(13, 0);
    for (std::size_t i = 0; text[i]; ++i) field[i] = static_cast<unsigned char>(text[i]);
    region.insert(region.end(), field.begin(), field.end());
  }
  // Written as a text of its own length, unlike the two padded fields before it.
  iou::sim::PutText(region, "third");
  seeds.emplace_back("inventory", WithOptions(3, region));
  return seeds;
}

Seeds_t IoaAnswersSeeds() {
  // Each answer as its own packet writes it, with the values of the channel tests.
  auto seed = [](uint8_t kind, const iol::Packet_t& packet, SeedBytes_t head = {}) {
    const iol::Frame_t frame = packet.ProduceFrame();
    // The kind goes in front of any bytes the caller gave, and the frame after them. For the
    // listed unit's position the seed starts 14, 111, 0, 8, 1 and then the packet.
    head.insert(head.begin(), kind);
    head.insert(head.end(), frame.Bytes().begin(), frame.Bytes().end());
    return head;
  };
  Seeds_t seeds;
  ioa::TimeData_t time;
  time.month = 12;
  time.day = 29;
  time.year = 2026;
  time.hour = 14;
  time.minute = 5;
  time.second = 59;
  seeds.emplace_back("time", seed(0, time));
  ioa::UnitIdPacket_t id;
  // Above 2147483647, so the id is right only when read as unsigned.
  id.unitId = 3456789012u;
  seeds.emplace_back("unit-id", seed(1, id));
  ioa::UnitNamePacket_t name;
  name.name = L"Trail Unit";
  seeds.emplace_back("unit-name", seed(2, name));
  ioa::RgnProgressPacket_t progress;
  progress.processed = 65536;
  progress.second = 1 << 20;
  progress.third = 1;
  seeds.emplace_back("checksum-progress", seed(3, progress));
  ioa::RgnSize_t regionSize;
  regionSize.size = 1 << 22;
  regionSize.region = 3;
  seeds.emplace_back("region-size", seed(4, regionSize));
  ioa::RgnChecksum_t checksum;
  checksum.region = 3;
  // The two 32-bit halves differ, 1 above and 2 below, so mixing them up would change the value.
  checksum.value = 0x0000000100000002ull;
  checksum.checksum = 0xCAFEF00Du;
  seeds.emplace_back("checksum", seed(5, checksum));
  ioa::DeviceDisconnectTimeout_t disconnect;
  disconnect.timeout = 30000;
  seeds.emplace_back("disconnect-timeout", seed(6, disconnect));
  ioa::InitFixData_t fix;
  fix.first = 1;
  fix.second = 2;
  fix.value = 300;
  seeds.emplace_back("init-fix", seed(7, fix));
  ioa::TmapRgnInfo_t info;
  info.regionId = 3;
  info.mapLimit = 2025;
  info.mapSpace = 1 << 24;
  info.status = 1;
  seeds.emplace_back("region-info", seed(8, info));
  ioa::RgnStatus_t status;
  status.status = 3;
  seeds.emplace_back("region-status", seed(9, status));
  seeds.emplace_back("gftp-request", seed(10, ioa::GftpRequest_t(0, ioa::GftpFileSpec_t{0, 10, L"PLOTVANE.PVN"})));
  ioa::GftpData_t block;
  block.sequence = 1;
  block.data.assign(254, 0x5A);
  seeds.emplace_back("gftp-block", seed(11, block));
  ioa::GftpError_t error(2);
  error.text = L"no such file";
  seeds.emplace_back("gftp-error", seed(12, error));
  seeds.emplace_back("gftp-ack", seed(13, ioa::Packet_t<91, unsigned int>(100000)));
  // The same two numbers stand in the head of the first position seed: 111, 0 is 111 and 8, 1 is 8
  // + 256 = 264.
  ioa::PvtData_t pvt(111, 264);
  pvt.altitude = 100.5f;
  pvt.fix = 6;
  pvt.timeOfWeek = 0.5;
  pvt.latitude = 0.5;
  pvt.longitude = -1.25;
  pvt.height = 20.25f;
  pvt.leapSeconds = 18;
  pvt.weekStartDays = 7;
  seeds.emplace_back("position-listed-unit", seed(14, pvt, {111, 0, 8, 1}));
  // The packet is reused, so apart from the fix all the values set above carry over; the head now
  // names a different unit.
  pvt.fix = 3;
  seeds.emplace_back("position", seed(14, pvt, {7, 0, 0, 0}));
  // The last argument, 3, is repeated as the head byte of this seed; the bare entry below does the
  // same with 0.
  ioa::AlmanacEntry_t entry(1023, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, 17, true, 3);
  seeds.emplace_back("almanac-d551", seed(15, entry, {3}));
  const ioa::AlmanacEntry_t bare(12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0, false, 0);
  seeds.emplace_back("almanac-d500", seed(15, bare, {0}));
  return seeds;
}

Seeds_t IogRecordsSeeds() {
  // The record tests' records, written by the records themselves.
  auto seed = [](uint8_t type, iog::D300Base_t& record) {
    // Positions count in units of 180 / 2^31 degrees, so 536870912 (2^29) is 45 degrees and
    // -1073741824 (-2^30) is -90.
    record.latitude = 536870912;
    record.longitude = -1073741824;
    record.time = 1000;
    const iol::Frame_t frame = record.ProduceFrame();
    return WithOptions(type, SeedBytes_t(frame.Bytes().begin(), frame.Bytes().end()));
  };
  Seeds_t seeds;
  iog::D300TrkPt_t d300;
  d300.newSegment = true;
  seeds.emplace_back("d300", seed(0, d300));
  iog::D301TrkPt_t d301;
  d301.altitude = 12.5f;
  d301.depth = 3.25f;
  seeds.emplace_back("d301", seed(1, d301));
  iog::D302TrkPt_t d302;
  d302.temperature = 21.5f;
  seeds.emplace_back("d302", seed(2, d302));
  iog::D303TrkPt_t d303;
  d303.heartRate = 140;
  seeds.emplace_back("d303", seed(3, d303));
  iog::D304TrkPt_t d304;
  d304.distance = 1000;
  d304.cadence = 80;
  seeds.emplace_back("d304", seed(4, d304));
  iog::D303TrkPt_t pole;
  SeedBytes_t unknown = seed(3, pole);
  // The helper sets the latitude itself, so another value has to be patched into the finished
  // bytes. Offset 0 is the type byte and the latitude follows it; FF FF FF 7F is 0x7FFFFFFF,
  // almost 180 degrees and so beyond any pole.
  unknown[1] = 0xFF;
  unknown[2] = 0xFF;
  unknown[3] = 0xFF;
  unknown[4] = 0x7F;
  seeds.emplace_back("d303-pole", unknown);
  // Writes the record just as the caller filled it, for records without the shared track point
  // fields.
  auto frameSeed = [](uint8_t type, const iol::Packet_t& record) {
    const iol::Frame_t frame = record.ProduceFrame();
    return WithOptions(type, SeedBytes_t(frame.Bytes().begin(), frame.Bytes().end()));
  };
  iog::D210RteLink_t link;
  link.identifier = L"Main Street";
  link.classCode.SetCode(1);
  seeds.emplace_back("d210", frameSeed(5, link));
  iog::D310TrkHdr_t d310;
  d310.identifier = "Hike";
  d310.colorCode = 4;
  seeds.emplace_back("d310", frameSeed(6, d310));
  iog::D311TrkHdr_t d311;
  d311.index = 12;
  seeds.emplace_back("d311", frameSeed(7, d311));
  iog::D312TrkHdr_t d312;
  d312.colorCode = 16;
  seeds.emplace_back("d312", frameSeed(8, d312));
  iog::D200RteHdr_t d200;
  seeds.emplace_back("d200", frameSeed(9, d200));
  iog::D201RteHdr_t d201;
  d201.comment.SetText(L"TO THE LAKE");
  seeds.emplace_back("d201", frameSeed(10, d201));
  iog::D202RteHdr_t d202;
  d202.identifier.SetText(L"Home Run");
  seeds.emplace_back("d202", frameSeed(11, d202));
  // The waypoint records as the waypoint tests' generator fills them: type byte 12 + the
  // record's place in the fuzz target's list (D108, D109, D110, D109B from 20).
  const ioa::Protocol_t a100{'A', 100};
  // Overwrites position, identifier and comment, so callers set only their record's other fields
  // beforehand.
  auto waypointSeed = [&](uint8_t type, iog::D100Wpt_t& record) {
    record.latitude = 536870912;
    record.longitude = -1073741824;
    record.identifier.SetText(L"WPT1");
    record.comment.SetText(L"NEAR THE GATE");
    return frameSeed(type, record);
  };
  iog::D100Wpt_t d100(a100);
  d100.spare = 7;
  seeds.emplace_back("d100", waypointSeed(12, d100));
  iog::D101Wpt_t d101(a100);
  d101.proximity = 12.5f;
  d101.symbol.SetCode(8);
  seeds.emplace_back("d101", waypointSeed(13, d101));
  iog::D102Wpt_t d102(a100);
  d102.symbol.SetCode(8313);
  seeds.emplace_back("d102", waypointSeed(14, d102));
  iog::D103Wpt_t d103(a100);
  d103.symbol.SetCode(15);
  d103.display.SetCode(2);
  seeds.emplace_back("d103", waypointSeed(15, d103));
  iog::D104Wpt_t d104(a100);
  d104.identifier.SetText(L"A B C");
  d104.symbol.SetCode(8314);
  d104.display.SetCode(5);
  // Goes straight to frameSeed, because waypointSeed would replace the identifier with its spaces
  // by "WPT1".
  seeds.emplace_back("d104", frameSeed(16, d104));
  iog::D107Wpt_t d107(a100);
  d107.proximity = 3;
  d107.color.SetCode(3);
  seeds.emplace_back("d107", waypointSeed(17, d107));
  iog::D400Prx_t d400(a100);
  d400.proximity = 250;
  seeds.emplace_back("d400", waypointSeed(18, d400));
  iog::D403Prx_t d403(a100);
  d403.proximity = 9;
  d403.symbol.SetCode(1);
  d403.display.SetCode(1);
  seeds.emplace_back("d403", waypointSeed(19, d403));
  iog::D100Wpt_t poleWaypoint(a100);
  SeedBytes_t beyond = waypointSeed(12, poleWaypoint);
  // The latitude starts at offset 7 here, after the type byte and the six-character identifier; it
  // gets the same out-of-range value as in the track point above.
  beyond[7] = 0xFF;
  beyond[8] = 0xFF;
  beyond[9] = 0xFF;
  beyond[10] = 0x7F;
  seeds.emplace_back("d100-pole", beyond);
  // Fills what the map waypoint records have in common. Temperature, time, categories, extended id
  // and travel time are not touched, so the callers' values for them remain.
  auto mapSeed = [&](uint8_t type, iog::MapWaypoint_t& record) {
    record.latitude = 536870912;
    record.longitude = -1073741824;
    record.classCode = 0x80;
    record.colorCode = 8;
    record.symbol.SetCode(8313);
    record.featureClass = 5;
    record.mapId = 7;
    record.id = 9;
    record.altitude = 12.5f;
    record.identifier = "Home";
    record.city = L"Upton";
    record.crossRoad = L"Elm";
    return frameSeed(type, record);
  };
  iog::D108Wpt_t d108(a100);
  seeds.emplace_back("d108", mapSeed(20, d108));
  iog::D109Wpt_t d109(a100);
  seeds.emplace_back("d109", mapSeed(21, d109));
  iog::D110Wpt_t d110(a100);
  d110.temperature = 21.5f;
  d110.time = 1000;
  d110.categories = 5;
  seeds.emplace_back("d110", mapSeed(22, d110));
  // Shares type byte 22 with the record before it, but carries an extended id and a travel time in
  // place of the temperature, time and categories.
  iog::D110Wpt_t routed(a100);
  routed.extendedId = gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x21, 1, 2, 3, 4, 5, 6, 7});
  routed.travelTime = 3;
  seeds.emplace_back("d110-routed", mapSeed(22, routed));
  iog::D109BWpt_t d109b(a100);
  seeds.emplace_back("d109b", mapSeed(23, d109b));
  // The waypoint records of aviation units and of variable-length identifiers, from 24.
  iog::D105Wpt_t d105(a100);
  // Only the latitude is given; the longitude keeps the record's initial value, as in the next two
  // records.
  d105.latitude = 536870912;
  d105.symbol.SetCode(8313);
  d105.identifier.SetText(L"Wpt 1");
  seeds.emplace_back("d105", frameSeed(24, d105));
  iog::D106Wpt_t d106(a100);
  d106.latitude = 536870912;
  d106.classCode = 145;
  d106.mapByte = 0xA5;
  d106.identifier.SetText(L"Wpt 1");
  d106.linkIdentifier = L"L 7";
  seeds.emplace_back("d106", frameSeed(25, d106));
  iog::D150Wpt_t d150(a100);
  d150.latitude = 536870912;
  d150.identifier.SetText(L"WPT1");
  d150.classCode.SetCode(0);
  d150.altitude = 1650;
  d150.city.SetText(L"SPRINGS");
  d150.name.SetText(L"OLD FIELD");
  seeds.emplace_back("d150", frameSeed(26, d150));
  // Sets the place fields and then hands over to waypointSeed, which adds position, identifier and
  // comment and writes the frame. The class code is a parameter because it varies between these
  // records.
  auto placeSeed = [&](uint8_t type, iog::D151Base_t& record, uint32_t classCode) {
    record.classCode = classCode;
    record.name.SetText(L"OLD FIELD");
    record.city.SetText(L"SPRINGS");
    record.altitude = 1650;
    record.country.SetText(L"US");
    return waypointSeed(type, record);
  };
  iog::D151Wpt_t d151(a100);
  seeds.emplace_back("d151", placeSeed(27, d151, 0));
  iog::D152Wpt_t d152(a100);
  seeds.emplace_back("d152", placeSeed(28, d152, 3));
  iog::D154Wpt_t d154(a100);
  d154.symbol.SetCode(8314);
  seeds.emplace_back("d154", placeSeed(29, d154, 6));
  iog::D155Wpt_t d155(a100);
  d155.display.SetCode(5);
  seeds.emplace_back("d155", placeSeed(30, d155, 0));
  // The category record, from 31.
  iog::D120WptCat_t category;
  category.AcceptWaypointCategoryName(L"Category name no 1");
  seeds.emplace_back("d120", frameSeed(31, category));
  return seeds;
}

}  // namespace tlx::fuzz
