// Bytes as a link-protocol unit's USB reads: a list of buffers (each a 16-bit little-endian
// length and its bytes) that the simulated unit puts on its bulk pipe after a normal session
// start, read through the transport's reassembly and packet check into frames. Every frame
// holds at most the bytes that came, dumps, and decodes as a one-byte packet or fails as a
// bad frame; nothing but a time-out ends the reading.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "GLO_Exception.h"
#include "IOL_Exception.h"
#include "IOL_Packet.h"
#include "IOU_SimBus.h"
#include "IOU_UsbLink.h"
#include "THR_Cancel.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  iou::sim::Bus_t bus;
  iou::sim::Unit_t& unit = bus.Add("usb:1-1");
  thr::CancelRequestedFunctor_t cancel;
  iou::UsbLink_t link(cancel, bus, "usb:1-1", 3000);
  std::size_t at = 0;
  int buffers = 0;
  while (at + 2 <= size && buffers < 64) {
    const std::size_t length = std::min<std::size_t>(data[at] | data[at + 1] << 8, size - at - 2);
    unit.SendRaw(iou::sim::Bytes_t(data + at + 2, data + at + 2 + length));
    at += 2 + length;
    ++buffers;
  }
  int frames = 0;
  for (;;) {
    iol::Frame_t frame;
    try {
      frame = link.GetFrameWithTimeout(100);
    } catch (const glo::Timeout_t&) {
      break;
    }
    ++frames;
    tlx::fuzz::Check(frame.Size() + 12 <= size, "a frame holds only bytes that came");
    std::wostringstream dump;
    frame.Write(dump);
    tlx::fuzz::Check(!dump.str().empty(), "a frame dumps");
    class Byte_t : public iol::Packet_t {
     public:
      explicit Byte_t(uint16_t id) : iol::Packet_t(id) {}
      void AcceptFrame(const iol::Frame_t& f) override {
        CheckId(f);
        iol::FrameStream_t s(f);
        unsigned char b = 0;
        s >> b;
        if (!s.good()) throw iol::BadFrame_t(__FILE__, __LINE__, f);
      }
    } packet(frame.Id());
    try {
      packet.AcceptFrame(frame);
      tlx::fuzz::Check(frame.Size() >= 1, "a one-byte packet needs a byte");
    } catch (const iol::BadFrame_t&) {
      tlx::fuzz::Check(frame.Size() == 0, "only an empty frame is too short");
    }
  }
  tlx::fuzz::Check(frames <= buffers, "at most one frame per buffer");
  return 0;
}
