// A panel for choosing existing files and folders: which kinds may be chosen, one item or
// several, the file extensions offered, the text of its confirm button and the folder it
// starts in. Shown as a sheet of a window (application-modal without one); it returns at
// once and hands the answer to a handler on the main thread, after which URLs() holds the
// chosen paths.
//
// Tests answer panels without showing one: SetAnswerForTesting installs a function that
// gets each panel as configured and gives the response and the chosen paths.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace ak {

// The answers of a panel.
inline constexpr long kModalResponseOK = 1;
inline constexpr long kModalResponseCancel = 0;

class OpenPanel_t : public std::enable_shared_from_this<OpenPanel_t> {
 public:
  // A test's stand-in for the user: gets the panel as configured, fills in the chosen paths
  // and gives kModalResponseOK or kModalResponseCancel.
  using Answer_t = std::function<long(const OpenPanel_t& panel, std::vector<std::wstring>& urls)>;

  static std::shared_ptr<OpenPanel_t> Make();
  ~OpenPanel_t();
  OpenPanel_t(const OpenPanel_t&) = delete;
  OpenPanel_t& operator=(const OpenPanel_t&) = delete;

  // Files may be chosen (the default).
  bool canChooseFiles() const { return mCanChooseFiles; }
  void setCanChooseFiles(bool value) { mCanChooseFiles = value; }
  // Folders may be chosen (off by default).
  bool canChooseDirectories() const { return mCanChooseDirectories; }
  void setCanChooseDirectories(bool value) { mCanChooseDirectories = value; }
  // Several items at once (off by default).
  bool allowsMultipleSelection() const { return mAllowsMultipleSelection; }
  void setAllowsMultipleSelection(bool value) { mAllowsMultipleSelection = value; }
  // The extensions of the files offered, without the dot, compared exactly; empty: every file.
  const std::vector<std::wstring>& allowedFileTypes() const { return mAllowedFileTypes; }
  void setAllowedFileTypes(std::vector<std::wstring> types) { mAllowedFileTypes = std::move(types); }
  // The confirm button's text; empty: the toolkit's own.
  const std::wstring& prompt() const { return mPrompt; }
  void setPrompt(const std::wstring& prompt) { mPrompt = prompt; }
  // The panel's window title; empty: the toolkit's own.
  const std::wstring& title() const { return mTitle; }
  void setTitle(const std::wstring& title) { mTitle = title; }
  // The folder shown first; empty: the toolkit's choice.
  const std::wstring& directoryUrl() const { return mDirectoryUrl; }
  void setDirectoryUrl(const std::wstring& folder) { mDirectoryUrl = folder; }
  // The text above the list telling what to choose; empty: none.
  const std::wstring& message() const { return mMessage; }
  void setMessage(const std::wstring& message) { mMessage = message; }
  // Which items can be chosen: an item the function answers false for is shown greyed out
  // (the panel delegate's filter); none: every item offered.
  using ShouldEnableUrl_t = std::function<bool(const std::wstring& path)>;
  const ShouldEnableUrl_t& shouldEnableUrl() const { return mShouldEnableUrl; }
  void setShouldEnableUrl(ShouldEnableUrl_t filter) { mShouldEnableUrl = std::move(filter); }

  // Shows the panel as a sheet of the window that holds `parent` (nullptr:
  // application-modal) and returns at once; `handler` gets kModalResponseOK or
  // kModalResponseCancel on the main thread when the panel ends. The panel stays alive
  // until then.
  void beginSheetModalForWidget(QWidget* parent, std::function<void(long)> handler);
  // The chosen paths after an OK, in the order the panel gives them; else empty.
  const std::vector<std::wstring>& URLs() const { return mUrls; }
  // The dialog while it is shown, else nullptr.
  QWidget* window() const;

  // Every panel from now on is answered by `answer` instead of the user (none: the real
  // panel again).
  static void SetAnswerForTesting(Answer_t answer);

 private:
  OpenPanel_t() = default;

  bool mCanChooseFiles = true;
  bool mCanChooseDirectories = false;
  bool mAllowsMultipleSelection = false;
  std::vector<std::wstring> mAllowedFileTypes;
  std::wstring mPrompt;
  std::wstring mTitle;
  std::wstring mDirectoryUrl;
  std::wstring mMessage;
  ShouldEnableUrl_t mShouldEnableUrl;
  std::vector<std::wstring> mUrls;
  struct Shown_t;
  std::unique_ptr<Shown_t> mShown;
};

}  // namespace ak
