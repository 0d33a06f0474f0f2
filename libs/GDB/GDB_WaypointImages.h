// The image list of the waypoint symbols: the 266 built-in symbols from the program's
// images (index = symbol), and the user's custom symbols 500 to 563 from image files
// "NN.<ext>" in the custom-symbol folder (indexes from 266 on, in the order the files
// were first accepted).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GDB_Symbol.h"
#include "GDI_DynamicImageList.h"
#include "GLO_SmartPtr.h"

namespace gdb {

// The reference count is atomic: the per-thread caches release a thread's list from the
// thread that clears them while the owning thread may be taking its own reference.
class WaypointImages_t : public gdi::DynamicImageList_t, public glo::ThreadSafeRefCounter_t {
 public:
  struct CustomSymbolMapElement_t {
    Symbol_t mSymbol;
    uint32_t mIndex;
    std::wstring mFileName;  // inside the custom-symbol folder
  };

  static constexpr unsigned long gcBuiltInCount = 266;

  // Builds the whole list over the user's custom-symbol folder.
  WaypointImages_t();
  // The same over another custom-symbol folder (a path ending in "/").
  explicit WaypointImages_t(std::wstring customSymbolPath);
  ~WaypointImages_t() override;

  // The custom-symbol folder, ending in "/".
  std::wstring CustomSymbolPath() const;

  // True with `id` 0 to 63 for a name whose part before its last "." is a decimal
  // number of ASCII digits from 0 to 63.
  bool GetFileId(const std::wstring& fileName, unsigned int& id) const;

  Symbol_t ImageIndexToSymbol(unsigned int index) const;
  // 0 to 265 give themselves, a custom symbol with a file its index; everything else
  // gives 141, the default symbol.
  unsigned int SymbolToImageIndex(const Symbol_t& symbol) const;
  glo::SmartPtr_t<gdi::DynamicImageListItem_t> ImageItem(const Symbol_t& symbol) const;
  bool CustomSymbolExists(Symbol_t symbol) const;
  bool IsValidCustomIndex(unsigned long index) const;
  // The file name recorded for a custom symbol; empty when it has none.
  std::wstring CustomSymbolFileName(Symbol_t symbol) const;

  // Swaps the custom images of two custom symbols (500 to 563), renaming their files so
  // that each image keeps its index. Takes no lock. No file is ever replaced: a rename
  // that cannot be made (a file of the user under the new name, for one) undoes the ones
  // before it and throws win::FileError_t, and the list stays as it was.
  void ChangeCustomSymbolId(Symbol_t a, Symbol_t b);

  // Loads a missing custom image under the write lock; `lock` is a read lock on this list
  // that the caller holds (promoted here), or null.
  virtual void Load(unsigned long index, win::SmartReadWriteMutex_t* lock) const;

 private:
  struct CustomSymbols_t;

  void Build();
  void LoadCustomSymbols();
  void HandleFileTypePriority(Symbol_t symbol, unsigned int& nextIndex, const std::wstring& fileName);
  void LoadImpl(unsigned long index) const;

  std::unique_ptr<CustomSymbols_t> mCustomSymbols;
  std::vector<std::wstring> mExtensions;
  std::wstring mCustomSymbolPath;
};

}  // namespace gdb
