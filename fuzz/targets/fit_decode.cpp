// libFuzzer target of the FIT stream decoder (libs/FIT): the input is taken as a FIT file and
// goes through the header test, the integrity check and a full decode through the message
// broadcaster with generic, record and buffered-record listeners that read every value.
// Only fit::RuntimeException may leave the decoder; the integrity check must agree with the
// full decode. Seeds: the fixture files of tools/fit/make_fit_fixtures.py (fuzz.sh runs it; the
// replay test gets them from a test fixture).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FIT_Decode.h"
#include "FIT_MesgBroadcaster.h"
#include "FIT_Mesgs.h"
#include "FIT_RuntimeException.h"

namespace fit_decode_fuzz {

struct Reader : fit::MesgListener, fit::RecordMesgListener, fit::BufferedRecordMesgListener,
                fit::MesgDefinitionListener {
  void OnMesg(fit::Mesg& mesg) override {
    for (const fit::Field& field : mesg.GetFields()) {
      for (uint8_t i = 0; i < field.GetNumValues(); ++i) {
        sum += field.GetFLOAT64Value(i, fit::SUBFIELD_INDEX_MAIN_FIELD);
        sum += static_cast<double>(field.GetSTRINGValue(i, fit::SUBFIELD_INDEX_ACTIVE_SUBFIELD).size());
      }
    }
  }
  void OnMesg(fit::RecordMesg& record) override {
    sum += record.GetDistance() + record.GetSpeed() + record.GetTimestamp();
  }
  void OnMesgDefinition(fit::MesgDefinition& definition) override { sum += definition.GetNumFields(); }
  double sum = 0;
};

}  // namespace fit_decode_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  fit::Decode check;
  (void)check.IsFIT(in);
  in.clear();
  const bool intact = check.CheckIntegrity(in);
  in.clear();

  fit::MesgBroadcaster broadcaster;
  fit_decode_fuzz::Reader reader;
  broadcaster.AddListener(static_cast<fit::MesgListener&>(reader));
  broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(reader));
  broadcaster.AddListener(static_cast<fit::BufferedRecordMesgListener&>(reader));
  broadcaster.AddListener(static_cast<fit::MesgDefinitionListener&>(reader));
  bool decoded = false;
  try {
    decoded = broadcaster.Run(in);
  } catch (const fit::RuntimeException&) {
    decoded = false;
  }
  if (decoded != intact) std::abort();
  return 0;
}
