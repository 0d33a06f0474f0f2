// What the FIT decoder and the record readers do per record message, without the byte-wise
// stream handling: look up each field in the profile by number, read its bytes, slice the packed
// speed/distance field, add the fields to a message, then read the values back through the
// typed getters with scale and offset, as the track and telemetry readers do.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "FIT_BaseTypes.h"
#include "FIT_Field.h"
#include "FIT_Mesg.h"
#include "FIT_Profile.h"

namespace {

struct RawField {
  uint8_t num;
  std::vector<uint8_t> bytes;
};

const std::vector<RawField>& RecordFields() {
  static const std::vector<RawField> fields = {
      {253, {0xE8, 0x03, 0x00, 0x00}}, {0, {0x00, 0x00, 0x00, 0x20}}, {1, {0x00, 0x00, 0x00, 0x08}},
      {2, {0xC4, 0x09}},               {3, {0x8C}},                   {4, {0x5A}},
      {7, {0xFA, 0x00}},               {8, {0xFA, 0x10, 0x00}},       {13, {0xEB}},
      {5, {0x10, 0x27, 0x00, 0x00}},
  };
  return fields;
}

void BM_ProfileLookupsPerRecord(benchmark::State& state) {
  for (auto _ : state) {
    for (const RawField& raw : RecordFields()) {
      benchmark::DoNotOptimize(fit::Profile::GetMesg(20));
      benchmark::DoNotOptimize(fit::Profile::GetFieldIndex(20, raw.num));
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileLookupsPerRecord);

void BM_BuildAndReadRecord(benchmark::State& state) {
  constexpr uint16_t kMain = fit::SUBFIELD_INDEX_MAIN_FIELD;
  for (auto _ : state) {
    fit::Mesg mesg(static_cast<uint16_t>(20));
    for (const RawField& raw : RecordFields()) {
      fit::Field field(mesg.GetNum(), raw.num);
      if (!field.IsValid()) continue;
      field.Read(raw.bytes.data(), static_cast<uint8_t>(raw.bytes.size()));
      if (field.GetNumValues() == 0) continue;
      uint16_t offset = 0;
      for (uint16_t i = 0; i < field.GetNumComponents(); ++i) {
        const fit::Profile::FieldComponent* component = field.GetComponent(i);
        benchmark::DoNotOptimize(field.GetBitsValue(offset, component->bits));
        offset = static_cast<uint16_t>(offset + component->bits);
      }
      mesg.AddField(field);
    }
    benchmark::DoNotOptimize(mesg.GetFieldUINT32Value(253, 0, kMain));
    benchmark::DoNotOptimize(mesg.GetFieldSINT32Value(0, 0, kMain));
    benchmark::DoNotOptimize(mesg.GetFieldSINT32Value(1, 0, kMain));
    benchmark::DoNotOptimize(mesg.GetFieldFLOAT32Value(2, 0, kMain));
    benchmark::DoNotOptimize(mesg.GetFieldUINT8Value(3, 0, kMain));
    benchmark::DoNotOptimize(mesg.GetFieldUINT8Value(4, 0, kMain));
    benchmark::DoNotOptimize(mesg.GetFieldFLOAT32Value(6, 0, kMain));
    benchmark::DoNotOptimize(mesg.GetFieldUINT16Value(7, 0, kMain));
    benchmark::DoNotOptimize(mesg.GetFieldSINT8Value(13, 0, kMain));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildAndReadRecord);

}  // namespace
