/*
 * Keeps the waypoint symbol images: a fixed block of built-in images, followed by one slot for
 * each custom symbol found in the user's folder. Construction scans the folder into a map of
 * symbol, image index and file name, sizes the slots to match, and then loads each file. Lookups
 * go through that map in either direction and fall back to a default symbol. The slots are guarded
 * by the list's mutex, while the map has no lock of its own. Renaming custom symbols changes files
 * first and the map second, and leaves the slots alone.
 */
#include "GDB_WaypointImages.h"

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>
#include <cwctype>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "BASE_Exception.h"
#include "BASE_FileManager.h"
#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Geometry.h"
#include "CG_Image.h"
#include "GDI_Exception.h"
#include "WIN_DebugServer.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "WIN_FoundFile.h"
#include "WIN_Guid.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace gdb {

namespace gdb_waypoint_images {

// File ids run from 0 to 63, so custom symbols run from 500 to 563.
constexpr unsigned int gcCustomIdCount = 64;
constexpr int gcMaxCustomWidth = 16;
// Compared with the whole pixel, alpha included, so a partly transparent magenta pixel is kept.
constexpr uint32_t gcOpaqueMagenta = 0xFFFF00FFu;
constexpr Symbol_t gcDefaultSymbol = gcNewWaypointSymbol;

// The names "wpt_0" to "wpt_265" of the built-in images.
const std::wstring* BuiltInNames() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid
  // for the lists that are given it.
  static const std::vector<std::wstring> names = [] {
    std::vector<std::wstring> list;
    for (unsigned long i = 0; i < WaypointImages_t::gcBuiltInCount; ++i) list.push_back(L"wpt_" + std::to_wstring(i));
    return list;
  }();
  return names.data();
}

// Cuts at the last dot: "12.old.png" gives "12.old", which is no number and therefore no symbol.
std::wstring BaseOf(const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// The result includes the dot, as the entries of the priority list do; a name without a dot gives
// an empty extension, which the list does not hold.
std::wstring ExtensionOf(const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  }
  return true;
}

// The position of the extension in the priority list; the list's size when absent.
size_t Priority(const std::vector<std::wstring>& extensions, const std::wstring& extension) {
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (EqualNoCase(extensions[i], extension)) return i;
  }
  return extensions.size();
}

bool IsCustomSymbol(Symbol_t symbol) { return symbol >= gcFirstCustomSymbol && symbol <= gcLastCustomSymbol; }

}  // namespace gdb_waypoint_images

namespace bmi = boost::multi_index;

// One set of elements with two unique keys, symbol and image index. An insert is refused when
// either key is already taken, so an element that takes over another's index can go in only after
// the other is erased.
struct WaypointImages_t::CustomSymbols_t {
  struct BySymbol_t {};
  struct ByIndex_t {};
  using Container_t = bmi::multi_index_container<
      CustomSymbolMapElement_t,
      bmi::indexed_by<
          bmi::ordered_unique<bmi::tag<BySymbol_t>,
                              bmi::member<CustomSymbolMapElement_t, Symbol_t, &CustomSymbolMapElement_t::mSymbol>>,
          bmi::ordered_unique<bmi::tag<ByIndex_t>,
                              bmi::member<CustomSymbolMapElement_t, uint32_t, &CustomSymbolMapElement_t::mIndex>>>>;
  Container_t mElements;

  // The pointer leads into the container and dies when the element is erased; code that erases
  // must copy the element first.
  const CustomSymbolMapElement_t* FindSymbol(Symbol_t symbol) const {
    auto it = mElements.get<BySymbol_t>().find(symbol);
    return it == mElements.get<BySymbol_t>().end() ? nullptr : &*it;
  }
  const CustomSymbolMapElement_t* FindIndex(uint32_t index) const {
    auto it = mElements.get<ByIndex_t>().find(index);
    return it == mElements.get<ByIndex_t>().end() ? nullptr : &*it;
  }
  void Erase(Symbol_t symbol) { mElements.get<BySymbol_t>().erase(symbol); }
};

