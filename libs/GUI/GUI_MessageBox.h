// Telling the user something or asking a question from library code, without knowing the
// window system. Flag values and result codes are those of the Windows message-box
// interface: results 1 OK, 2 Cancel, 6 Yes, 7 No.
//
// Tell and the Ask family may be called from any thread: the alert runs on the main thread
// and the caller waits for the answer (see GUISmartAlert for when that fails instead).
#pragma once

#include <string>

namespace gui {

// Ask(text, 0); the result is of no interest.
void Tell(std::wstring const& text);
// Ask(text, 1): OK and Cancel; gives 1 or 2.
int Ask(std::wstring const& text);
// The button set is chosen by flags & 0xF (other bits are ignored): 0 OK; 1 OK, Cancel;
// 3 Yes, Cancel, No; 4 Yes, No. Any other set throws base::except::OutOfRange_t before
// anything is shown, and so does an answer that is none of the buttons.
int Ask(std::wstring const& text, unsigned int flags);
// Free titles; an empty title leaves its button out (an empty default title gives the
// system's OK button). Gives 0 for the default button, 1 for the alternate, 2 for the other.
int Ask(std::wstring const& message, std::wstring const& informativeText, std::wstring const& defaultTitle,
        std::wstring const& alternateTitle, std::wstring const& otherTitle);

// An alert with `caption` as its header and `text` as its message, which gives up after
// `timeout` seconds (0: never). The set is flags & 0xF (0, 1, 3, 4), the default button
// flags & 0xF00 (0 first, 0x100 second, 0x200 third); other combinations throw
// base::except::OutOfRange_t before anything is shown. The default button, cancelling, the
// time-out and an alert that could not be shown all give the default button's result; an
// alert that could not be shown is logged with its texts. `owner` is not used.
int MessageBox(void* owner, std::wstring const& text, std::wstring const& caption, unsigned int flags,
               double timeout);

}  // namespace gui
