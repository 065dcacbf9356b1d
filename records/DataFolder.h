// Where the record is kept: the station's data folder (DataDir) when it exists and can be
// written, else the user's own data folder. One file per skid, so two stations on one PC,
// each on its own skid, never write into each other's record.
#pragma once

#include <QString>

namespace records {

QString RecordFolder(const QString& dataDir);
// "<folder>/Toravel-skid<N>.db".
QString RecordPath(const QString& folder, int skid);
// The record written last in the folder, empty when there is none.
QString LatestRecord(const QString& folder);
// Where the station's events go while no skid is known (an On-line that failed before any
// skid answered, Off-line while retrying, the station closed): the record written last, or,
// when the folder holds none, "<folder>/Toravel-station.db".
QString RecordWithoutSkid(const QString& folder);
// The record of a station whose PLC reports the skid number of a record that another
// station writes from another PLC: "Toravel-skid6 (Modbus TCP 10.0.0.9-502).db" beside it.
QString ApartPath(const QString& path, const QString& plc);

}  // namespace records
