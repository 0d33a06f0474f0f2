// The program's welcome page: the page with its introductory video, hosted by the
// application delegate.
#pragma once

#include <memory>

class AppDelegate;
class WelcomePageIntf_t;

namespace cw {

// (The delegate is named from the global namespace: cw::AppDelegate() is the accessor.)
std::unique_ptr<WelcomePageIntf_t> MakeWelcomePage(::AppDelegate& delegate);

}  // namespace cw
