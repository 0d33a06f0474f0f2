// The settings store tree, its path functions, the typed values and the platform layer's
// own settings; their stored form is checked in the defaults file with plistutil and
// python3's plistlib, and read back by a second process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "WIN_Folders.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "WIN_RegistryStore.h"
#include "TLX_Spawn.h"
#include "TLX_TestPaths.h"

// Checks the settings store bottom-up with gtest: the string class first, then the path functions
// over the in-memory tree, then keys, typed values and the platform settings built on them. The
// in-process cases share one tree and one defaults file, so those that touch the store first empty
// a key under Software\Talvex\Tests or use one whose path is fixed. Changes reach the file through
// a run loop timer, a direct Synchronize, a flush or an exit handler. The cross-process cases
// start this executable again with an environment variable that picks a branch of
// RegistryChild.Run, then judge the child by its exit status and by the file it left in a
// temporary folder.
extern char** environ;

namespace win_registry_test {

using win::CRegistry;
using win::RegKey_t;
using win::TXString;
namespace RU = win::RegistryUtils;

// A key of its own for each test, emptied first (the test process shares its defaults
// file with earlier runs).
RegKey_t FreshKey(const std::wstring& name) {
  const std::wstring path = L"Software\\Talvex\\Tests\\" + name;
  // Drops the last path component with everything below it. The result is ignored because a first
  // run has nothing to remove, and that returns false.
  RU::RemoveTerminlNodeOfPath(1, path.c_str());
  return RegKey_t(1, path);
}

// Two lower-case digits per byte in memory order, so a little-endian int 5 reads as "05000000".
// The three-byte buffer holds two digits and the terminating NUL.
std::string Hex(const uint8_t* bytes, size_t n) {
  std::string out;
  char buffer[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", bytes[i]);
    out += buffer;
  }
  return out;
}

// Puts a value of any property-list type straight into the tree (as a hand edit of the
// defaults file would).
void PutRaw(const std::wstring& path, const std::string& name, const fnd::PlistValue_t& value) {
  // Goes through CRegistry first so that each key on the path exists and the store knows it has
  // something to save, then swaps the placeholder 0 for the wanted value directly in the tree.
  // ASSERT_TRUE needs a void function, and a failure leaves only this helper, not the calling
  // test.
  CRegistry reg(1);
  ASSERT_TRUE(reg.OpenKeyPath(TXString(path), true));
  reg.Write(TXString(name), 0);  // marks the change
  // Held until the value is in place, since the walk keeps a raw pointer into the dictionaries
  // that other threads may change. The mutex is recursive, so a nested lock on this thread does
  // not deadlock.
  std::lock_guard<std::recursive_mutex> lock(win::MacRegistryStore().TreeLock());
  ASSERT_TRUE(reg.OpenKeyPath(TXString(path), false));
  fnd::PlistDictionary_t* key = &win::MacRegistryStore().Tree();
  TXString rest(path);
  rest.Replace(TXString("\\"), TXString("/"));
  // Goes down one dictionary per component: "Software\Talvex\Tests\Num" takes four turns, and the
  // last, with no slash left, stops after stepping into "Num". The open above created the
  // components, so at() finds each.
  for (;;) {
    const int slash = rest.Find(TXString("/"));
    const TXString part = slash < 0 ? rest : rest.Left(slash);
    key = key->at(part.GetNarrow()).GetDictionary();
    if (slash < 0) break;
    rest = rest.Mid(slash + 1);
  }
  // Replaces the integer 0 written above, whatever the type of the new value.
  key->insert_or_assign(name, value);
}

// ---------------------------------------------------------------------------------------
// TXString

TEST(TXString, ConversionsAndSize) {
  // Lengths count UTF-16 units: 1 for the letter, 2 for the emoji and 1 for the accented letter.
  // The narrow form of the same text is UTF-8 and takes 1 + 4 + 2 = 7 bytes.
  const TXString wide(L"a\U0001F600\u00e9");
  EXPECT_EQ(wide.GetLength(), 4);  // the emoji is a surrogate pair
  EXPECT_EQ(std::wstring(wide.GetWide()), L"a\U0001F600\u00e9");
  EXPECT_STREQ(wide.GetNarrow(), "a\xF0\x9F\x98\x80\xC3\xA9");
  // Indexing works on the narrow bytes, not on the units that GetLength counts: byte 1 is the
  // first of the emoji's four. An index past the end gives 0.
  EXPECT_EQ(wide[1], '\xF0');
  EXPECT_EQ(wide[100], 0);

  const TXString latin("caf\xE9");  // narrow input is ISO Latin-1
  EXPECT_EQ(latin.ToWString(), L"caf\u00e9");
  EXPECT_TRUE(TXString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_TRUE(TXString("abc", 0).IsEmpty());
  EXPECT_TRUE(TXString("abc", -1).IsEmpty());  // a non-positive length: empty
  EXPECT_TRUE(TXString(L"abc", -2).IsEmpty());
  EXPECT_TRUE(TXString(u"abc", -1).IsEmpty());
  EXPECT_EQ(TXString("abc", 2).ToWString(), L"ab");
  // The std::string constructor reads Latin-1 too, so byte FF becomes U+00FF and is not rejected
  // as bad UTF-8.
  EXPECT_EQ(TXString(std::string("x\xFF")).ToWString(), L"x\u00ff");

  char16_t units[4] = {};
  // The arguments are the buffer size in bytes and the unit size. Five bytes hold two whole 2-byte
  // units, so 4 bytes are reported and the odd byte is not used.
  EXPECT_EQ(wide.FillBuffer(units, 5, 2), 4);  // whole units only
  EXPECT_EQ(units[0], u'a');
  char narrow[3] = {};
  EXPECT_EQ(wide.FillBuffer(narrow, 3, 1), 3);
}

TEST(TXString, SearchPartsAndChanges) {
  // The layout behind the positions below: "Software" fills 0 to 7, the slashes are at 8 and 15,
  // "Talvex" fills 9 to 14 and "Settings" 16 to 23.
  const TXString s(L"Software/Talvex/Settings");
  EXPECT_EQ(s.Find(TXString("/")), 8);
  EXPECT_EQ(s.Find(TXString("/"), 9), 15);
  EXPECT_EQ(s.Find(TXString("/"), 100), -1);  // start clamped to the length
  EXPECT_EQ(s.ReverseFind(TXString("/")), 15);
  EXPECT_EQ(s.ReverseFind(TXString("/"), 14), 8);  // within the first 15 units
  EXPECT_EQ(s.FindNoCase(TXString("talvex")), 9);
  EXPECT_EQ(s.ReverseFindNoCase(TXString("SETTINGS")), 16);
  // The argument is a set of characters, not a word: the first of x, y or z is the x that ends
  // "Talvex".
  EXPECT_EQ(s.FindOneOf(TXString("xyz")), 14);
  // The first character outside the set: S, o and f are skipped and the t at 3 is found.
  EXPECT_EQ(s.FindOneNotOf(TXString("Sofa")), 3);
  EXPECT_EQ(s.Left(8).ToWString(), L"Software");
  EXPECT_EQ(s.Mid(9, 6).ToWString(), L"Talvex");
  EXPECT_EQ(s.Mid(16).ToWString(), L"Settings");
  EXPECT_EQ(s.Right(3).ToWString(), L"ngs");
  EXPECT_EQ(TXString("abc").Compare(TXString("abd")), -1);
  EXPECT_EQ(TXString("ABC").CompareNoCase(TXString("abc")), 0);
  EXPECT_TRUE(TXString("a") < TXString("b"));

  TXString t(L"\\a\\\\b\\");
  // Returns the number of replacements. The text holds four backslashes, the doubled one counting
  // twice.
  EXPECT_EQ(t.Replace(TXString("\\"), TXString("/")), 4);
  EXPECT_EQ(t.ToWString(), L"/a//b/");
  t.TrimRight(TXString("/"));
  EXPECT_EQ(t.ToWString(), L"/a//b");
  t.Trim(TXString("/ab"));
  EXPECT_TRUE(t.IsEmpty());  // only set characters: all stripped
  TXString u(L"  x  ");
  u.Trim();
  EXPECT_EQ(u.ToWString(), L"x");
  u += TXString("yz");
  u.MakeUpper();
  EXPECT_EQ(u.ToWString(), L"XYZ");
  u.MakeReverse();
  EXPECT_EQ(u.ToWString(), L"ZYX");
  // Also returns a count, here of the characters taken out.
  EXPECT_EQ(u.Remove(TXString("Y")), 1);
  EXPECT_EQ((u + TXString("!")).ToWString(), L"ZX!");
}

TEST(TXString, NumbersFormatAndBuffers) {
  TXString n;
  n.SetFrom(-42L);
  EXPECT_EQ(n.ToWString(), L"-42");
  n.SetFrom(1.5);
  // A floating-point number is always given six decimals, so 1.5 gains five zeros.
  EXPECT_EQ(n.ToWString(), L"1.500000");
  double d = 0;
  EXPECT_TRUE(n.GetAs(d));
  EXPECT_EQ(d, 1.5);
  // Starts at 7 to show that text without digits still counts as a success and overwrites the
  // target with 0. The result of GetAs therefore does not tell a bad number from a real zero.
  long l = 7;
  EXPECT_TRUE(TXString("abc").GetAs(l));
  EXPECT_EQ(l, 0);

  TXString f;
  f.Format("%s-%d", "x", 3);
  EXPECT_EQ(f.ToWString(), L"x-3");
  f.Format("%s", std::string(2000, 'a').c_str());
  EXPECT_EQ(f.GetLength(), 1023);  // cut at 1023 bytes

  TXString b("hello");
  // Direct writes into the buffer are taken over only on release. With no length given, the new
  // end is the first NUL, so "hello" becomes "bye".
  char* buffer = b.GetBuffer(10);
  std::strcpy(buffer, "bye");
  b.ReleaseBuffer();
  EXPECT_EQ(b.ToWString(), L"bye");
  // Here the buffer holds "bue" after the change, and the explicit length 2 cuts it to "bu"
  // without looking for a NUL.
  buffer = b.GetBufferSetLength(3);
  buffer[1] = 'u';
  b.ReleaseBuffer(2);
  EXPECT_EQ(b.ToWString(), L"bu");

  TXString loaded;
  loaded.LoadString(987654321u);  // no such key: the key itself
  EXPECT_EQ(loaded.ToWString(), L"987654321");
}

// ---------------------------------------------------------------------------------------
// The tree and its path functions

TEST(RegistryStore, IntegerWriteCreatesKeysAndReadsInEveryForm) {
  // Neither "Deep" nor "Settings" exists after this, so the write below has to create more than
  // one level.
  FreshKey(L"Int");
  const wchar_t* path = L"Software\\Talvex\\Tests\\Int\\Deep\\Settings";
  EXPECT_FALSE(RU::PathExists(1, path));
  RU::SetRegistryValue(1, path, L"A", 5u);
  EXPECT_TRUE(RU::PathExists(1, path));

  // Filled with AA so that any byte the read leaves alone shows up in the comparison.
  uint8_t bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(RU::GetRegistryValue(1, path, L"A", bytes, 4), 4u);
  EXPECT_EQ(Hex(bytes, 4), "05000000");
  uint8_t small[2] = {0xAA, 0xAA};
  // The result is the stored size, not the number of bytes copied, so a caller must compare it
  // with its buffer size before using the bytes.
  EXPECT_EQ(RU::GetRegistryValue(1, path, L"A", small, 2), 4u);
  EXPECT_EQ(Hex(small, 2), "aaaa");  // too small: untouched

  int i = 0;
  EXPECT_TRUE(RU::GetRegistryValue(1, path, L"A", i));
  EXPECT_EQ(i, 5);
  bool flag = false;
  // A flag can be read from a four-byte integer: 5 is not zero, so it is true.
  EXPECT_TRUE(RU::GetRegistryValue(1, path, L"A", flag));
  EXPECT_TRUE(flag);
  TXString text("unchanged");
  EXPECT_FALSE(RU::GetRegistryValue(1, path, L"A", text));
  EXPECT_EQ(text.ToWString(), L"unchanged");
  // A missing value and a missing key give the same FFFFFFFF. An entry that exists but is not data
  // gives 0 instead, as the tests below show.
  EXPECT_EQ(RU::GetRegistryValue(1, path, L"Missing", bytes, 4), 0xFFFFFFFFu);
  EXPECT_EQ(RU::GetRegistryValue(1, L"Software\\Talvex\\Tests\\Int\\Nope", L"A", bytes, 4), 0xFFFFFFFFu);

  // Stored as the bits FFFFFFFE, which read back through an int as -2.
  RU::SetRegistryValue(1, path, L"Neg", static_cast<unsigned>(-2));
  EXPECT_TRUE(RU::GetRegistryValue(1, path, L"Neg", i));
  EXPECT_EQ(i, -2);
}

TEST(RegistryStore, NumbersPutByHandReadAsIntegersButNotAsBytes) {
  FreshKey(L"Num");
  const wchar_t* path = L"Software\\Talvex\\Tests\\Num";
  PutRaw(path, "N", fnd::PlistValue_t::Integer(7));
  // Two to the power 33 does not fit an int, so the read fails instead of cutting off the high
  // bits.
  PutRaw(path, "Big", fnd::PlistValue_t::Integer(int64_t{1} << 33));
  PutRaw(path, "Real", fnd::PlistValue_t::Real(3.0));
  PutRaw(path, "Frac", fnd::PlistValue_t::Real(3.5));
  PutRaw(path, "Five", fnd::PlistValue_t::Data(fnd::PlistData_t{1, 2, 3, 4, 5}));
  const struct {
    const wchar_t* name;
    bool ok;
    int value;
  } cases[] = {{L"N", true, 7}, {L"Big", false, -1}, {L"Real", true, 3}, {L"Frac", false, -1}, {L"Five", false, -1}};
  for (const auto& c : cases) {
    int v = -1;
    EXPECT_EQ(RU::GetRegistryValue(1, path, c.name, v), c.ok) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  uint8_t bytes[8];
  // The entry is there but is a number, so the byte read reports size 0, while the integer reads
  // accept it.
  EXPECT_EQ(RU::GetRegistryValue(1, path, L"N", bytes, 8), 0u);
  unsigned u = 0;
  EXPECT_TRUE(RU::GetRegistryValue(1, path, L"N", u));
  EXPECT_EQ(u, 7u);
}

TEST(RegistryStore, TextNarrowTextAndExistence) {
  const RegKey_t key = FreshKey(L"Text");
  const wchar_t* path = key.Path().c_str();
  RU::SetRegistryValue(1, path, L"W", TXString(L"Grüße \U0001F600"));
  // Narrow text goes in as Latin-1 and comes out as UTF-8: the single byte E9 returns as C3 A9.
  // Passing the result back in would therefore change it again.
  RU::SetRegistryValue(1, path, L"N", std::string("caf\xE9"));  // ISO Latin-1
  TXString text;
  EXPECT_TRUE(RU::GetRegistryValue(1, path, L"W", text));
  EXPECT_EQ(text.ToWString(), L"Grüße \U0001F600");
  std::string narrow;
  EXPECT_TRUE(RU::GetRegistryValue(1, path, L"N", narrow));
  EXPECT_EQ(narrow, "caf\xC3\xA9");  // handed out in the system encoding
  uint8_t bytes[4];
  EXPECT_EQ(RU::GetRegistryValue(1, path, L"W", bytes, 4), 0u);  // not data

  RU::SetRegistryValue(1, (key.Path() + L"\\Sub").c_str(), L"X", 1u);
  EXPECT_TRUE(RU::KeyExists(1, path, L"W"));
  EXPECT_TRUE(RU::KeyExists(1, path, L"Sub"));  // a sub-key counts too
  EXPECT_FALSE(RU::KeyExists(1, path, L"Nothing"));
}

TEST(RegistryStore, CountsNamesAndRemoval) {
  const RegKey_t key = FreshKey(L"Enum");
  const wchar_t* path = key.Path().c_str();
  RU::SetRegistryValue(1, path, L"V1", 1u);
  RU::SetRegistryValue(1, path, L"V2", TXString("two"));
  RU::SetRegistryValue(1, (key.Path() + L"\\K").c_str(), L"X", 1u);
  // Values and sub-keys are counted apart, though both live in the same dictionary: V1 and V2
  // here, K below.
  EXPECT_EQ(RU::ValueCount(1, path), 2);
  EXPECT_EQ(RU::SubKeyCount(1, path), 1);
  TXString name;
  // Only the valid index range is checked for the two values, not which name comes first.
  EXPECT_TRUE(RU::ValueName(1, path, 0, name));
  EXPECT_TRUE(RU::ValueName(1, path, 1, name));
  EXPECT_FALSE(RU::ValueName(1, path, 2, name));
  EXPECT_FALSE(RU::ValueName(1, path, -1, name));
  EXPECT_TRUE(RU::SubKeyName(1, path, 0, name));
  EXPECT_EQ(name.ToWString(), L"K");
  // Counting in a key that does not exist gives 0 rather than an error.
  EXPECT_EQ(RU::ValueCount(1, L"Software\\Talvex\\Tests\\Enum\\Missing"), 0);

  {
    CRegistry reg(1);
    ASSERT_TRUE(reg.OpenKeyPath(TXString(key.Path()), false));
    EXPECT_TRUE(reg.Remove(TXString("absent")));  // absent: still true, still a change
    EXPECT_TRUE(reg.Changed());
  }
  {
    // A CRegistry that has opened no key refuses reads and changes, counts 0 and does not mark
    // itself as changed.
    CRegistry reg(1);
    EXPECT_FALSE(reg.Remove(TXString("V1")));  // no key open
    EXPECT_FALSE(reg.Write(TXString("V1"), 1));
    EXPECT_EQ(reg.Read(TXString("V1"), nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(reg.ValueCount(), 0);
    EXPECT_FALSE(reg.Changed());
  }
  RU::RemoveRegistryKeyAndValue(1, path, L"V1");
  EXPECT_FALSE(RU::KeyExists(1, path, L"V1"));

  // The trailing separator is stripped: the whole key goes from its parent.
  EXPECT_TRUE(RU::RemoveTerminlNodeOfPath(1, (key.Path() + L"\\").c_str()));
  EXPECT_FALSE(RU::PathExists(1, path));
  EXPECT_TRUE(RU::PathExists(1, L"Software\\Talvex\\Tests"));
  // A path of a single component is refused, so the top-level "Software" and everything below it
  // stays in the tree.
  EXPECT_FALSE(RU::RemoveTerminlNodeOfPath(1, L"Software"));
  EXPECT_FALSE(RU::RemoveTerminlNodeOfPath(1, L"Software\\Talvex\\Tests\\Enum\\Gone"));
}

TEST(RegistryStore, SeparatorsRootsAndValuesOnThePath) {
  const RegKey_t key = FreshKey(L"Paths");
  // Written with backslashes and read back with slashes, then with a trailing separator and the
  // other root: all three paths reach the same entry.
  RU::SetRegistryValue(1, L"Software\\Talvex\\Tests\\Paths\\Data", L"X", 3u);
  int v = 0;
  EXPECT_TRUE(RU::GetRegistryValue(1, L"Software/Talvex/Tests/Paths/Data", L"X", v));
  EXPECT_TRUE(RU::GetRegistryValue(2, L"Software\\Talvex\\Tests\\Paths\\Data\\", L"X", v));  // other root, same key
  EXPECT_EQ(v, 3);
  // A doubled separator makes a component with the empty name.
  EXPECT_FALSE(RU::PathExists(1, L"Software\\Talvex\\Tests\\Paths\\\\Data"));

  // A component that names a value is never used as a key, and the value stays.
  CRegistry reg(1);
  // Even with creation allowed the open fails, since making "Below" would mean replacing the value
  // X by a key.
  EXPECT_FALSE(reg.OpenKeyPath(TXString(L"Software\\Talvex\\Tests\\Paths\\Data\\X\\Below"), true));
  EXPECT_FALSE(reg.OpenKeyPath(TXString(L"Software\\Talvex\\Tests\\Paths\\Data\\X"), false));
  ASSERT_TRUE(reg.OpenKeyPath(TXString(L"Software\\Talvex\\Tests\\Paths\\Data"), false));
  // A null buffer of size 0 asks just for the stored size. The 4 shows that X is still the integer
  // written above.
  EXPECT_EQ(reg.Read(TXString("X"), nullptr, 0), 4u);
}

TEST(RegistryStore, WorkerThreadsChangeTheTreeSafely) {
  FreshKey(L"Threads");
  // Four writers insert into sibling keys while each also counts in their common parent, so the
  // dictionaries are read and changed at the same time.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      const std::wstring path = L"Software\\Talvex\\Tests\\Threads\\T" + std::to_wstring(t);
      for (unsigned i = 0; i < 200; ++i) {
        // The names repeat after V19, so 200 writes leave 20 values: the first round inserts and
        // the later ones overwrite.
        RU::SetRegistryValue(1, path.c_str(), (L"V" + std::to_wstring(i % 20)).c_str(), i);
        RU::ValueCount(1, L"Software\\Talvex\\Tests\\Threads");
        RU::SubKeyCount(1, L"Software\\Talvex\\Tests\\Threads");
        // "Tmp" is never created, so this takes the removal path while others write without
        // changing the final counts.
        if (i % 50 == 0) RU::RemoveTerminlNodeOfPath(1, (path + L"\\Tmp").c_str());
      }
    });
  // Meanwhile the main thread writes the tree out as the timer would.
  for (int i = 0; i < 20; ++i) win::MacRegistryStore().Synchronize();
  // The counts below are final only once the writers have ended.
  for (auto& th : threads) th.join();
  EXPECT_EQ(RU::SubKeyCount(1, L"Software\\Talvex\\Tests\\Threads"), 4);
  // From i % 20: V0 to V19 in each thread's key.
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(RU::ValueCount(1, (L"Software\\Talvex\\Tests\\Threads\\T" + std::to_wstring(t)).c_str()), 20);
}

TEST(RegistryStore, OneRunLoopTurnWritesTheTreeIntoTheDefaults) {
  const RegKey_t key = FreshKey(L"Timer");
  // The write marks the store as changed and starts its save timer. Nothing is saved until the
  // main run loop turns, which is why both flags can be checked first.
  RU::SetRegistryValue(1, key.Path().c_str(), L"Turn", 11u);
  EXPECT_TRUE(win::MacRegistryStore().HasUnwrittenChanges());
  EXPECT_TRUE(win::MacRegistryStore().IsRunning());
  // Ends as soon as the changes are saved and returns true, or gives up after five seconds and
  // returns false.
  const bool written = fnd::RunLoop_t::Main().RunUntil(
      [] { return !win::MacRegistryStore().HasUnwrittenChanges(); },
      fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  EXPECT_TRUE(written);
  EXPECT_FALSE(win::MacRegistryStore().IsRunning());  // the handler stopped it
  // The program's domain in the defaults now holds the value (re-read from the file).
  fnd::UserDefaults_t& standard = fnd::UserDefaults_t::Standard();
  // A second object on the same folder, because the standard one could answer from what it holds
  // in memory.
  fnd::UserDefaults_t reread(standard.Folder(), standard.ApplicationDomain());
  auto domain = reread.PersistentDomainForName(standard.ApplicationDomain());
  ASSERT_TRUE(domain);
  const fnd::PlistValue_t* node = &domain->at("RegistryRoot");
  // Each at() goes one level down, and the last name, "Turn", is the value itself. A level that is
  // not there throws and fails the test.
  for (const char* part : {"Software", "Talvex", "Tests", "Timer", "Turn"}) node = &node->GetDictionary()->at(part);
  ASSERT_NE(node->GetData(), nullptr);
  EXPECT_EQ(Hex(node->GetData()->data(), node->GetData()->size()), "0b000000");
}

TEST(RegistryStore, WritesToTheDomainOfAReplacedBundleIdentifier) {
  const RegKey_t key = FreshKey(L"Domain");
  const std::wstring original = win::MainBundleIdentifier();
  // The process id keeps runs at the same time from sharing a domain.
  const std::string other = "com.talvex.tests.registry-domain-" + std::to_string(getpid());
  fnd::UserDefaults_t& standard = fnd::UserDefaults_t::Standard();
  // The identifier picks the domain that the save goes to, so it has to be replaced before
  // Synchronize and put back only after it.
  win::MainBundleIdentifier(base::string::FromUtf8(other));
  RU::SetRegistryValue(1, key.Path().c_str(), L"Moved", 3u);
  win::MacRegistryStore().Synchronize();
  win::MainBundleIdentifier(original);

  fnd::UserDefaults_t reread(standard.Folder(), standard.ApplicationDomain());
  auto domain = reread.PersistentDomainForName(other);
  // Removed before the checks: a failing ASSERT returns at once and would leave the extra domain
  // in the defaults.
  standard.RemovePersistentDomainForName(other);
  ASSERT_TRUE(domain);
  const fnd::PlistValue_t* node = &domain->at("RegistryRoot");
  for (const char* part : {"Software", "Talvex", "Tests", "Domain", "Moved"}) node = &node->GetDictionary()->at(part);
  ASSERT_NE(node->GetData(), nullptr);
  EXPECT_EQ(Hex(node->GetData()->data(), node->GetData()->size()), "03000000");
}

// ---------------------------------------------------------------------------------------
// Keys and typed values

TEST(RegKey, PathsAndWellKnownKeys) {
  const RegKey_t parent(1, L"Software\\Talvex");
  // An empty name gives the parent's own path, with no separator added at the end.
  EXPECT_EQ(RegKey_t(parent, L"").Path(), L"Software\\Talvex");
  EXPECT_EQ(RegKey_t(parent, L"X").Path(), L"Software\\Talvex\\X");
  const struct {
    const RegKey_t& key;
    int32_t root;
    const wchar_t* path;
  } keys[] = {
      {win::CurrentUserKey(), 1, L"HKEY_CURRENT_USER"},
      {win::LocalMachineKey(), 2, L"HKEY_LOCAL_MACHINE"},
      {win::TalvexCurrentUserKey(), 1, L"Software\\Talvex"},
      {win::TalvexLocalMachineKey(), 2, L"HKEY_LOCAL_MACHINE\\Software\\Talvex"},
      {win::CommonCurrentUserKey(), 1, L"Software\\Talvex\\Common"},
      {win::SettingsKey(), 1, L"Software\\Talvex\\Settings"},
      {win::DataKey(), 1, L"Software\\Talvex\\Data"},
      {win::SharedSettingsKey(), 1, L"Software\\Talvex\\SharedSettings"},
  };
  // Both roots lead into one tree, so what keeps the machine settings apart from the user's is the
  // HKEY_LOCAL_MACHINE component at the start of their path, not the root number.
  for (const auto& k : keys) {
    EXPECT_EQ(k.key.Root(), k.root) << k.path;
    EXPECT_EQ(k.key.Path(), k.path);
  }
}

TEST(RegKey, NamesBinaryValuesAndDeletion) {
  const RegKey_t key = FreshKey(L"Key");
  key.SetBinaryValue(L"B", "\x01\x02", 2);
  RU::SetRegistryValue(1, (key.Path() + L"\\S1").c_str(), L"x", 1u);
  RU::SetRegistryValue(1, (key.Path() + L"\\S2").c_str(), L"x", 1u);
  EXPECT_TRUE(key.ValueExists(L"B"));
  EXPECT_TRUE(key.SubKeyExists(L"S1"));
  EXPECT_EQ(key.ValueName(0), L"B");
  // The constructor with an index picks a sub-key by position: S1 is at 0 and S2 at 1.
  EXPECT_EQ(RegKey_t(key, 1).Path(), key.Path() + L"\\S2");

  try {
    // There are just two sub-keys. The message carries the path of the key, and the reported file
    // and line are checked too, so moving the throwing code must not change them.
    key.SubKeyName(5);
    FAIL() << "no error";
  } catch (const win::RegException_t& e) {
    EXPECT_EQ(e.Message(), L"Reg name: '" + key.Path() + L"'; ");
    EXPECT_EQ(e.File(), "libs/WIN/mac/WIN_RegKey");
    EXPECT_EQ(e.Line(), 326);
  }
  try {
    key.ValueName(1);
    FAIL() << "no error";
  } catch (const win::RegException_t& e) {
    EXPECT_EQ(e.File(), "libs/WIN/mac/WIN_RegKey");
    EXPECT_EQ(e.Line(), 246);
  }
  // A key that does not exist fails in the same way as an index out of range.
  EXPECT_THROW(RegKey_t(1, L"Software\\Talvex\\Tests\\Key\\None").ValueName(0), win::RegException_t);

  uint8_t buffer[4] = {9, 9, 9, 9};
  key.GetBinaryValue(L"Missing", buffer, 4);  // missing: unchanged, no error
  EXPECT_EQ(Hex(buffer, 4), "09090909");
  // A buffer that is too small gives no error, so the caller cannot tell this case from a missing
  // entry. Here 2 stored bytes meet a size of 1.
  key.GetBinaryValue(L"B", buffer, 1);  // longer than the buffer: nothing copied
  EXPECT_EQ(Hex(buffer, 4), "09090909");
  // A shorter entry fills the front of the buffer and leaves the other bytes as they were.
  key.GetBinaryValue(L"B", buffer, 4);
  EXPECT_EQ(Hex(buffer, 4), "01020909");
  RU::SetRegistryValue(1, key.Path().c_str(), L"T", TXString("text"));
  try {
    key.GetBinaryValue(L"T", buffer, 4);
    FAIL() << "no error";
  } catch (const win::RegError_t& e) {
    // An entry of the wrong form raises the other error type, and its message names the value, not
    // the path of the key.
    EXPECT_EQ(e.Message(), L"Reg name: 'T'; ");
    EXPECT_EQ(e.File(), "libs/WIN/mac/WIN_RegKey");
    EXPECT_EQ(e.Line(), 263);
  }
  // Data of length zero is refused on reading just as text is.
  key.SetBinaryValue(L"Empty", nullptr, 0);
  EXPECT_THROW(key.GetBinaryValue(L"Empty", buffer, 4), win::RegError_t);

  key.DeleteSubKey(0);
  EXPECT_FALSE(key.SubKeyExists(L"S1"));
  key.DeleteSubKey(L"S2");
  EXPECT_EQ(key.SubKeyCount(), 0);
  key.Delete(L"B");
  EXPECT_FALSE(key.ValueExists(L"B"));
}

TEST(RegValue, StoredFormsOfEachType) {
  const RegKey_t key = FreshKey(L"Forms");
  // Four different bytes in eBlue make the byte order visible: 0x01020304 is stored as 04 03 02
  // 01.
  enum Colour_t { eRed = 1, eBlue = 0x01020304 };
  // These objects are dropped at once. What counts is their constructor, which stores the default
  // when the key has no such entry.
  win::RegValue_t<bool>(key, L"Bool", false);
  win::RegValue_t<unsigned char>(key, L"Byte", 0xAB);
  win::RegValue_t<unsigned short>(key, L"Short", 0x1234);
  win::RegValue_t<int>(key, L"Int", -2);
  win::RegValue_t<float>(key, L"Float", 1.0f);
  win::RegValue_t<Colour_t>(key, L"Enum", eBlue);
  win::RegValue_t<double>(key, L"Double", 0.5);
  // A span is stored as the eight bytes of a double, so -1.0 ends in f0bf, while the time on the
  // next line is stored as a 64-bit integer.
  win::RegValue_t<glo::TimeSpan_t>(key, L"Span", glo::TimeSpan_t(-1.0));
  win::RegValue_t<glo::Time_t>(key, L"Time", glo::Time_t(0x0102030405L));
  win::RegValue_t<unsigned int>(key, L"UInt", 5u);
  win::RegValue_t<std::wstring>(key, L"Text", std::wstring(L"Grüße"));
  win::RegValue_t<bool>(key, L"NoDefault");  // stores nothing
  const struct {
    const wchar_t* name;
    const char* hex;
  } forms[] = {
      {L"Bool", "00"},          {L"Byte", "ab"},   {L"Short", "3412"}, {L"Int", "feffffff"}, {L"Float", "0000803f"},
      {L"Enum", "04030201"},    {L"Double", "000000000000e03f"},       {L"Span", "000000000000f0bf"},
      {L"Time", "0504030201000000"},               {L"UInt", "05000000"},
  };
  for (const auto& f : forms) {
    uint8_t bytes[16] = {};
    const uint32_t n = RU::GetRegistryValue(1, key.Path().c_str(), f.name, bytes, sizeof bytes);
    // A failed read becomes the empty text, which matches none of the expected forms.
    EXPECT_EQ(Hex(bytes, n == 0xFFFFFFFFu ? 0 : n), f.hex) << f.name;
  }
  TXString text;
  EXPECT_TRUE(RU::GetRegistryValue(1, key.Path().c_str(), L"Text", text));
  EXPECT_EQ(text.ToWString(), L"Grüße");
  EXPECT_FALSE(key.ValueExists(L"NoDefault"));

  // Read back by fresh objects with other defaults.
  EXPECT_EQ(win::RegValue_t<unsigned short>(key, L"Short", 1).Get(), 0x1234);
  EXPECT_EQ(win::RegValue_t<Colour_t>(key, L"Enum", eRed).Get(), eBlue);
  EXPECT_EQ(win::RegValue_t<glo::TimeSpan_t>(key, L"Span", glo::TimeSpan_t(3.0)).Get().Seconds(), -1.0);
  EXPECT_EQ(win::ConstRegValue_t<glo::Time_t>(key, L"Time").Get().Seconds(), 0x0102030405L);
  EXPECT_EQ(win::ConstRegValue_t<std::wstring>(key, L"Text").Get(), L"Grüße");
}

TEST(RegValue, ShortLongAndForeignEntries) {
  const RegKey_t key = FreshKey(L"Odd");
  key.SetBinaryValue(L"Two", "\x34\x12", 2);
  key.SetBinaryValue(L"Eight", "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  EXPECT_EQ(win::ConstRegValue_t<int>(key, L"Two").Get(), 0x1234);  // rest zero
  EXPECT_EQ(win::ConstRegValue_t<int>(key, L"Eight").Get(), 0);     // not copied

  // Text over data: the empty text, and set.
  const win::ConstRegValue_t<std::wstring> text(key, L"Two");
  EXPECT_TRUE(text.IsSet());
  EXPECT_EQ(text.Get(), L"");

  // An unsigned value over a number reads it; writing back stores 4 bytes of data.
  PutRaw(key.Path(), "Num", fnd::PlistValue_t::Integer(7));
  win::RegValue_t<unsigned int> number(key, L"Num");
  EXPECT_EQ(number.Get(), 7u);
  // Writes the cached 7 back even though nothing was set, which turns the number entry into data.
  number.Flush();
  uint8_t bytes[4] = {};
  EXPECT_EQ(RU::GetRegistryValue(1, key.Path().c_str(), L"Num", bytes, 4), 4u);
  EXPECT_EQ(Hex(bytes, 4), "07000000");

  // Wrong form for a data type: read-only values stay unset, writable ones without a
  // default pass the error on, with a default they replace the entry.
  RU::SetRegistryValue(1, key.Path().c_str(), L"Str", TXString("x"));
  // The order of these three matters: the first two leave the text in place, and the third
  // overwrites it with the single byte 01.
  EXPECT_FALSE(win::ConstRegValue_t<bool>(key, L"Str").IsSet());
  EXPECT_THROW(win::RegValue_t<bool>(key, L"Str"), win::RegError_t);
  EXPECT_TRUE(win::RegValue_t<bool>(key, L"Str", true).Get());
  uint8_t b = 0;
  EXPECT_EQ(RU::GetRegistryValue(1, key.Path().c_str(), L"Str", &b, 1), 1u);
  EXPECT_EQ(b, 1);
  // A direct Refresh lets the error through.
  RU::SetRegistryValue(1, key.Path().c_str(), L"Str", TXString("x"));
  // The constructor keeps quiet about the wrong form. Only the explicit Refresh below reports it.
  const win::ConstRegValue_t<bool> value(key, L"Str");
  EXPECT_THROW(value.Refresh(), win::RegError_t);
}

TEST(RegValue, GetSetAndSetToDefault) {
  const RegKey_t key = FreshKey(L"Get");
  // Without a default and without an entry, the object is unset and stores nothing.
  win::RegValue_t<bool> value(key, L"ShowDebug");
  EXPECT_FALSE(value.IsSet());
  try {
    value.Get();
    FAIL() << "no error";
  } catch (const win::RegException_t& e) {
    // The text has a backslash before the name and no key path, unlike the message for a bad
    // index.
    EXPECT_EQ(e.Message(), L"Reg name: '\\ShowDebug'; ");
    EXPECT_EQ(e.File(), "libs/WIN/WIN_ConstRegValue");
    EXPECT_EQ(e.Line(), 98);
  }
  EXPECT_TRUE(value.TryGet(true));
  // Goes to the store at once, as the check for the entry two lines below shows.
  value.Set(true);
  EXPECT_TRUE(value.Get());
  EXPECT_TRUE(key.ValueExists(L"ShowDebug"));
  value.SetToDefault();  // no default: unset and the entry goes
  EXPECT_FALSE(key.ValueExists(L"ShowDebug"));
  EXPECT_THROW(value.Get(), win::RegException_t);

  win::RegValue_t<int> withDefault(key, L"N", 4);
  withDefault.Set(9);
  withDefault.SetToDefault();
  // Read by a fresh object, so the 4 comes from the store: with a default, SetToDefault writes it
  // instead of deleting the entry.
  EXPECT_EQ(win::ConstRegValue_t<int>(key, L"N").Get(), 4);

  // Refresh sees changes made by others; a missing entry leaves the cache.
  win::ConstRegValue_t<int> reader(key, L"N");
  withDefault.Set(12);
  EXPECT_EQ(reader.Get(), 4);
  reader.Refresh();
  EXPECT_EQ(reader.Get(), 12);
  key.Delete(L"N");
  reader.Refresh();
  EXPECT_EQ(reader.Get(), 12);
}

TEST(RegValue, TextSettingFallsBackWhenMissingEmptyOrNotText) {
  const RegKey_t key = FreshKey(L"Text");
  win::RegValue_t<std::wstring>(key, L"Host", std::wstring(L"example.invalid"));
  // Present but empty, which the fallback treats like a missing entry.
  win::RegValue_t<std::wstring>(key, L"Empty", std::wstring());
  key.SetBinaryValue(L"Data", "\x34\x12", 2);
  EXPECT_EQ(win::TextSetting(key, L"Host", L"fallback"), L"example.invalid");
  for (const wchar_t* name : {L"Missing", L"Empty", L"Data"}) {
    EXPECT_EQ(win::TextSetting(key, name, L"fallback"), L"fallback") << name;
  }
  EXPECT_EQ(win::TextSetting(key, L"Missing", L""), L"");
}

// ---------------------------------------------------------------------------------------
// The platform layer's own settings

int gLoggedErrors = 0;
// A plain function with a global counter, since the sink is handed over as a function pointer,
// with null to take it away again.
void CountError(const base::except::Exception_t&) { ++gLoggedErrors; }

TEST(Registry, RepairsBadBooleansAndForeignForms) {
  const RegKey_t key = FreshKey(L"Reg");
  // Three one-byte flags with different outcomes: 02 is no valid flag and is repaired to 01, 07 is
  // no valid flag and its entry is deleted, and 01 is kept.
  key.SetBinaryValue(L"UseLocalTime", "\x02", 1);
  key.SetBinaryValue(L"ShowDebug", "\x07", 1);
  key.SetBinaryValue(L"ShowUsbDebug", "\x01", 1);
  {
    // The repair happens while the settings object is built, so the stored entries can be checked
    // straight afterwards.
    win::Registry_t registry(key);
    EXPECT_TRUE(registry.UseLocalTime().Get());
    uint8_t b = 0;
    EXPECT_EQ(RU::GetRegistryValue(1, key.Path().c_str(), L"UseLocalTime", &b, 1), 1u);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(registry.ShowDebug().IsSet());
    EXPECT_FALSE(key.ValueExists(L"ShowDebug"));
    EXPECT_FALSE(registry.ShowDebug().TryGet(false));
    EXPECT_TRUE(registry.ShowUsbDebug().Get());
    EXPECT_EQ(registry.UserUtcOffset().Get().Seconds(), 0.0);
    EXPECT_FALSE(registry.UserTimeZoneId().IsSet());
  }
  // "UseLocalTime" stored as a string: the byte 01 replaces it.
  RU::SetRegistryValue(1, key.Path().c_str(), L"UseLocalTime", TXString("yes"));
  // A new object, because the repair is part of building it.
  win::Registry_t registry(key);
  uint8_t b = 0;
  EXPECT_EQ(RU::GetRegistryValue(1, key.Path().c_str(), L"UseLocalTime", &b, 1), 1u);
  EXPECT_EQ(b, 1);
}

TEST(Registry, WrongFormShowDebugReadsAsDefaultWithoutAnyError) {
  // Building the settings must not raise (or even build) an error for a foreign
  // "ShowDebug": the debug log reads it while it writes an error, and an error built
  // here would come back into the debug log.
  const RegKey_t key = FreshKey(L"RegWrong");
  RU::SetRegistryValue(1, key.Path().c_str(), L"ShowDebug", TXString("on"));
  key.SetBinaryValue(L"ShowUsbDebug", nullptr, 0);  // empty data
  RU::SetRegistryValue(1, key.Path().c_str(), L"UserUtcOffset", TXString("bad"));
  gLoggedErrors = 0;
  // The sink is global, so it is set just around the construction and taken away before the
  // checks.
  base::except::SetDebugServerSink(&CountError);
  // An optional lets the object be built inside EXPECT_NO_THROW and still be used after it.
  std::optional<win::Registry_t> registry;
  EXPECT_NO_THROW(registry.emplace(key));
  base::except::SetDebugServerSink(nullptr);
  EXPECT_EQ(gLoggedErrors, 0);
  // Text leaves the flag unset and its entry alone, unlike the bad byte 07 in the test above,
  // which is deleted. TryGet then hands back whatever the caller passes.
  EXPECT_FALSE(registry->ShowDebug().IsSet());
  EXPECT_FALSE(registry->ShowDebug().TryGet(false));
  EXPECT_TRUE(registry->ShowDebug().TryGet(true));
  EXPECT_FALSE(registry->ShowUsbDebug().TryGet(false));
  EXPECT_EQ(registry->UserUtcOffset().Get().Seconds(), 0.0);  // the default replaced it
  // The foreign entry is left as it is.
  TXString text;
  EXPECT_TRUE(RU::GetRegistryValue(1, key.Path().c_str(), L"ShowDebug", text));
  EXPECT_EQ(text.ToWString(), L"on");
  // The sink sees errors at all (so the count above means something).
  base::except::SetDebugServerSink(&CountError);
  // The same entry read through a plain typed value without a default both throws and reaches the
  // sink.
  EXPECT_THROW(win::RegValue_t<bool>(key, L"ShowDebug"), win::RegError_t);
  base::except::SetDebugServerSink(nullptr);
  EXPECT_GT(gLoggedErrors, 0);
}

// ---------------------------------------------------------------------------------------
// Across processes: the stored file, read with plistutil, and a second process

constexpr char kChildModeVariable[] = "TLX_REGISTRY_CHILD";

std::string MakeTempFolder() {
  const char* tmp = getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. The mkdir result is ignored because the folder
  // usually exists.
  const std::string base = tmp && *tmp ? tmp : "/tmp";
  mkdir(base.c_str(), 0700);
  std::string pattern = base + "/win_registry_XXXXXX";
  // mkdtemp replaces the six X in place, so the pattern itself becomes the path that is returned.
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return pattern;
}

// Runs this test executable again with only the child test, in `mode`, with its defaults
// in `configFolder`. The exit status.
int RunChild(const std::string& mode, const std::string& configFolder) {
  // readlink adds no NUL. The zeroed array and the size less one leave the path terminated.
  char exe[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return -1;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Searching backwards from position 0 is a test for a prefix. The three variables are left out
    // here because they are set anew below, and a second copy could win over the new one.
    if (entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("TLX_BUNDLE_PATH=", 0) == 0 ||
        entry.rfind(std::string(kChildModeVariable) + "=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("XDG_CONFIG_HOME=" + configFolder);
  env.push_back(std::string("TLX_BUNDLE_PATH=") + tlx::test::SourceDir() + "/resources");
  env.push_back(std::string(kChildModeVariable) + "=" + mode);
  // Built only after env is complete: these pointers lead into its strings, and another push_back
  // could move them.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A named string, because argv needs writable characters. The filter runs just the child test,
  // so the child does not start children of its own.
  std::string filter = "--gtest_filter=RegistryChild.Run";
  char* argv[] = {exe, filter.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number instead of setting errno, so anything but 0 is a failure.
  if (posix_spawn(&pid, exe, nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child killed by a signal gives 128 plus the signal number, as a shell would, so 11 becomes
  // 139. A child that could not be started or waited for gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The tree under "RegistryRoot" of a defaults file, one line per entry
// ("<path> <type> <value>"), as plistutil and python3's plistlib read it.
std::string DumpTree(const std::string& file) {
  const std::string script = MakeTempFolder() + "/dump.py";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before python3 runs. Sorting the names makes the output comparable as one text.
  std::ofstream(script) << R"(import plistlib, sys
root = plistlib.loads(sys.stdin.buffer.read())
def walk(prefix, node):
    for k in sorted(node):
        v = node[k]
        p = prefix + "/" + k if prefix else k
        if isinstance(v, dict):
            print(p, "dict")
            walk(p, v)
        elif isinstance(v, bytes):
            print(p, "data", v.hex())
        elif isinstance(v, str):
            print(p, "string", v)
        else:
            print(p, type(v).__name__, v)
walk("", root.get("RegistryRoot", {}))
)";
  // plistutil turns the file into XML on its output, and that text becomes the input of the
  // script.
  const std::string xml = tlx::test::SpawnOutput({"plistutil", "-i", file, "-o", "-"});
  std::string out;
  tlx::test::SpawnOptions_t options;
  options.input = &xml;
  options.output = &out;
  // The exit status is not looked at. With no file there is no XML, the script fails before it
  // prints, and the result is the empty text that a test below relies on.
  tlx::test::Spawn({"python3", script}, options);
  return out;
}

constexpr wchar_t kSettings[] = L"Software\\Talvex\\Settings";

// Does not return: the process ends here with 0 when the timer has saved the tree, or with 3 when
// changes are still unwritten after five seconds.
int ChildWrite() {
  // A fresh store: building the platform settings stores their defaults.
  win::Registry();
  RU::SetRegistryValue(1, kSettings, L"A", 5u);
  RU::SetRegistryValue(1, kSettings, L"Name", TXString(L"Grüße"));
  win::RegValue_t<double>(win::SettingsKey(), L"Ratio", 0.5);
  // No default is given, so nothing is stored until Set writes the -2.
  win::RegValue_t<int>(win::SettingsKey(), L"Neg").Set(-2);
  win::RegValue_t<bool>(win::SettingsKey(), L"Flag", true);
  // Root 2 adds nothing to the path by itself, so the machine component is spelled out and becomes
  // a top-level key in the file.
  RU::SetRegistryValue(2, L"HKEY_LOCAL_MACHINE\\Software\\Talvex", L"Url", TXString("http://127.0.0.1/"));
  // One turn of the main run loop runs the save timer.
  fnd::RunLoop_t::Main().RunUntil([] { return !win::MacRegistryStore().HasUnwrittenChanges(); },
                                  fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  // Leave without exit handlers: what is in the file was written by the timer.
  std::_Exit(win::MacRegistryStore().HasUnwrittenChanges() ? 3 : 0);
}

// Each failed check has its own code from 10 to 15, which becomes the exit status, so the parent's
// failure message tells which one it was.
int ChildRead() {
  int a = 0;
  if (!RU::GetRegistryValue(1, kSettings, L"A", a) || a != 5) return 10;
  TXString name;
  if (!RU::GetRegistryValue(1, kSettings, L"Name", name) || name.ToWString() != L"Grüße") return 11;
  // The default 9.0 differs from the stored 0.5 on purpose: getting 0.5 proves that it came from
  // the file.
  if (win::RegValue_t<double>(win::SettingsKey(), L"Ratio", 9.0).Get() != 0.5) return 12;
  if (win::ConstRegValue_t<int>(win::SettingsKey(), L"Neg").Get() != -2) return 13;
  if (!win::Registry().UseLocalTime().Get() || win::Registry().ShowDebug().IsSet()) return 14;
  if (!win::TalvexCurrentUserKeyExists()) return 15;
  std::_Exit(0);
}

// The body of the child processes; skipped when run as an ordinary test.
TEST(RegistryChild, Run) {
  const char* mode = getenv(kChildModeVariable);
  if (!mode) GTEST_SKIP() << "runs only as a child of the cross-process tests";
  const std::string m = mode;
  // ChildWrite ends the process itself, so this outer _Exit only matters for the modes that return
  // a code.
  if (m == "write") std::_Exit(ChildWrite());
  if (m == "read") std::_Exit(ChildRead());
  if (m == "exit") {
    // Changed after the last timed write and never saved by the run loop: the exit
    // handler writes it when the process ends normally.
    RU::SetRegistryValue(1, kSettings, L"AtExit", 7u);
    std::exit(0);
  }
  if (m == "quit") {
    RU::SetRegistryValue(1, kSettings, L"AtQuit", 8u);
    // Saves at once, without the run loop. The _Exit that follows skips the exit handlers, so the
    // flush alone can have written the value.
    win::FlushRegistryStore();
    std::_Exit(0);
  }
  if (m == "nothing") {
    RU::SetRegistryValue(1, kSettings, L"Lost", 9u);
    std::_Exit(0);  // neither run loop nor exit handler: nothing may be written
  }
  // An unknown mode fails the parent's check for 0 instead of passing unnoticed.
  std::_Exit(99);
}

TEST(RegistryAcrossProcesses, StoredFormIsReadByPlistutilAndBySecondProcess) {
  const std::string config = MakeTempFolder();
  // The child's defaults go to this name in the folder it is given. If the two differed, the dump
  // would be empty.
  const std::string file = config + "/com.talvex.clipwright.plist";
  ASSERT_EQ(RunChild("write", config), 0);
  // UseLocalTime and UserUtcOffset are not written by name in the child: they are defaults stored
  // while the platform settings are built. ShowDebug has no line because it has no default to
  // store.
  EXPECT_EQ(DumpTree(file),
            "HKEY_LOCAL_MACHINE dict\n"
            "HKEY_LOCAL_MACHINE/Software dict\n"
            "HKEY_LOCAL_MACHINE/Software/Talvex dict\n"
            "HKEY_LOCAL_MACHINE/Software/Talvex/Url string http://127.0.0.1/\n"
            "Software dict\n"
            "Software/Talvex dict\n"
            "Software/Talvex/Settings dict\n"
            "Software/Talvex/Settings/A data 05000000\n"
            "Software/Talvex/Settings/Flag data 01\n"
            "Software/Talvex/Settings/Name string Grüße\n"
            "Software/Talvex/Settings/Neg data feffffff\n"
            "Software/Talvex/Settings/Ratio data 000000000000e03f\n"
            "Software/Talvex/Settings/UseLocalTime data 01\n"
            "Software/Talvex/Settings/UserUtcOffset data 0000000000000000\n");
  // A new process on the same folder, so its values can come only from the file just checked.
  EXPECT_EQ(RunChild("read", config), 0);
}

TEST(RegistryAcrossProcesses, ChangesAfterTheLastTimedWriteAreWrittenAtExitAndQuit) {
  const std::string config = MakeTempFolder();
  const std::string file = config + "/com.talvex.clipwright.plist";
  // Has to run first, while the folder is still empty: the later children leave a file behind.
  ASSERT_EQ(RunChild("nothing", config), 0);
  EXPECT_EQ(DumpTree(file), "");  // the control: no file at all
  ASSERT_EQ(RunChild("exit", config), 0);
  EXPECT_NE(DumpTree(file).find("Software/Talvex/Settings/AtExit data 07000000\n"), std::string::npos);
  ASSERT_EQ(RunChild("quit", config), 0);
  const std::string tree = DumpTree(file);
  EXPECT_NE(tree.find("Software/Talvex/Settings/AtQuit data 08000000\n"), std::string::npos) << tree;
  // The value from the earlier child is still there, so the last one read the file and added to it
  // rather than writing just its own change.
  EXPECT_NE(tree.find("Software/Talvex/Settings/AtExit data 07000000\n"), std::string::npos) << tree;
}

}  // namespace win_registry_test
