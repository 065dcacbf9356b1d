// The plant network in the station: the menu item and nothing else while it is off, a
// hand-written [PlantNetwork] section publishing once the station is on-line, the record
// taking the publisher's journal lines, the dialog writing its section, and a password file
// others may read keeping the publisher off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include "app/Station.h"
#include "monitor/Hoofd.h"
#include "monitor/Tabel.h"
#include "plant/PlantNetwork.h"
#include "plant/Publisher.h"
#include "plc/PlcSession.h"
#include "records/Recorder.h"
#include "tests/plant/BrokerProcess.h"
#include "tests/plant/Subscriber.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace planttest {
namespace {

QString IniPath() {
    return testenv::ConfigDir() + "/Toravel/Toravel.ini";
}

void WriteIni(const QByteArray& text) {
    QDir().mkpath(testenv::ConfigDir() + "/Toravel");
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A hand-written section that is enough to publish to the broker.
void WriteSectionFor(const BrokerProcess& broker) {
    WriteIni(QString("[PlantNetwork]\nEnabled=1\nHost=127.0.0.1\nPort=%1\n")
                 .arg(broker.port())
                 .toUtf8());
}

bool Has(const std::vector<Received>& all, const std::string& type) {
    for (const Received& r : all)
        if (r.type == type) return true;
    return false;
}

class StationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        InitEventTexts();
    }
    void TearDown() override { station.reset(); }
    Station& make() {
        station = std::make_unique<Station>(testenv::ManualOptions());
        QObject::connect(station->Recorder.get(), &records::Recorder::eventRecorded,
                         [this](const records::Event& e) { journal.push_back(e); });
        return *station;
    }
    bool journaled(const QString& text) const {
        for (const records::Event& e : journal)
            if (e.text == text) return true;
        return false;
    }

    std::unique_ptr<Station> station;
    std::vector<records::Event> journal;
};

TEST_F(StationTest, OffTheStationHasOnlyTheMenuItem) {
    Station& s = make();
    ASSERT_TRUE(s.PlantNetwork);
    EXPECT_EQ(s.PlantNetwork->publisher(), nullptr);
    EXPECT_TRUE(s.PlantNetwork->panel()->isHidden());
    QAction* item = s.PlantNetwork->menuItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&Plant network...");
    // Under Connection, after "Connection settings...".
    QMenu* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(item);
    ASSERT_GT(at, 0);
    EXPECT_EQ(items[at - 1], s.HoofdForm->ConnectionSettings);
}

TEST_F(StationTest, AHandWrittenSectionPublishesOnceTheStationIsOnline) {
    if (MosquittoPath().empty()) GTEST_SKIP() << "mosquitto is not installed";
    BrokerProcess broker;
    ASSERT_TRUE(broker.start());
    Subscriber host(broker.port());
    ASSERT_TRUE(host.connected());
    WriteSectionFor(broker);
    Station& s = make();
    ASSERT_NE(s.PlantNetwork->publisher(), nullptr);
    EXPECT_FALSE(s.PlantNetwork->panel()->isHidden());
    EXPECT_TRUE(s.PlantNetwork->panel()->text().contains("waiting for the skid number"));

    // A journal event before the skid number, and so the node, is known.
    s.Recorder->note(records::EventKind::Command, "Noted before the skid was known");
    s.HoofdForm->Online1Click();
    testenv::Settle(*s.Session);
    testenv::Tick(*s.Session);
    ASSERT_TRUE(host.waitFor([](const std::vector<Received>& all) { return Has(all, "DBIRTH"); }));
    const std::string node = "Skid" + std::to_string(*s.Session->status().skidNumber);
    EXPECT_EQ(host.ofType("NBIRTH").at(0).topic, "spBv1.0/Toravel/NBIRTH/" + node);
    // The journal's events, also those from before the node's id was known.
    for (const std::string text : {"Noted before the skid was known", "On-line: connection made"}) {
        EXPECT_TRUE(host.waitFor([&text](const std::vector<Received>& all) {
            for (const Received& r : all)
                for (const auto& m : r.payload.metrics())
                    if (r.type == "NDATA" && m.string_value() == text) return true;
            return false;
        })) << text;
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return s.PlantNetwork->panel()->text().contains("Plant network: connected"); },
        10000))
        << s.PlantNetwork->panel()->text().toStdString();

    // A write from the network is refused, and the station's record says so.
    plant::pb::Payload write;
    auto* m = write.add_metrics();
    m->set_alias(10205);
    m->set_datatype(3);
    m->set_int_value(300);
    host.publish("spBv1.0/Toravel/DCMD/" + node + "/PLC", write.SerializeAsString());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return journaled("Write from the plant network refused"); }, 10000));

    // Closing the station: the device's and the node's deaths, at once.
    station.reset();
    ASSERT_TRUE(host.waitFor([](const std::vector<Received>& all) { return Has(all, "NDEATH"); }));
    const std::vector<Received> all = host.all();
    EXPECT_EQ(all[all.size() - 2].type, "DDEATH");
}

