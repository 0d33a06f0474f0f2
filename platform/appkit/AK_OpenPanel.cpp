#include "AK_OpenPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QGridLayout>
#include <QLayout>
#include <QPointer>

#include <mutex>

#include "AK_Application.h"
#include "AK_Qt.h"
#include "BASE_Exception.h"
#include "FND_RunLoop.h"

namespace ak_open_panel {

std::mutex gAnswerLock;
ak::OpenPanel_t::Answer_t gAnswer;  // guarded by gAnswerLock

// The toolkit's file dialog offers files or a folder, never both: where both may be
// chosen, a confirm with a folder among the items chosen in the list takes the items as
// they are instead of opening the folder (a double click still opens it). A name typed into
// the name field is a place to go to: a typed folder is opened, as the dialog does where
// only files may be chosen.
class FileDialog_t : public QFileDialog {
 public:
  FileDialog_t(QWidget* parent, bool takeFolders) : QFileDialog(parent), mTakeFolders(takeFolders) {}

  QStringList chosen() const { return mChosen.isEmpty() ? selectedFiles() : mChosen; }

  // Follows whether the name field holds what the user typed or what the list's selection
  // put there; called once the dialog's widgets exist.
  void followTyping() {
    mName = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (mName) QObject::connect(mName, &QLineEdit::textEdited, this, [this](const QString& text) { mTyped = text; });
  }

  void accept() override {
    // Typed: the field still holds the text the user's last keystroke left there (a
    // selection in the list writes the field without a keystroke).
    const bool typed = mName && !mTyped.isEmpty() && mName->text() == mTyped;
    if (typed) {
      // A name relative to the folder shown, or a whole path.
      const QFileInfo place(directory().filePath(QDir::fromNativeSeparators(mTyped)));
      if (place.isDir()) {
        setDirectory(place.absoluteFilePath());
        mName->clear();
        mTyped.clear();
        return;
      }
    }
    if (mTakeFolders && !typed) {
      const QStringList items = selectedFiles();
      for (const QString& item : items) {
        if (QFileInfo(item).isDir()) {
          mChosen = items;
          QDialog::accept();
          return;
        }
      }
    }
    QFileDialog::accept();
  }

 private:
  const bool mTakeFolders;
  QPointer<QLineEdit> mName;
  QString mTyped;
  QStringList mChosen;
};

// Greys out the items the panel's filter does not enable.
class EnableFilter_t : public QIdentityProxyModel {
 public:
  EnableFilter_t(ak::OpenPanel_t::ShouldEnableUrl_t filter, QObject* parent)
      : QIdentityProxyModel(parent), mFilter(std::move(filter)) {}
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!files || !index.isValid()) return flags;
    const QString path = files->filePath(mapToSource(index));
    if (!mFilter(path.toStdWString())) flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return flags;
  }

 private:
  ak::OpenPanel_t::ShouldEnableUrl_t mFilter;
};

}  // namespace ak_open_panel

namespace ak {

// The panel while it is shown.
struct OpenPanel_t::Shown_t {
  QPointer<QFileDialog> dialog;
};

std::shared_ptr<OpenPanel_t> OpenPanel_t::Make() { return std::shared_ptr<OpenPanel_t>(new OpenPanel_t); }

OpenPanel_t::~OpenPanel_t() {
  if (mShown && mShown->dialog) mShown->dialog->deleteLater();
}

QWidget* OpenPanel_t::window() const { return mShown ? mShown->dialog.data() : nullptr; }

void OpenPanel_t::SetAnswerForTesting(Answer_t answer) {
  std::lock_guard<std::mutex> guard(ak_open_panel::gAnswerLock);
  ak_open_panel::gAnswer = std::move(answer);
}

void OpenPanel_t::beginSheetModalForWidget(QWidget* parent, std::function<void(long)> handler) {
  namespace panel = ak_open_panel;
  BASE_ASSERT(fnd::RunLoop_t::Main().IsCurrent());
  mUrls.clear();
  Answer_t answer;
  {
    std::lock_guard<std::mutex> guard(panel::gAnswerLock);
    answer = panel::gAnswer;
  }
  auto self = shared_from_this();  // alive until the panel has ended
  if (answer) {
    // As a shown panel does, the answer comes after the call has returned.
    fnd::RunLoop_t::Main().Post([self, answer, handler] {
      std::vector<std::wstring> urls;
      const long response = answer(*self, urls);
      if (response == kModalResponseOK) self->mUrls = std::move(urls);
      if (handler) handler(response == kModalResponseOK ? kModalResponseOK : kModalResponseCancel);
    });
    return;
  }
  if (!Application_t::CanShowUserInterface() || (!mCanChooseFiles && !mCanChooseDirectories)) {
    fnd::RunLoop_t::Main().Post([handler] {
      if (handler) handler(kModalResponseCancel);
    });
    return;
  }

  const bool both = mCanChooseFiles && mCanChooseDirectories;
  auto* dialog = new panel::FileDialog_t(parent, both);
  if (!mCanChooseFiles) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
  } else {
    dialog->setFileMode(mAllowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  // The platform's own dialog cannot take a folder where files are offered, nor grey out
  // items by a filter of ours.
  if (both || mShouldEnableUrl) dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  if (both) dialog->followTyping();
  if (mShouldEnableUrl) dialog->setProxyModel(new panel::EnableFilter_t(mShouldEnableUrl, dialog));
  if (!mMessage.empty()) {
    if (QLayout* layout = dialog->layout()) {
      auto* message = new QLabel(ToQString(mMessage), dialog);
      message->setWordWrap(true);
      if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
      } else {
        layout->addWidget(message);
      }
    }
  }
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  if (!mPrompt.empty()) dialog->setLabelText(QFileDialog::Accept, ToQString(mPrompt));
  if (!mTitle.empty()) dialog->setWindowTitle(ToQString(mTitle));
  if (mCanChooseFiles && !mAllowedFileTypes.empty()) {
    QStringList patterns;
    for (const std::wstring& type : mAllowedFileTypes) patterns << ("*." + ToQString(type));
    dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    // Extensions are compared exactly, as the program compares them.
    dialog->setFilter(dialog->filter() | QDir::CaseSensitive);
  }
  if (!mDirectoryUrl.empty()) dialog->setDirectory(ToQString(mDirectoryUrl));
  dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

  mShown = std::make_unique<Shown_t>();
  mShown->dialog = dialog;
  Shown_t* shown = mShown.get();
  QObject::connect(dialog, &QDialog::finished, dialog, [self, shown, dialog, handler](int result) {
    const bool ok = result == QDialog::Accepted;
    self->mUrls.clear();
    if (ok) {
      for (const QString& item : dialog->chosen()) self->mUrls.push_back(ToWString(item));
    }
    if (self->mShown.get() == shown) {
      dialog->deleteLater();
      self->mShown.reset();
    }
    if (handler) handler(ok ? kModalResponseOK : kModalResponseCancel);
  });
  dialog->open();
}

}  // namespace ak
