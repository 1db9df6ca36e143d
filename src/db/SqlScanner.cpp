#include "db/SqlScanner.h"

namespace db {

namespace {

// End of a '…' literal or "…" name that starts at i; a doubled quote stays inside.
// An unterminated one runs to the end of the text.
int quotedEnd(const QString& s, int i) {
    const QChar quote = s[i];
    for (int j = i + 1; j < s.size(); ++j) {
        if (s[j] != quote) {
            continue;
        }
        if (j + 1 < s.size() && s[j + 1] == quote) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return s.size();
}

// End of a [name] at i; -1 when no bracket closes it, so the '[' is taken as it stands.
int bracketEnd(const QString& s, int i) {
    const int close = s.indexOf(u']', i + 1);
    return close < 0 ? -1 : close + 1;
}

// End of a comment that starts at i, or i when none starts there.
int commentEnd(const QString& s, int i) {
    if (i + 1 >= s.size()) {
        return i;
    }
    if (s[i] == u'-' && s[i + 1] == u'-') {
        const int newline = s.indexOf(u'\n', i);
        return newline < 0 ? s.size() : newline;
    }
    if (s[i] == u'/' && s[i + 1] == u'*') {
        const int close = s.indexOf(QStringLiteral("*/"), i + 2);
        return close < 0 ? s.size() : close + 2;
    }
    return i;
}

}  // namespace

bool isSqlWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c.isSurrogate();
}

SqlToken sqlTokenAt(const QString& sql, int at) {
    using Kind = SqlToken::Kind;
    const QChar c = sql[at];
    if (c == u'\'' || c == u'"') {
        return {c == u'\'' ? Kind::Literal : Kind::QuotedName, at, quotedEnd(sql, at)};
    }
    if (c == u'[') {
        const int end = bracketEnd(sql, at);
        return end < 0 ? SqlToken{Kind::Symbol, at, at + 1}
                       : SqlToken{Kind::BracketedName, at, end};
    }
    if (const int end = commentEnd(sql, at); end > at) {
        return {Kind::Comment, at, end};
    }
    int end = at + 1;
    if (isSqlWordChar(c)) {
        while (end < sql.size() && isSqlWordChar(sql[end])) {
            ++end;
        }
        return {Kind::Word, at, end};
    }
    if (c.isSpace()) {
        while (end < sql.size() && sql[end].isSpace()) {
            ++end;
        }
        return {Kind::Space, at, end};
    }
    return {Kind::Symbol, at, end};
}

SqlToken SqlScanner::next() {
    const SqlToken token = sqlTokenAt(sql_, pos_);
    pos_ = token.end;
    return token;
}

}  // namespace db
