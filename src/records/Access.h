#pragma once

#include "app/Attempt.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "db/Connection.h"

#include <utility>

// How a record operation runs. Each opens its own connection; no exception leaves it.
// An operation that changes records returns an app::Outcome; one that reads a value returns
// that value, or its failure value when the database fails. Either way the failure is
// logged with its cause, and no operation shows a message.
namespace records {

// app::attempt and app::attemptValue, logged under the records category.
template <typename Body>
app::Outcome attempt(const char* operation, Body&& body) {
    return app::attempt(app::log::records(), operation, std::forward<Body>(body));
}

template <typename Result, typename Body>
Result attemptValue(const char* operation, Result onError, Body&& body) {
    return app::attemptValue(app::log::records(), operation, std::move(onError),
                             std::forward<Body>(body));
}

// An outcome for a statement that changed `changed` rows: NotFound when none.
app::Outcome changedRows(qint64 changed, const char* what);

// The database file opened directly with its own password. The program's own database goes
// through the shared connections, whose password is checked once per run. Throws db::Error.
db::ConnectionPtr openDirect(app::Context& ctx, const QString& path, const QString& password);

}  // namespace records
