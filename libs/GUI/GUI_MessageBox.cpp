/*
 * Turns flag values into button titles and result codes, runs an alert and maps the pressed button
 * back to a code. Tell and the one-argument Ask end in the flag version of Ask, which like the
 * free-title version goes through GUISmartAlert. MessageBox builds an ak::Alert_t directly, since
 * it adds a warning style and a time-out. The two paths differ on failure: Ask lets exceptions
 * through and throws on an unexpected answer, whereas MessageBox falls back to the default
 * button's result.
 */
#include "GUI_MessageBox.h"

#include <chrono>
#include <optional>

#include "AK_Alert.h"
#include "AK_Modal.h"
#include "BASE_Exception.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_MainThreadCall.h"
#include "GUI_SmartAlert.h"

namespace gui {
namespace gui_message_box {

// Fetches a text by key from the "crl" resources and widens it from UTF-8.
std::wstring Crl(const char* key) {
  return base::string::FromUtf8(base::string::Resource("crl", key, __FILE__, __LINE__));
}

// Marked noreturn so that the switches below may end in it without returning a value.
[[noreturn]] void ThrowOutOfRange(unsigned line) {
  throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(line), std::wstring());
}

// Titles and results by button position. An unset title means no title is supplied for that
// position; where there is no third button, otherResult is just a filler.
struct Choice_t {
  std::optional<std::wstring> defaultTitle, alternateTitle, otherTitle;
  int defaultResult, alternateResult, otherResult;
};

}  // namespace gui_message_box

using namespace gui_message_box;

void Tell(std::wstring const& text) { Ask(text, 0); }

int Ask(std::wstring const& text) { return Ask(text, 1); }

int Ask(std::wstring const& text, unsigned int flags) {
  Choice_t choice;
  // Only the low four bits count, so 0x104 is treated as 4.
  switch (flags & 0xF) {
    case 0: choice = {std::nullopt, std::nullopt, std::nullopt, 1, 2, 7}; break;
    case 1: choice = {std::nullopt, Crl("IDS_CRL_CANCEL"), std::nullopt, 1, 2, 7}; break;
    // Cancel is the alternate button and No the other one here, whereas MessageBox puts No second
    // for the same set with flags 3.
    case 3: choice = {Crl("IDS_CRL_YES"), Crl("IDS_CRL_CANCEL"), Crl("IDS_CRL_NO"), 6, 2, 7}; break;
    case 4: choice = {Crl("IDS_CRL_YES"), Crl("IDS_CRL_NO"), std::nullopt, 6, 7, 7}; break;
    // Raised before the alert is created, so a bad set shows nothing.
    default: ThrowOutOfRange(__LINE__);
  }
  auto alert = GUISmartAlert::alertWithMessageText(text, choice.defaultTitle, choice.alternateTitle,
                                                   choice.otherTitle, std::wstring());
  switch (alert->runModal()) {
    case ak::kAlertDefaultReturn: return choice.defaultResult;
    case ak::kAlertAlternateReturn: return choice.alternateResult;
    // Fixed at 7 because only set 3 has a third button here, and that button is No.
    case ak::kAlertOtherReturn: return 7;
    default: ThrowOutOfRange(__LINE__);
  }
}

// Results are button positions 0, 1 and 2, not the 1, 2, 6, 7 codes of the flag version.
int Ask(std::wstring const& message, std::wstring const& informativeText, std::wstring const& defaultTitle,
        std::wstring const& alternateTitle, std::wstring const& otherTitle) {
  // An empty title becomes an absent one.
  auto title = [](const std::wstring& text) { return text.empty() ? std::nullopt : std::optional<std::wstring>(text); };
  auto alert = GUISmartAlert::alertWithMessageText(message, title(defaultTitle), title(alternateTitle),
                                                   title(otherTitle), informativeText);
  switch (alert->runModal()) {
    case ak::kAlertDefaultReturn: return 0;
    case ak::kAlertAlternateReturn: return 1;
    case ak::kAlertOtherReturn: return 2;
    default: ThrowOutOfRange(__LINE__);
  }
}

