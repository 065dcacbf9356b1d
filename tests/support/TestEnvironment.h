// Shared set-up of the widget tests: an offscreen QApplication, a private configuration
// folder per test program, and helpers to answer modal dialogs.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace testenv {

// Wipes the private configuration folder (registry INI files and the setup file).
void ClearConfig();
QString ConfigDir();

// When the next modal dialog or message box opens, calls answer with it (on the
// event loop), e.g. to click "No" or to reject it.
void AnswerNextModal(std::function<void(QWidget*)> answer);
// Text of the message boxes shown since the last call, in order; clears the list.
QStringList TakeShownMessages();

// Clicks the button with the given text in a message box / dialog.
void ClickButton(QWidget* dialog, const QString& text);

}  // namespace testenv
