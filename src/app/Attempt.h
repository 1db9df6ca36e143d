#pragma once

#include "app/Log.h"
#include "app/Outcome.h"

#include <exception>
#include <type_traits>

// The one way an operation turns a thrown error into its result: the error is logged with
// its cause under the operation's name, and no exception leaves the operation.
namespace app {

// Runs `body`, which returns an Outcome or nothing (done); a thrown error becomes a
// DatabaseError outcome.
template <typename Body>
Outcome attempt(const QLoggingCategory& category, const char* operation, Body&& body) {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
            body();
            return Outcome::done();
        } else {
            return body();
        }
    } catch (const std::exception& error) {  // db::Error and anything the engine throws
        log::caught(category, operation, error);
        return Outcome::failed(Outcome::Kind::DatabaseError, log::causeOf(error));
    }
}

// Runs `body` for its value; a thrown error gives `onError`.
template <typename Result, typename Body>
Result attemptValue(const QLoggingCategory& category, const char* operation, Result onError,
                    Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        log::caught(category, operation, error);
        return onError;
    }
}

}  // namespace app
