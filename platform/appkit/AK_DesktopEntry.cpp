/*
 * Reads desktop entries and turns their command lines into argument lists. A value is decoded in
 * two stages that must stay in this order: ReadDesktopEntry resolves the escapes common to its
 * values, then ExecArguments resolves quoting and field codes in the stored command line.
 * DesktopEntryOpensFile works on the media types of an entry already read, and ApplicationFolders
 * only builds paths, without checking that the folders exist.
 */
#include "AK_DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace ak_desktop_entry {

// The value of a key: the escapes \s \n \t \r \\ of desktop entry values.
std::string Unescape(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      switch (next) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // An unknown escape keeps its backslash, because the quoting rules of the command line may
        // still need it. In the file "\\$HOME" in quotes becomes "\$HOME" here, and ExecArguments
        // then makes it $HOME.
        default: out += '\\'; out += next; break;
      }
    } else {
      out += value[i];
    }
  }
  return out;
}

std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> items;
  std::string item;
  for (const char c : value) {
    if (c == ';') {
      // Empty items are skipped, so "text/plain;;text/html;" gives two items.
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

std::string Trim(const std::string& text) {
  // The carriage return is in the set so that files with CRLF line ends read the same.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace ak_desktop_entry

namespace ak {

std::optional<DesktopEntry_t> ReadDesktopEntry(const std::string& path) {
  namespace here = ak_desktop_entry;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const std::string text = file.readAll().toStdString();
  DesktopEntry_t entry;
  bool inGroup = false, seenGroup = false, application = false, hasExec = false;
  size_t start = 0;
  // A last line without a line feed is read too: end becomes the text's size, and start then
  // passes it and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = here::Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Another group's header turns reading off again, so an "Exec" line in a later group cannot
      // replace the one of the main group.
      inGroup = line == "[Desktop Entry]";
      seenGroup = seenGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    // Only the first equals sign separates, so "Exec=env A=1 prog" keeps "env A=1 prog" as its
    // value.
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = here::Trim(line.substr(0, equals));
    // Trimmed before unescaping, so that a space written as \s at either end survives.
    const std::string value = here::Unescape(here::Trim(line.substr(equals + 1)));
    // Keys must match exactly: a translated "Name[de]" is ignored. When a key is repeated, the
    // last line wins.
    if (key == "Type") application = value == "Application";
    if (key == "Name") entry.name = value;
    if (key == "Exec") {
      entry.exec = value;
      hasExec = !value.empty();
    }
    if (key == "MimeType") entry.mimeTypes = here::SplitList(value);
  }
  if (!seenGroup || !application || !hasExec) return std::nullopt;
  return entry;
}

std::optional<std::vector<std::string>> ExecArguments(const std::string& exec, const std::string& file) {
  // First the words, as the quoting rules of the "Exec" key split them.
  struct Word_t {
    std::string text;
    // Set by quotes anywhere in the word; the whole word is then passed on literally, percent
    // signs included.
    bool quoted = false;
  };
  std::vector<Word_t> words;
  Word_t word;
  // inWord is kept apart from the text so that an empty pair of quotes still makes an empty
  // argument.
  bool inWord = false, inQuotes = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
      } else if (c == '\\' && i + 1 < exec.size() && std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
        // Inside quotes a backslash is removed only before a double quote, backquote, dollar sign
        // or backslash; before other characters it stays.
        word.text += exec[++i];
      } else {
        word.text += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word = Word_t();
      inWord = false;
    } else if (c == '"') {
      inQuotes = true;
      inWord = true;
      word.quoted = true;
    } else {
      word.text += c;
      inWord = true;
    }
  }
  if (inQuotes) return std::nullopt;
  if (inWord) words.push_back(word);
  // The program itself is never a field code.
  if (words.empty() || (!words.front().quoted && words.front().text.find('%') == 0)) return std::nullopt;

  // Then the field codes, outside quoted words only.
  std::vector<std::string> arguments;
  bool fileGiven = false;
  // Field codes are replaced after the split, so a path with spaces stays one argument: "prog -n
  // %f" with "/tmp/a b" gives "prog", "-n", "/tmp/a b".
  for (const Word_t& w : words) {
    if (w.quoted) {
      arguments.push_back(w.text);
      continue;
    }
    if (w.text == "%f" || w.text == "%F" || w.text == "%u" || w.text == "%U") {
      // A later file code standing alone adds nothing once the file was given, so "prog %f %u"
      // passes it once.
      if (!fileGiven) arguments.push_back(file);
      fileGiven = true;
      continue;
    }
    std::string out;
    bool dropped = false;
    for (size_t i = 0; i < w.text.size(); ++i) {
      if (w.text[i] != '%' || i + 1 >= w.text.size()) {
        out += w.text[i];
        continue;
      }
      const char code = w.text[++i];
      if (code == '%') {
        out += '%';
      } else if (code == 'f' || code == 'u') {
        out += file;
        fileGiven = true;
      } else {
        // %i, %c, %k and the deprecated %d %D %n %N %v %m stand for nothing here.
        dropped = true;
      }
    }
    // A word made only of dropped codes, such as %i, vanishes instead of leaving an empty
    // argument; "x%i" remains as "x".
    if (!out.empty() || !dropped) arguments.push_back(out);
  }
  // Catches a program written as an empty pair of quotes, which the check on the first word lets
  // through.
  if (arguments.empty() || arguments.front().empty()) return std::nullopt;
  if (!fileGiven) arguments.push_back(file);
  return arguments;
}

bool DesktopEntryOpensFile(const DesktopEntry_t& entry, const std::string& sampleFile) {
  if (sampleFile.empty()) return false;
  const QMimeDatabase database;
  const QMimeType type = database.mimeTypeForFile(QString::fromStdString(sampleFile));
  if (!type.isValid()) return false;
  for (const std::string& listed : entry.mimeTypes) {
    // The direction matters: a C source file, whose type derives from text/plain, matches an entry
    // listing text/plain, but a plain text file does not match one listing only C sources.
    if (type.inherits(QString::fromStdString(listed))) return true;
  }
  return false;
}

std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // A variable that is set but empty counts as unset.
  if (dataHome && *dataHome) {
    folders.push_back(std::string(dataHome) + "/applications");
  } else {
    folders.push_back((QDir::homePath() + "/.local/share/applications").toStdString());
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  const QString dirs = dataDirs && *dataDirs ? QString::fromUtf8(dataDirs) : QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) folders.push_back((dir + "/applications").toStdString());
  return folders;
}

}  // namespace ak
