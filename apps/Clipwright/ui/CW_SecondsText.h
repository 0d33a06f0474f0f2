// Numbers of seconds as the edit panels show and read them: the number with at least one
// integer digit and up to four decimals ("##0.####") inside the localised seconds pattern
// (key "params"), and the first number read back from such a text.
#pragma once

#include <string>

std::wstring SecondsNumberText(double seconds);
// The localised seconds text around the given number text.
std::wstring LocalizedSecondsText(const std::wstring& number);
// The first number in the text ("2.5 s" gives 2.5); false when there is none.
bool ParseSecondsText(const std::wstring& text, double& seconds);
