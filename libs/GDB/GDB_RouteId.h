// The key of a route in the geodata database: its name, the flag that says the program
// made the name (the database gives such a route a fresh automatic name when it is
// inserted) and a read-only mark that the database keeps for itself (never stored).
// Keys order and compare by the name alone.
//
// Stream form: the name as Name_t writes it, then the automatic-name flag as one byte.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "GDB_Key.h"
#include "GDB_Name.h"

namespace gdb {

class RouteId_t : public Key_t {
 public:
  // An empty name waiting for an automatic one.
  RouteId_t() = default;
  // A name the user chose: both flags clear.
  explicit RouteId_t(Name_t const& name) : mName(name), mAutoNamed(false) {}
  RouteId_t(Name_t const& name, bool autoNamed, bool readOnly = false)
      : mName(name), mAutoNamed(autoNamed), mReadOnly(readOnly) {}

  Name_t Name() const override { return mName; }
  // The same name, without a copy.
  Name_t const& NameRef() const { return mName; }
  void Name(Name_t const& name) { mName = name; }
  // "Route: " and the name's text.
  std::wstring String() const override;

  bool AutoNamed() const { return mAutoNamed; }
  void AutoNamed(bool value) { mAutoNamed = value; }
  bool ReadOnly() const { return mReadOnly; }
  void ReadOnly(bool value) { mReadOnly = value; }

  bool LessThan(RouteId_t const& other) const { return mName.LessThan(other.mName); }
  bool operator<(RouteId_t const& other) const { return LessThan(other); }

  // Name and flag replace these only when both were read; the read-only mark then
  // ends clear.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;
  // Reads the same stored form from the front of `bytes` (a document of `dataVersion`) and
  // moves `bytes` past it; false, with the key and `bytes` unchanged, where Read would fail
  // the stream.
  bool Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion);
  // Appends the stored form that Write writes in a document of `dataVersion`.
  void Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const;

 private:
  gdb::Name_t mName;
  bool mAutoNamed = true;
  bool mReadOnly = false;
};

}  // namespace gdb
