// libFuzzer target of the FIT activity reader into telemetry (libs/FITEX): the input is taken as
// a FIT file, checked and decoded the way the file reader does it, through the record and lap
// listener that fills a telemetry store. Only fit::RuntimeException may leave the decoding. Every
// sample and every lap of the store must lie at a usable device time (after 1989-12-31 and below
// 2^31 seconds from then, in whole seconds), every position within the latitude range, and every
// channel hold only samples of its own type. Each input is also read once more with its last two
// bytes replaced by the right CRC, so that changed bytes get past the integrity check to the
// listener. Seeds: the fixture files of tools/fit/make_fit_fixtures.py, as for fit_decode.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Location.h"
#include "FITEX_TelemetryFitListener.h"
#include "FIT_CRC.h"
#include "FIT_Decode.h"
#include "FIT_MesgBroadcaster.h"
#include "FIT_RuntimeException.h"
#include "TELEMETRY_Laps.h"
#include "TELEMETRY_Telemetry.h"

namespace fitex_telemetry_fuzz {

// 1989-12-31 00:00:00 UTC in seconds since 1970.
constexpr double cEpoch = 631065600.0;

bool UsableTime(double t) {
  return std::floor(t) == t && t > cEpoch && t < cEpoch + 2147483648.0 && t != cEpoch + 0x7FFFFFFF;
}

template <class T>
void CheckChannel(const telemetry::Telemetry_t& store) {
  const telemetry::TypedChannel_t<T>* channel = store.Channel<T>();
  if (!channel) return;
  if (channel->empty() || channel->Samples().size() != channel->size()) std::abort();
  const auto& times = channel->Times();
  for (std::size_t i = 0; i < times.size(); ++i) {
    // One sample per time, in time order, each found again by its time.
    if (!UsableTime(times[i]) || (i > 0 && !(times[i - 1] < times[i]))) std::abort();
    if (channel->Find(times[i]) != &channel->Samples()[i]) std::abort();
  }
}

void Read(const std::string& bytes) {
  std::istringstream in(bytes);
  if (!fit::Decode().CheckIntegrity(in)) return;
  in.clear();
  in.seekg(0);

  fit::MesgBroadcaster broadcaster;
  fitex::TelemetryFitListener_t listener;
  broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(listener));
  broadcaster.AddListener(static_cast<fit::LapMesgListener&>(listener));
  try {
    broadcaster.Run(in);
  } catch (const fit::RuntimeException&) {
    std::abort();  // the integrity check passed, so the same bytes must decode
  }
  const std::unique_ptr<telemetry::Telemetry_t> store = listener.ReleaseTelemetry();
  if (!store) return;

  CheckChannel<telemetry::PositionData_t>(*store);
  CheckChannel<telemetry::AltitudeData_t>(*store);
  CheckChannel<telemetry::TemperatureData_t>(*store);
  CheckChannel<telemetry::HeartRateData_t>(*store);
  CheckChannel<telemetry::CadenceData_t>(*store);
  CheckChannel<telemetry::PowerData_t>(*store);
  CheckChannel<telemetry::SpeedData_t>(*store);
  if (const auto* positions = store->Channel<telemetry::PositionData_t>()) {
    for (const telemetry::PositionData_t& sample : positions->Samples()) {
      const int32_t lat = sample.value.Lat();
      if (lat < base::location::gcMinLat || lat > base::location::gcMaxLat) std::abort();
    }
  }
  if (const auto laps = store->GetExtension<telemetry::LapsData_t>(0)) {
    if (laps->LapType() != 0) std::abort();
    for (const auto& lap : laps->Laps()) {
      if (!UsableTime(lap->StartTime()) || !UsableTime(lap->EndTime())) std::abort();
    }
  }
}

}  // namespace fitex_telemetry_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fitex_telemetry_fuzz::Read(bytes);
  if (bytes.size() > 2) {
    uint16_t crc = 0;
    for (size_t i = 0; i + 2 < bytes.size(); ++i) crc = fit::CRC::Get16(crc, static_cast<uint8_t>(bytes[i]));
    bytes[bytes.size() - 2] = static_cast<char>(crc & 0xFF);
    bytes[bytes.size() - 1] = static_cast<char>(crc >> 8);
    fitex_telemetry_fuzz::Read(bytes);
  }
  return 0;
}