TEST_F(StationTest, AStationStartedAgainGoesOnWithTheNextBdSeq) {
    // A host may still hold the birth of the run before (its death can come late): the new
    // run's birth must not carry the same bdSeq.
    if (MosquittoPath().empty()) GTEST_SKIP() << "mosquitto is not installed";
    BrokerProcess broker;
    ASSERT_TRUE(broker.start());
    Subscriber host(broker.port());
    ASSERT_TRUE(host.connected());
    WriteSectionFor(broker);
    auto bdSeqOfBirth = [&](size_t n) -> int64_t {
        EXPECT_TRUE(host.waitFor([n](const std::vector<Received>& all) {
            size_t births = 0;
            for (const Received& r : all) births += r.type == "NBIRTH" ? 1 : 0;
            return births > n;
        }));
        const std::vector<Received> births = host.ofType("NBIRTH");
        if (births.size() <= n) return -1;
        for (const auto& m : births[n].payload.metrics())
            if (m.name() == "bdSeq") return static_cast<int64_t>(m.long_value());
        return -1;
    };
    std::vector<int64_t> seen;
    for (int run = 0; run < 3; ++run) {
        Station& s = make();
        s.HoofdForm->Online1Click();
        testenv::Settle(*s.Session);
        testenv::Tick(*s.Session);
        seen.push_back(bdSeqOfBirth(static_cast<size_t>(run)));
        station.reset();
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(StationTest, APasswordFileOthersMayReadKeepsThePublisherOff) {
    const QString password = testenv::ConfigDir() + "/broker.pw";
    QFile file(password);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret\n");
    file.close();
    ::chmod(password.toLocal8Bit().constData(), 0644);
    WriteIni(QString("[PlantNetwork]\nEnabled=1\nHost=127.0.0.1\nUser=station\nPasswordFile=%1\n")
                 .arg(password)
                 .toUtf8());
    Station& s = make();
    EXPECT_EQ(s.PlantNetwork->publisher(), nullptr);
    EXPECT_TRUE(s.PlantNetwork->panel()->text().contains("chmod 600"))
        << s.PlantNetwork->panel()->text().toStdString();
    // The same settings applied again (as after the dialog's OK): the record says why.
    s.PlantNetwork->apply(s.PlantNetwork->settings());
    EXPECT_EQ(s.PlantNetwork->publisher(), nullptr);
    EXPECT_TRUE(journaled("Plant network not started"));
}

TEST_F(StationTest, TheDialogWritesItsSectionAndLeavesTheLinksAlone) {
    WriteIni("[GoOnline]\nDriver=Simulated\n");
    Station& s = make();
    // Enabled without a host: OK is refused with the reason, the file unchanged.
    testenv::AnswerNextModal([](QWidget* dialog) {
        dialog->findChild<QCheckBox*>("Enabled")->setChecked(true);
        testenv::ClickButton(dialog, "OK");
        auto* problem = dialog->findChild<QLabel*>("Problem");
        EXPECT_TRUE(problem->text().contains("no Host")) << problem->text().toStdString();
        dialog->findChild<QLineEdit*>("Host")->setText("127.0.0.1");
        dialog->findChild<QSpinBox*>("Port")->setValue(1);  // nobody listens there
        dialog->findChild<QLineEdit*>("NodeId")->setText("Skid42");
        testenv::ClickButton(dialog, "OK");
    });
    s.PlantNetwork->editSettings();
    QSettings ini(IniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("GoOnline/Driver").toString(), "Simulated");
    EXPECT_EQ(ini.value("PlantNetwork/Enabled").toInt(), 1);
    EXPECT_EQ(ini.value("PlantNetwork/NodeId").toString(), "Skid42");
    // Applied at once: the node's id is set, so it tries the broker without going on-line.
    ASSERT_NE(s.PlantNetwork->publisher(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return s.PlantNetwork->panel()->text().contains("reconnecting"); }, 10000))
        << s.PlantNetwork->panel()->text().toStdString();
}

}  // namespace
}  // namespace planttest