WaypointImages_t::WaypointImages_t()
    : WaypointImages_t(win::AppDataPath(win::ResourceString(L"gdb", L"IDS_GDB_510", __FILE__, __LINE__))) {}

WaypointImages_t::WaypointImages_t(std::wstring customSymbolPath)
    : gdi::DynamicImageList_t(gdb_waypoint_images::BuiltInNames(), gcBuiltInCount, L"tiff"),
      mCustomSymbols(std::make_unique<CustomSymbols_t>()),
      mExtensions{L".png", L".tga", L".tif", L".tiff", L".bmp", L".jpg", L".jpeg"},
      mCustomSymbolPath(std::move(customSymbolPath)) {
  // The map, the extension list and the path must be set before this call. Load is virtual, but
  // during construction the call reaches this class's own version, not an override.
  Build();
}

// Defined here because the header only declares CustomSymbols_t, and unique_ptr needs the complete
// type to delete it.
WaypointImages_t::~WaypointImages_t() = default;

void WaypointImages_t::Build() {
  // The scan comes first because the number of slots depends on it: three accepted files give 269
  // slots, with 266 to 268 for the custom images.
  LoadCustomSymbols();
  {
    // The lock ends with this block. Load takes the same mutex itself when it is given no lock, so
    // holding it across the loop would block.
    win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kExclusive);
    mItems.resize(gcBuiltInCount + mCustomSymbols->mElements.size());
  }
  const unsigned long count = gcBuiltInCount + mCustomSymbols->mElements.size();
  for (unsigned long index = gcBuiltInCount; index < count; ++index) {
    // One unreadable file costs only its own image: the slot stays empty (no image is
    // shown for that symbol) and the rest of the list is still built.
    try {
      Load(index, nullptr);
    } catch (const gdi::InvalidImage_t& error) {
      const std::wstring text = L"Custom symbol image did not exist: " + error.Message() + L"\n";
      win::DebugServer().PrintStr(text.c_str());
      win::Log(L"Skipped an unreadable custom waypoint symbol: " + error.Message());
    }
  }
}

std::wstring WaypointImages_t::CustomSymbolPath() const { return mCustomSymbolPath; }

void WaypointImages_t::LoadCustomSymbols() {
  // An exception ends the scan but not the construction; symbols recorded before it stay in the
  // map and get their slots.
  try {
    const std::wstring path = CustomSymbolPath();
    win::EnsureValidPath(path);
    if (path.empty()) return;
    // Counts up only when a new symbol is accepted, so the custom indexes have no gaps and match
    // the slots that Build creates.
    unsigned int nextIndex = gcBuiltInCount;
    for (win::FoundFile_t found(path + L"?*.*"); found.IsValid(); ++found) {
      const std::wstring name = found.Name();
      // Only regular files (links followed): reading a named pipe or a device as a picture
      // would block or never end.
      base::file::platform::ItemInfo_t entry;
      if (!base::file::platform::Stat(base::string::ToUtf8(path + name), true, entry) || !entry.isRegular) continue;
      unsigned int id = 0;
      // The id is an offset from the first custom symbol: "7.png" becomes symbol 507.
      if (GetFileId(name, id)) HandleFileTypePriority(Symbol_t(gcFirstCustomSymbol + static_cast<int>(id)), nextIndex, name);
    }
  } catch (const base::except::Exception_t& error) {
    win::Log(L"Failed to load custom waypoint symbols due to an exception. Reason: " + error.Message());
  }
}

// Leading zeros are accepted, so "7.png" and "007.bmp" both give 7 and compete for one symbol. On
// failure `id` keeps its value.
bool WaypointImages_t::GetFileId(const std::wstring& fileName, unsigned int& id) const {
  const std::wstring base = gdb_waypoint_images::BaseOf(fileName);
  if (base.empty()) return false;
  unsigned int value = 0;
  for (wchar_t c : base) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<unsigned int>(c - L'0');
    // Checked after each digit, so a long run of digits ends here before the value can overflow:
    // "64" fails at its second digit.
    if (value >= gdb_waypoint_images::gcCustomIdCount) return false;
  }
  id = value;
  return true;
}

