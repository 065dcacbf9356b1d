/*
 * When TORAVEL_GRAB_PICTURE names a file, ArmPictureGrab, called before the windows exist, starts
 * a 50 ms timer owned by the application that closes every modal widget, copying a message box's
 * text to standard error. GrabPictureIfAsked, called after the main window is shown, saves Panel1
 * as PNG and closes the form.
 */
#include "app/PictureGrab.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "monitor/Hoofd.h"
#include "monitor/ProcessPicture.h"

namespace {
QString GrabPath() {
    return qEnvironmentVariable("TORAVEL_GRAB_PICTURE");
}
}  // namespace

void ArmPictureGrab() {
    if (GrabPath().isEmpty()) return;
    auto* watch = new QTimer(qApp);
    watch->setInterval(50);
    QObject::connect(watch, &QTimer::timeout, watch, []() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            std::fprintf(stderr, "toravel: message box: %s\n", qPrintable(box->text()));
        modal->close();
    });
    watch->start();
}

void GrabPictureIfAsked(THoofdForm& form) {
    const QString path = GrabPath();
    if (path.isEmpty()) return;
    THoofdForm* f = &form;
    // A zero delay runs the grab once the event loop turns. The form as context drops the call if
    // the form is destroyed first.
    QTimer::singleShot(0, f, [f, path]() {
        const bool saved = f->Panel1->grab().save(path, "PNG");
        if (!saved) std::fprintf(stderr, "toravel: cannot write %s\n", qPrintable(path));
        f->close();
        if (!saved) QCoreApplication::exit(1);
    });
}
