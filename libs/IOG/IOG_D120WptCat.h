// The waypoint category record (packet 152): one category name in the system encoding and
// a NUL. Reading keeps at most 16 characters; writing writes the whole name.
#pragma once

#include <string>

#include "IOL_Packet.h"

namespace iog {

class D120WptCat_t : public iol::Packet_t {
 public:
  static constexpr std::size_t mcMaxName = 16;

  D120WptCat_t() : iol::Packet_t(152) {}
  // A frame of another id is a broken precondition; one without a text is a bad frame.
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;

  void AcceptWaypointCategoryName(const std::wstring& name) { mName = name; }
  // Stores a non-empty name as the program's category name number `index`.
  void ProduceWaypointCategoryName(std::size_t index, std::wstring& name) const;
  const std::wstring& Name() const { return mName; }

 private:
  std::wstring mName;
};

}  // namespace iog
