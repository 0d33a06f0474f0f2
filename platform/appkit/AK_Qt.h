// The bridge between our types and Qt, for the source files of the user-interface code
// (never for a header: it brings the Qt headers with it).
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace ak {

class Window_t;

inline QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }
inline std::wstring ToWString(const QString& text) { return text.toStdWString(); }

// Shows the widget's window in front and activates it.
void BringToFront(QWidget* widget);

// The widget behind a window (nullptr for nullptr).
QWidget* WidgetOf(const Window_t* window);

}  // namespace ak
