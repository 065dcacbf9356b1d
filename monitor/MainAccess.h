// Keyboard and assistive technology access to the main window's commands: menu mnemonics,
// shortcuts, and names for the toolbar's picture buttons. The hover texts stay as they are.
#pragma once

#include <QKeySequence>
#include <QString>

class THoofdForm;

// A menu text with its mnemonic ("Exit" -> "&Exit"); other texts come back unchanged.
QString MenuTextWithMnemonic(const QString& text);

// The name assistive technology reads for a toolbar button, by the button's object name.
QString ToolbarButtonName(const QString& objectName);

// The shortcut of a command, by the object name of its action (empty: none).
QKeySequence CommandShortcut(const QString& objectName);

// Sets object names, mnemonics, shortcuts and accessible names on the window's actions.
void ApplyMainAccess(THoofdForm& form);
