// The progress window of the kit: two lines of text, a progress bar and a Cancel button.
// One instance for the life of the process. Text and progress setters may be called from
// any thread (the change is made on the main thread while the caller waits); everything
// else is for the main thread. The caller runs the window (modally, keeping the session
// with setSession), polls isFinished to learn of a cancel, and closes it when done.
#pragma once

#include <memory>
#include <mutex>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ak {
class Window_t;
struct ModalSession_t;
}  // namespace ak

class ProgressDialogController {
 public:
  // Line numbers of setTitle: the first line, and (both) the second line.
  static constexpr int kFirstLine = 5881;
  static constexpr int kSecondLine = 5882;
  static constexpr int kSecondLineToo = 5883;

  static ProgressDialogController& sharedController();

  ak::Window_t& window();

  void setTitle(const std::wstring& text, int index);
  void setTitleNS(const std::wstring& text, int index) { setTitle(text, index); }
  // The text of the second line.
  std::wstring title() const;
  void setProgress(int progress);
  void setProgressNS(int progress) { setProgress(progress); }
  int progress() const;

  void setSession(ak::ModalSession_t* session) { mSession = session; }
  ak::ModalSession_t* session() const { return mSession; }
  void setShowProgress(bool show) { mShowProgress = show; }
  bool showProgress() const { return mShowProgress; }
  void setIsFinished(bool finished) { mIsFinished = finished; }
  bool isFinished() const { return mIsFinished; }

  void hideProgressText();
  void showProgressText();
  void startIndefiniteProgress();
  void startIndefiniteProgressShowAllText();
  void startIndefiniteProgressAndClearText();
  void stopIndefiniteProgress();
  void hideCancel();
  void showCancel();
  void enableCancel();
  void disableCancel();
  // The action of Cancel: marks the progress finished and aborts the modal run.
  void abortProgress();

  // The outlets.
  QLabel* textfield1() const { return mTextfield1; }
  QLabel* textfield2() const { return mTextfield2; }
  QProgressBar* progressIndicator() const { return mProgressIndicator; }
  QPushButton* cancelButton() const { return mCancelButton; }
  // How many times the bar's value was set (an unchanged value is not set again).
  int barUpdates() const { return mBarUpdates; }

 private:
  ProgressDialogController();
  ~ProgressDialogController();
  void windowDidLoad();
  bool isIndeterminate() const;
  void StartIndefinite(bool hideText);

  std::unique_ptr<ak::Window_t> mWindow;
  QLabel* mTextfield1 = nullptr;
  QLabel* mTextfield2 = nullptr;
  QProgressBar* mProgressIndicator = nullptr;
  QPushButton* mCancelButton = nullptr;
  int mProgress = 0;
  ak::ModalSession_t* mSession = nullptr;
  bool mShowProgress = false;
  bool mIsFinished = false;
  float mProgressWidthWithButton = 0;
  int mBarUpdates = 0;
};
