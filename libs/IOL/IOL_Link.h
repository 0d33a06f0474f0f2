// The link: moves frames to and from one unit with time-outs. Concrete links (the USB
// transport) give the two frame operations; the packet waits every protocol layer uses
// are built on them here.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "IOL_Frame.h"
#include "WIN_Duration.h"

namespace thr {
class CancelRequested_t;
}

namespace iol {

class Packet_t;

// The usual time-out of link operations, in milliseconds.
inline constexpr win::Duration_t gcDefaultTimeout = 3000;

class Link_t {
 public:
  using Clock_t = std::function<std::chrono::steady_clock::time_point()>;

  // The clock times the packet waits; a link over a simulated unit passes the unit's clock,
  // every other link the steady clock.
  Link_t(thr::CancelRequested_t& cancel, win::Duration_t timeout, Clock_t clock = Clock_t());
  virtual Frame_t GetFrameWithTimeout(win::Duration_t timeout) = 0;
  virtual void SendFrameWithTimeout(const Frame_t& frame, win::Duration_t timeout) = 0;
  // Sends a frame of the id with `size` data bytes that `fill` writes. A link with a send
  // buffer of its own (USB) lets it write there, so bulk data are copied once; by default
  // they go into a fresh frame. A fill that throws sends nothing.
  virtual void SendFrameInPlace(uint16_t id, std::size_t size, FrameFiller_t fill, win::Duration_t timeout);
  virtual ~Link_t();
  // A frame that has already arrived, or none, without waiting. Links whose time-out is an
  // exception (thrown for every empty look) give a cheaper way.
  virtual std::optional<Frame_t> PollFrame();
  // The largest data size one frame may carry on this link.
  virtual uint32_t MaxPacketSize() const = 0;

  thr::CancelRequested_t& Cancel() const { return mCancel; }
  win::Duration_t Timeout() const { return mTimeout; }
  void SetTimeout(win::Duration_t timeout) { mTimeout = timeout; }

  // Waits for a frame of the packet's id, dropping frames of other ids, and lets the packet
  // accept it. Each frame wait gets the whole time-out.
  void GetPacket(Packet_t& packet, win::Duration_t timeout);
  // The same for the first packet in list order whose id a frame carries; answers its
  // position in the list.
  std::size_t GetPacket(const std::vector<Packet_t*>& packets, win::Duration_t timeout);
  void SendPacket(const Packet_t& packet, win::Duration_t timeout);

 protected:
  std::chrono::steady_clock::time_point Now() const;

 private:
  thr::CancelRequested_t& mCancel;
  win::Duration_t mTimeout;
  Clock_t mClock;
};

}  // namespace iol
