#pragma once

#include "app/Context.h"
#include "app/ServerApi.h"
#include "db/Rows.h"

#include <optional>

// How the exam operations ask the server: one function call as a caller; a failure is
// logged and told to the user (RemoteOpenFailMessage, or that a newer login of the examinee
// ended this exam window) and gives the operation's failure value.
namespace netexam {

using app::Context;
using remote::Caller;

// Told to an examinee whose exam session a newer login of his ended.
extern const QString examSessionEndedMessage;

// When `error` is the server's answer that a newer login of the examinee ended this exam
// session: forgets the exam session (so that nothing logs in again and takes it back from
// the newer window) and returns true.
bool DropIfEndedElsewhere(Context& ctx, const std::exception& error);

std::optional<db::Rows> askRows(Context& ctx, Caller caller, const char* operation,
                                const QString& function, const db::Params& params,
                                const remote::Refusal& refused = {});

// A function answering one number; `failure` when it could not be asked. `refusal` is the
// value that means the caller's token was not accepted.
qint64 askNumber(Context& ctx, Caller caller, const char* operation, const QString& function,
                 const db::Params& params, qint64 refusal, qint64 failure);

// A function answering one text, '' being its refusal.
QString askText(Context& ctx, Caller caller, const char* operation, const QString& function,
                const db::Params& params);

}  // namespace netexam
