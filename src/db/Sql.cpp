/*
 * Builds SQL text from values by hand. quote() doubles single quotes, and likePrefix() escapes
 * LIKE wildcards only when the value has some, so 50% gives column like '50\%%' ESCAPE '\'.
 */
#include "db/Sql.h"

namespace db::sql {

QString quote(const QString& value) {
    QString doubled = value;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

QString likePrefix(const QString& column, const QString& value) {
    const bool needsEscape = value.contains(u'%') || value.contains(u'_') || value.contains(u'\\');
    if (!needsEscape) {
        return column + QStringLiteral(" like ") + quote(value + u'%');
    }
    QString escaped;
    for (const QChar c : value) {
        if (c == u'%' || c == u'_' || c == u'\\') {
            escaped += u'\\';
        }
        escaped += c;
    }
    return column + QStringLiteral(" like ") + quote(escaped + u'%') +
           QStringLiteral(" ESCAPE '\\'");
}

}  // namespace db::sql
