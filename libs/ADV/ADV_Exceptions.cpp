/*
 * Builds the message of an adventure error while it is constructed and hands it, with the source
 * position, to glo::Exception_t. Ids arrive as UTF-8 and are widened first, so that they can be
 * joined with wide paths and texts.
 */
#include "ADV_Exceptions.h"

#include "BASE_Utf.h"

namespace adv {

namespace advexceptions {

std::wstring WithReason(std::wstring text, std::wstring const& reason) {
  // An empty reason leaves the text alone, so that no bare "Reason:" label ends the message.
  if (!reason.empty()) text += L"\n    Reason: " + reason;
  return text;
}

}  // namespace advexceptions

FailedRead_t::FailedRead_t(char const* file, std::uint16_t line, std::wstring const& path, std::wstring const& reason)
    : glo::Exception_t(file, line, advexceptions::WithReason(L"Failed to read adventure from " + path, reason)) {}

FailedWrite_t::FailedWrite_t(char const* file, std::uint16_t line, std::string const& id, std::wstring const& path, std::wstring const& reason)
    : glo::Exception_t(file, line,
                       advexceptions::WithReason(base::string::FromUtf8(id) + L": failed to write to \"" + path + L"\"",
                                                 reason)) {}

CannotRemoveMainTrack_t::CannotRemoveMainTrack_t(char const* file, std::uint16_t line, std::wstring const& text)
    : glo::Exception_t(file, line, text) {}

// The name goes into the message and into mName, so a handler can read it without taking the
// message apart.
ResampleException_t::ResampleException_t(char const* file, std::uint16_t line, std::wstring const& name)
    : glo::Exception_t(file, line, L"Failed to resample " + name), mName(name) {}

KeyNotFound_t::KeyNotFound_t(char const* file, std::uint16_t line, std::string const& id)
    : glo::Exception_t(file, line, base::string::FromUtf8(id) + L" does not exist.") {}

KeyExists_t::KeyExists_t(char const* file, std::uint16_t line, std::string const& id)
    : glo::Exception_t(file, line, base::string::FromUtf8(id) + L" already exists.") {}

}  // namespace adv
