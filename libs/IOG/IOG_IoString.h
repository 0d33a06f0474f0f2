// The text fields of the link-protocol records: fixed-width upper-case texts padded with
// spaces, and NUL-terminated texts of a maximum length, in the computer's 8-bit encoding (the
// system encoding). A text is cut at a character boundary where it does not fit.
#pragma once

#include <cstddef>
#include <string>

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace iog {

class FixedIoString_t {
 public:
  explicit FixedIoString_t(std::size_t width, std::wstring text = std::wstring()) : mWidth(width), mText(std::move(text)) {}
  virtual ~FixedIoString_t();

  const std::wstring& Text() const { return mText; }
  void SetText(const std::wstring& text) { mText = text; }

  // Exactly the width: NUL bytes skipped, trailing spaces then trailing underscores removed.
  virtual void Read(bin::istream& in);
  // Upper-cased, cut to the width at a character boundary and padded with spaces.
  void Write(bin::ostream& out) const;

 protected:
  std::size_t mWidth;
  std::wstring mText;
};

// As FixedIoString_t, with the removal of every space for the records whose identifiers
// hold none; reading keeps them, the record decides.
class IdentFixedIoString_t : public FixedIoString_t {
 public:
  using FixedIoString_t::FixedIoString_t;
  void RemoveSpaces();
};

class IdentVariableIoString_t {
 public:
  explicit IdentVariableIoString_t(std::size_t maximum, std::wstring text = std::wstring())
      : mMaximum(maximum), mText(std::move(text)) {}

  const std::wstring& Text() const { return mText; }
  void SetText(const std::wstring& text) { mText = text; }

  // Bytes up to a NUL (consumed) or at most the maximum; trailing spaces then trailing
  // underscores removed.
  void Read(bin::istream& in);
  // At most maximum - 1 bytes (cut at a character boundary) and a NUL; case kept.
  void Write(bin::ostream& out) const;

 private:
  std::size_t mMaximum;
  std::wstring mText;
};

// The bytes of the text in the system encoding, at most `limit` of them, cut before a
// character that would not fit whole.
std::string CutText(const std::wstring& text, std::size_t limit);
// Trailing spaces, then trailing underscores removed.
std::wstring TrimIdentifier(std::wstring text);

}  // namespace iog
