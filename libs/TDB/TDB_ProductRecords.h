// The records of a product file besides the header and the regions: the copyright list,
// the region and sub-region names and the signature block.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bin {
class istream;
}

namespace tdb {

class Copyright_t {
 public:
  class CopyrightInfo_t {
   public:
    // The flags of a plain text: f0 when the text names the maker, f1 and f5 set.
    explicit CopyrightInfo_t(const std::wstring& text);
    CopyrightInfo_t(const std::wstring& text, bool f0, bool f1, bool f2, bool f3, bool f4, bool f5, float value);
    // The entry of a 'D' record's (flags, text) pair.
    static CopyrightInfo_t FromFlags(uint32_t flags, const std::wstring& text);

    // Ordered by text alone: entries of one text are equal whatever their flags.
    bool operator<(const CopyrightInfo_t& other) const { return mText < other.mText; }

    bool F0() const { return mFlags[0]; }
    bool F1() const { return mFlags[1]; }
    bool F2() const { return mFlags[2]; }
    bool F3() const { return mFlags[3]; }
    bool F4() const { return mFlags[4]; }
    bool F5() const { return mFlags[5]; }
    const std::wstring& Text() const { return mText; }
    float Value() const { return mValue; }

   private:
    bool mFlags[6] = {false, false, false, false, false, false};
    std::wstring mText;
    float mValue = 0;
  };
  using Set_t = std::set<CopyrightInfo_t>;

  virtual ~Copyright_t() = default;
  // Replaces the set by the entries of one 'C' or 'D' record.
  virtual void Read(bin::istream& stream);
  // Adds the text with the flags of a plain text.
  void AddCopyright(const std::wstring& text);
  // Adds, as plain texts, the entries of other that are shown (f5) and not hidden (f4).
  void AddShownCopyrights(const Copyright_t& other);
  // Adds an entry as it is; an entry of a text already present is dropped.
  void Insert(const CopyrightInfo_t& entry) { mSet.insert(entry); }
  void Clear() { mSet.clear(); }

  const Set_t& Set() const { return mSet; }
  bool Empty() const { return mSet.empty(); }

  // The text that stands for the maker's own copyright when a file gives none.
  static const std::wstring& DefaultCopyright();

 private:
  Set_t mSet;
};

class RegionNames_t {
 public:
  virtual ~RegionNames_t() = default;
  virtual void Read(bin::istream& stream);
  const std::map<uint8_t, std::wstring>& Names() const { return mNames; }

 private:
  std::map<uint8_t, std::wstring> mNames;
};

struct SubRegionKey_t {
  uint8_t region = 0;
  uint8_t subRegion = 0;
  bool operator<(const SubRegionKey_t& other) const {
    return region != other.region ? region < other.region : subRegion < other.subRegion;
  }
};

class SubRegionNames_t {
 public:
  virtual ~SubRegionNames_t() = default;
  virtual void Read(bin::istream& stream);
  const std::map<SubRegionKey_t, std::wstring>& Names() const { return mNames; }

 private:
  std::map<SubRegionKey_t, std::wstring> mNames;
};

class Signature_t {
 public:
  virtual ~Signature_t() = default;
  virtual void Read(bin::istream& stream);
  const std::vector<uint8_t>& Bytes() const { return mBytes; }

 private:
  std::vector<uint8_t> mBytes;
};

}  // namespace tdb
