#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "NET_UriParam.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace net_uriparamtest {

// Runs the Python reference (urllib.parse; the script the GLO URI tests use as well) on the
// texts, one per line.
std::vector<std::wstring> PythonOracle(const std::string& mode, const std::vector<std::wstring>& texts) {
  const tlx::test::TempFolder_t temp("net-param.");
  const std::string folder = temp.Path().string();
  {
    std::ofstream in(folder + "/in", std::ios::binary);
    for (const auto& t : texts) in << base::string::ToUtf8(t) << "\n";
  }
  const std::string command = "python3 " + tlx::test::SourceDir() + "/libs/GLO/tests/uri_oracle.py " + mode +
                              " " + folder + "/in " + folder + "/out 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::vector<std::wstring> results;
  std::ifstream out(folder + "/out", std::ios::binary);
  for (std::string line; std::getline(out, line);) results.push_back(base::string::FromUtf8(line));
  EXPECT_EQ(results.size(), texts.size());
  results.resize(texts.size());
  return results;
}

std::vector<std::wstring> RandomTexts(unsigned seed, size_t count) {
  std::mt19937 random(seed);
  std::wstring pool;
  for (wchar_t c = 0x20; c < 0x7F; ++c) pool += c;
  pool += L"\t\x01\x7F\u00E9\u00A0\u4E2D\U0001F600%%+++";
  std::vector<std::wstring> texts;
  for (size_t i = 0; i < count; ++i) {
    std::wstring text;
    const size_t length = random() % 24;
    for (size_t k = 0; k < length; ++k) text += pool[random() % pool.size()];
    texts.push_back(text);
  }
  return texts;
}

TEST(UriParamTest, EncodeKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(net::UriEncodeParam(std::wstring(L"AZaz09-._~")), L"AZaz09-._~");
  EXPECT_EQ(net::UriEncodeParam(std::wstring(L"a b/c?d=e&f+g:h#i%j@k")),
            L"a%20b%2Fc%3Fd%3De%26f%2Bg%3Ah%23i%25j%40k");
  EXPECT_EQ(net::UriEncodeParam(std::wstring(L"\u00E9\U0001F600")), L"%C3%A9%F0%9F%98%80");
  EXPECT_EQ(net::UriEncodeParam(std::wstring(L"x\0y", 3)), L"x%00y");
  // The narrow form encodes the bytes it is given.
  EXPECT_EQ(net::UriEncodeParam(std::string("caf\xC3\xA9 \xFF/")), "caf%C3%A9%20%FF%2F");
  EXPECT_EQ(net::UriEncodeParam(std::string()), "");
}

TEST(UriParamTest, DecodeCases) {
  struct Case_t {
    const wchar_t* in;
    const wchar_t* out;
  };
  const Case_t cases[] = {
      {L"a+b%20c", L"a b c"},
      {L"%C3%A9t%C3%A9", L"\u00E9t\u00E9"},
      {L"%2Fetc%2fpasswd", L"/etc/passwd"},
      {L"50%", L"50%"},     // fewer than two characters after "%": kept
      {L"x%4", L"x%4"},
      {L"x%4zy", L"x\x04y"},  // the leading hex digit only; both characters consumed
      {L"x%zzy", L"x"},       // no hex digit gives 0, which ends the text
      {L"x%-1y", L"x"},       // no sign is read
      {L"%%41", L""},
      {L"%FF", L"\uFFFD"},   // a byte that is no UTF-8
      {L"\u00E9+%20", L"\u00E9+%20"},  // a character outside ASCII: unchanged
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(net::UriDecodeParam(std::wstring(c.in)), c.out) << base::string::ToUtf8(c.in);
  }
  // The narrow form: the same decoding, the bytes as they come out.
  EXPECT_EQ(net::UriDecodeParam(std::string("a+%C3%A9%FF")), "a \xC3\xA9\xFF");
  EXPECT_EQ(net::UriDecodeParam(std::string("a%00b")), "a");
  EXPECT_EQ(net::UriDecodeParam(std::string("\xC3\xA9+%20")), "\xC3\xA9+%20");
}

TEST(UriParamTest, AgreesWithPythonBothWays) {
  const std::vector<std::wstring> texts = RandomTexts(11, 300);
  const std::vector<std::wstring> reference = PythonOracle("encode-param", texts);
  std::vector<std::wstring> ours;
  for (size_t i = 0; i < texts.size(); ++i) {
    ours.push_back(net::UriEncodeParam(texts[i]));
    EXPECT_EQ(ours.back(), reference[i]) << base::string::ToUtf8(texts[i]);
    EXPECT_EQ(net::UriDecodeParam(reference[i]), texts[i]) << base::string::ToUtf8(texts[i]);
    // The narrow form agrees with the wide one on the UTF-8 bytes.
    EXPECT_EQ(net::UriEncodeParam(base::string::ToUtf8(texts[i])), base::string::ToUtf8(ours.back()));
  }
  const std::vector<std::wstring> decoded = PythonOracle("decode-param", ours);
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(decoded[i], texts[i]) << base::string::ToUtf8(texts[i]);
  // Form-encoded input with "+" for blanks, as browsers send it, decodes as Python does.
  std::vector<std::wstring> forms;
  for (const auto& t : reference) {
    std::wstring form = t;
    for (size_t at = form.find(L"%20"); at != std::wstring::npos; at = form.find(L"%20")) form.replace(at, 3, L"+");
    forms.push_back(form);
  }
  const std::vector<std::wstring> formDecoded = PythonOracle("decode-param", forms);
  for (size_t i = 0; i < forms.size(); ++i) EXPECT_EQ(net::UriDecodeParam(forms[i]), formDecoded[i]);
}

// Outside text of any form: nothing is read beyond the input (the sanitizers watch) and
// no exception.
TEST(UriParamTest, MalformedInputNeverOverrunsOrThrows) {
  std::mt19937 random(3);
  const std::string pool = std::string("%%%+++0123456789abcdefzABCDEF-\xFF\xC3", 33) + std::string(1, '\0');
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t length = random() % 16;
    for (size_t k = 0; k < length; ++k) text += pool[random() % pool.size()];
    std::wstring wide;
    for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c) & 0x7F);
    ASSERT_NO_THROW({
      EXPECT_LE(net::UriDecodeParam(text).size(), text.size());
      EXPECT_LE(net::UriDecodeParam(wide).size(), wide.size());
      EXPECT_LE(net::UriEncodeParam(text).size(), text.size() * 3);
    }) << text;
  }
}

}  // namespace net_uriparamtest
