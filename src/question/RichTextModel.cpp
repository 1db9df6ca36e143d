/*
 * Converts between plain text and the stored rich form, and tells whether a stored string is rich
 * text. fromPlainText and isRichText scan the string character by character. toPlainText and
 * toScriptedPlainText instead flatten the runs and line breaks that readPieces produces, so they
 * follow its layout rules. The scripted variant groups consecutive runs by their vertical
 * alignment before marking them, so a superscript made of differently formatted runs gets a single
 * mark.
 */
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
    // With nothing to rewrite, the input is returned as it is and no copy is built.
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
            // "\r\n" is one line break: the '\n' is skipped, so "a\r\nb" gives "a<br/>b" and not
            // two breaks.
            if (c == u'\r' && i + 1 < plain.size() && plain.at(i + 1) == u'\n') {
                ++i;
            }
            out += QLatin1String("<br/>");
        } else {
            out += escapeText(QStringView(plain).mid(i, 1));
        }
        // Set after any skip, so a skipped '\n' is never copied as ordinary text.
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
    // Done once on the joined text, so runs decoded from &nbsp; and literal U+00A0 both end up as
    // ordinary spaces.
    out.replace(QChar(0xA0), u' ');
    return out;
}

namespace {

// One raised or lowered run behind its mark: the mark and the character, or the mark and
// the run in braces.
QString scriptedRun(const QString& run, QChar mark) {
    // A run of blanks gets no mark, so a raised space does not turn into "^ ".
    if (run.trimmed().isEmpty()) {
        return run;
    }
    // A surrogate pair is one character, so a raised letter outside the BMP gets "^" and no
    // braces.
    const bool oneCharacter = run.size() == 1 || (run.size() == 2 && run.at(0).isHighSurrogate());
    return oneCharacter ? mark + run : QString(mark) + u'{' + run + u'}';
}

}  // namespace

QString toScriptedPlainText(const QString& rich) {
    using detail::VAlign;
    QString out;
    QString run;
    VAlign runAlign = VAlign::Normal;
    const auto flush = [&] {
        if (runAlign == VAlign::Super) {
            out += scriptedRun(run, u'^');
        } else if (runAlign == VAlign::Sub) {
            out += scriptedRun(run, u'_');
        } else {
            out += run;
        }
        run.clear();
    };
    // Pieces of one run may differ in other ways (a bold digit in a superscript): the run is
    // what shares the raise.
    for (const Piece& piece : readPieces(rich)) {
        // A line break ends the current run and resets the alignment to Normal, so a raised run
        // never spans lines and "x^{a\nb}" cannot occur.
        if (piece.lineBreak || piece.format.valign != runAlign) {
            flush();
            runAlign = piece.lineBreak ? VAlign::Normal : piece.format.valign;
        }
        if (piece.lineBreak) {
            out += u'\n';
        } else {
            run += QString(piece.text).replace(QChar(0xA0), u' ');
        }
    }
    flush();
    return out;
}

bool isRichText(const QString& stored) {
    static const QStringList subsetTags = {"br", "b", "i", "u", "sup", "sub", "span"};
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c == u'&') {
            qsizetype at = i;
            // The copy at is passed so that reading the entity does not move i; the scan only
            // needs to know whether an entity starts here.
            if (readEntity(stored, at)) {
                return true;
            }
        } else if (c == u'<') {
            qsizetype j = i + 1;
            // An optional '/' lets closing tags such as "</b>" count as well.
            if (j < stored.size() && stored.at(j) == u'/') {
                ++j;
            }
            const qsizetype nameStart = j;
            while (j < stored.size() && isAsciiLetter(stored.at(j))) {
                ++j;
            }
            const QChar after = j < stored.size() ? stored.at(j) : QChar();
            const QString name = stored.mid(nameStart, j - nameStart).toLower();
            // The name must end at '>', '/' or whitespace: "<bold>" and "<b2>" do not match,
            // "<br/>" and "<span style=…>" do; "<>" gives an empty name, which is not in the list.
            if (subsetTags.contains(name) &&
                (after == u'>' || after == u'/' || isHtmlSpace(after))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace richtext
