// The medium of a card image that lives in the computer's file system (a mounted memory
// card): a read-only file, opened at once and kept open until the medium is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "DSK_Media.h"

namespace gdx::Card {

class Media_t : public dsk::Media_t {
 public:
  // Opens the file: fil::FileInUse_t when the device is busy, fil::FileNotFound_t when it
  // cannot be opened, fil::MediaUnavailable_t when its size cannot be measured.
  explicit Media_t(const std::wstring& path);
  ~Media_t() override;

  uint64_t Size() const override { return mSize; }
  // The medium is read-only: a broken precondition.
  void Write(const void* data, unsigned long n) override;
  // The bytes from the position on; fewer at the end of the file. A failing read throws
  // fil::MediaUnavailable_t.
  uint64_t Read(void* data, unsigned long n) override;
  // Only records the position; beyond the end fil::BadFilePosition_t.
  void Seek(unsigned long position) override;
  const std::wstring& Name() const override { return mPath; }
  bool IsReadOnly() const override { return true; }
  // True unless the platform reports the card's USB speed as 2.
  bool IsBandwidthLimited() const override;

 private:
  void Open();
  void Close();

  std::FILE* mFile = nullptr;
  uint64_t mSize = 0;
  uint64_t mPosition = 0;
  std::wstring mPath;
};

}  // namespace gdx::Card
