#pragma once

#include <QMap>
#include <QString>

namespace db {

// The parts of a connection string of the form "Key=value;Key=value;". Keys ignore case.
class ConnectionString {
public:
    explicit ConnectionString(const QString& text);
    QString value(const QString& key) const;
    bool has(const QString& key) const;

private:
    QMap<QString, QString> parts_;  // keys in lower case
};

// The local connection string of a database file.
QString localConnectionString(const QString& databasePath, const QString& password);

}  // namespace db
