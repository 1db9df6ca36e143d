#pragma once

#include <QString>

#include <stdexcept>

namespace db {

// Thrown inside the data layer only; every operation that a window calls catches it and
// returns its own error value.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace db
