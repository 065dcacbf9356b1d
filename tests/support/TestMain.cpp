// Test entry point: an offscreen application with its own configuration folder, so tests
// never touch the user's registry INI files or channel setup.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "config/Fonts.h"
#include "tests/support/TestEnvironment.h"

namespace testenv {

namespace {
QString g_configDir;
QStringList g_messages;
}  // namespace

QString ConfigDir() {
    return g_configDir;
}

void ClearConfig() {
    QDir(g_configDir).removeRecursively();
    QDir().mkpath(g_configDir);
}

void AnswerNextModal(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        poll->stop();
        poll->deleteLater();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) g_messages << box->text();
        answer(modal);
    });
    poll->start();
}

QStringList TakeShownMessages() {
    QStringList out = g_messages;
    g_messages.clear();
    return out;
}

void ClickButton(QWidget* dialog, const QString& text) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        QString shown = button->text();
        shown.remove('&');
        if (shown == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button '" << text.toStdString() << "'";
    if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
}

}  // namespace testenv

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    // The station's own data (its record) goes to the private folder too, never the user's.
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    testenv::g_configDir = home.path();
    QApplication app(argc, argv);
    config::InstallFontSubstitutes();
    // A modal window that no test answers would hang the run: close it and fail.
    QTimer watchdog;
    QWidget* seen = nullptr;
    int seenTicks = 0;
    QObject::connect(&watchdog, &QTimer::timeout, [&]() {
        QWidget* modal = QApplication::activeModalWidget();
        seenTicks = modal && modal == seen ? seenTicks + 1 : 0;
        seen = modal;
        if (modal && seenTicks >= 6) {
            ADD_FAILURE() << "unanswered modal window: " << modal->windowTitle().toStdString();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                ADD_FAILURE() << "message: " << box->text().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    watchdog.start(500);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
