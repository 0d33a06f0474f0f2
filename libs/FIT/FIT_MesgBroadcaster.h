// Turns the decoder's stream of generic messages into calls on typed listeners. Run decodes a
// stream with a fresh decoder; every data message goes first to the generic listeners, then, as
// a copy of its typed message, to the listeners of its global number; every definition goes to
// the definition listeners. Records also feed the buffered record, and the five messages with
// events the event-message broadcaster. Listeners are not owned and must outlive every Run;
// lists keep registration order and duplicates, and nothing is ever removed.
#pragma once

#include <iosfwd>
#include <vector>

#include "FIT_BufferedRecordMesgBroadcaster.h"
#include "FIT_MesgDefinitionListener.h"
#include "FIT_MesgListener.h"
#include "FIT_MesgListeners.h"
#include "FIT_MesgWithEventBroadcaster.h"

namespace fit {

class MesgBroadcaster : public MesgListener, public MesgDefinitionListener {
 public:
  MesgBroadcaster();
  ~MesgBroadcaster() override;

  void AddListener(MesgDefinitionListener& listener);
  void AddListener(MesgListener& listener);
  void AddListener(MesgWithEventListener& listener);
  void AddListener(BufferedRecordMesgListener& listener);
#define FIT_MESG(Camel, name, num) void AddListener(Camel##MesgListener& listener);
#include "FIT_MesgList.inc"
#undef FIT_MESG

  // Decodes the stream from its start with a new decoder; the decoder's result. Decoding errors
  // (fit::RuntimeException) and listeners' exceptions pass through.
  bool Run(std::istream& in);

  void OnMesg(Mesg& mesg) override;
  void OnMesgDefinition(MesgDefinition& definition) override;

  const Mesg& GetBufferedRecord() const { return bufferedRecordMesgBroadcaster_.GetBufferedRecord(); }

 private:
  MesgWithEventBroadcaster mesgWithEventBroadcaster_;
  BufferedRecordMesgBroadcaster bufferedRecordMesgBroadcaster_;
  std::vector<MesgDefinitionListener*> mesgDefinitionListeners_;
  std::vector<MesgListener*> mesgListeners_;
#define FIT_MESG(Camel, name, num) std::vector<Camel##MesgListener*> listeners##Camel##_;
#include "FIT_MesgList.inc"
#undef FIT_MESG
};

}  // namespace fit
