// The errors of the adventure code. Each carries the source position of its throw and
// keeps its text as the error's message.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace adv {

// "Failed to read adventure from <path>", then "\n    Reason: <reason>" when there is one.
class FailedRead_t : public glo::Exception_t {
 public:
  FailedRead_t(char const* file, std::uint16_t line, std::wstring const& path, std::wstring const& reason);
};

// "<id>: failed to write to \"<path>\"", then "\n    Reason: <reason>" when there is one.
class FailedWrite_t : public glo::Exception_t {
 public:
  FailedWrite_t(char const* file, std::uint16_t line, std::string const& id, std::wstring const& path, std::wstring const& reason);
};

class CannotRemoveMainTrack_t : public glo::Exception_t {
 public:
  CannotRemoveMainTrack_t(char const* file, std::uint16_t line, std::wstring const& text);
};

// "Failed to resample <name>"; the name is kept as well.
class ResampleException_t : public glo::Exception_t {
 public:
  ResampleException_t(char const* file, std::uint16_t line, std::wstring const& name);
  std::wstring const& Name() const { return mName; }

 private:
  std::wstring mName;
};

// "<id> does not exist."
class KeyNotFound_t : public glo::Exception_t {
 public:
  KeyNotFound_t(char const* file, std::uint16_t line, std::string const& id);
};

// "<id> already exists."
class KeyExists_t : public glo::Exception_t {
 public:
  KeyExists_t(char const* file, std::uint16_t line, std::string const& id);
};

}  // namespace adv
