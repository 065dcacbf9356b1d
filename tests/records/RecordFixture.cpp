/*
 * Sets up the records tests' shared fixture: a recorder on a temporary folder whose clock reads
 * the fixture's own clock field, and helpers that feed it poll ticks and read back the SQLite
 * record. Readers open the file read-only under a fresh connection, so they see only what the
 * recorder has already written. That is why tick() and connect() call sync() before they return.
 * Each tick() moves the clock on by 1000 ms and connect() by 10 ms.
 */
#include "tests/records/RecordFixture.h"

#include <QAtomicInt>
#include <QVariant>

#include "records/DataFolder.h"

namespace recordtest {

namespace {

// Reads a record through a connection of its own, as another program would.
template <typename Row>
void Query(const QString& path, const QString& sql, Row row) {
    // Gives each reader a connection name of its own (reader-0, reader-1, ...), so reads never
    // clash in Qt's process-wide connection list.
    static QAtomicInt counter;
    const QString name = QString("reader-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        // The database and query live in this inner scope so they are destroyed before
        // removeDatabase below, which Qt expects of a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery query(db);
            // If the open or the query fails, row is never called and the caller gets an empty
            // vector.
            if (query.exec(sql))
                while (query.next()) row(query);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

plc::Tick PictureTick(std::vector<int32_t> values, std::string status) {
    plc::Tick t;
    t.state = plc::LinkState::Open;
    t.picture = true;  // stamped by the recorder's clock (utcMs 0)
    t.pictureBlocks = {{skid::blocks::Values, LINK_OK, std::move(values), {}},
                       {skid::blocks::Status, LINK_OK, {}, std::move(status)}};
    return t;
}

std::vector<QString> EventsIn(const QString& path) {
    std::vector<QString> out;
    // Events that share a time stay in the order they were inserted, by id.
    Query(path, "SELECT kind, text, details FROM events ORDER BY t, id", [&](QSqlQuery& q) {
        out.push_back(q.value(0).toString() + "|" + q.value(1).toString() + "|" +
                      q.value(2).toString());
    });
    return out;
}

std::vector<std::pair<int64_t, int>> SamplesIn(const QString& path, const QString& table) {
    std::vector<std::pair<int64_t, int>> out;
    // The table name is spliced into the SQL text. A NULL r100 becomes -1, the gap marker the
    // header promises.
    Query(path, "SELECT t, r100 FROM " + table + " ORDER BY t", [&](QSqlQuery& q) {
        out.emplace_back(q.value(0).toLongLong(), q.value(1).isNull() ? -1 : q.value(1).toInt());
    });
    return out;
}

void RecordFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    makeRecorder(dir.path());
}

void RecordFixture::TearDown() {
    recorder.reset();
}

void RecordFixture::makeRecorder(const QString& folder) {
    // Dropping the old recorder first lets it finish with the file before the new one opens the
    // same record.
    recorder.reset();
    records::RecorderOptions options;
    options.folder = folder;
    // The lambda reads clock at each call, so moving the field moves the recorder's time. TearDown
    // resets the recorder before the fixture goes.
    options.clock = [this] { return clock; };
    options.eventText = [](int index) {
        // The first entries of the station's table, enough for the alarms used here.
        switch (index) {
            case 1:
                return QString("Emergency stop");
            case 17:
                return QString("No Emergency stop");
            case 3:
                return QString("   ");  // blank: the picture's caption stands in
            default:
                return QString("text %1").arg(index);
        }
    };
    recorder = std::make_unique<records::Recorder>(options);
}

void RecordFixture::tick(int r100, bool valuesOk, std::vector<int> alarms, bool statusOk) {
    clock += 1000;
    plc::Tick t;
    t.state = plc::LinkState::Open;
    t.picture = true;  // stamped by the recorder's clock (utcMs 0)
    plc::BlockRead values{skid::blocks::Values, valuesOk ? LINK_OK : LINK_ERR_TIMEOUT, {}, {}};
    if (valuesOk) {
        // The values block carries 22 registers, R100..R121, all zero except R100. For example,
        // tick(250) gives registers[0] = 250.
        values.registers.assign(22, 0);
        values.registers[0] = r100;
    }
    plc::BlockRead status{skid::blocks::Status, statusOk ? LINK_OK : LINK_ERR_TIMEOUT, {}, {}};
    if (statusOk) {
        status.flags = "1000000000000000000000";
        // Flag numbers index from F100, so alarm 112 sets position 12.
        for (int flag : alarms) status.flags[static_cast<size_t>(flag - 100)] = '1';
    }
    t.pictureBlocks = {values, status};
    recorder->tick(t);
    recorder->sync();
}

void RecordFixture::connect() {
    clock += 10;
    recorder->onlineCommand(LINK_OK);
    recorder->skidNumber(6);
    recorder->sync();
}

QString RecordFixture::path() const {
    // Skid 6 matches the skid number that connect() reports.
    return records::RecordPath(dir.path(), 6);
}

}  // namespace recordtest
