// Time-keyed sample channels of an activity: positions, altitudes, heart rates and the
// other sensor values, each channel filed under the identifier of its sample type.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The samples of one kind, in time order; one sample per time.
class Channel_t {
 public:
  virtual ~Channel_t() = default;
  virtual std::size_t size() const = 0;
  bool empty() const { return size() == 0; }
};

// The samples of type T, held by value in two parallel double-ended queues (times and
// samples): filing a sample costs no allocation of its own, a growing channel never copies
// what it holds, and destroying it frees a few blocks rather than one per sample.
template <class T>
class TypedChannel_t final : public Channel_t {
 public:
  std::size_t size() const override { return mTimes.size(); }

  // Files the sample at that time, replacing one already there.
  void Add(double time, T const& sample) {
    // Samples mostly come in time order: appending after the last one needs no search.
    if (mTimes.empty() || mTimes.back() < time) {
      mTimes.push_back(time);
      mSamples.push_back(sample);
      return;
    }
    const auto it = std::lower_bound(mTimes.begin(), mTimes.end(), time);
    const auto index = it - mTimes.begin();
    if (it != mTimes.end() && *it == time) {
      mSamples[static_cast<std::size_t>(index)] = sample;
    } else {
      mTimes.insert(it, time);
      mSamples.insert(mSamples.begin() + index, sample);
    }
  }

  // Files a batch of samples, in any time order, that came after every sample already held:
  // as if each were added in turn, a sample replaces the one at its time and the later of two
  // at one time wins. Sorting the batch and merging once costs O(n + m log m) where adding each
  // in the middle would shift the channel every time.
  void AddBatch(std::vector<std::pair<double, T>>&& batch) {
    if (batch.empty()) return;
    std::stable_sort(batch.begin(), batch.end(),
                     [](auto const& a, auto const& b) { return a.first < b.first; });
    std::deque<double> times;
    std::deque<T> samples;
    std::size_t held = 0;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      // Of a run of equal times the last one stands.
      if (i + 1 < batch.size() && batch[i + 1].first == batch[i].first) continue;
      const double time = batch[i].first;
      while (held < mTimes.size() && mTimes[held] < time) {
        times.push_back(mTimes[held]);
        samples.push_back(std::move(mSamples[held]));
        ++held;
      }
      if (held < mTimes.size() && mTimes[held] == time) ++held;  // replaced
      times.push_back(time);
      samples.push_back(std::move(batch[i].second));
    }
    for (; held < mTimes.size(); ++held) {
      times.push_back(mTimes[held]);
      samples.push_back(std::move(mSamples[held]));
    }
    mTimes.swap(times);
    mSamples.swap(samples);
  }

  // The sample at exactly that time, or nullptr.
  T const* Find(double time) const {
    const auto it = std::lower_bound(mTimes.begin(), mTimes.end(), time);
    if (it == mTimes.end() || *it != time) return nullptr;
    return &mSamples[static_cast<std::size_t>(it - mTimes.begin())];
  }

  std::deque<double> const& Times() const { return mTimes; }
  std::deque<T> const& Samples() const { return mSamples; }

 private:
  std::deque<double> mTimes;
  std::deque<T> mSamples;
};

// The store is also an extension set, which holds what belongs to the activity as a whole
// (its laps, for example).
class Telemetry_t : public base::containers::Extensions_t {
 public:
  using Channel_t = telemetry::Channel_t;

  Telemetry_t() = default;
  Telemetry_t(Telemetry_t const&) = delete;
  Telemetry_t& operator=(Telemetry_t const&) = delete;
  ~Telemetry_t() override;

  // Files the sample in the channel of its type, creating the channel on first use; a
  // sample already at that time is replaced.
  template <class T>
  void AddDataAtTime(double time, std::unique_ptr<T> sample) {
    if (!sample) return;
    ChannelFor<T>().Add(time, *sample);
  }

  // The channel of the sample type to file samples in, made on first use. A reader that
  // files many samples keeps it rather than looking it up per sample; it stays valid for the
  // life of the store.
  template <class T>
  TypedChannel_t<T>& ChannelFor() {
    Channel_t* channel = Find(T::ExtensionId());
    if (!channel) channel = &Insert(T::ExtensionId(), std::make_unique<TypedChannel_t<T>>());
    return static_cast<TypedChannel_t<T>&>(*channel);
  }

  // The channel of the sample type, or nullptr when it holds nothing.
  template <class T>
  TypedChannel_t<T> const* Channel() const {
    return dynamic_cast<TypedChannel_t<T> const*>(Channel(T::ExtensionId()));
  }
  Channel_t const* Channel(std::string const& id) const;

  // The sample of type T at exactly that time, or nullptr.
  template <class T>
  T const* DataAtTime(double time) const {
    TypedChannel_t<T> const* channel = Channel<T>();
    return channel ? channel->Find(time) : nullptr;
  }

  // No channel at all.
  bool empty() const { return mChannels.empty(); }

 private:
  Channel_t* Find(std::string_view id) const;
  Channel_t& Insert(std::string_view id, std::unique_ptr<Channel_t> channel);

  // Looked up by the sample type's identifier text without making a string of it.
  std::map<std::string, std::unique_ptr<Channel_t>, std::less<>> mChannels;
};

}  // namespace telemetry
