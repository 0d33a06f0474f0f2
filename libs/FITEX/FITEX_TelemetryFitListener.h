// Collects the sensor values of a FIT activity's record messages into a telemetry store, one
// channel per kind of value, keyed by the record's time in seconds since 1970-01-01 UTC, and the
// activity's laps into the store's extension set. Unlike the track reader, it needs no position:
// every record whose timestamp is a usable time contributes the values it has.
//
// The file reader registers the listener as record and lap listener on a broadcaster, runs the
// decoding and takes the store out with ReleaseTelemetry. One listener serves one file.
#pragma once

#include <memory>

#include "FIT_MesgListeners.h"

namespace telemetry {
class Telemetry_t;
}  // namespace telemetry

namespace fitex {

class TelemetryFitListener_t : public fit::LapMesgListener, public fit::RecordMesgListener {
 public:
  TelemetryFitListener_t();
  // Destroys the store when it was not taken out (after a decoding failure, for example).
  ~TelemetryFitListener_t() override;
  TelemetryFitListener_t(TelemetryFitListener_t const&) = delete;
  TelemetryFitListener_t& operator=(TelemetryFitListener_t const&) = delete;

  // Appends the lap when its start and end are usable times; otherwise drops it, logging a
  // warning when a time was given but lies outside the range of calendar times.
  void OnMesg(fit::LapMesg& mesg) override;
  // Adds one sample per value the record holds, at the record's time; skips a record whose
  // timestamp gives no time.
  void OnMesg(fit::RecordMesg& mesg) override;

  // The store, or null when no record had a usable time and no lap message came; the listener
  // is left without one.
  std::unique_ptr<telemetry::Telemetry_t> ReleaseTelemetry();

 private:
  telemetry::Telemetry_t& Telemetry();

  // Made by the first record with a usable timestamp or the first lap message.
  std::unique_ptr<telemetry::Telemetry_t> mTelemetry;
  // The store's channels, each found on its first sample, and the samples that came out of
  // time order, filed together when the store is taken out.
  struct Channels_t;
  std::unique_ptr<Channels_t> mChannels;
};

}  // namespace fitex
