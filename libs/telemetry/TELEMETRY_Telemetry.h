// Time-keyed sample channels of an activity: positions, altitudes, heart rates and the
// other sensor values, each channel filed under the identifier of its sample type.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "BASE_Extensions.h"
#include "BASE_Location.h"
#include "BASE_Vector3.h"

namespace telemetry {

// One sample: a single value of type V, with the channel identifier of its kind.
template <class Derived, class V>
class Sample_t : public base::containers::ValueExtension_t<V> {
 public:
  using Value_t = V;
  Sample_t() = default;
  explicit Sample_t(V const& v) : base::containers::ValueExtension_t<V>(v) {}
  std::shared_ptr<base::containers::Extension_t> Clone() const override {
    return std::make_shared<Derived>(this->value);
  }
};

#define TELEMETRY_SAMPLE(Name, V, Id)               \
  class Name : public Sample_t<Name, V> {           \
   public:                                          \
    using Sample_t<Name, V>::Sample_t;              \
    static const char* ExtensionId() { return Id; } \
  }

TELEMETRY_SAMPLE(PositionData_t, base::location::Position_t, "f1a4b75a-5f9b-4527-b14f-3e816f8bf644");
TELEMETRY_SAMPLE(AltitudeData_t, float, "b8e5c8c1-d77b-4a5b-b902-4b3703ed362c");
TELEMETRY_SAMPLE(HeartRateData_t, uint8_t, "00f34396-3522-4bb9-923a-768188a7472c");
TELEMETRY_SAMPLE(CadenceData_t, uint8_t, "d4ff485a-0238-4f08-be2a-84220f92b4b7");
TELEMETRY_SAMPLE(PowerData_t, uint16_t, "46d9d668-f189-4227-b8bc-c1286e69c512");
TELEMETRY_SAMPLE(TemperatureData_t, int8_t, "e2941104-65ed-4fce-affc-5e04db98488a");
TELEMETRY_SAMPLE(AccelerationData_t, base::math::Vector3_t<float>, "06553b66-f433-41e7-9bdd-a29eacde0924");
// Metres per second as an activity file recorded it.
TELEMETRY_SAMPLE(SpeedData_t, float, "633cbd0b-a582-4df1-8fcb-66858c3061c9");

#undef TELEMETRY_SAMPLE

// The store is also an extension set, which holds what belongs to the activity as a whole
// (its laps, for example).
class Telemetry_t : public base::containers::Extensions_t {
 public:
  // Samples by time (seconds since 1970-01-01 UTC); one sample per time.
  using Channel_t = std::map<double, std::unique_ptr<base::containers::Extension_t>>;

  Telemetry_t() = default;
  Telemetry_t(Telemetry_t const&) = delete;
  Telemetry_t& operator=(Telemetry_t const&) = delete;
  ~Telemetry_t() override;

  // Files the sample in the channel of its type, creating the channel on first use; a
  // sample already at that time is replaced.
  template <class T>
  void AddDataAtTime(double time, std::unique_ptr<T> sample) {
    AddDataAtTime(T::ExtensionId(), time, std::move(sample));
  }

  // The channel of the sample type, or nullptr when it holds nothing.
  template <class T>
  Channel_t const* Channel() const {
    return Channel(T::ExtensionId());
  }
  Channel_t const* Channel(std::string const& id) const;

  // The sample of type T at exactly that time, or nullptr.
  template <class T>
  T const* DataAtTime(double time) const {
    Channel_t const* channel = Channel<T>();
    if (!channel) return nullptr;
    auto it = channel->find(time);
    return it == channel->end() ? nullptr : dynamic_cast<T const*>(it->second.get());
  }

  // No channel at all.
  bool empty() const { return mChannels.empty(); }

 private:
  void AddDataAtTime(std::string_view id, double time, std::unique_ptr<base::containers::Extension_t> sample);

  // Looked up by the sample type's identifier text without making a string of it.
  std::map<std::string, Channel_t, std::less<>> mChannels;
};

}  // namespace telemetry
