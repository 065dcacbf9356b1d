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

}  // namespace records
