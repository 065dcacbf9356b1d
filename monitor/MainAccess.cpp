/*
 * Gives the main window's commands keyboard and assistive access by table lookup. Three fixed
 * tables map menu texts to marked texts, toolbar object names to spoken names, and action object
 * names to shortcuts. ApplyMainAccess first gives each unnamed action its fixed object name and
 * sets its shortcut. It then marks mnemonics one menu level at a time and names the toolbar
 * buttons. The menu bar and toolbar must already be built, since it reads their actions as they
 * stand.
 */
#include "monitor/MainAccess.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <utility>

#include "config/Accessible.h"
#include "monitor/Hoofd.h"

namespace {

// One row of a lookup table: the key, matched exactly, and the text returned for it; in kShortcuts
// the second text is a key sequence string.
struct TextPair {
    const char* plain;
    const char* marked;
};
constexpr TextPair kMnemonics[] = {
    {"Exit", "&Exit"},
    {"Connection", "&Connection"},
    {"On-line", "&On-line"},
    {"Off-line", "O&ff-line"},
    {"Connection settings...", "Connection &settings..."},
    {"Plant network...", "&Plant network..."},
    {"Settings", "&Settings"},
    {"About", "&About"},
    {"Info", "&Info"},
    {"Resourses and I/O", "&Resourses and I/O"},
};

constexpr TextPair kToolbarNames[] = {
    {"SBCon", "Connection skid (connect)"},
    {"SBdiscon", "Connection skid (disconnect)"},
    {"SBVerbOpties", "Connections settings"},
    {"SBInstel", "Settings skid"},
    {"SBSim", "Simulation window"},
    {"SimulatieUit", "Simulatie inschakelen"},
    {"SimulatieAan", "Simulatie uitschakelen"},
};

constexpr TextPair kShortcuts[] = {
    {"Online1", "Ctrl+O"},
    {"Offline1", "Ctrl+D"},
    {"Instellingen1", "Ctrl+,"},
    // The toolbar's own commands; of the two simulation buttons only the shown one is
    // enabled for its shortcut, so F9 asks for the other mode.
    {"SBSim", "F8"},
    {"SimulatieUit", "F9"},
    {"SimulatieAan", "F9"},
};

// A linear scan for the first row whose key equals the whole text, case-sensitive; an unmatched
// key gives an empty string, which callers read as no entry. Example: "Exit" gives "&Exit", while
// "exit" gives nothing.
QString Lookup(const TextPair* begin, const TextPair* end, const QString& key) {
    for (const TextPair* p = begin; p != end; ++p)
        if (key == QLatin1String(p->plain)) return QString::fromUtf8(p->marked);
    return {};
}

// Marks each item of one menu level: from the table, or else the first letter of its text
// that no other item of the level uses yet.
void AddMnemonics(const QList<QAction*>& items) {
    // Lower-case characters already taken as mnemonics on this level, shared by both passes.
    QString used;
    // First pass: table texts are marked and their letters reserved before any fallback letter is
    // picked, so a fallback never takes a letter a table item of the same level uses.
    for (QAction* item : items) {
        item->setText(MenuTextWithMnemonic(item->text()));
        const qsizetype at = item->text().indexOf('&');
        if (at >= 0 && at + 1 < item->text().size()) used += item->text()[at + 1].toLower();
    }
    for (QAction* item : items) {
        // Separators and items that already carry a mark keep their text.
        if (item->isSeparator() || item->text().contains('&')) continue;
        QString text = item->text();
        // Example: with 'e' used by "&Exit", an unmarked "Edit" skips 'e', takes 'd' and becomes
        // "E&dit"; if every letter or digit is taken, the text stays unmarked.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i].toLower();
            if (!c.isLetterOrNumber() || used.contains(c)) continue;
            used += c;
            text.insert(i, '&');
            item->setText(text);
            break;
        }
    }
}

}  // namespace

QString MenuTextWithMnemonic(const QString& text) {
    const QString marked = Lookup(std::begin(kMnemonics), std::end(kMnemonics), text);
    return marked.isEmpty() ? text : marked;
}

QString ToolbarButtonName(const QString& objectName) {
    return Lookup(std::begin(kToolbarNames), std::end(kToolbarNames), objectName);
}

// An unknown name gives an empty key sequence, which ApplyMainAccess skips.
QKeySequence CommandShortcut(const QString& objectName) {
    return QKeySequence(Lookup(std::begin(kShortcuts), std::end(kShortcuts), objectName));
}

void ApplyMainAccess(THoofdForm& form) {
    a11y::InstallFactory();
    const std::pair<QAction*, const char*> named[] = {
        {form.Exit1, "Exit1"},
        {form.Online1, "Online1"},
        {form.Offline1, "Offline1"},
        {form.ConnectionSettings, "ConnectionSettings"},
        {form.Instellingen1, "Instellingen1"},
        {form.if1, "if1"},
        {form.Resourses, "Resourses"},
        {form.SBCon, "SBCon"},
        {form.SBdiscon, "SBdiscon"},
        {form.SBVerbOpties, "SBVerbOpties"},
        {form.SBInstel, "SBInstel"},
        {form.SBSim, "SBSim"},
        {form.SimulatieUit, "SimulatieUit"},
        {form.SimulatieAan, "SimulatieAan"},
    };
    for (const auto& [action, name] : named) {
        // A name set earlier is kept and only a blank one is filled; the shortcut lookup uses the
        // fixed name from this list either way, while the toolbar lookup below uses the action's
        // actual object name.
        if (action->objectName().isEmpty()) action->setObjectName(name);
        const QKeySequence shortcut = CommandShortcut(name);
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    }

    // Menu bar items and the items of their menus.
    AddMnemonics(form.menuBar()->actions());
    for (QAction* top : form.menuBar()->actions())
        if (QMenu* menu = top->menu()) AddMnemonics(menu->actions());

    // Without a toolbar named ToolBar1 no button gets a name; the shortcuts and mnemonics above
    // are already set.
    auto* toolBar = form.findChild<QToolBar*>("ToolBar1");
    if (!toolBar) return;
    for (QAction* action : toolBar->actions()) {
        const QString name = ToolbarButtonName(action->objectName());
        // Skips actions that have no button widget and buttons whose object name has no table row.
        if (QWidget* button = toolBar->widgetForAction(action); button && !name.isEmpty())
            button->setAccessibleName(name);
    }
    // The toolbar's overflow button, shown only when the buttons do not fit the window.
    if (auto* more = toolBar->findChild<QToolButton*>("qt_toolbar_ext_button"))
        more->setAccessibleName("More toolbar buttons");
}
