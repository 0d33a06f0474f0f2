// A small event reader that picks values out of a document at given element paths (the
// camera's description file). A path is the element names from the root down, as written
// in the file (prefixes kept), joined by "/". Each occurrence of a captured element gives
// one item: its trimmed text, or, when elements below it hold text, a dictionary from their
// paths relative to it to their trimmed texts. Attributes are ignored. The document never
// fetches anything: no document type is read (the reader stops at one), no external entity
// is opened, and the layer's parser limits hold.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace xml {

class XmlParser {
 public:
  using Dictionary_t = std::map<std::wstring, std::wstring>;
  // A string (the captured element had no child element values) or a dictionary.
  using Item_t = std::variant<std::wstring, Dictionary_t>;

  // `path` is the document's file path (UTF-8).
  XmlParser(std::string path, std::vector<std::wstring> pathsToCapture);

  // Reads the whole document. A document that cannot be opened or is not well-formed
  // ends the read where the parser stops; what was captured before stays. Never throws.
  void parse();

  // The items captured at exactly that path in document order; null when it never occurred.
  const std::vector<Item_t>* itemsAtPath(const std::wstring& path) const;
  // The first of them; null when there is none.
  const Item_t* firstItemAtPath(const std::wstring& path) const;

  const std::wstring& currentKeyPath() const { return mCurrentKeyPath; }

  // The reading events, in document order.
  void didStartElement(const std::wstring& name);
  void foundCharacters(const std::wstring& characters);
  void didEndElement(const std::wstring& name);

 private:
  bool IsCapturePath(const std::wstring& path) const;

  std::string mXmlUrl;
  std::vector<std::wstring> mPathsToCapture;
  std::wstring mCurrentKeyPath;
  bool mCaptureInProgress = false;
  std::wstring mBasePath;
  std::optional<std::wstring> mCurrentValue;
  std::optional<Dictionary_t> mCurrentCapture;
  std::map<std::wstring, std::vector<Item_t>> mResults;
};

}  // namespace xml
