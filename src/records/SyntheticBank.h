#pragma once

#include "db/Connection.h"

#include <QString>

// A large bank of made-up questions for benchmarks: every type, codes from the list tables,
// about 1% with a picture, all owned by the standalone user so adoption has work to do.
namespace db::local {

struct SyntheticBankOptions {
    int questions = 100000;
    int papers = 200;
    int pictureBytes = 4096;
    quint64 seed = 20261213;
};

// Adds the papers and questions to a database made by initDatabaseFolder.
void addSyntheticBank(Connection& connection, const SyntheticBankOptions& options);

}  // namespace db::local
