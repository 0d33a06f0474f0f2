// Keeps one record message with the latest value of every record field seen so far: each record
// is merged into it (its fields replace or join the buffered ones, missing fields keep their last
// values), and then the buffered record goes to the listeners. Nothing ever resets it.
#pragma once

#include <vector>

#include "FIT_BufferedRecordMesgListener.h"
#include "FIT_Mesg.h"
#include "FIT_MesgListeners.h"

namespace fit {

class BufferedRecordMesgBroadcaster : public RecordMesgListener {
 public:
  BufferedRecordMesgBroadcaster();

  void AddListener(BufferedRecordMesgListener& listener);
  void OnMesg(RecordMesg& record) override;
  const Mesg& GetBufferedRecord() const { return bufferedRecord_; }

 private:
  Mesg bufferedRecord_;
  std::vector<BufferedRecordMesgListener*> listeners_;
};

}  // namespace fit
