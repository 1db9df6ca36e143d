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
    // A server's refusal with its SQLSTATE code and its detail line.
    Error(const QString& cause, const QString& statement, const QString& sqlState,
          const QString& detail)
        : Error(cause, statement) {
        sqlState_ = sqlState;
        detail_ = detail;
    }
    // The cause and, when there is one, the statement.
    QString message() const { return QString::fromStdString(what()); }
    // The first line of the engine's message, without the statement or the engine's detail
    // lines (which may quote row values).
    const QString& cause() const { return cause_; }
    // The server's five-character error code ("42501", "LV429"); "" from SQLite and for
    // failures before any statement ran.
    const QString& sqlState() const { return sqlState_; }
    // The server's detail line, where a function puts a value the caller needs (the seconds
    // a delayed login must wait); "" when none.
    const QString& detail() const { return detail_; }

private:
    static QString fullText(const QString& cause, const QString& statement) {
        return statement.isEmpty() ? cause : cause + QStringLiteral(" in: ") + statement;
    }
    QString cause_;
    QString sqlState_;
    QString detail_;
};

}  // namespace db