// Settles which file serves a symbol when several share its id. If "5.bmp" comes first it takes
// index 266; a later "5.png" replaces the file name but keeps 266. A later "05.png" has equal
// priority and changes nothing.
void WaypointImages_t::HandleFileTypePriority(Symbol_t symbol, unsigned int& nextIndex, const std::wstring& fileName) {
  using gdb_waypoint_images::ExtensionOf;
  using gdb_waypoint_images::Priority;
  const size_t newPriority = Priority(mExtensions, ExtensionOf(fileName));
  const CustomSymbolMapElement_t* recorded = mCustomSymbols->FindSymbol(symbol);
  if (!recorded) {
    // An unsupported extension uses up no index.
    if (newPriority == mExtensions.size()) return;
    mCustomSymbols->mElements.insert(CustomSymbolMapElement_t{symbol, nextIndex, fileName});
    ++nextIndex;
    return;
  }
  if (newPriority < Priority(mExtensions, ExtensionOf(recorded->mFileName))) {
    auto& bySymbol = mCustomSymbols->mElements.get<CustomSymbols_t::BySymbol_t>();
    // Only the file name changes, which is neither key, so the element keeps its place in both
    // indexes.
    bySymbol.modify(bySymbol.find(symbol), [&](CustomSymbolMapElement_t& element) { element.mFileName = fileName; });
  }
}

unsigned int WaypointImages_t::SymbolToImageIndex(const Symbol_t& symbol) const {
  if (symbol >= 0 && symbol <= gcLastBuiltInSymbol) return static_cast<unsigned int>(symbol);
  if (gdb_waypoint_images::IsCustomSymbol(symbol)) {
    if (const CustomSymbolMapElement_t* element = mCustomSymbols->FindSymbol(symbol)) return element->mIndex;
  }
  return static_cast<unsigned int>(gdb_waypoint_images::gcDefaultSymbol);
}

// Not a full inverse of SymbolToImageIndex: symbol 520 without a file maps to index 141, and that
// index maps back to symbol 141.
Symbol_t WaypointImages_t::ImageIndexToSymbol(unsigned int index) const {
  if (index < gcBuiltInCount) return Symbol_t(static_cast<int32_t>(index));
  if (index >= Count()) return gdb_waypoint_images::gcDefaultSymbol;
  const CustomSymbolMapElement_t* element = mCustomSymbols->FindIndex(index);
  return element ? element->mSymbol : gdb_waypoint_images::gcDefaultSymbol;
}

// Because the symbol is mapped first, a custom symbol without a file shows the default symbol's
// image.
glo::SmartPtr_t<gdi::DynamicImageListItem_t> WaypointImages_t::ImageItem(const Symbol_t& symbol) const {
  return DynamicImageList_t::ImageItem(SymbolToImageIndex(symbol));
}

// Tells that a file is recorded for the symbol, not that its image could be loaded.
bool WaypointImages_t::CustomSymbolExists(Symbol_t symbol) const {
  return mCustomSymbols->FindSymbol(symbol) != nullptr;
}

// A range check only; the slot at a valid index may still be empty.
bool WaypointImages_t::IsValidCustomIndex(unsigned long index) const {
  return index >= gcBuiltInCount && index < Count();
}

std::wstring WaypointImages_t::CustomSymbolFileName(Symbol_t symbol) const {
  const CustomSymbolMapElement_t* element = mCustomSymbols->FindSymbol(symbol);
  return element ? element->mFileName : std::wstring();
}

