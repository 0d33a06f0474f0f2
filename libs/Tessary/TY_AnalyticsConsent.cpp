// The consent question of the usage reporter: a warning alert with the buttons to allow and
// not to allow, and under its title a short text whose link leads to the maker's privacy
// statement.
#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "AK_Application.h"
#include "AK_Qt.h"
#include "BASE_System.h"
#include "TY_AnalyticsReporter.h"
#include "USG_AppAnalyticsReg.h"
#include "WIN_DebugServer.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace ty_analytics_consent {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"usg", key, __FILE__, __LINE__); }

QString Escaped(const std::wstring& text) { return ak::ToQString(text).toHtmlEscaped(); }

// The body with the first occurrence of the link text underlined, blue and linked.
QString BodyHtml(const std::wstring& body, const std::wstring& link, const std::wstring& address) {
  const size_t at = link.empty() ? std::wstring::npos : body.find(link);
  if (at == std::wstring::npos) return Escaped(body);
  return Escaped(body.substr(0, at)) + "<a href=\"" + Escaped(address) +
         "\" style=\"color:#0000ff; text-decoration:underline;\">" + Escaped(link) + "</a>" +
         Escaped(body.substr(at + link.size()));
}

// True when the user allowed.
bool Ask(bool beta) {
  const std::wstring product = base::system::AppMetaData().ProductName();
  const std::wstring link = Text(L"IDS_USG_2");
  const std::wstring body = win::ResourceString(L"usg", L"IDS_USG_1", __FILE__, __LINE__, link);
  const std::wstring title =
      win::ResourceString(L"usg", beta ? L"IDS_USG_BETAPERMTITLE" : L"IDS_USG_PERMISSTITLE", __FILE__, __LINE__, product);
  QMessageBox box(QMessageBox::Warning, ak::ToQString(product), ak::ToQString(title));
  box.setObjectName("TYAnalyticsConsentAlert");
  QPushButton* allow = box.addButton(ak::ToQString(Text(L"IDS_USG_ALLOW")), QMessageBox::AcceptRole);
  box.addButton(ak::ToQString(Text(L"IDS_USG_DONTALLOW")), QMessageBox::RejectRole);
  box.setDefaultButton(allow);
  // The accessory: the body in the system font 4 points smaller, its link opened in the
  // user's browser.
  auto* accessory = new QLabel(&box);
  accessory->setObjectName("TYAnalyticsConsentText");
  accessory->setTextFormat(Qt::RichText);
  accessory->setText(BodyHtml(body, link, usg::LocalizedPrivacyPolicyUrl()));
  accessory->setOpenExternalLinks(true);
  accessory->setTextInteractionFlags(Qt::TextBrowserInteraction);
  accessory->setWordWrap(true);
  accessory->setAutoFillBackground(false);
  QFont font = QApplication::font();
  if (font.pointSizeF() > 5) font.setPointSizeF(font.pointSizeF() - 4);
  accessory->setFont(font);
  box.setInformativeText(QString());
  // The message box's grid: the accessory goes under the texts, above the buttons.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addWidget(accessory, grid->rowCount() - 2, 1, 1, grid->columnCount() - 1);
  }
  box.exec();
  return box.clickedButton() == allow;
}

}  // namespace ty_analytics_consent

namespace tyac = ty_analytics_consent;

namespace ty_analytics_reporter_consent {

TYAnalyticsReporter::ConsentAnswer_t& TestAnswer() {
  static TYAnalyticsReporter::ConsentAnswer_t answer;
  return answer;
}
std::function<void()>& TestTerminate() {
  static std::function<void()> terminate;
  return terminate;
}

// The answer of the installed test function, or the user's through the alert.
bool Answer(bool beta) {
  if (TestAnswer()) return TestAnswer()(beta);
  if (QApplication::instance() == nullptr) {
    win::Log(L"Usage analytics consent: no user interface to ask; analytics stay off.");
    return false;
  }
  return tyac::Ask(beta);
}

}  // namespace ty_analytics_reporter_consent

namespace tyarc = ty_analytics_reporter_consent;

void TYAnalyticsReporter::setConsentAnswerForTesting(ConsentAnswer_t answer) { tyarc::TestAnswer() = std::move(answer); }
void TYAnalyticsReporter::setTerminateForTesting(std::function<void()> terminate) {
  tyarc::TestTerminate() = std::move(terminate);
}

void TYAnalyticsReporter::displayNonBetaOptMessage() {
  if (tyarc::Answer(false)) {
    usg::AppAnalyticsReg().Set(true);
  } else {
    sendUsageReportOptoutWithWait(true);
    usg::AppAnalyticsReg().Set(false);
  }
}

void TYAnalyticsReporter::displayBetaMessage() {
  if (tyarc::Answer(true)) {
    usg::AppAnalyticsReg().Set(true);
    return;
  }
  sendUsageReportOptoutWithWait(true);
  usg::AppAnalyticsReg().Set(false);
  if (tyarc::TestTerminate()) {
    tyarc::TestTerminate()();
  } else {
    ak::Application_t::RequestTerminate();
  }
}
