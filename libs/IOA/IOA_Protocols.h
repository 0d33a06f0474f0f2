// A unit's protocol capability list (packet 253): protocol and data-type entries in the
// unit's order, and the capability queries made from it. An application protocol entry is
// followed by the data types it uses, in the protocol's order.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "IOL_Packet.h"

namespace ioa {

struct Protocol_t {
  char tag = 0;  // P physical, L link, A application, D data type
  uint16_t number = 0;

  bool operator==(const Protocol_t& other) const { return tag == other.tag && number == other.number; }
  // The tag and the number in three or more digits: A100, L001.
  std::string Name() const;
};

class Protocols_t : public iol::Packet_t {
 public:
  using const_iterator = std::vector<Protocol_t>::const_iterator;
  using DataTypeSets_t = std::vector<std::set<uint16_t>>;

  Protocols_t() : iol::Packet_t(253) {}
  Protocols_t(std::initializer_list<Protocol_t> entries) : iol::Packet_t(253), mEntries(entries) {}

  // Appends every complete 3-byte entry.
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;

  void push_back(const Protocol_t& entry) { mEntries.push_back(entry); }
  const_iterator find(const Protocol_t& entry) const;
  const_iterator begin() const { return mEntries.begin(); }
  const_iterator end() const { return mEntries.end(); }
  std::size_t size() const { return mEntries.size(); }
  bool empty() const { return mEntries.empty(); }
  const std::vector<Protocol_t>& Entries() const { return mEntries; }

  // True when the entry is in the list and the entries after it are data types of the
  // given sets, one set per entry. An entry missing after it, or one that is no data type,
  // throws ioa::Exception_t: the list lacks what its protocol promises.
  bool Contains(const Protocol_t& entry, const DataTypeSets_t& sets = {}) const;

  bool SupportsPCP() const;
  bool SupportsCommands() const;
  bool SupportsWaypointTransfer() const;
  bool SupportsProxWaypointTransfer() const;
  bool SupportsRouteTransfer() const;
  bool SupportsTrackTransfer() const;
  bool SupportsTimeTransfer() const;
  bool SupportsNaming() const;
  bool SupportsFlightTransfer() const;
  bool SupportsPVT() const;
  bool SupportsSV() const;
  bool SupportsMapInstallation() const;
  bool SupportsIDReporting() const;
  bool SupportsAutoRouting() const;
  bool SupportsDEM() const;
  bool SupportsCompressedMaps() const;
  bool SupportsInitFix() const;
  bool SupportsAVDInfo() const;
  bool SupportsTawsInfo() const;
  bool SupportsImageTransfer() const;
  bool SupportsRegionSizeQuery() const;
  bool SupportsRegionChecksums() const;
  bool SupportsCustomPoiTransfer() const;
  bool SupportsProductInventory() const;
  bool SupportsSendActivityGoals() const;
  bool SupportsCalorieBurnDataTransfer() const;
  bool SupportsDeviceDisconnectTimeout() const;
  bool SupportsSendingNmea() const;
  bool SupportsReceivingNmea() const;
  bool SupportsBaseStationMode() const;
  bool SupportsWorkoutTransfer() const;
  bool SupportsWorkoutSend() const;
  bool Supports305UserProfileTransfer() const;
  bool SupportsUserProfileTransfer() const { return Supports305UserProfileTransfer(); }
  bool Supports405UserProfileSend() const;
  bool SupportsUserProfileSend() const { return Supports405UserProfileSend(); }
  bool Supports305FitnessCourseTransfer() const;
  bool SupportsFitnessCourseTransfer() const { return Supports305FitnessCourseTransfer(); }
  bool Supports405FitnessCourseSend() const;
  bool SupportsFitnessCourseSend() const { return Supports405FitnessCourseSend(); }
  bool Supports201FitnessHistoryTransfer() const;
  bool Supports301FitnessHistoryTransfer() const;
  bool Supports305FitnessHistoryTransfer() const;
  bool Supports405FitnessHistoryTransfer() const;
  bool SupportsFitnessHistoryTransfer() const;

  // The data-type sets of the queries.
  static const std::set<uint16_t>& WaypointTypes();
  static const std::set<uint16_t>& RouteHeaderTypes();
  static const std::set<uint16_t>& TrackHeaderTypes();
  static const std::set<uint16_t>& TrackPointTypes();

 private:
  std::vector<Protocol_t> mEntries;
};

}  // namespace ioa
