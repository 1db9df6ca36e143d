#pragma once

#include "db/Connection.h"

#include <QString>

// A new program folder: Marnel.mdb with the schema, the base data and the sample paper,
// and the picture folders.
namespace db::local {

// Creates `dir` (if needed), TkPicS/, KsPicS/ and Marnel.mdb. Throws db::Error when the
// database exists already or anything cannot be written; a half-made file is removed.
void initDatabaseFolder(const QString& dir, const QString& password);

// The same folder from a ready template database (an installed program's): the template is
// copied, the picture folders are made and the copy is guarded by `password`. Throws
// db::Error like initDatabaseFolder; a half-made copy is removed.
void seedDatabaseFolder(const QString& dir, const QString& templatePath, const QString& password);

// The list tables, version row, standalone user and mottos.
void loadBaseData(Connection& connection);
// The sample paper with its questions and pictures.
void loadSamplePaper(Connection& connection);

}  // namespace db::local
