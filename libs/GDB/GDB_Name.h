// The name of a geodata item: the given text without white space at either end, and its
// key, the trimmed text in upper case. Names compare by their keys, so two names that
// differ only in case or in surrounding white space are the same name.
//
// White space and upper case follow the Unicode character database alone (the root
// locale), never the user's language, so a key and the order of keys are the same on
// every machine.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class Name_t {
 public:
  Name_t() = default;
  explicit Name_t(std::wstring const& text) { Str(text); }

  // Sets text and key together.
  void Str(std::wstring const& text);
  // The same, taking over the given text's storage.
  void Str(std::wstring&& text);
  std::wstring const& Str() const { return mText; }
  std::wstring const& Key() const { return mKey; }

  // The keys are equal code unit by code unit.
  bool Equals(Name_t const& other) const { return mKey == other.mKey; }
  // The keys in code-unit order, a prefix first.
  bool LessThan(Name_t const& other) const { return mKey < other.mKey; }
  bool operator==(Name_t const& other) const { return Equals(other); }
  bool operator<(Name_t const& other) const { return LessThan(other); }

  // The text as a String_t; the key is built anew from the text read. A name read only
  // in part leaves this one unchanged.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;
  // Reads the same stored form from the front of `bytes` (a document of `dataVersion`)
  // and moves `bytes` past it; false, with this name and `bytes` unchanged, where Read
  // would fail the stream.
  // The text and key are decoded into this name's storage where it has room.
  bool Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion);
  // Moves `bytes` past the stored form that Decode reads; false, with `bytes` unchanged,
  // where Decode would fail.
  static bool Skip(std::span<unsigned char const>& bytes);
  // Appends the stored form that Write writes in a document of `dataVersion`.
  void Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const;

 private:
  // Trims the text in place and sets the key from it.
  void Normalise();

  std::wstring mText;
  std::wstring mKey;
};

}  // namespace gdb
