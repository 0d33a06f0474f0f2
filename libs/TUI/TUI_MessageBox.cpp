/*
 * Turns a question's flags into an ordered list of buttons, shows it as an alert on the main
 * thread and maps the pressed button back to its answer code. Ask checks the flags on the calling
 * thread, then blocks while AskOnMainThread builds the alert and either runs it or gives it to a
 * controller. Both ways leave the return code in mLastResponse, which is read by position against
 * the same button list. MessageBox_t has no controller, while TUIMessageBox passes itself along so
 * that its controller can reach the alert and set the response.
 */
#include "TUI_MessageBox.h"

#include "AK_Alert.h"
#include "BASE_Exception.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "FND_MainThreadCall.h"
#include "FND_RunLoop.h"

namespace tui {
namespace tui_message_box {

// The keys are string literals, so copies of a button in a vector can share the pointer for as
// long as the program runs.
constexpr MessageBoxButton_t kOk{"IDS_TUI_1", kAnswerOk};
constexpr MessageBoxButton_t kCancel{"cancel", kAnswerCancel};
constexpr MessageBoxButton_t kAbort{"abort", kAnswerAbort};
constexpr MessageBoxButton_t kRetry{"retry", kAnswerRetry};
constexpr MessageBoxButton_t kIgnore{"ignore", kAnswerIgnore};
constexpr MessageBoxButton_t kYes{"yes", kAnswerYes};
constexpr MessageBoxButton_t kNo{"no", kAnswerNo};

std::wstring Title(const MessageBoxButton_t& button) {
  return base::string::FromUtf8(base::string::Resource("tui", button.key, __FILE__, __LINE__));
}

}  // namespace tui_message_box

using namespace tui_message_box;

// Compares the text of the keys; comparing the two pointers would tell apart equal keys stored at
// different addresses.
bool MessageBoxButton_t::operator==(const MessageBoxButton_t& other) const {
  return std::string_view(key) == other.key && answer == other.answer;
}

// The default button is expressed by order alone: it is moved to the front and the others keep
// their relative order. For example 0x102 has set 2 and the second button as default, so Abort,
// Retry, Ignore becomes Retry, Abort, Ignore. On false the list is left empty.
bool MessageBoxButtons(unsigned int flags, std::vector<MessageBoxButton_t>& buttons) {
  buttons.clear();
  const unsigned int set = flags & 0xF;
  const unsigned int defaultButton = flags & 0xF00;
  if (set == 0) {
    buttons = {kOk};  // the default-button field is not looked at
    return true;
  }
  const bool second = defaultButton == 0x100;
  const bool third = defaultButton == 0x200;
  if (defaultButton != 0 && !second && !third) return false;
  switch (set) {
    case 1:
      // A two-button set has no third button to make the default, so 0x201 is refused here.
      if (third) return false;
      buttons = second ? std::vector{kCancel, kOk} : std::vector{kOk, kCancel};
      return true;
    case 2:
      buttons = third ? std::vector{kIgnore, kAbort, kRetry}
                : second ? std::vector{kRetry, kAbort, kIgnore}
                         : std::vector{kAbort, kRetry, kIgnore};
      return true;
    case 3:
      buttons = third ? std::vector{kCancel, kYes, kNo} : second ? std::vector{kNo, kYes, kCancel} : std::vector{kYes, kNo, kCancel};
      return true;
    case 4:
      if (third) return false;
      buttons = second ? std::vector{kNo, kYes} : std::vector{kYes, kNo};
      return true;
    case 5:
      if (third) return false;
      buttons = second ? std::vector{kCancel, kRetry} : std::vector{kRetry, kCancel};
      return true;
    default:
      return false;
  }
}

MessageBoxIntf_t::~MessageBoxIntf_t() = default;

MessageBoxImpl_t::MessageBoxImpl_t(TUIMessageBoxController* controller, TUIMessageBox* wrapper)
    : mController(controller), mWrapper(wrapper) {}

MessageBoxImpl_t::~MessageBoxImpl_t() = default;

int MessageBoxImpl_t::Ask(const std::wstring& text, unsigned int flags) {
  std::vector<MessageBoxButton_t> buttons;
  // A combination the table does not have is a fault of the caller: nothing is shown.
  if (!MessageBoxButtons(flags, buttons)) BASE_ASSERT(false);
  int answer = 0;
  // The alert lives on the main thread; a worker waits there for the answer (and gets an
  // error instead when the main thread is blocked waiting for it).
  fnd::CallOnMainThreadAndWait([&] { answer = AskOnMainThread(text, flags, buttons); });
  return answer;
}

int MessageBoxImpl_t::AskOnMainThread(const std::wstring& text, unsigned int flags,
                                      const std::vector<MessageBoxButton_t>& buttons) {
  // mAlert outlives its run, so being set does not mean that it is on screen; isKeyWindow tells
  // the two cases apart.
  if (mAlert) {
    if (mAlert->isKeyWindow() && mAlert->informativeText() == text) {
      // The same question is on screen already (asked again from inside its own run):
      // no second alert; the answer is the one a box closed without a choice gives.
      return buttons.front().answer;
    }
    mAlert.reset();
  }
  auto alert = ak::Alert_t::Make();
  if (mTitle.IsKnown()) alert->setMessageText(mTitle.Value());
  alert->setInformativeText(text);
  const unsigned int style = flags & 0xF0;
  alert->setAlertStyle(style == 0x10   ? ak::AlertStyle_t::Critical
                       : style == 0x30 ? ak::AlertStyle_t::Warning
                                       : ak::AlertStyle_t::Informational);
  // The order of adding must stay that of the list, because the return code names a position and
  // not a button.
  for (const auto& button : buttons) alert->addButtonWithTitle(Title(button));
  // Stored before the alert is shown: the controller fetches it through box.alert(), and a nested
  // Ask compares its text with this one.
  mAlert = alert;
  if (mController && mWrapper) {
    // The controller must have called setResponse by the time this returns, as the response is
    // read straight afterwards.
    mController->showMessageBox(*mWrapper);
  } else {
    mLastResponse = static_cast<int>(alert->runModal());
  }
  const int response = mLastResponse;
  // The size checks keep a code beyond the list from indexing past its end; such a code falls
  // through to the first answer. With flags 0x103 the list is No, Yes, Cancel, so 1001 gives Yes,
  // which is 6.
  if (response == ak::kAlertThirdButtonReturn && buttons.size() > 2) return buttons[2].answer;
  if (response == ak::kAlertSecondButtonReturn && buttons.size() > 1) return buttons[1].answer;
  return buttons.front().answer;
}

// With no controller and no wrapper, AskOnMainThread takes the runModal branch.
MessageBox_t::MessageBox_t() : mImpl(nullptr, nullptr) {}
MessageBox_t::~MessageBox_t() = default;
int MessageBox_t::Ask(const std::wstring& text, unsigned int flags) { return mImpl.Ask(text, flags); }

int DummyMessageBox_t::Ask(const std::wstring&, unsigned int) { return 0; }

DummyMessageBox_t* DummyMessageBox() {
  static DummyMessageBox_t box;
  return &box;
}

}  // namespace tui

TUIMessageBox::TUIMessageBox(TUIMessageBoxController* controller)
    : mMessageBoxImpl(std::make_unique<tui::MessageBoxImpl_t>(controller, this)) {}

TUIMessageBox::~TUIMessageBox() = default;

// Null until the first question has got as far as making its alert.
std::shared_ptr<ak::Alert_t> TUIMessageBox::alert() const { return mMessageBoxImpl->alert(); }
void TUIMessageBox::setResponse(long response) { mMessageBoxImpl->setResponse(response); }
// The wrapper keeps ownership, so the pointer must not be used after the wrapper is gone.
tui::MessageBoxIntf_t* TUIMessageBox::messageBoxInterface() { return mMessageBoxImpl.get(); }
void TUIMessageBox::setTitle(const std::wstring& title) { mMessageBoxImpl->setTitle(title); }
