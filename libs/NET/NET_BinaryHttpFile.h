// A GET of one resource on a connection, its body written into a file, with a phased
// progress record: the download of a program update.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Optional.h"
#include "NET_ServerSession.h"
#include "THR_Progress.h"

namespace thr {
class CancelRequested_t;
}

namespace net {

// The phases of a transfer: phase 2 is the arrival of a body of known length.
enum Phase_t : int32_t {
  ePhaseConnecting = 0,
  ePhaseWaiting = 1,
  ePhaseReceiving = 2,
};

class BinaryHttpFile_t {
 public:
  // The resource path is taken relative to the connection's server ("/" is put in front).
  // serverWaitMs bounds the wait for the server's answer, transferWaitMs every pause while
  // the body arrives (whole seconds, at least one).
  BinaryHttpFile_t(const HttpConnection_t& connection, std::wstring resourcePath, unsigned serverWaitMs,
                   unsigned transferWaitMs);
  ~BinaryHttpFile_t();
  BinaryHttpFile_t(const BinaryHttpFile_t&) = delete;
  BinaryHttpFile_t& operator=(const BinaryHttpFile_t&) = delete;

  // The largest body taken in; a longer one (announced or sent) fails the transfer.
  void SetMaxBytes(uint64_t bytes) { mMaxBytes = bytes; }
  // Prepares the request (with a range from the offset when one is given); it goes out
  // when ReadFile reads its answer.
  void SendRequest(const thr::CancelRequested_t& cancel, const glo::Optional_t<uint64_t>& offset = {});
  // Sends the request and writes the body of a 200 answer into a new file at the path
  // (mode 0600; an existing file is replaced, a link is never followed). With a content
  // length the progress moves to phase 2 with the length as total; every block written is
  // added. Throws ConnectionTimeout_t when the server does not answer or the body pauses
  // too long, HttpCommError_t for a failed transfer, a status other than 200, a body
  // beyond the bound, a failed write or a cancel. On failure the file is removed.
  void ReadFile(const std::string& path, thr::PhasedProgress_t<Phase_t>& progress,
                const thr::CancelRequested_t& cancel);
  // The answer's status once its header arrived; 0 before.
  unsigned QueryInfoStatusCode() const { return mStatus; }
  // The address requested.
  const std::string& Address() const { return mAddress; }

 private:
  std::string mAddress;
  std::string mUserAgent;
  unsigned mServerWaitMs;
  unsigned mTransferWaitMs;
  uint64_t mMaxBytes = UINT64_MAX;
  glo::Optional_t<uint64_t> mOffset;
  unsigned mStatus = 0;
};

}  // namespace net
