#pragma once

#include <QString>

#include <functional>

// Rebuilding the local database file into a compact copy and putting the copy in its place.
namespace maint {

// The steps of a compaction, in the order they run.
enum class CompactStep {
    RemoveLeftover,  // delete a TempOld.mdb left by an earlier run
    LockSource,      // open the database alone, check its password
    Checkpoint,      // move the write-ahead log into the file
    Copy,            // build the compact copy in TempOld.mdb
    Verify,          // integrity, schema, row counts, password of the copy
    Sync,            // the copy's bytes on the disk
    Release,         // close the database, drop its empty log
    Replace,         // rename the copy over the database
};

enum class CompactMethod {
    VacuumInto,  // the engine writes a rebuilt copy straight from the database
    Backup,      // the engine's online backup copies the pages, then the copy is rebuilt
};

// One compaction. The database file stays the database until a checked copy that is on the
// disk replaces it in a single rename: whatever fails, and wherever the process stops, a
// working database remains under the same name.
class Compaction {
public:
    // Called before each step; a hook that throws fails the compaction at that step.
    using StepHook = std::function<void(CompactStep)>;

    explicit Compaction(CompactMethod method, StepHook hook = {});

    // "" on success, otherwise the reason.
    QString run(const QString& databasePath, const QString& password);

private:
    void step(CompactStep s) const;

    CompactMethod method_;
    StepHook hook_;
};

// The temporary copy: "TempOld.mdb" in the database's folder.
QString compactTempPath(const QString& databasePath);

// "" on success, otherwise the reason ("没有数据库文件？" without a database file).
QString CompactMethodOne(const QString& databasePath, const QString& password);
QString CompactMethodTwo(const QString& databasePath, const QString& password);

}  // namespace maint
