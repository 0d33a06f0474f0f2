// A small modal message with up to two buttons and a check box that silences the message
// for good or, in the remember form, makes the program answer with the button chosen from
// then on without asking. The on/off state and the remembered answer are user defaults
// under a key the caller chooses. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QImage;
class QLabel;
class QPushButton;
class QWidget;

namespace ak {
class Window_t;
}
namespace fnd {
class UserDefaults_t;
}

class AFXDontShowAgainMsgController {
 public:
  // The answers: the first and the second button.
  static constexpr int64_t kFirstButton = 1000;
  static constexpr int64_t kSecondButton = 1001;

  // `key` names the message's user defaults; a missing first button text reads as the "afx"
  // text "ok" and a missing or empty second one hides that button. The defaults are the
  // process's standard ones unless others are given (not owned).
  AFXDontShowAgainMsgController(const std::string& key, const std::wstring& title, const std::wstring& text,
                                const std::optional<std::wstring>& button1, const std::optional<std::wstring>& button2,
                                bool rememberButtonChoice, fnd::UserDefaults_t* defaults = nullptr);
  // The same with an image beside the message (none for nullptr).
  AFXDontShowAgainMsgController(const std::string& key, const QImage* image, const std::wstring& title,
                                const std::wstring& text, const std::optional<std::wstring>& button1,
                                const std::optional<std::wstring>& button2, bool rememberButtonChoice,
                                fnd::UserDefaults_t* defaults = nullptr);
  ~AFXDontShowAgainMsgController();
  AFXDontShowAgainMsgController(const AFXDontShowAgainMsgController&) = delete;
  AFXDontShowAgainMsgController& operator=(const AFXDontShowAgainMsgController&) = delete;

  // Shows the message modally while it is switched on and gives the button's answer;
  // otherwise the remembered answer (remember form) or the answer held (1000 at first).
  int64_t runModal();
  // True when the message is switched off.
  bool isDisabled() const;
  // The action of both buttons: ends the run, notes the answer (the second button 1001,
  // anything else 1000) and stores what the check box and the remember form ask for.
  void buttonClicked(QWidget* sender);

  ak::Window_t& window();
  const std::wstring& title() const { return mTitle; }
  const std::wstring& button1Title() const { return mButton1Title; }
  const std::wstring& button2Title() const { return mButton2Title; }
  int64_t returnCode() const { return mReturnCode; }

  // The outlets.
  QCheckBox* dontShowAgainCheck() const { return mDontShowAgainCheck; }
  QPushButton* button1() const { return mButton1; }
  QPushButton* button2() const { return mButton2; }
  QLabel* messageDefaultField() const { return mMessageDefaultField; }
  QLabel* messageWithImageField() const { return mMessageWithImageField; }
  QLabel* imageView() const { return mImageView; }

 private:
  void WindowDidLoad(const QImage* image);
  void SizeWindowToField(QLabel* field);

  fnd::UserDefaults_t& mDefaults;
  std::string mKey;
  std::string mReturnKey;
  std::wstring mTitle;
  std::wstring mText;
  std::wstring mButton1Title;
  std::wstring mButton2Title;
  int64_t mReturnCode = kFirstButton;
  bool mRememberChoice = false;
  bool mHasImage = false;

  std::unique_ptr<ak::Window_t> mWindow;
  QCheckBox* mDontShowAgainCheck = nullptr;
  QPushButton* mButton1 = nullptr;
  QPushButton* mButton2 = nullptr;
  QLabel* mMessageDefaultField = nullptr;
  QLabel* mMessageWithImageField = nullptr;
  QLabel* mImageView = nullptr;
};
