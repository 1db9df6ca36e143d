#pragma once

#include "app/Context.h"

#include <QLockFile>
#include <QTranslator>

#include <memory>

namespace app {

// The program folder: LANVIK_HOME when set; else the program's own folder when it holds
// Marnel.mdb (a portable copy); else the per-user data folder, which gets a new database on
// first use.
QString resolveAppDir(const QString& executableDir);

// The shared data folder of an installed program, found from the program's folder the way
// the install lays them out (bin/ and share/lanvik/ under one prefix), so that a package
// unpacked under any root finds its own.
QString installedDataFolder(const QString& executableDir);

// The template database that a new per-user folder is seeded from: Marnel.mdb in the
// installed data folder, or empty when there is none (a build folder).
QString installedTemplate(const QString& executableDir);

// Refuses a second running copy on the same program folder.
class SingleInstance {
public:
    explicit SingleInstance(const QString& appDir);
    bool acquired() const { return acquired_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

enum class StartResult { Ready, AlreadyRunning, DatabaseUnusable };

// Everything before the main window: paths, state defaults, the standalone user, the start
// counter, the version row, the remote connection strings and the list tables. A per-user
// folder without a database gets one first: a copy of `templatePath` when given, else one
// made from the built-in data. Messages go through ctx.dialogs; only Ready may show a window.
StartResult startProgram(Context& ctx, const QString& appDir, const SingleInstance& instance,
                         const QString& templatePath = {});

// Qt's own texts (standard buttons, file dialogs) in Chinese: the Chinese translation of Qt's
// base module from the system's Qt translations folder (or `folder` when given), installed on
// the running application until the returned translator is destroyed. Null when the
// translation is absent: Qt's texts then stay English.
std::unique_ptr<QTranslator> installQtChinese(const QString& folder = {});

// The lists and defaults that do not need the database.
void resetProgramState(Context& ctx);

}  // namespace app
