// The installation: `cmake --install` into a temporary prefix lays out the programs, the
// clip and the desktop files; the installed station shows its clip, found through the
// prefix also after the whole installation moved; the installed toravel-plc runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "config/RegistryIni.h"
#include "monitor/ProcessPicture.h"
#include "resources/picture/PictureLayout.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString out, err;
};

Ran RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    r.finished = p.waitForStarted(5000) && p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(2000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

class Installation : public ::testing::Test {
  protected:
    // One installation for the whole suite; a test that moves it moves it back.
    static void SetUpTestSuite() {
        root_ = std::make_unique<QTemporaryDir>();
        const Ran r = RunProgram(TORAVEL_CMAKE_COMMAND,
                                 {"--install", TORAVEL_BUILD_DIR, "--prefix", prefix()},
                                 QProcessEnvironment::systemEnvironment(), 60000);
        installed_ = r.finished && r.exitCode == 0;
        if (!installed_) installLog_ = r.out + r.err;
    }
    static void TearDownTestSuite() { root_.reset(); }
    void SetUp() override { ASSERT_TRUE(installed_) << installLog_.toStdString(); }

    static QString prefix() { return root_->filePath("prefix"); }
    static QString path(const QString& relative) { return prefix() + "/" + relative; }

    static std::unique_ptr<QTemporaryDir> root_;
    static bool installed_;
    static QString installLog_;
};
std::unique_ptr<QTemporaryDir> Installation::root_;
bool Installation::installed_ = false;
QString Installation::installLog_;

TEST_F(Installation, LaysOutProgramsDataAndDesktopFiles) {
    const QString id = TORAVEL_APP_ID;
    for (const char* program : {"bin/toravel", "bin/toravel-plc"}) {
        const QFileInfo info(path(program));
        EXPECT_TRUE(info.isFile() && info.isExecutable()) << program;
    }
    const QStringList files = {
        "share/toravel/Skid6.avi",
        "share/toravel/Skid6@2x.avi",
        "share/applications/" + id + ".desktop",
        "share/metainfo/" + id + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + id + ".svg",
        "share/man/man1/toravel.1.gz",
        "share/man/man1/toravel-plc.1.gz",
        "lib/systemd/system/toravel-plc.service",
        "etc/default/toravel-plc",
    };
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo(path(file)).isFile()) << file.toStdString();

    // Each PNG icon is the size its folder names.
    const QDir hicolor(path("share/icons/hicolor"));
    int sizes = 0;
    for (const QString& dir : hicolor.entryList({"*x*"}, QDir::Dirs)) {
        const QImage icon(hicolor.filePath(dir + "/apps/" + id + ".png"));
        ASSERT_FALSE(icon.isNull()) << dir.toStdString();
        EXPECT_EQ(QString("%1x%2").arg(icon.width()).arg(icon.height()), dir);
        ++sizes;
    }
    EXPECT_GE(sizes, 4);

    // The menu entry starts the installed program with the installed icon.
    QSettings desktop(path("share/applications/" + id + ".desktop"), QSettings::IniFormat);
    desktop.beginGroup("Desktop Entry");
    EXPECT_EQ(desktop.value("Exec").toString(), "toravel");
    EXPECT_EQ(desktop.value("Icon").toString(), id);
    QFile metainfo(path("share/metainfo/" + id + ".metainfo.xml"));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QString info = QString::fromUtf8(metainfo.readAll());
    EXPECT_TRUE(
        info.contains(QString("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(id)));
    // Its screenshots are pictures of the station the sources hold, one the default.
    const QRegularExpression image("<image>(https://[^<]+/([^/<]+\\.png))</image>");
    QStringList pictures;
    for (auto it = image.globalMatch(info); it.hasNext();) pictures << it.next().captured(2);
    EXPECT_GE(pictures.size(), 3);
    for (const QString& picture : pictures)
        EXPECT_TRUE(QFileInfo::exists(QString(TORAVEL_SOURCE_DIR "/docs/screenshots/") + picture))
            << picture.toStdString();
    EXPECT_EQ(info.count("<screenshot type=\"default\">"), 1);
}

TEST_F(Installation, PlcServerAnswersHelp) {
    const Ran r = RunProgram(path("bin/toravel-plc"), {"--help"},
                             QProcessEnvironment::systemEnvironment(), 10000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("Usage: toravel-plc")) << r.out.toStdString();
}

// The service unit runs the installed toravel-plc and passes systemd's own check, its
// manual page reference included.
TEST_F(Installation, ServiceUnitPassesSystemdsCheck) {
    const QString unit = path("lib/systemd/system/toravel-plc.service");
    QFile file(unit);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("\nExecStart=" + path("bin/toravel-plc") + " "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nEnvironmentFile=-" + path("etc/default/toravel-plc") + "\n"))
        << text.toStdString();

    const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
    if (analyze.isEmpty()) GTEST_SKIP() << "systemd-analyze is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MANPATH", path("share/man") + ":");
    const Ran r = RunProgram(analyze, {"verify", unit}, env, 30000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.trimmed(), "") << r.err.toStdString();
}

// The picture's animations as a station shows them with the clip (frame 1 after loading,
// or the off-line look once the poll timer has ticked), and without it.
struct AnimationLooks {
    QImage withClip, offline, withoutClip;
};

AnimationLooks LooksOf(const QString& clip) {
    AnimationLooks looks;
    ProcessPicture pic;
    pic.loadClip(clip);
    looks.withClip = pic.grab().toImage();
    pic.showOfflineLook();
    looks.offline = pic.grab().toImage();
    pic.loadClip(clip + ".missing");
    looks.withoutClip = pic.grab().toImage();
    return looks;
}

QImage Part(const QImage& image, const picture::Rect& r) {
    return image.copy(r.x, r.y, r.w, r.h).convertToFormat(QImage::Format_ARGB32);
}

// Runs the installed station offscreen until it has saved its picture and closed; with a
// scale factor, drawn that much larger.
QImage GrabInstalledStation(const QString& prefix, const QString& png,
                            const QString& scaleFactor = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!scaleFactor.isEmpty()) env.insert("QT_SCALE_FACTOR", scaleFactor);
    env.insert("XDG_CONFIG_HOME", testenv::ConfigDir());
    env.insert("TORAVEL_GRAB_PICTURE", png);
    QFile::remove(png);
    const Ran r = RunProgram(prefix + "/bin/toravel", {}, env, 30000);
    EXPECT_TRUE(r.finished) << "the station did not close";
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("message box")) << r.err.toStdString();
    return QImage(png);
}

void ExpectClipShown(const QImage& shown, const AnimationLooks& looks) {
    ASSERT_FALSE(shown.isNull());
    for (const picture::NamedRect& anim : picture::kAnims) {
        SCOPED_TRACE(anim.name);
        const QImage part = Part(shown, anim.rect);
        // The check itself tells the clip from its absence.
        ASSERT_NE(Part(looks.withClip, anim.rect), Part(looks.withoutClip, anim.rect));
        ASSERT_NE(Part(looks.offline, anim.rect), Part(looks.withoutClip, anim.rect));
        EXPECT_TRUE(part == Part(looks.withClip, anim.rect) ||
                    part == Part(looks.offline, anim.rect));
    }
}

TEST_F(Installation, StationShowsItsClipWhereverTheInstallationLies) {
    testenv::ClearConfig();
    const AnimationLooks looks = LooksOf(path("share/toravel/Skid6.avi"));
    const QString png = root_->filePath("picture.png");
    ExpectClipShown(GrabInstalledStation(prefix(), png), looks);

    // Closing stored the registry, but not the folder the clip was found in.
    QSettings stored(config::RegistryIni::location(config::kToravelKey), QSettings::IniFormat);
    EXPECT_TRUE(stored.contains("Dir/DataDir"));
    EXPECT_FALSE(stored.contains("Dir/CommonDir"));

    // Moved: the same user's second start finds the clip in the installation's new place.
    const QString moved = root_->filePath("moved");
    ASSERT_TRUE(QDir().rename(prefix(), moved));
    ExpectClipShown(GrabInstalledStation(moved, png), looks);
    ASSERT_TRUE(QDir().rename(moved, prefix()));
}

// At 200 % the installed station shows the stills of the double-size clip beside its clip:
// its valves (frame 1 both before and after the first tick) differ from those the station
// shows with that clip taken away, the clip's own stills enlarged.
TEST_F(Installation, StationDrawnLargerShowsTheDoubleSizeStills) {
    testenv::ClearConfig();
    const QString png = root_->filePath("picture.png");
    const QImage sharp = GrabInstalledStation(prefix(), png, "2");
    const QString doubled = path("share/toravel/Skid6@2x.avi");
    const QString aside = root_->filePath("Skid6@2x.avi");
    ASSERT_TRUE(QFile::rename(doubled, aside));
    const QImage enlarged = GrabInstalledStation(prefix(), png, "2");
    ASSERT_TRUE(QFile::rename(aside, doubled));
    ASSERT_EQ(sharp.size(), QSize(2 * picture::kPanelWidth, 2 * picture::kPanelHeight));
    ASSERT_EQ(enlarged.size(), sharp.size());
    for (picture::Anim valve : {picture::kRinse, picture::kKlep1, picture::kKlep2}) {
        const picture::Rect& r = picture::kAnims[valve].rect;
        SCOPED_TRACE(picture::kAnims[valve].name);
        const picture::Rect twice{2 * r.x, 2 * r.y, 2 * r.w, 2 * r.h};
        EXPECT_NE(Part(sharp, twice), Part(enlarged, twice));
    }
}

}  // namespace
