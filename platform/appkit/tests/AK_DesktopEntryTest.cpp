// Desktop entries of outside editors: reading the entry, the command line made from its
// "Exec" value, whether it takes a sample file's type, and a file opened with one through
// the desktop (a stand-in editor records its arguments).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AK_Desktop.h"
#include "AK_DesktopEntry.h"
#include "BASE_String.h"
#include "TLX_Application.h"
#include "TLX_PngFixture.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"

namespace ak_desktop_entry_test {

// Writes the text byte for byte, replacing a file already there, and returns the path. The stream
// closes as the function returns, so the file is flushed before a caller reads or runs it.
std::string Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return path.string();
}

TEST(DesktopEntry, ReadsTheApplicationGroupOnly) {
  tlx::test::TempFolder_t folder;
  // The doubled backslash puts \s in the file, the format's escape for a space, so the name reads
  // "Edit It". The Exec in the later action group must not replace the first one.
  const std::string good = Write(folder.Path() / "edit.desktop",
                                 "# comment\n[Desktop Entry]\nType=Application\nName=Edit\\sIt\n"
                                 "Exec=edit %f\nMimeType=text/plain;image/png;\n\n[Desktop Action New]\nExec=other\n");
  const auto entry = ak::ReadDesktopEntry(good);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, "Edit It");
  EXPECT_EQ(entry->exec, "edit %f");
  EXPECT_EQ(entry->mimeTypes, (std::vector<std::string>{"text/plain", "image/png"}));

  // Each text breaks one condition: the type is not Application, Exec is absent, or the keys stand
  // before any group header.
  const std::pair<const char*, const char*> bad[] = {
      {"link.desktop", "[Desktop Entry]\nType=Link\nURL=file:///\nExec=x\n"},
      {"noexec.desktop", "[Desktop Entry]\nType=Application\nName=N\n"},
      {"nogroup.desktop", "Type=Application\nExec=x\n"},
  };
  for (const auto& [name, text] : bad) EXPECT_FALSE(ak::ReadDesktopEntry(Write(folder.Path() / name, text))) << name;
  EXPECT_FALSE(ak::ReadDesktopEntry((folder.Path() / "missing.desktop").string()));
}

TEST(DesktopEntry, ExecLinesBecomeArgumentListsWithTheFile) {
  using Args_t = std::vector<std::string>;
  // Spaces and shell characters in the path must not split it: the expected lists hold it as one
  // element, or joined to the text around its field code.
  const std::string file = "/tmp/a b/gauge; rm -rf ~.cwg";
  // With no usable file code the path goes last, so "edit" gives {edit, file}. %i, %c and %k
  // vanish, and --x=%f expands within its argument. A quoted "%f" stays literal and does not count
  // as the file's place, hence the path at the end of that row. 100%% becomes 100%. An unclosed
  // quote, or a line with no program before the file, gives nullopt.
  const struct {
    const char* exec;
    std::optional<Args_t> expected;
  } cases[] = {
      {"edit %f", Args_t{"edit", file}},
      {"edit --new-window %U", Args_t{"edit", "--new-window", file}},
      {"edit", Args_t{"edit", file}},
      {"edit %i %c %k --x=%f", Args_t{"edit", "--x=" + file}},
      {"\"/opt/My Editor/bin/edit\" \"%f\" 100%%", Args_t{"/opt/My Editor/bin/edit", "%f", "100%", file}},
      {"edit \"quoted \\\"word\\\"\" %F", Args_t{"edit", "quoted \"word\"", file}},
      {"edit \"unclosed", std::nullopt},
      {"%f", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ak::ExecArguments(c.exec, file), c.expected) << c.exec;
}

TEST(DesktopEntry, AnEntryTakesTheSamplesTypeOrAParentOfIt) {
  tlx::test::TempFolder_t folder;
  tlx::test::PngFixture_t png;
  png.width = 2;
  png.height = 2;
  png.samples.assign(16, 100);
  const auto bytes = png.Bytes();
  const std::string sample = Write(folder.Path() / "logo.png", std::string(bytes.begin(), bytes.end()));
  const std::string text = Write(folder.Path() / "notes.txt", "plain words\n");
  ak::DesktopEntry_t images{"Paint", "paint %f", {"image/png"}};
  ak::DesktopEntry_t words{"Edit", "edit %f", {"text/plain"}};
  // An empty type list matches nothing; it does not mean that the entry takes any file.
  ak::DesktopEntry_t none{"Play", "play %f", {}};
  EXPECT_TRUE(ak::DesktopEntryOpensFile(images, sample));
  EXPECT_FALSE(ak::DesktopEntryOpensFile(words, sample));
  EXPECT_FALSE(ak::DesktopEntryOpensFile(none, sample));
  EXPECT_TRUE(ak::DesktopEntryOpensFile(words, text));
  // An empty path is refused even by an entry that takes plain text.
  EXPECT_FALSE(ak::DesktopEntryOpensFile(words, ""));
}

TEST(DesktopEntry, OpeningAFileRunsTheEntrysCommandWithNoShell) {
  tlx::test::TempFolder_t folder;
  const std::filesystem::path record = folder.Path() / "record.txt";
  // The script appends one line per argument to the record, so a path split in two would show up
  // as extra lines.
  const std::string script = Write(folder.Path() / "editor.sh",
                                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.string() +
                                       "'; done\n");
  ::chmod(script.c_str(), 0755);
  const std::string entry = Write(folder.Path() / "editor.desktop",
                                  "[Desktop Entry]\nType=Application\nName=Rec\nExec=" + script + " --open %f\n");
  // The name holds a two-byte UTF-8 letter, a space and a command substitution. A shell would
  // expand $(touch x); finding the name unchanged in the record shows that none handled it.
  const std::string target = Write(folder.Path() / "G\xc3\xa4uge $(touch x).cwg", "{}");

  ak::QtDesktop_t desktop(nullptr);
  win::SetDesktop(&desktop);
  EXPECT_TRUE(win::OpenFile(base::string::FromUtf8(target), base::string::FromUtf8(entry)));
  win::SetDesktop(nullptr);
  // The editor runs as its own process, so its output may come after OpenFile returns. The path is
  // the last argument and ends in .cwg, so once that text appears the --open line is already
  // written.
  tlx::test::WaitFor(
      [&] {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str().find(".cwg") != std::string::npos;
      },
      std::chrono::seconds(10));
  std::ifstream in(record);
  std::stringstream lines;
  lines << in.rdbuf();
  EXPECT_EQ(lines.str(), "--open\n" + target + "\n");
  // An entry with no program found cannot be launched.
  const std::string broken =
      Write(folder.Path() / "broken.desktop", "[Desktop Entry]\nType=Application\nExec=/no/such/editor %f\n");
  EXPECT_FALSE(desktop.LaunchApplication(base::string::FromUtf8(broken)));
}

}  // namespace ak_desktop_entry_test
