// Dispatch of decoded FIT messages to generic, typed, buffered-record and definition listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FIT_MesgBroadcaster.h"
#include "FIT_Mesgs.h"
#include "FIT_RuntimeException.h"
#include "FIT_TestFixtures.h"

namespace fit_mesg_broadcaster_tests {

using fit_test::Fixture;
using fit_test::FieldNums;
using fit_test::Recorder;
constexpr uint16_t kMain = fit::SUBFIELD_INDEX_MAIN_FIELD;

// Notes, for every typed listener interface, the global numbers of the messages it received.
struct TypedLog {
  std::map<std::string, std::vector<int>> received;
};

template <typename Listener, typename Typed>
struct TypedCounter : Listener {
  TypedCounter(TypedLog& log, std::string name) : log(log), name(std::move(name)) {}
  void OnMesg(Typed& mesg) override { log.received[name].push_back(mesg.GetNum()); }
  TypedLog& log;
  std::string name;
};

TEST(FitMesgBroadcaster, EachGlobalNumberReachesItsTypedListenerOnly) {
  fit::MesgBroadcaster broadcaster;
  TypedLog log;
  std::vector<std::shared_ptr<void>> keep;
  std::map<int, std::string> profileNames;
#define FIT_MESG(Camel, name, num)                                                         \
  {                                                                                        \
    auto counter = std::make_shared<TypedCounter<fit::Camel##MesgListener, fit::Camel##Mesg>>(log, #name); \
    broadcaster.AddListener(*counter);                                                     \
    keep.push_back(counter);                                                               \
    profileNames[num] = #name;                                                             \
  }
#include "FIT_MesgList.inc"
#undef FIT_MESG
  ASSERT_EQ(109u, profileNames.size());

  const std::vector<int> notDispatched = {25, 54, 56, 96, 97, 98};
  for (int num = 0; num <= 130; ++num) {
    fit::Mesg mesg(static_cast<uint16_t>(num));
    broadcaster.OnMesg(mesg);
  }
  fit::Mesg unknown;
  broadcaster.OnMesg(unknown);

  // Numbers 0 to 114 apart from the six gaps reach the listener of the profile message of that
  // number, once; nothing else reaches any typed listener.
  std::map<std::string, std::vector<int>> expected;
  for (int num = 0; num <= 114; ++num) {
    if (std::find(notDispatched.begin(), notDispatched.end(), num) != notDispatched.end()) continue;
    ASSERT_TRUE(profileNames.count(num)) << num;
    expected[profileNames[num]].push_back(num);
  }
  EXPECT_EQ(expected, log.received);
  EXPECT_EQ("record", profileNames[20]);
  EXPECT_EQ("torqa_field_data", profileNames[102]);
}

struct RecordCounter : fit::RecordMesgListener {
  void OnMesg(fit::RecordMesg& record) override { heartRates.push_back(record.GetHeartRate()); }
  std::vector<int> heartRates;
};

struct LapCounter : fit::LapMesgListener {
  void OnMesg(fit::LapMesg& lap) override { ++laps; }
  int laps = 0;
};

struct EventListener : fit::MesgWithEventListener {
  void OnMesg(fit::MesgWithEvent&) override { ++calls; }
  int calls = 0;
};

struct BufferedLog : fit::BufferedRecordMesgListener {
  void OnMesg(fit::Mesg& buffered) override {
    fieldNums.push_back(FieldNums(buffered));
    timestamps.push_back(buffered.GetFieldUINT32Value(253, 0, kMain));
    heartRates.push_back(buffered.GetFieldUINT8Value(3, 0, kMain));
    last = &buffered;
  }
  std::vector<std::vector<int>> fieldNums;
  std::vector<uint32_t> timestamps;
  std::vector<int> heartRates;
  const fit::Mesg* last = nullptr;
};

TEST(FitMesgBroadcaster, RunDispatchesAFileToEveryKindOfListener) {
  fit::MesgBroadcaster broadcaster;
  Recorder generic;
  RecordCounter records;
  LapCounter laps;
  EventListener events;
  broadcaster.AddListener(static_cast<fit::MesgListener&>(generic));
  broadcaster.AddListener(static_cast<fit::MesgDefinitionListener&>(generic));
  broadcaster.AddListener(records);
  broadcaster.AddListener(records);  // registered twice: called twice
  broadcaster.AddListener(laps);
  broadcaster.AddListener(events);
  std::istringstream in(Fixture("activity"));
  EXPECT_TRUE(broadcaster.Run(in));
  EXPECT_EQ(120u, records.heartRates.size());
  EXPECT_EQ(120, records.heartRates[0]);
  EXPECT_EQ(120, records.heartRates[1]);
  EXPECT_EQ(3, laps.laps);
  EXPECT_EQ(0, events.calls);  // the event-message broadcaster never calls its listeners
  EXPECT_EQ(6u, generic.definitions.size());
  EXPECT_EQ(68u, generic.mesgs.size());  // file_id, 2 events, 60 records, 3 laps, session, activity
}

TEST(FitMesgBroadcaster, DecodingErrorsPassThroughAndTheBroadcasterStaysUsable) {
  fit::MesgBroadcaster broadcaster;
  RecordCounter records;
  broadcaster.AddListener(records);
  std::istringstream damaged(Fixture("crc_flipped"));
  EXPECT_THROW(broadcaster.Run(damaged), fit::RuntimeException);
  EXPECT_EQ(3u, records.heartRates.size());
  std::istringstream good(Fixture("small_h14"));
  EXPECT_TRUE(broadcaster.Run(good));
  EXPECT_EQ(6u, records.heartRates.size());
}

TEST(FitMesgBroadcaster, ChangesFlowFromGenericToTypedButNeverBack) {
  struct Changer : fit::MesgListener {
    void OnMesg(fit::Mesg& mesg) override {
      if (mesg.GetNum() == 20) mesg.SetFieldUINT8Value(3, 42, 0, kMain);
    }
  } changer;
  struct TypedChanger : fit::RecordMesgListener {
    void OnMesg(fit::RecordMesg& record) override {
      seen = record.GetHeartRate();
      record.SetCadence(99);
    }
    int seen = 0;
  } typedChanger;
  struct TypedReader : fit::RecordMesgListener {
    void OnMesg(fit::RecordMesg& record) override { cadence = record.GetCadence(); }
    int cadence = 0;
  } typedReader;
  struct Late : fit::MesgListener {
    void OnMesg(fit::Mesg& mesg) override { working = &mesg; }
    fit::Mesg* working = nullptr;
  } late;
  BufferedLog buffered;

  fit::MesgBroadcaster broadcaster;
  broadcaster.AddListener(changer);
  broadcaster.AddListener(late);
  broadcaster.AddListener(typedChanger);
  broadcaster.AddListener(typedReader);
  broadcaster.AddListener(buffered);
  fit::RecordMesg record;
  record.SetHeartRate(120);
  fit::Mesg& working = record;
  broadcaster.OnMesg(working);
  EXPECT_EQ(42, typedChanger.seen);
  EXPECT_EQ(99, typedReader.cadence);
  ASSERT_NE(nullptr, buffered.last);
  EXPECT_EQ(99, buffered.last->GetFieldUINT8Value(4, 0, kMain));
  EXPECT_EQ(&working, late.working);        // generic listeners get the message itself
  EXPECT_EQ(42, record.GetHeartRate());     // the generic change stays
  EXPECT_EQ(0xFF, record.GetCadence());     // the typed change does not come back
}

TEST(FitMesgBroadcaster, BufferedRecordKeepsTheLatestValueOfEveryField) {
  fit::MesgBroadcaster broadcaster;
  BufferedLog buffered;
  broadcaster.AddListener(buffered);
  std::istringstream in(Fixture("buffered_record"));
  ASSERT_TRUE(broadcaster.Run(in));
  // Records {253, 3} then {253, 7}: the second carries the first's heart rate along.
  ASSERT_EQ(2u, buffered.fieldNums.size());
  EXPECT_EQ((std::vector<int>{253, 3}), buffered.fieldNums[0]);
  EXPECT_EQ((std::vector<int>{253, 3, 7}), buffered.fieldNums[1]);
  EXPECT_EQ((std::vector<uint32_t>{1000, 1001}), buffered.timestamps);
  EXPECT_EQ((std::vector<int>{140, 140}), buffered.heartRates);
  EXPECT_EQ(250, buffered.last->GetFieldUINT16Value(7, 0, kMain));
  // Both calls received the buffered record itself.
  EXPECT_EQ(&broadcaster.GetBufferedRecord(), buffered.last);

  // Without any listener it is still kept, and a second run carries on from it.
  fit::MesgBroadcaster quiet;
  std::istringstream first(Fixture("buffered_record"));
  ASSERT_TRUE(quiet.Run(first));
  EXPECT_EQ((std::vector<int>{253, 3, 7}), FieldNums(quiet.GetBufferedRecord()));
  std::istringstream second(Fixture("compressed_before_timestamp"));
  ASSERT_TRUE(quiet.Run(second));
  EXPECT_EQ(2002u, quiet.GetBufferedRecord().GetFieldUINT32Value(253, 0, kMain));
  EXPECT_EQ(73, quiet.GetBufferedRecord().GetFieldUINT8Value(3, 0, kMain));
  EXPECT_EQ(250, quiet.GetBufferedRecord().GetFieldUINT16Value(7, 0, kMain));
}

TEST(FitMesgBroadcaster, ListenersAddedDuringAWalkAreCalledInIt) {
  fit::MesgBroadcaster broadcaster;
  RecordCounter added;
  struct Adder : fit::RecordMesgListener {
    void OnMesg(fit::RecordMesg&) override {
      if (!done) broadcaster->AddListener(*other);
      done = true;
    }
    fit::MesgBroadcaster* broadcaster = nullptr;
    RecordCounter* other = nullptr;
    bool done = false;
  } adder;
  adder.broadcaster = &broadcaster;
  adder.other = &added;
  broadcaster.AddListener(adder);
  fit::RecordMesg record;
  record.SetHeartRate(77);
  broadcaster.OnMesg(record);
  EXPECT_EQ((std::vector<int>{77}), added.heartRates);
}

TEST(FitMesgBroadcaster, ListenerExceptionsLeaveRunAtOnce) {
  struct Thrower : fit::RecordMesgListener {
    void OnMesg(fit::RecordMesg&) override {
      if (++calls == 2) throw std::runtime_error("listener failed");
    }
    int calls = 0;
  } thrower;
  RecordCounter after;
  fit::MesgBroadcaster broadcaster;
  broadcaster.AddListener(thrower);
  broadcaster.AddListener(after);
  std::istringstream in(Fixture("small_h14"));
  EXPECT_THROW(broadcaster.Run(in), std::runtime_error);
  EXPECT_EQ(2, thrower.calls);
  EXPECT_EQ(1u, after.heartRates.size());
}

}  // namespace fit_mesg_broadcaster_tests
