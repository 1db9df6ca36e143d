#pragma once

#include <QString>

#include <stdexcept>

namespace db {

// A failure of the data layer. The engine's message (the cause) is kept apart from the
// statement it refused: the full text says both, for a developer or the SQL console; the
// cause alone goes to the program's log, since a statement may carry a user's values.
// Record operations catch it and report an outcome; windows that run whole sessions catch
// it and show their own message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& cause, const QString& statement = {})
        : std::runtime_error(fullText(cause, statement).toStdString()),
          cause_(cause.section(u'\n', 0, 0)) {}
    // The cause and, when there is one, the statement.
    QString message() const { return QString::fromStdString(what()); }
    // The first line of the engine's message, without the statement or the engine's detail
    // lines (which may quote row values).
    const QString& cause() const { return cause_; }

private:
    static QString fullText(const QString& cause, const QString& statement) {
        return statement.isEmpty() ? cause : cause + QStringLiteral(" in: ") + statement;
    }
    QString cause_;
};

}  // namespace db
