#pragma once

#include "app/Context.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>

// A program folder in a temporary directory with a new database, scripted dialogs and a
// fixed clock (2026-12-03 23:15:07), ready for whole operations.
class TestEnv {
public:
    enum class Data { Full, SchemaOnly };
    explicit TestEnv(Data data = Data::Full);

    db::ConnectionPtr db() { return ctx.openLocal(); }
    // Runs a statement on the local database and returns its first value.
    QVariant scalar(const QString& sql, const db::Params& params = {});
    qint64 exec(const QString& sql, const db::Params& params = {});
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    app::FixedClock clock;
    app::Context ctx;
};

// The id of the sample paper of a new database.
QString samplePaperId();
