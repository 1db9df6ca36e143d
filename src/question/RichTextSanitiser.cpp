#include "question/RichTextSanitiser.h"

#include "question/HtmlEntities.h"
#include "question/RichTextFormat.h"
#include "question/RichTextRuns.h"

#include <QList>
#include <QStringList>

namespace richtext {

using detail::escapeText;
using detail::Format;
using detail::Piece;
using detail::readPieces;
using detail::VAlign;

namespace {

// Writes runs with as few tags as it can while keeping them properly nested: a tag stays
// open as long as the following runs still need it, new ones open in a fixed order. The
// output depends only on the runs, which makes sanitize() idempotent.
class XhtmlWriter {
public:
    void text(const QString& run, const Format& format) {
        const QList<QString> wanted = tagsOf(format);
        qsizetype keep = 0;
        while (keep < open_.size() && wanted.contains(open_.at(keep))) {
            ++keep;
        }
        closeDownTo(keep);
        flushBreaks();
        for (const QString& tag : wanted) {
            if (!open_.contains(tag)) {
                out_ += u'<' + tag + u'>';
                open_.append(tag);
            }
        }
        out_ += escapeText(run);
    }

    // Breaks wait for the next text, so that they land outside tags that end before it.
    void lineBreak() { ++pendingBreaks_; }

    QString finish() {
        closeDownTo(0);
        flushBreaks();
        return out_;
    }

private:
    // Each entry is the opening tag's inside: "b", "sup", "span style=\"…\"".
    static QList<QString> tagsOf(const Format& format) {
        QList<QString> tags;
        const QString style = format.spanStyle();
        if (!style.isEmpty()) {
            tags.append(QStringLiteral("span style=\"%1\"").arg(style));
        }
        if (format.bold) {
            tags.append(QStringLiteral("b"));
        }
        if (format.italic) {
            tags.append(QStringLiteral("i"));
        }
        if (format.underline) {
            tags.append(QStringLiteral("u"));
        }
        if (format.valign == VAlign::Super) {
            tags.append(QStringLiteral("sup"));
        } else if (format.valign == VAlign::Sub) {
            tags.append(QStringLiteral("sub"));
        }
        return tags;
    }

    void closeDownTo(qsizetype size) {
        while (open_.size() > size) {
            const QString tag = open_.takeLast();
            out_ += QLatin1String("</") + tag.section(u' ', 0, 0) + u'>';
        }
    }

    void flushBreaks() {
        for (; pendingBreaks_ > 0; --pendingBreaks_) {
            out_ += QLatin1String("<br/>");
        }
    }

    QString out_;
    QList<QString> open_;
    int pendingBreaks_ = 0;
};

}  // namespace

QString sanitize(const QString& html) {
    XhtmlWriter writer;
    for (const Piece& piece : readPieces(html)) {
        if (piece.lineBreak) {
            writer.lineBreak();
        } else {
            writer.text(piece.text, piece.format);
        }
    }
    return writer.finish();
}

}  // namespace richtext