int MessageBox(void* /*owner*/, std::wstring const& text, std::wstring const& caption, unsigned int flags,
               double timeout) {
  const unsigned int set = flags & 0xF;
  const unsigned int defaultButton = flags & 0xF00;
  // The default button is the one added first, so another default means another order of titles
  // and results. Flags 0x103 give No, Yes, Cancel with results 7, 6, 2, and pressing the second
  // button returns 6. Set 0 has a single button and does not look at the default bits.
  Choice_t choice;
  if (set == 0) {
    choice = {std::nullopt, std::nullopt, std::nullopt, 1, 2, 7};
  } else if (set == 1 && defaultButton == 0) {
    choice = {Crl("IDS_CRL_OK"), Crl("IDS_CRL_CANCEL"), std::nullopt, 1, 2, 7};
  } else if (set == 1 && defaultButton == 0x100) {
    choice = {Crl("IDS_CRL_CANCEL"), Crl("IDS_CRL_OK"), std::nullopt, 2, 1, 7};
  } else if (set == 3 && defaultButton == 0) {
    choice = {Crl("IDS_CRL_YES"), Crl("IDS_CRL_NO"), Crl("IDS_CRL_CANCEL"), 6, 7, 2};
  } else if (set == 3 && defaultButton == 0x100) {
    choice = {Crl("IDS_CRL_NO"), Crl("IDS_CRL_YES"), Crl("IDS_CRL_CANCEL"), 7, 6, 2};
  } else if (set == 3 && defaultButton == 0x200) {
    choice = {Crl("IDS_CRL_CANCEL"), Crl("IDS_CRL_YES"), Crl("IDS_CRL_NO"), 2, 6, 7};
  } else if (set == 4 && defaultButton == 0) {
    choice = {Crl("IDS_CRL_YES"), Crl("IDS_CRL_NO"), std::nullopt, 6, 7, 7};
  } else if (set == 4 && defaultButton == 0x100) {
    choice = {Crl("IDS_CRL_NO"), Crl("IDS_CRL_YES"), std::nullopt, 7, 6, 7};
  } else {
    // Reached, for example, by 0x204, as a Yes/No set has no third button to make the default.
    ThrowOutOfRange(__LINE__);
  }
  auto alert = ak::Alert_t::Make();
  alert->setAlertStyle(ak::AlertStyle_t::Warning);
  alert->setMessageText(caption);
  alert->setInformativeText(text);
  // The first button is added in every case, with an empty title for set 0. The order of adding
  // fixes which return code each button gives.
  alert->addButtonWithTitle(choice.defaultTitle.value_or(std::wstring()));
  if (choice.alternateTitle) alert->addButtonWithTitle(*choice.alternateTitle);
  if (choice.otherTitle) alert->addButtonWithTitle(*choice.otherTitle);
  // Seconds are rounded to the nearest millisecond: 0.0126 gives 13. Zero or a negative value sets
  // no time-out.
  if (timeout > 0) alert->setTimeout(std::chrono::milliseconds(static_cast<long long>(timeout * 1000.0 + 0.5)));
  // Starting value for the case that runModal() throws; it matches neither case below and so leads
  // to the default result.
  long response = ak::kModalResponseAbort;
  try {
    response = alert->runModal();
  } catch (const base::except::Exception_t& error) {
    // The main thread cannot show it now: counts as a cancel, like any failed display,
    // and is logged so that the message is not lost.
    std::wstring line = L"A message could not be shown (" + base::string::FromUtf8(error.what()) + L"): \"" +
                        caption + L"\" \"" + text + L"\"";
    base::system::Log(1, line);
    base::except::StreamTextToDebugServer(line);
  }
  // Cancelling or timing out yields the default button's result, not 2. With flags 4 a time-out
  // therefore means 6 (Yes), while 0x104 makes it 7 (No), so choose the default with an unattended
  // alert in mind.
  switch (response) {
    case ak::kAlertSecondButtonReturn: return choice.alternateResult;
    case ak::kAlertThirdButtonReturn: return choice.otherResult;
    // The default button, cancel, the time-out and a failed display.
    default: return choice.defaultResult;
  }
}

}  // namespace gui
