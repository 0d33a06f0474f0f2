/*
 * Builds a small modal message window in code, runs it and keeps the user's choice in the user
 * defaults. The constructor registers the starting values and lays the window out. runModal then
 * looks at the stored flag and either enters the modal loop or answers at once. In the loop, a
 * click on a button reaches buttonClicked, which ends the loop and stores the answer that runModal
 * returns. The flag under the key means "show", so isDisabled is its opposite.
 */
#include "AFX_DontShowAgainMsgController.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include "AK_Autoresizing.h"
#include "AK_Geometry.h"
#include "AK_Modal.h"
#include "AK_Qt.h"
#include "AK_Window.h"
#include "BASE_String.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "GUI_ControlAdditions.h"

namespace afx_dont_show_again {

// The layout "ShowMeNotMessageBox": the message at the top (beside the image when there
// is one), the check box at the bottom left, the buttons at the bottom right.
constexpr int kWidth = 420;
constexpr int kHeight = 130;
constexpr int kMargin = 16;
constexpr int kImageSize = 48;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;
constexpr int kMessageHeight = 34;

std::wstring Afx(const wchar_t* key) { return base::string::Resource(L"afx", key, __FILE__, __LINE__); }

}  // namespace afx_dont_show_again

using namespace afx_dont_show_again;

// Passes a null image on, which leads to the layout without a picture.
AFXDontShowAgainMsgController::AFXDontShowAgainMsgController(const std::string& key, const std::wstring& title,
                                                             const std::wstring& text,
                                                             const std::optional<std::wstring>& button1,
                                                             const std::optional<std::wstring>& button2,
                                                             bool rememberButtonChoice, fnd::UserDefaults_t* defaults)
    : AFXDontShowAgainMsgController(key, nullptr, title, text, button1, button2, rememberButtonChoice, defaults) {}

AFXDontShowAgainMsgController::AFXDontShowAgainMsgController(const std::string& key, const QImage* image,
                                                             const std::wstring& title, const std::wstring& text,
                                                             const std::optional<std::wstring>& button1,
                                                             const std::optional<std::wstring>& button2,
                                                             bool rememberButtonChoice, fnd::UserDefaults_t* defaults)
    : mDefaults(defaults ? *defaults : fnd::UserDefaults_t::Standard()),
      mKey(key),
      mReturnKey(key + "Return"),
      mTitle(title),
      mText(text),
      mButton1Title(button1 ? *button1 : Afx(L"ok")),
      mButton2Title(button2.value_or(std::wstring())),
      mRememberChoice(rememberButtonChoice),
      mHasImage(image && !image->isNull()) {
  // Must come before the first look at the flag: it starts as true, so a message nobody has
  // silenced is shown, and the remembered answer starts as the first button.
  mDefaults.RegisterDefaults({{mKey, fnd::PlistValue_t::Boolean(true)},
                              {mReturnKey, fnd::PlistValue_t::Integer(kFirstButton)}});
  // The image is used during this call only and its pointer is not kept.
  WindowDidLoad(image);
}

// Defined here because the header only declares ak::Window_t, and std::unique_ptr needs the
// complete type to delete it.
AFXDontShowAgainMsgController::~AFXDontShowAgainMsgController() = default;

ak::Window_t& AFXDontShowAgainMsgController::window() { return *mWindow; }

