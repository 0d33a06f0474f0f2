#include "FITEX_TelemetryFitListener.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "BASE_Location.h"
#include "FIT_BaseTypes.h"
#include "FIT_Mesgs.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"
#include "TELEMETRY_Laps.h"
#include "TELEMETRY_Telemetry.h"
#include "WIN_SystemInfo.h"

namespace fitex {

namespace fitex_telemetry_fit_listener {

// FIT times that stand for "no time" rather than for a moment: such a lap time is dropped
// without a warning.
bool IsNoTimeMarker(uint32_t value) { return value == 0 || value == 0x7FFFFFFF || value == 0xFFFFFFFF; }

// Seconds since 1970-01-01 UTC of a FIT time, or unknown when it gives no calendar time.
glo::Optional_t<double> ToSeconds(uint32_t fitTime) {
  const glo::Optional_t<glo::Time_t> time = glo::GpsTime_t(fitTime);
  if (!time.IsKnown()) return {};
  return static_cast<double>(time.Value().Seconds());
}

// A float read is missing when it carries the float invalid value (compared by its bits, so
// that nothing about rounding or NaN can let it through).
bool FloatIsValid(float value) {
  uint32_t bits = 0;
  uint32_t invalidBits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::memcpy(&invalidBits, &fit::float32Invalid, sizeof invalidBits);
  return bits != invalidBits;
}

// One kind of sample: the store's channel and the samples that arrived before its last one.
// Filing those one by one would shift the channel each time, so that a file whose records go
// back and forth in time would read in quadratic time; they are filed in one batch instead,
// with the same result.
template <class T>
struct Kind_t {
  telemetry::TypedChannel_t<T>* channel = nullptr;
  std::vector<std::pair<double, T>> late;

  void Add(telemetry::Telemetry_t& store, double time, T&& sample) {
    if (!channel) channel = &store.ChannelFor<T>();
    if (late.empty() && (channel->empty() || channel->Times().back() < time)) {
      channel->Add(time, sample);
    } else {
      late.emplace_back(time, std::move(sample));
    }
  }
  void Settle() {
    if (channel) channel->AddBatch(std::move(late));
    late.clear();
    channel = nullptr;
  }
};

}  // namespace fitex_telemetry_fit_listener

struct TelemetryFitListener_t::Channels_t {
  fitex_telemetry_fit_listener::Kind_t<telemetry::PositionData_t> position;
  fitex_telemetry_fit_listener::Kind_t<telemetry::AltitudeData_t> altitude;
  fitex_telemetry_fit_listener::Kind_t<telemetry::TemperatureData_t> temperature;
  fitex_telemetry_fit_listener::Kind_t<telemetry::HeartRateData_t> heartRate;
  fitex_telemetry_fit_listener::Kind_t<telemetry::CadenceData_t> cadence;
  fitex_telemetry_fit_listener::Kind_t<telemetry::PowerData_t> power;
  fitex_telemetry_fit_listener::Kind_t<telemetry::SpeedData_t> speed;

  void Settle() {
    position.Settle();
    altitude.Settle();
    temperature.Settle();
    heartRate.Settle();
    cadence.Settle();
    power.Settle();
    speed.Settle();
  }
};

TelemetryFitListener_t::TelemetryFitListener_t() : mChannels(std::make_unique<Channels_t>()) {}

TelemetryFitListener_t::~TelemetryFitListener_t() = default;

std::unique_ptr<telemetry::Telemetry_t> TelemetryFitListener_t::ReleaseTelemetry() {
  // The late samples go into their channels before the store leaves; the channels belong to
  // the store that leaves.
  mChannels->Settle();
  return std::move(mTelemetry);
}

telemetry::Telemetry_t& TelemetryFitListener_t::Telemetry() {
  if (!mTelemetry) mTelemetry = std::make_unique<telemetry::Telemetry_t>();
  return *mTelemetry;
}

void TelemetryFitListener_t::OnMesg(fit::RecordMesg& mesg) {
  const glo::Optional_t<double> when = fitex_telemetry_fit_listener::ToSeconds(mesg.GetTimestamp());
  if (!when.IsKnown()) return;
  telemetry::Telemetry_t& store = Telemetry();
  const double t = when.Value();

  const int32_t lat = mesg.GetPositionLat();
  const int32_t lon = mesg.GetPositionLong();
  if (lat != fit::sint32Invalid && lon != fit::sint32Invalid) {
    // The position clamps the latitude to the poles; the longitude wraps by itself.
    mChannels->position.Add(store, t, telemetry::PositionData_t(base::location::Position_t(lat, lon)));
  }
  const float altitude = mesg.GetAltitude();
  if (fitex_telemetry_fit_listener::FloatIsValid(altitude)) {
    mChannels->altitude.Add(store, t, telemetry::AltitudeData_t(altitude));
  }
  const int8_t temperature = mesg.GetTemperature();
  if (temperature != fit::sint8Invalid) {
    mChannels->temperature.Add(store, t, telemetry::TemperatureData_t(temperature));
  }
  const uint8_t heartRate = mesg.GetHeartRate();
  if (heartRate != fit::uint8Invalid) {
    mChannels->heartRate.Add(store, t, telemetry::HeartRateData_t(heartRate));
  }
  const uint8_t cadence = mesg.GetCadence();
  if (cadence != fit::uint8Invalid) {
    mChannels->cadence.Add(store, t, telemetry::CadenceData_t(cadence));
  }
  const uint16_t power = mesg.GetPower();
  if (power != fit::uint16Invalid) {
    mChannels->power.Add(store, t, telemetry::PowerData_t(power));
  }
  const float speed = mesg.GetSpeed();
  if (fitex_telemetry_fit_listener::FloatIsValid(speed)) {
    mChannels->speed.Add(store, t, telemetry::SpeedData_t(speed));
  }
}

void TelemetryFitListener_t::OnMesg(fit::LapMesg& mesg) {
  telemetry::Telemetry_t& store = Telemetry();
  std::shared_ptr<telemetry::LapsData_t> laps = store.GetExtension<telemetry::LapsData_t>(0);
  if (!laps) {
    laps = std::make_shared<telemetry::LapsData_t>(0);
    store.AddOrReplaceExtension(laps, 0);
  }

  const uint32_t rawStart = mesg.GetStartTime();
  const uint32_t rawEnd = mesg.GetTimestamp();
  const glo::Optional_t<double> start = fitex_telemetry_fit_listener::ToSeconds(rawStart);
  const glo::Optional_t<double> end = fitex_telemetry_fit_listener::ToSeconds(rawEnd);
  if (start.IsKnown() && end.IsKnown()) {
    laps->AddLap(telemetry::Lap_t(start.Value(), end.Value()));
    return;
  }
  // A time that was given but lies beyond what a calendar time can hold is worth a warning;
  // a marker for "no time" is not.
  if (!start.IsKnown() && !fitex_telemetry_fit_listener::IsNoTimeMarker(rawStart)) {
    win::Log(std::wstring(L"WARNING: start time outside of glo::Time_t's bounds."));
  } else if (!end.IsKnown() && !fitex_telemetry_fit_listener::IsNoTimeMarker(rawEnd)) {
    win::Log(std::wstring(L"WARNING: end time outside of glo::Time_t's bounds."));
  }
}

}  // namespace fitex
