#include "question/RichTextModel.h"

#include "question/HtmlEntities.h"
#include "question/HtmlTokenizer.h"
#include "question/RichTextRuns.h"

#include <QStringList>

#include <algorithm>

namespace richtext {

using detail::escapeText;
using detail::isAsciiLetter;
using detail::isHtmlSpace;
using detail::Piece;
using detail::readEntity;
using detail::readPieces;

QString fromPlainText(const QString& plain) {
    const auto special = [](QChar c) {
        return c == u'&' || c == u'<' || c == u'>' || c == u'\r' || c == u'\n';
    };
    if (std::none_of(plain.cbegin(), plain.cend(), special)) {
        return plain;
    }
    QString out;
    out.reserve(plain.size() + 16);
    // Runs of ordinary characters are copied whole; only the special ones are rewritten.
    qsizetype run = 0;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (!special(c)) {
            continue;
        }
        out += QStringView(plain).mid(run, i - run);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < plain.size() && plain.at(i + 1) == u'\n') {
                ++i;
            }
            out += QLatin1String("<br/>");
        } else {
            out += escapeText(QStringView(plain).mid(i, 1));
        }
        run = i + 1;
    }
    out += QStringView(plain).mid(run);
    return out;
}

QString toPlainText(const QString& rich) {
    QString out;
    for (const Piece& piece : readPieces(rich)) {
        if (piece.lineBreak) {
            out += u'\n';
        } else {
            out += piece.text;
        }
    }
    out.replace(QChar(0xA0), u' ');
    return out;
}

bool isRichText(const QString& stored) {
    static const QStringList subsetTags = {"br", "b", "i", "u", "sup", "sub", "span"};
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c == u'&') {
            qsizetype at = i;
            if (readEntity(stored, at)) {
                return true;
            }
        } else if (c == u'<') {
            qsizetype j = i + 1;
            if (j < stored.size() && stored.at(j) == u'/') {
                ++j;
            }
            const qsizetype nameStart = j;
            while (j < stored.size() && isAsciiLetter(stored.at(j))) {
                ++j;
            }
            const QChar after = j < stored.size() ? stored.at(j) : QChar();
            const QString name = stored.mid(nameStart, j - nameStart).toLower();
            if (subsetTags.contains(name) &&
                (after == u'>' || after == u'/' || isHtmlSpace(after))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace richtext