void AFXDontShowAgainMsgController::WindowDidLoad(const QImage* image) {
  auto* content = new QWidget(nullptr, Qt::Dialog);
  content->resize(kWidth, kHeight);
  mWindow = std::make_unique<ak::Window_t>(content);
  mWindow->setTitle(mTitle);

  // 16 * 2 + 48 = 80, which leaves the text 420 - 80 - 16 = 324 wide beside an image, against 388
  // without one.
  const int messageLeft = kMargin * 2 + kImageSize;
  mImageView = new QLabel;
  mImageView->setGeometry(kMargin, kMargin, kImageSize, kImageSize);
  ak::AddSubview(content, mImageView);
  ak::SetAutoresizingMask(mImageView, ak::kViewMinYMargin);

  auto makeField = [content](int left) {
    auto* field = new QLabel;
    field->setWordWrap(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    field->setGeometry(left, kMargin, kWidth - left - kMargin, kMessageHeight);
    ak::AddSubview(content, field);
    ak::SetAutoresizingMask(field, ak::kViewHeightSizable);
    return field;
  };
  // Both message fields are made every time and share the same text; one of them is hidden further
  // down.
  mMessageDefaultField = makeField(kMargin);
  mMessageWithImageField = makeField(messageLeft);

  const int bottom = kHeight - kMargin - kButtonHeight;
  mDontShowAgainCheck = new QCheckBox;
  // The check box is 420 - 32 - 192 - 16 = 180 wide and ends at 196, 8 short of the second button
  // at 204. The first button begins at 308.
  mDontShowAgainCheck->setGeometry(kMargin, bottom, kWidth - 2 * kMargin - 2 * kButtonWidth - 16, kButtonHeight);
  ak::AddSubview(content, mDontShowAgainCheck);
  mButton2 = new QPushButton;
  mButton2->setGeometry(kWidth - kMargin - 2 * kButtonWidth - 8, bottom, kButtonWidth, kButtonHeight);
  ak::AddSubview(content, mButton2);
  mButton1 = new QPushButton;
  mButton1->setGeometry(kWidth - kMargin - kButtonWidth, bottom, kButtonWidth, kButtonHeight);
  mButton1->setDefault(true);
  ak::AddSubview(content, mButton1);
  for (QPushButton* button : {mButton1, mButton2}) {
    QObject::connect(button, &QPushButton::clicked, button, [this, button] { buttonClicked(button); });
  }
  mButton1->setText(ak::ToQString(mButton1Title));
  mButton2->setText(ak::ToQString(mButton2Title));

  const QString text = ak::ToQString(mText);
  mMessageDefaultField->setText(text);
  mMessageWithImageField->setText(text);
  if (mHasImage) {
    mMessageDefaultField->hide();
    mMessageWithImageField->show();
    mImageView->setPixmap(QPixmap::fromImage(*image).scaled(kImageSize, kImageSize, Qt::KeepAspectRatio));
    mImageView->show();
    // Comes after the text is set, since the height needed is measured from the field's content.
    SizeWindowToField(mMessageWithImageField);
  } else {
    mMessageDefaultField->show();
    mMessageWithImageField->hide();
    mImageView->hide();
    SizeWindowToField(mMessageDefaultField);
  }
  // An empty first title hides that button too; only a missing one was replaced by the "ok" text.
  mButton1->setHidden(mButton1Title.empty());
  mButton2->setHidden(mButton2Title.empty());
  mDontShowAgainCheck->setText(
      ak::ToQString(mRememberChoice ? Afx(L"remember_this_choice") : Afx(L"dont_show_me_again")));
}

void AFXDontShowAgainMsgController::SizeWindowToField(QLabel* field) {
  // The growth may be negative. A field that needs 68 instead of its 34 makes the window 130 + 34
  // = 164 high.
  const double growth = NSControlTalvexAdditions::optimalSizeHeightFlexible(field).height - field->height();
  QWidget* window = mWindow->widget();
  // The window's bottom-left corner stays: it grows upward, and the field with it.
  ak::Rect_t frame = ak::Frame(window);
  frame.size.height += growth;
  ak::SetFrame(window, frame);
  window->update();
}

bool AFXDontShowAgainMsgController::isDisabled() const { return !mDefaults.BoolForKey(mKey); }

int64_t AFXDontShowAgainMsgController::runModal() {
  if (mDefaults.BoolForKey(mKey)) {
    // Blocks until the modal run ends. A run that ends without buttonClicked gives the answer held
    // from before.
    ak::RunModalForWindow(*mWindow);
    return mReturnCode;
  }
  if (mRememberChoice) return mDefaults.IntegerForKey(mReturnKey);
  return mReturnCode;
}

void AFXDontShowAgainMsgController::buttonClicked(QWidget* sender) {
  // This runs inside the modal loop on the same thread, so the lines below are done before
  // runModal reads mReturnCode.
  ak::StopModal();
  mReturnCode = sender && sender == mButton2 ? kSecondButton : kFirstButton;
  // Nothing in this class sets the flag back to true; once stored, the message stays off until the
  // defaults are changed elsewhere.
  if (mDontShowAgainCheck->isChecked()) mDefaults.SetObject(fnd::PlistValue_t::Boolean(false), mKey);
  // Stored on every click in the remember form, checked or not. It has no effect until the flag is
  // off.
  if (mRememberChoice) mDefaults.SetObject(fnd::PlistValue_t::Integer(mReturnCode), mReturnKey);
  mWindow->close();
}
