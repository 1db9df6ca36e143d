#pragma once

#include <QString>

// The one place where values are turned into SQL text. Everything else binds parameters;
// these are for the SQL fragments that are passed around as text (filter conditions,
// study SQL).
namespace db::sql {

// 'value' with every ' doubled.
QString quote(const QString& value);

// <column> like '<value>%', with %, _ and \ in the value escaped so that they match
// themselves. Values without such characters give exactly "<column> like '<value>%'".
QString likePrefix(const QString& column, const QString& value);

}  // namespace db::sql
