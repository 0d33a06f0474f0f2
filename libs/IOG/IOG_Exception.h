// The user-data errors of the link-protocol records.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace iog {

// A record whose content cannot become a geodata item: its data kind (0 waypoint record,
// 1 route, 2 track received with A301 or A302, 3 track received with A300) and the item's
// 8-bit device name.
class InvalidUserData_t : public glo::Exception_t {
 public:
  using DataType_t = uint32_t;
  InvalidUserData_t(const char* file, uint16_t line, DataType_t type, const std::string& name);
  DataType_t Type() const { return mType; }
  const std::string& Name() const { return mName; }

 private:
  DataType_t mType;
  std::string mName;
};

// A track point whose latitude lies beyond a pole; carries the point's new-segment flag.
class TrackPositionUnknown_t : public glo::Exception_t {
 public:
  TrackPositionUnknown_t(const char* file, uint16_t line, bool newSegment);
  bool NewSegment() const { return mNewSegment; }

 private:
  bool mNewSegment;
};

// More records than one transfer can count; the text says which kind.
class SendLimitExceeded_t : public glo::Exception_t {
 public:
  SendLimitExceeded_t(const char* file, uint16_t line, const std::wstring& message);
};

}  // namespace iog