namespace gdb_waypoint_images {

// Renames a file without ever replacing a file at the new name. 0 on success, else the
// error number of the failure (EEXIST when a file is in the way).
int RenameWithoutReplacing(const std::wstring& from, const std::wstring& to) {
  const std::string source = base::string::ToUtf8(from);
  const std::string target = base::string::ToUtf8(to);
  // The kernel checks the target and renames in one step, so no file can appear at the new name in
  // between.
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  // These two errors can mean that the flag or the call is not supported; any other error is a
  // real failure and goes to the caller.
  if (error != EINVAL && error != ENOSYS) return error;
  // A file system without the no-replacing form: look first, then rename.
  struct stat status {};
  // lstat does not follow links, so even a link that points nowhere counts as a file in the way.
  if (::lstat(target.c_str(), &status) == 0) return EEXIST;
  return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

// The renames of one change of the custom-symbol folder. A rename that fails undoes the
// ones made before it, newest first, and throws: the folder is then as it was.
class SymbolRenames_t {
 public:
  // File names are appended directly to the folder, which must therefore end in "/".
  explicit SymbolRenames_t(std::wstring folder) : mFolder(std::move(folder)) {}

  void Move(const std::wstring& from, const std::wstring& to) {
    const int error = RenameWithoutReplacing(mFolder + from, mFolder + to);
    if (error == 0) {
      // Recorded only after success, so Undo reverses just the renames that were really made.
      mDone.emplace_back(from, to);
      return;
    }
    Undo();
    const std::wstring reason = base::string::FromUtf8(std::generic_category().message(error));
    // The error names the file to blame: the one in the way for EEXIST, otherwise the one that
    // could not be moved.
    BASE_THROW(win::FileError_t, L"Cannot rename the custom symbol file " + from + L" to " + to + L": " + reason,
               mFolder + (error == EEXIST ? to : from));
  }

 private:
  void Undo() {
    // Newest first, because a later rename may occupy a name that an earlier one needs back. With
    // "2.png" parked and "1.png" moved to "2.png", the second step must be reversed before the
    // parked file can return.
    for (auto step = mDone.rbegin(); step != mDone.rend(); ++step) {
      // A step that cannot be reversed is logged and the others are still tried.
      if (RenameWithoutReplacing(mFolder + step->second, mFolder + step->first) != 0) {
        win::Log(L"Custom symbol file " + step->first + L" was left as " + mFolder + step->second);
      }
    }
    mDone.clear();
  }

  std::wstring mFolder;
  std::vector<std::pair<std::wstring, std::wstring>> mDone;
};

}  // namespace gdb_waypoint_images

void WaypointImages_t::ChangeCustomSymbolId(Symbol_t a, Symbol_t b) {
  using gdb_waypoint_images::BaseOf;
  using gdb_waypoint_images::ExtensionOf;
  // Equal symbols, or one outside the custom range, make the call do nothing.
  if (!gdb_waypoint_images::IsCustomSymbol(a) || !gdb_waypoint_images::IsCustomSymbol(b) || a == b) return;
  const std::wstring folder = CustomSymbolPath();
  const CustomSymbolMapElement_t* foundA = mCustomSymbols->FindSymbol(a);
  const CustomSymbolMapElement_t* foundB = mCustomSymbols->FindSymbol(b);
  if (!foundA && !foundB) return;
  // The files are the user's: a rename never replaces a file, and the list follows only
  // once every rename has been made.
  gdb_waypoint_images::SymbolRenames_t renames(folder);
  // Used when just one of the two symbols has a file: "3.png" moved to symbol 510 becomes "10.png"
  // and keeps its image index.
  auto moveAlone = [&](const CustomSymbolMapElement_t& element, Symbol_t to) {
    // A copy, because `element` refers into the map and is gone after the erase below.
    const CustomSymbolMapElement_t old = element;
    const std::wstring name = std::to_wstring(to - gcFirstCustomSymbol) + ExtensionOf(old.mFileName);
    renames.Move(old.mFileName, name);
    mCustomSymbols->Erase(old.mSymbol);
    mCustomSymbols->mElements.insert(CustomSymbolMapElement_t{to, old.mIndex, name});
  };
  if (!foundA) return moveAlone(*foundB, a);
  if (!foundB) return moveAlone(*foundA, b);
  const CustomSymbolMapElement_t oldA = *foundA;
  const CustomSymbolMapElement_t oldB = *foundB;
  // Each file takes the other's number and keeps its own extension, since its content does not
  // change: "1.png" and "2.bmp" become "2.png" and "1.bmp".
  const std::wstring nameForB = BaseOf(oldB.mFileName) + ExtensionOf(oldA.mFileName);
  const std::wstring nameForA = BaseOf(oldA.mFileName) + ExtensionOf(oldB.mFileName);
  // B waits under a name of its own that no symbol scan takes for a symbol (no number).
  const std::wstring parked = L".swap-" + base::string::FromUtf8(win::CreateGUID());
  // B must leave first: when both extensions are equal, A's new name is the one B holds.
  renames.Move(oldB.mFileName, parked);
  renames.Move(oldA.mFileName, nameForB);
  renames.Move(parked, nameForA);
  // Both elements go before either insert, because each new one reuses an index that the other
  // still holds.
  mCustomSymbols->Erase(a);
  mCustomSymbols->Erase(b);
  // The index travels with the image: `a` now points at B's slot, so no loaded image has to move
  // or be read again.
  mCustomSymbols->mElements.insert(CustomSymbolMapElement_t{a, oldB.mIndex, nameForA});
  mCustomSymbols->mElements.insert(CustomSymbolMapElement_t{b, oldA.mIndex, nameForB});
}

// Does nothing for built-in indexes, indexes past the end and filled slots. An unreadable file
// throws out of here; Build catches that, other callers must expect it.
void WaypointImages_t::Load(unsigned long index, win::SmartReadWriteMutex_t* lock) const {
  // Reads the slots, so it is called only while a lock is held.
  auto slotMissing = [&] { return index >= gcBuiltInCount && index < mItems.size() && !mItems[index]; };
  if (lock) {
    // The caller's read lock already covers the check; taking it again could deadlock.
    if (!slotMissing()) return;
    lock->Promote();
    LoadImpl(index);
    return;
  }
  {
    win::SmartReadWriteMutex_t check(&mMutex, win::SmartReadWriteMutex_t::kShared);
    if (!slotMissing()) return;
  }
  // Another thread may fill the slot between the shared check and this lock, which is why LoadImpl
  // tests it again.
  win::SmartReadWriteMutex_t write(&mMutex, win::SmartReadWriteMutex_t::kExclusive);
  LoadImpl(index);
}

// Expects the write lock to be held, since it fills a slot.
void WaypointImages_t::LoadImpl(unsigned long index) const {
  if (index >= mItems.size() || mItems[index]) return;
  const CustomSymbolMapElement_t* element = mCustomSymbols->FindIndex(static_cast<uint32_t>(index));
  if (!element) return;
  const gdi::CoreGraphicsImage_t file(CustomSymbolPath() + element->mFileName);
  cg::Image_t bitmap;
  try {
    // An impossible size is turned into the exception type that Build catches, so one such file
    // does not stop the whole list.
    bitmap = cg::Image_t(file.Width(), file.Height());
  } catch (const std::invalid_argument&) {
    BASE_THROW(gdi::InvalidImage_t, L"Image too large: " + element->mFileName);
  }
  {
    cg::Context_t context(bitmap);
    context.DrawImage(file.Image(), cg::Rect_t{{0, 0}, {double(file.Width()), double(file.Height())}});
  }
  // Opaque magenta is the colour key of symbol images: it becomes fully transparent.
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint32_t* row = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (row[x] == gdb_waypoint_images::gcOpaqueMagenta) row[x] = 0;
    }
  }
  // An image wider than 16 is drawn into a 16 by 16 square, so 32 by 32 becomes 16 by 16; one up
  // to 16 wide keeps its size.
  if (bitmap.Width() > gdb_waypoint_images::gcMaxCustomWidth) {
    const int side = gdb_waypoint_images::gcMaxCustomWidth;
    cg::Image_t small(side, side);
    {
      cg::Context_t context(small);
      context.DrawImage(bitmap, cg::Rect_t{{0, 0}, {double(side), double(side)}});
    }
    bitmap = std::move(small);
  }
  // The slot is filled last, so a failure above leaves it empty and a later Load can try again.
  mItems[index] = glo::SmartPtr_t<gdi::DynamicImageListItem_t>(
      new gdi::DynamicImageListItem_t(gdi::CoreGraphicsImage_t(std::move(bitmap))));
}

}  // namespace gdb
