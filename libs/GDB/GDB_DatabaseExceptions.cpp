#include "GDB_DatabaseExceptions.h"

#include "GDB_Key.h"

namespace gdb {

KeyExists_t::KeyExists_t(Key_t const& key, char const* file, uint16_t line)
    : glo::Exception_t(file, line, key.String() + L" already exists.") {}

KeyExists_t::KeyExists_t(std::int64_t const& /*key*/, char const* file, uint16_t line)
    : glo::Exception_t(file, line, std::wstring(L"key already exists.")) {}

KeyNotFound_t::KeyNotFound_t(std::wstring const& text, char const* file, uint16_t line)
    : glo::Exception_t(file, line, text + L" does not exist.") {}

InvalidRoute_t::InvalidRoute_t(KeyText_t const& keyText, char const* file, uint16_t line)
    : glo::Exception_t(file, line, keyText.Text + L" is invalid") {}

BadStream_t::BadStream_t(char const* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}

}  // namespace gdb
