// Receives, after each record message, the buffered record: one record message holding the
// latest value of every record field seen so far.
#pragma once

namespace fit {

class Mesg;

class BufferedRecordMesgListener {
 public:
  virtual ~BufferedRecordMesgListener() = default;
  virtual void OnMesg(Mesg& bufferedRecord) = 0;
};

}  // namespace fit
