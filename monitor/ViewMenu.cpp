/*
 * Builds the View > Size menu and the rules behind it. Choosing an entry stores the percent
 * through config, compares the stored size with the size in effect, and asks through a callback
 * whether to restart; a yes closes the main window. Each time the submenu opens, every entry is
 * enabled only if the window scaled to that size fits the screen it is on. SizeChosenText,
 * ChooseDisplaySize and DisplaySizeOffered hold the decisions without widgets.
 */
#include "monitor/ViewMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include "config/DisplaySize.h"
#include "monitor/Hoofd.h"

QString SizeChosenText(int percent, bool online) {
    // For 150 off-line the text is two lines: the size note and "Restart the station now?";
    // on-line adds the line about the PLC link between them.
    QString text = QString("The station is drawn at %1 % from its next start.\n").arg(percent);
    if (online)
        text += "The link to the PLC closes with it; choose On-line again after the start.\n";
    return text + "Restart the station now?";
}

bool ChooseDisplaySize(int percent, bool online,
                       const std::function<bool(const QString&)>& restartNow) {
    config::StoreDisplaySize(percent);
    // Compares the value read back from config, not the argument; choosing the size already in
    // effect asks nothing and passes false to RequestRestart.
    if (config::StoredDisplaySize() == config::DisplaySizeInEffect()) {
        config::RequestRestart(false);
        return false;
    }
    const bool yes = restartNow(SizeChosenText(config::StoredDisplaySize(), online));
    config::RequestRestart(yes);
    return yes;
}

bool DisplaySizeOffered(int percent, int inEffect, QSize window, QSize available) {
    // Example: 100 % in effect, an 800 x 600 window and 150 % give 1200 x 900, offered only when
    // the available room is at least that in both directions.
    if (percent == inEffect || percent == config::kDisplaySizes.front()) return true;
    const QSize needed = window * percent / inEffect;
    return needed.width() <= available.width() && needed.height() <= available.height();
}

void AddViewMenu(THoofdForm& form) {
    auto* view = new QMenu("&View", &form);
    view->setObjectName("View1");
    QMenu* size = view->addMenu("&Size");
    size->setObjectName("Size1");
    auto* group = new QActionGroup(size);
    const int stored = config::StoredDisplaySize();
    // texts[i] labels kDisplaySizes[i], so the two keep the same order and length; "&" marks the
    // keyboard mnemonic.
    const char* texts[] = {"&100 %", "12&5 %", "15&0 %", "&200 %"};
    for (size_t i = 0; i < config::kDisplaySizes.size(); ++i) {
        const int percent = config::kDisplaySizes[i];
        QAction* action = size->addAction(texts[i]);
        // The name "Size150" is read back by the aboutToShow handler to recover the percent.
        action->setObjectName(QString("Size%1").arg(percent));
        action->setCheckable(true);
        action->setChecked(percent == stored);
        // The group makes the checks exclusive, so only one size shows as chosen.
        group->addAction(action);
        // With the form as context object the connection ends when the form is destroyed, which
        // keeps the captured reference from outliving it.
        QObject::connect(action, &QAction::triggered, &form, [&form, percent] {
            const bool restart =
                ChooseDisplaySize(percent, form.isOnline(), [&form](const QString& text) {
                    return QMessageBox::question(&form, "Size", text,
                                                 QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::No) == QMessageBox::Yes;
                });
            // The usual close: registry values stored, the PLC link closed.
            if (restart) form.close();
        });
    }
    size->setToolTipsVisible(true);
    // Judged anew at each opening, so a window moved to another screen is measured against that
    // screen; with no screen the entries stay as they were.
    QObject::connect(size, &QMenu::aboutToShow, &form, [&form, group] {
        const QScreen* screen = form.screen();
        if (!screen) return;
        for (QAction* action : group->actions()) {
            // "Size150".mid(4) is "150".
            const int percent = action->objectName().mid(4).toInt();
            const bool fits =
                DisplaySizeOffered(percent, config::DisplaySizeInEffect(),
                                   form.frameGeometry().size(), screen->availableGeometry().size());
            action->setEnabled(fits);
            action->setToolTip(fits ? QString() : QString("Too large for this screen"));
        }
    });
    // Between "Settings" and "About".
    auto* about = qobject_cast<QMenu*>(form.if1->parent());
    // The View menu goes before the action of the menu that holds if1; when that parent is no
    // QMenu, the null position appends View at the end of the bar.
    form.menuBar()->insertMenu(about ? about->menuAction() : nullptr, view);
}
