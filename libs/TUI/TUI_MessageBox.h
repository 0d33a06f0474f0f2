// Questions that library code asks the user: a text and a set of buttons chosen by flags
// (the values of the Windows message-box interface), answered with the code of the button.
//
// Flags: bits 0-3 the button set (0 OK; 1 OK, Cancel; 2 Abort, Retry, Ignore; 3 Yes, No,
// Cancel; 4 Yes, No; 5 Retry, Cancel), bits 4-7 the style (0x10 critical, 0x30 warning,
// anything else informational), bits 8-11 the default button (0x000 first, 0x100 second,
// 0x200 third). Answers: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
//
// MessageBox_t shows a modal alert on the main thread, from whatever thread asks, and the
// asking thread waits for the answer; DummyMessageBox() answers 0 at once, for unattended
// runs. TUIMessageBox lets a window controller show the alert itself (as a sheet, say).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace ak {
class Alert_t;
}

class TUIMessageBox;

// A window controller that shows the alert of a TUIMessageBox itself.
class TUIMessageBoxController {
 public:
  virtual ~TUIMessageBoxController() = default;
  // Called on the main thread while Ask waits: runs box.alert() (modally or as a sheet)
  // and, before returning, hands the alert's return code (1000, 1001 or 1002 for the
  // first, second or third button) to box.setResponse().
  virtual void showMessageBox(TUIMessageBox& box) = 0;
};

namespace tui {

inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerAbort = 3;
inline constexpr int kAnswerRetry = 4;
inline constexpr int kAnswerIgnore = 5;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// One button of a question: the key of its title in the string table "tui", its answer.
struct MessageBoxButton_t {
  const char* key;
  int answer;
  bool operator==(const MessageBoxButton_t& other) const;
};

// The buttons of a question in the order they are added (the first is the default
// button); false for flags that name no valid combination of set and default button.
bool MessageBoxButtons(unsigned int flags, std::vector<MessageBoxButton_t>& buttons);

class MessageBoxIntf_t {
 public:
  virtual ~MessageBoxIntf_t();
  // Asks the question; gives the answer code. Flags that name no valid combination are a
  // broken precondition (the process ends).
  virtual int Ask(const std::wstring& text, unsigned int flags) = 0;
};

class MessageBoxImpl_t : public MessageBoxIntf_t {
 public:
  // Both may be null; neither is owned.
  MessageBoxImpl_t(TUIMessageBoxController* controller, TUIMessageBox* wrapper);
  ~MessageBoxImpl_t() override;

  int Ask(const std::wstring& text, unsigned int flags) override;

  std::shared_ptr<ak::Alert_t> alert() const { return mAlert; }
  void setResponse(long response) { mLastResponse = static_cast<int>(response); }
  void setTitle(const std::wstring& title) { mTitle = title; }

 private:
  int AskOnMainThread(const std::wstring& text, unsigned int flags, const std::vector<MessageBoxButton_t>& buttons);

  TUIMessageBoxController* mController;
  TUIMessageBox* mWrapper;
  int mLastResponse = 0;
  std::shared_ptr<ak::Alert_t> mAlert;
  glo::Optional_t<std::wstring> mTitle;
};

class MessageBox_t : public MessageBoxIntf_t {
 public:
  MessageBox_t();
  ~MessageBox_t() override;
  int Ask(const std::wstring& text, unsigned int flags) override;

 private:
  MessageBoxImpl_t mImpl;
};

// Answers 0 to every question and shows nothing.
class DummyMessageBox_t : public MessageBoxIntf_t {
 public:
  int Ask(const std::wstring& text, unsigned int flags) override;
};

// The one silent box of the process, made on first use.
DummyMessageBox_t* DummyMessageBox();

}  // namespace tui

class TUIMessageBox {
 public:
  explicit TUIMessageBox(TUIMessageBoxController* controller);
  ~TUIMessageBox();
  TUIMessageBox(const TUIMessageBox&) = delete;
  TUIMessageBox& operator=(const TUIMessageBox&) = delete;

  std::shared_ptr<ak::Alert_t> alert() const;
  void setResponse(long response);
  // The interface to hand to library code.
  tui::MessageBoxIntf_t* messageBoxInterface();
  void setTitle(const std::wstring& title);

 private:
  std::unique_ptr<tui::MessageBoxImpl_t> mMessageBoxImpl;
};
