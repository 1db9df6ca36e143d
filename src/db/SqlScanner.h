#pragma once

#include <QString>

namespace db {

// One piece of a statement, [start, end) in its text.
struct SqlToken {
    enum class Kind {
        Word,           // letters (Chinese ones too), digits and '_'
        Literal,        // '…'
        QuotedName,     // "…"
        BracketedName,  // […]
        Comment,        // -- to the end of the line, or /* … */
        Space,          // a run of white space
        Symbol,         // any other single character: ( ) ; ? , = ...
    };
    Kind kind = Kind::Symbol;
    int start = 0;
    int end = 0;

    // Code is what the engine reads: everything but blanks and comments.
    bool isCode() const { return kind != Kind::Space && kind != Kind::Comment; }
};

// The one reader of SQL text that the dialect and the keyset cursor share: whatever hides
// its content -- a literal, a quoted or bracketed name, a comment -- is one token, so no
// keyword, parenthesis or placeholder is ever seen inside it. In a literal or quoted name a
// doubled quote stays inside; an unterminated literal, quoted name or block comment runs to
// the end of the text. A '[' that no ']' closes is an ordinary symbol.
//
//   for (SqlScanner scan(sql); !scan.atEnd();) {
//       const SqlToken token = scan.next();
//       ...
//   }
class SqlScanner {
public:
    explicit SqlScanner(const QString& sql, int from = 0) : sql_(sql), pos_(from) {}
    // The scanner keeps a reference to the text: it must outlive the scanner.
    explicit SqlScanner(QString&& sql, int from = 0) = delete;

    bool atEnd() const { return pos_ >= sql_.size(); }
    int position() const { return pos_; }
    // Reads the token at the position and moves past it; only when !atEnd().
    SqlToken next();

private:
    const QString& sql_;
    int pos_;
};

// The token that starts at `at` (0 <= at < sql.size()).
SqlToken sqlTokenAt(const QString& sql, int at);

// Chinese names are letters too; a surrogate half belongs to a letter outside the BMP.
bool isSqlWordChar(QChar c);

}  // namespace db
