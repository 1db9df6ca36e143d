#pragma once

#include <QString>

#include <utility>

namespace app {

// What an operation that changes records reports. No exception leaves such an operation:
// it either did its work or says what kind of failure stopped it, with the cause for the
// log. Windows show their own messages; the cause is not for the user.
class Outcome {
public:
    enum class Kind {
        Done,
        NotFound,       // no row matched: nothing was changed
        Refused,        // the input was refused before any SQL ran
        DatabaseError,  // the database refused or failed; the cause says why
    };

    Outcome() = default;
    static Outcome done() { return {}; }
    static Outcome failed(Kind kind, QString cause) { return Outcome(kind, std::move(cause)); }

    bool ok() const { return kind_ == Kind::Done; }
    explicit operator bool() const { return ok(); }
    Kind kind() const { return kind_; }
    const QString& cause() const { return cause_; }

private:
    Outcome(Kind kind, QString cause) : kind_(kind), cause_(std::move(cause)) {}

    Kind kind_ = Kind::Done;
    QString cause_;
};

}  // namespace app
