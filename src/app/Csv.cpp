/*
 * Writes and reads comma-separated records. Writing quotes a field only when it holds a comma, a
 * quote or a line break; text ends each line with CR LF, and writeFile stores the lines through
 * QSaveFile. parse hands the text to Reader, which walks it by index one record at a time,
 * switches to readQuoted after a field's opening quote and counts lines for the error message.
 */
#include "app/Csv.h"

#include <QFile>
#include <QSaveFile>

namespace app::csv {

namespace {

bool needsQuotes(const QString& value) {
    return value.contains(u',') || value.contains(u'"') || value.contains(u'\n') ||
           value.contains(u'\r');
}

// Example: a"b becomes "a""b" (the inner quote doubled, the whole field wrapped); abc is returned
// unchanged.
QString quoted(const QString& value) {
    if (!needsQuotes(value)) {
        return value;
    }
    QString text = value;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// Reads one record from `at`; moves `at` past its line end. `lineNo` counts lines read.
class Reader {
public:
    explicit Reader(const QString& text) : text_(text) {
        // Starting the index at 1 skips the byte order mark, so it does not become part of the
        // first field.
        if (text_.startsWith(QChar(0xFEFF))) {
            at_ = 1;
        }
    }

    Table readAll() {
        Table table;
        while (at_ < text_.size()) {
            const int startLine = line_;
            QStringList record;
            if (!readRecord(record)) {
                table.error = QStringLiteral("第 %1 行：引号不成对 (unbalanced quotes on line %1)")
                                  .arg(startLine);
                return table;
            }
            // A line holding nothing is one unquoted empty field and is skipped, but a line
            // holding only "" is kept as one empty field.
            if (!(record.size() == 1 && record.first().isEmpty() && !lastQuoted_)) {
                table.records << record;
            }
        }
        return table;
    }

private:
    bool readRecord(QStringList& record) {
        lastQuoted_ = false;
        QString field;
        bool quoted = false;
        while (at_ < text_.size()) {
            const QChar c = text_.at(at_++);
            // A quote opens a quoted field only as its first character; in a"b the quote is kept
            // as ordinary text.
            if (c == u'"' && field.isEmpty() && !quoted) {
                if (!readQuoted(field)) {
                    return false;
                }
                quoted = true;
                lastQuoted_ = true;
            } else if (c == u',') {
                record << field;
                field.clear();
                quoted = false;
            } else if (c == u'\n' || c == u'\r') {
                // CR LF counts as one line end, so Windows text does not yield a blank record
                // between lines.
                if (c == u'\r' && at_ < text_.size() && text_.at(at_) == u'\n') {
                    ++at_;
                }
                ++line_;
                break;
            } else if (quoted) {
                // After a closing quote only a comma or a line end may follow; "ab"c fails the
                // whole parse.
                return false;  // text after a closing quote
            } else {
                field += c;
            }
        }
        record << field;
        return true;
    }

    // After an opening quote: up to the closing one, '""' standing for '"'.
    bool readQuoted(QString& field) {
        while (at_ < text_.size()) {
            const QChar c = text_.at(at_++);
            if (c == u'"') {
                if (at_ < text_.size() && text_.at(at_) == u'"') {
                    field += u'"';
                    ++at_;
                    continue;
                }
                return true;
            }
            // Only LF is counted inside quotes, so a CR LF inside a quoted field adds one line to
            // the count, like a bare LF.
            if (c == u'\n') {
                ++line_;
            }
            field += c;
        }
        // Reaching the end of the text before a closing quote makes readAll report the line on
        // which the record began.
        return false;
    }

    const QString& text_;
    qsizetype at_ = 0;
    int line_ = 1;
    bool lastQuoted_ = false;
};

}  // namespace

QString line(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields) {
        out << quoted(f);
    }
    return out.join(u',');
}

Table parse(const QString& text) {
    return Reader(text).readAll();
}

QString text(const QList<QStringList>& records) {
    QString all;
    for (const QStringList& record : records) {
        all += line(record) + QStringLiteral("\r\n");
    }
    return all;
}

bool writeFile(const QString& path, const QList<QStringList>& records) {
    QSaveFile file(path);
    // The steps short-circuit: if any fails, commit is never reached and the target file stays as
    // it was.
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
           file.write(text(records).toUtf8()) >= 0 && file.commit();
}

}  // namespace app::csv
