/*
 * Rewrites statements from the program's one dialect into SQL the chosen engine accepts, in a
 * single token pass. Translator walks the tokens that sqlTokenAt yields and copies each one to its
 * output, rewriting Select Top n into a trailing LIMIT, padding date literals, and turning
 * Rnd/Newid calls into random(). For Postgres it also quotes bracketed names in lower case and
 * numbers the ? placeholders. translate keeps a small cache per thread and backend in front of
 * Translator. withoutOrderBy and holdsSeveralStatements use the same scanner, so literals, quoted
 * names and comments hide keywords and ';' from them exactly as they do from translate.
 */
#include "db/Dialect.h"

#include "db/SqlScanner.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

#include <array>

namespace db {

namespace {

// Index just past the run of word characters that starts at i, or i itself when s[i] is not one.
int wordEnd(const QString& s, int i) {
    while (i < s.size() && isSqlWordChar(s[i])) {
        ++i;
    }
    return i;
}

int skipSpaces(const QString& s, int i) {
    while (i < s.size() && s[i].isSpace()) {
        ++i;
    }
    return i;
}

// Case-insensitive comparison of s[from, to) with word, so "SELECT", "Select" and "select" all
// match u"select".
bool isWord(const QString& s, int from, int to, QStringView word) {
    return QStringView(s).mid(from, to - from).compare(word, Qt::CaseInsensitive) == 0;
}

// End of the parenthesised group that opens at i, or -1 when it never closes.
int groupEnd(const QString& s, int i) {
    // Only Symbol tokens count, so a parenthesis inside a literal or comment is ignored; for
    // "(a(b))" at 0 the depth goes 1, 2, 1, 0 and the result is 6.
    int depth = 0;
    for (SqlScanner scan(s, i); !scan.atEnd();) {
        const SqlToken token = scan.next();
        if (token.kind != SqlToken::Kind::Symbol) {
            continue;
        }
        if (s[token.start] == u'(') {
            ++depth;
        } else if (s[token.start] == u')' && --depth == 0) {
            return token.end;
        }
    }
    return -1;
}

// "1" becomes "01", and two digits stay as they are.
QString twoDigits(const QString& digits) {
    return digits.size() == 1 ? QStringLiteral("0") + digits : digits;
}

// Dates are stored as zero-padded ISO text, so '2010-1-1' must become '2010-01-01' to
// compare equal; an empty result means the text is not a date.
QString paddedDate(QStringView text) {
    static const QRegularExpression date(QStringLiteral(
        "^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?: ([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?$"));
    // A quick reject before the regex: "2010-1-1" is the shortest accepted date at 8 characters,
    // and "2010-01-01 10:00:00" the longest at 19.
    if (text.size() < 8 || text.size() > 19 || !text[0].isDigit()) {
        return {};
    }
    const QRegularExpressionMatch m = date.match(text.toString());
    if (!m.hasMatch()) {
        return {};
    }
    // Worked through: "2010-1-5 9:3" gives "2010-01-05", then " 09:03", and no seconds are
    // appended.
    QString out = m.captured(1) + u'-' + twoDigits(m.captured(2)) + u'-' + twoDigits(m.captured(3));
    if (m.hasCaptured(4)) {
        out += u' ' + twoDigits(m.captured(4)) + u':' + twoDigits(m.captured(5));
    }
    if (m.hasCaptured(6)) {
        out += u':' + twoDigits(m.captured(6));
    }
    return out;
}

// The server folds unquoted names to lower case and its tables are created unquoted, so a
// bracketed name is folded the same way before it is quoted.
QString quotedName(QStringView name) {
    // Only ASCII A-Z are folded and other letters stay as written; an inner '"' is doubled, so
    // [Order Date] becomes "order date".
    QString out = name.toString();
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

// One pass over the statement. Every parenthesis level keeps the row limit of its own
// Select Top n, which is written after the last code of that level when it closes.
class Translator {
public:
    // limits_ is a stack with one entry per open parenthesis level, starting with the statement
    // level; an empty entry means that level has no Top.
    Translator(const QString& sql, Backend backend)
        : in_(sql), postgres_(backend == Backend::Postgres) {
        out_.reserve(sql.size() + 16);
        limits_.append(QString());
    }

    QString run() {
        while (i_ < in_.size()) {
            step();
        }
        closeAllLevels();
        return out_;
    }

private:
    // Comments and blanks are copied without markCode, so a LIMIT inserted later lands before
    // them; a quoted name is copied unchanged.
    void step() {
        const SqlToken token = sqlTokenAt(in_, i_);
        switch (token.kind) {
            case SqlToken::Kind::Literal:
                literal(token.end);
                break;
            case SqlToken::Kind::QuotedName:
                copyCode(token.end);
                break;
            case SqlToken::Kind::BracketedName:
                bracketedName(token.end);
                break;
            case SqlToken::Kind::Comment:
            case SqlToken::Kind::Space:
                out_ += QStringView(in_).mid(i_, token.end - i_);
                i_ = token.end;
                break;
            case SqlToken::Kind::Word:
                word(token.end);
                break;
            case SqlToken::Kind::Symbol:
                symbol();
                break;
        }
    }

    void symbol() {
        const QChar c = in_[i_];
        // '(' opens a level and ')' closes its level before the ')' is copied, so the LIMIT stays
        // inside the parentheses; ';' closes every level and starts a fresh statement level.
        if (c == u'(') {
            copyCode(i_ + 1);
            limits_.append(QString());
        } else if (c == u')') {
            closeLevel();
            copyCode(i_ + 1);
        } else if (c == u';') {
            closeAllLevels();
            limits_.append(QString());
            copyCode(i_ + 1);
        } else if (c == u'?' && postgres_) {
            out_ += u'$' + QString::number(++parameters_);
            markCode();
            ++i_;
        } else {
            copyCode(i_ + 1);
        }
    }

    void copyCode(int end) {
        out_ += QStringView(in_).mid(i_, end - i_);
        markCode();
        i_ = end;
    }

    // lastCode_ is where the last real code in out_ ends, and closeLevel inserts a LIMIT at that
    // point.
    void markCode() { lastCode_ = static_cast<int>(out_.size()); }

    void literal(int end) {
        // An unterminated literal, or one whose contents are not a date, is copied as written;
        // only the text between the quotes goes to paddedDate.
        const bool closed = end - i_ >= 2 && in_[end - 1] == u'\'';
        const QString date =
            closed ? paddedDate(QStringView(in_).mid(i_ + 1, end - i_ - 2)) : QString();
        if (date.isEmpty()) {
            copyCode(end);
            return;
        }
        out_ += u'\'' + date + u'\'';
        markCode();
        i_ = end;
    }

    void bracketedName(int end) {
        if (postgres_) {
            // The brackets are stripped before quoting; for SQLite a bracketed name is copied as
            // written.
            out_ += quotedName(QStringView(in_).mid(i_ + 1, end - i_ - 2));
            markCode();
            i_ = end;
        } else {
            copyCode(end);
        }
    }

    void word(int end) {
        // A Select whose Top cannot be rewritten, and an Rnd or Newid not followed by a closed
        // parenthesised group, fall through to a plain copy.
        if (isWord(in_, i_, end, u"select") && selectTop(end)) {
            return;
        }
        if ((isWord(in_, i_, end, u"rnd") || isWord(in_, i_, end, u"newid")) && randomCall(end)) {
            return;
        }
        copyCode(end);
    }

    // "Select [Distinct|All] Top n " loses "Top n " and its level remembers n.
    bool selectTop(int selectEnd) {
        // "Select Top 5 a From t" becomes "Select a From t", with "5" remembered for this level. A
        // blank must follow Select, and a level that already holds a limit keeps any further Top
        // as written.
        int j = skipSpaces(in_, selectEnd);
        if (j == selectEnd) {
            return false;
        }
        int end = wordEnd(in_, j);
        if (isWord(in_, j, end, u"distinct") || isWord(in_, j, end, u"all")) {
            const int next = skipSpaces(in_, end);
            if (next == end) {
                return false;
            }
            j = next;
            end = wordEnd(in_, j);
        }
        if (!isWord(in_, j, end, u"top") || !limits_.last().isEmpty()) {
            return false;
        }
        const int topStart = j;
        QString count;
        const int countEnd = topCount(end, count);
        if (countEnd < 0) {
            return false;
        }
        // Copies "Select " and any Distinct/All up to Top, then skips the count and the blanks
        // after it.
        out_ += QStringView(in_).mid(i_, topStart - i_);
        markCode();
        limits_.last() = count;
        i_ = skipSpaces(in_, countEnd);
        return true;
    }

    // Reads " n" or "(n)" after Top; returns where it ends, or -1.
    int topCount(int topEnd, QString& count) const {
        // Accepts "Top 5" and "Top (5)" with digits only. A word character right after the count,
        // as in "Top 5x", rejects it, and the result is the index after the digits or after ')'.
        int j = skipSpaces(in_, topEnd);
        const bool parenthesised = j < in_.size() && in_[j] == u'(';
        if (parenthesised) {
            j = skipSpaces(in_, j + 1);
        } else if (j == topEnd) {
            return -1;
        }
        const int digits = j;
        while (j < in_.size() && in_[j] >= u'0' && in_[j] <= u'9') {
            ++j;
        }
        if (j == digits) {
            return -1;
        }
        count = in_.mid(digits, j - digits);
        if (parenthesised) {
            j = skipSpaces(in_, j);
            if (j >= in_.size() || in_[j] != u')') {
                return -1;
            }
            ++j;
        }
        if (j < in_.size() && isSqlWordChar(in_[j])) {
            return -1;
        }
        // Top n Percent has no LIMIT of its own; such a statement is left as written.
        const int next = skipSpaces(in_, j);
        return isWord(in_, next, wordEnd(in_, next), u"percent") ? -1 : j;
    }

    // Rnd(x) and Newid() only ever order rows at random; both engines have random().
    bool randomCall(int nameEnd) {
        // The whole argument group is replaced, so "Rnd(Id)" becomes "random()"; a group that
        // never closes is left as written.
        const int open = skipSpaces(in_, nameEnd);
        if (open >= in_.size() || in_[open] != u'(') {
            return false;
        }
        const int end = groupEnd(in_, open);
        if (end < 0) {
            return false;
        }
        out_ += QStringLiteral("random()");
        markCode();
        i_ = end;
        return true;
    }

    void closeLevel() {
        // "Select Top 3 a From t -- c" closes with " LIMIT 3" inserted after "t", before the
        // comment. lastCode_ moves past the clause, so an enclosing level's LIMIT lands after this
        // one.
        const QString count = limits_.takeLast();
        if (!count.isEmpty()) {
            const QString clause = QStringLiteral(" LIMIT ") + count;
            out_.insert(lastCode_, clause);
            lastCode_ += static_cast<int>(clause.size());
        }
        if (limits_.isEmpty()) {
            // A stray ')' closes nothing; the statement level stays.
            limits_.append(QString());
        }
    }

    // Inner levels close first so their limits nest correctly; the last call closes the statement
    // level, and because the stack is then empty, a fresh level is put back.
    void closeAllLevels() {
        while (limits_.size() > 1) {
            closeLevel();
        }
        closeLevel();
    }

    const QString& in_;
    const bool postgres_;
    QString out_;
    int i_ = 0;
    int lastCode_ = 0;
    int parameters_ = 0;
    QList<QString> limits_;
};

// Words that, after a top-level ORDER BY, show that the order decides which rows a limit, offset,
// fetch or lock takes.
bool isLimitWord(const QString& s, int from, int to) {
    return isWord(s, from, to, u"limit") || isWord(s, from, to, u"offset") ||
           isWord(s, from, to, u"fetch") || isWord(s, from, to, u"for");
}

bool isOrderBy(const QString& s, int from, int to) {
    if (!isWord(s, from, to, u"order")) {
        return false;
    }
    // Blanks are required between the two words, and "by" must be a whole word.
    const int by = skipSpaces(s, to);
    return by > to && isWord(s, by, wordEnd(s, by), u"by");
}

}  // namespace

QString translate(const QString& sql, Backend backend) {
    // The same few statements come again and again; a small cache per thread and backend
    // saves the scan.
    constexpr qsizetype cacheLimit = 512;
    // thread_local needs no locking; slot 0 serves SQLite and slot 1 Postgres.
    thread_local std::array<QHash<QString, QString>, 2> caches;
    QHash<QString, QString>& cache = caches[backend == Backend::Postgres ? 1 : 0];
    if (const auto hit = cache.constFind(sql); hit != cache.cend()) {
        return *hit;
    }
    // A full cache is emptied whole rather than evicting one entry, so it never holds more than
    // 512 statements.
    if (cache.size() >= cacheLimit) {
        cache.clear();
    }
    QString out = Translator(sql, backend).run();
    cache.insert(sql, out);
    return out;
}

QString withoutOrderBy(const QString& sql) {
    // Only parentheses at depth 0 matter, and a later top-level ORDER BY replaces an earlier one.
    // The scan stops at the first top-level ';'.
    int depth = 0;
    int orderAt = -1;
    for (SqlScanner scan(sql); !scan.atEnd();) {
        const SqlToken token = scan.next();
        const int i = token.start;
        if (token.kind == SqlToken::Kind::Word) {
            const int end = token.end;
            if (depth == 0 && isOrderBy(sql, i, end)) {
                orderAt = i;
            } else if (depth == 0 && orderAt >= 0 && isLimitWord(sql, i, end)) {
                // The order sits between the rows and their limit: leave such a statement whole.
                return sql;
            }
            continue;
        }
        if (token.kind != SqlToken::Kind::Symbol) {
            continue;
        }
        const QChar c = sql[i];
        if (c == u';' && depth == 0) {
            break;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        }
    }
    if (orderAt < 0) {
        return sql;
    }
    // "Select a From t Order By a" gives "Select a From t": the blanks before Order are trimmed
    // and everything from Order on is cut.
    int end = orderAt;
    while (end > 0 && sql[end - 1].isSpace()) {
        --end;
    }
    return sql.left(end);
}

}  // namespace db

namespace db {

namespace {

// CREATE [TEMP | TEMPORARY] TRIGGER, from the first words in upper case.
bool startsTrigger(const QStringList& words) {
    // The words arrive already in upper case, so plain comparisons suffice.
    if (words.size() < 2 || words[0] != QLatin1String("CREATE")) {
        return false;
    }
    if (words[1] == QLatin1String("TRIGGER")) {
        return true;
    }
    return words.size() >= 3 &&
           (words[1] == QLatin1String("TEMP") || words[1] == QLatin1String("TEMPORARY")) &&
           words[2] == QLatin1String("TRIGGER");
}

}  // namespace

bool holdsSeveralStatements(const QString& sql) {
    // ended is set by a ';' that closes a statement, and the next code token after it returns
    // true. So "Select 1; Select 2" is true and "Select 1;;" is false, because extra ';' are
    // skipped before the check.
    bool ended = false;
    bool trigger = false;
    QStringList firstWords;
    QString lastWord;
    for (SqlScanner scan(sql); !scan.atEnd();) {
        const SqlToken token = scan.next();
        if (!token.isCode()) {
            continue;
        }
        const QString text = sql.mid(token.start, token.end - token.start);
        if (token.kind == SqlToken::Kind::Symbol && text == QLatin1String(";")) {
            // Inside a trigger, only a ';' that directly follows the word END closes the
            // statement, so the ';' after "DELETE FROM x" in its body ends nothing.
            if (!trigger || lastWord.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0) {
                ended = true;
            }
            lastWord.clear();
            continue;
        }
        if (ended) {
            return true;
        }
        // A symbol clears lastWord, so END must come right before the ';' with no other code
        // between them.
        if (token.kind != SqlToken::Kind::Word) {
            lastWord.clear();
            continue;
        }
        lastWord = text;
        // The trigger decision is made from the first three words alone and then stays fixed.
        if (firstWords.size() < 3) {
            firstWords << lastWord.toUpper();
            trigger = startsTrigger(firstWords);
        }
    }
    return false;
}

}  // namespace db
