#include "IOL_Link.h"

#include <string>

#include "BASE_Exception.h"
#include "GLO_Exception.h"
#include "IOL_Packet.h"
#include "WIN_DebugServer.h"

namespace iol {

namespace iol_link {

win::DebugServer_t& LinkLog() {
  static win::DebugServer_t log(L"IoLinkDebug.txt", win::DefaultDebugToOn());
  return log;
}

// The texts are made only when the log is on: a track log is tens of thousands of packets.
// A wait asks the log once and passes the answer on.
template <class Text_t>
void Print(bool on, Text_t text) {
  if (on) LinkLog().PrintStr(std::string(text()).c_str());
}

}  // namespace iol_link

Link_t::Link_t(thr::CancelRequested_t& cancel, win::Duration_t timeout, Clock_t clock)
    : mCancel(cancel), mTimeout(timeout), mClock(std::move(clock)) {}

Link_t::~Link_t() = default;

std::chrono::steady_clock::time_point Link_t::Now() const {
  return mClock ? mClock() : std::chrono::steady_clock::now();
}

void Link_t::GetPacket(Packet_t& packet, win::Duration_t timeout) {
  const bool on = iol_link::LinkLog().IsOn();
  auto Print = [on](auto text) { iol_link::Print(on, text); };
  const auto start = Now();
  auto elapsed = [&] {
    return static_cast<win::Duration_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Now() - start).count());
  };
  Print([] { return "\n"; });
  Print([&] {
    return "iol::Link_t: Entering Get Packet looking for packet id: " + std::to_string(packet.Id()) +
           ": Timeout = " + std::to_string(timeout) + "\n";
  });
  for (;;) {
    Print([&] { return "iol::Link_t: Start receive frame loop at time: " + std::to_string(elapsed()) + "\n"; });
    if (timeout != win::gcDurationInfinite && elapsed() > timeout) {
      Print([&] { return "iol::Link_t: Timed out trying to get packet " + std::to_string(elapsed()) + "\n"; });
      BASE_THROW(glo::Timeout_t);
    }
    Print([&] { return "iol::Link_t: Start GetFrame with timeout at time " + std::to_string(elapsed()) + "\n"; });
    const Frame_t frame = GetFrameWithTimeout(timeout);
    Print([&] {
      return "iol::Link_t: End GetFrame with timeout at time " + std::to_string(elapsed()) +
             " found Frame id: " + std::to_string(frame.Id()) + "\n";
    });
    if (frame.Id() != packet.Id()) {
      Print([] { return "iol::Link_t: Wrong frame repeat loop\n"; });
      continue;
    }
    Print([] { return "iol::Link_t: Found the frame we were looking for start accept frame\n"; });
    packet.AcceptFrame(frame);
    Print([] { return "iol::Link_t: End accept frame\n"; });
    return;
  }
}

std::size_t Link_t::GetPacket(const std::vector<Packet_t*>& packets, win::Duration_t timeout) {
  BASE_ASSERT(!packets.empty());
  for (const Packet_t* packet : packets) BASE_ASSERT(packet != nullptr);
  const auto start = Now();
  auto elapsed = [&] {
    return static_cast<win::Duration_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Now() - start).count());
  };
  while (timeout == win::gcDurationInfinite || elapsed() <= timeout) {
    const Frame_t frame = GetFrameWithTimeout(timeout);
    for (std::size_t i = 0; i < packets.size(); ++i) {
      if (packets[i]->Id() == frame.Id()) {
        packets[i]->AcceptFrame(frame);
        return i;
      }
    }
  }
  BASE_THROW(glo::Timeout_t);
}

std::optional<Frame_t> Link_t::PollFrame() {
  try {
    return GetFrameWithTimeout(0);
  } catch (const glo::Timeout_t&) {
    return std::nullopt;
  }
}

void Link_t::SendFrameInPlace(uint16_t id, std::size_t size, FrameFiller_t fill, win::Duration_t timeout) {
  std::vector<unsigned char> bytes(size);
  fill(bytes.data());
  SendFrameWithTimeout(Frame_t(id, std::move(bytes)), timeout);
}

void Link_t::SendPacket(const Packet_t& packet, win::Duration_t timeout) {
  SendFrameWithTimeout(packet.ProduceFrame(), timeout);
}

}  // namespace iol
