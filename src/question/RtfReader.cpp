// Reading the RTF subset back into the stored rich-text form: what our own writer emits and
// what the format inspector's users paste in (text, paragraphs, bold, italic, underline,
// super- and subscripts, colours, sizes, fonts, Unicode and code-page characters). Every
// other destination is skipped; broken input degrades to text.
#include "question/RtfReader.h"

#include "question/RichTextSanitiser.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace richtext {

namespace {

// Where the characters of the current group go: to the text, into the font table's names, into the
// colour table, or nowhere.
enum class Destination { Text, FontTable, ColorTable, Skip };

// Character properties as RTF numbers: color indexes colors_ with 0 meaning none, halfPoints is
// \fs's parameter, and font is a font table number with -1 meaning none.
struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int valign = 0;  // 1 super, -1 sub
    int color = 0;
    int halfPoints = 0;
    int font = -1;

    bool operator==(const CharFormat&) const = default;
};

struct GroupState {
    CharFormat format;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
};

// Groups started by one of these control words are ignored entirely.
const QSet<QString>& skippedDestinations() {
    static const QSet<QString> names{"stylesheet",
                                     "info",
                                     "pict",
                                     "object",
                                     "header",
                                     "footer",
                                     "headerl",
                                     "headerr",
                                     "headerf",
                                     "footerl",
                                     "footerr",
                                     "footerf",
                                     "listtable",
                                     "listoverridetable",
                                     "revtbl",
                                     "rsidtbl",
                                     "generator",
                                     "themedata",
                                     "colorschememapping",
                                     "latentstyles",
                                     "datastore",
                                     "xmlnstbl",
                                     "fldinst",
                                     "shp",
                                     "nonshppict",
                                     "falt",
                                     "panose",
                                     "filetbl",
                                     "pgdsctbl",
                                     "template",
                                     "footnote",
                                     "annotation",
                                     "bkmkstart",
                                     "bkmkend"};
    return names;
}

// Maps \ansicpg to a QStringDecoder name. Names the decoder does not know give an invalid decoder,
// which flushBytes answers with Latin-1.
QString codePageName(int codePage) {
    switch (codePage) {
        case 936:
        case 54936:
            return QStringLiteral("GB18030");
        case 950:
            return QStringLiteral("Big5");
        case 65001:
            return QStringLiteral("UTF-8");
        default:
            return QStringLiteral("windows-%1").arg(codePage);
    }
}

class RtfReader {
public:
    explicit RtfReader(const QString& rtf) : in_(rtf) {}

    QString html() {
        // The bottom state is never popped. After the loop, pending bytes are decoded and the last
        // span closed. tables() depends on this having run.
        stack_.append(GroupState{});
        while (pos_ < in_.size()) {
            step();
        }
        flushBytes();
        closeRun();
        return out_;
    }

    // The tables read so far, for a writer that goes on numbering them.
    RtfTables tables() const {
        RtfTables tables;
        for (auto it = fonts_.cbegin(); it != fonts_.cend(); ++it) {
            tables.setFont(it.key(), it.value());
        }
        // colors_[0] is the first entry (usually "auto"); an entry is closed by its ';', so
        // a last one still open is the empty remainder after the final ';'.
        for (qsizetype k = 1; k < colors_.size(); ++k) {
            if (colors_.at(k) >= 0) {
                tables.appendColor(static_cast<quint32>(colors_.at(k)));
            } else if (k + 1 < colors_.size()) {
                tables.appendColor(0);
            }
        }
        return tables;
    }

private:
    GroupState& state() { return stack_.last(); }

    void step() {
        const QChar c = in_.at(pos_);
        if (c == u'{') {
            // Pending bytes are decoded before the group changes, so they take the format of the
            // group they appeared in.
            flushBytes();
            ++pos_;
            fallbackLeft_ = 0;
            stack_.append(stack_.last());
        } else if (c == u'}') {
            flushBytes();
            ++pos_;
            fallbackLeft_ = 0;
            // A font entry left open by a missing ';' is stored when its group closes.
            if (state().destination == Destination::FontTable && !fontName_.isEmpty()) {
                endFontEntry();
            }
            // An extra '}' never pops the bottom state, so state() always has a group.
            if (stack_.size() > 1) {
                stack_.removeLast();
            }
        } else if (c == u'\\') {
            controlSymbol();
        } else if (c == u'\r' || c == u'\n') {
            // Raw line ends in RTF are layout and not text.
            ++pos_;
        } else {
            flushBytes();
            ++pos_;
            character(c);
        }
    }

    void controlSymbol() {
        ++pos_;
        if (pos_ >= in_.size()) {
            return;
        }
        const QChar c = in_.at(pos_);
        // An ASCII letter starts a control word; any other character is a one-character control
        // symbol.
        if (c.isLetter() && c.unicode() < 0x80) {
            controlWord();
            return;
        }
        ++pos_;
        if (c == u'\'') {
            bool ok = false;
            const int value = in_.mid(pos_, 2).toInt(&ok, 16);
            pos_ = std::min(pos_ + 2, in_.size());
            if (fallbackLeft_ > 0) {
                --fallbackLeft_;
            } else if (ok) {
                bytes_ += static_cast<char>(value);
            }
            return;
        }
        flushBytes();
        fallbackLeft_ = 0;
        if (c == u'*') {
            // "{\*\dest …}" marks the whole group as ignorable.
            state().destination = Destination::Skip;
        } else if (c == u'~') {
            character(QChar(0xA0));
        } else if (c == u'_') {
            character(u'-');
        } else if (c == u'\r' || c == u'\n') {
            // A backslash before a line end is treated like \par.
            lineBreak();
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            character(c);
        }
    }

    void controlWord() {
        const qsizetype start = pos_;
        while (pos_ < in_.size() && in_.at(pos_).isLetter() && in_.at(pos_).unicode() < 0x80) {
            ++pos_;
        }
        const QString word = in_.mid(start, pos_ - start);
        bool hasParam = false;
        const qsizetype numberStart = pos_;
        // Without digits the position goes back, so a '-' that follows a word stays text. Example:
        // "\fs24 x" gives word fs, parameter 24, and the space is consumed as the delimiter.
        if (pos_ < in_.size() && in_.at(pos_) == u'-') {
            ++pos_;
        }
        while (pos_ < in_.size() && in_.at(pos_).isDigit() && in_.at(pos_).unicode() < 0x80 &&
               pos_ - numberStart < 10) {
            ++pos_;
            hasParam = true;
        }
        const int param = hasParam ? in_.mid(numberStart, pos_ - numberStart).toInt() : 0;
        if (!hasParam) {
            pos_ = numberStart;
        }
        if (pos_ < in_.size() && in_.at(pos_) == u' ') {
            ++pos_;
        }
        flushBytes();
        if (word == QLatin1String("u") && hasParam) {
            character(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)));
            fallbackLeft_ = state().unicodeSkip;
            return;
        }
        fallbackLeft_ = 0;
        apply(word, hasParam, param);
    }

    void apply(const QString& word, bool hasParam, int param) {
        GroupState& s = state();
        CharFormat& f = s.format;
        // \b and \b1 switch a property on, \b0 switches it off.
        const bool on = !hasParam || param != 0;
        if (word == QLatin1String("fonttbl")) {
            s.destination = Destination::FontTable;
        } else if (word == QLatin1String("colortbl")) {
            s.destination = Destination::ColorTable;
            // Each table starts with one open entry that its first ';' closes.
            colors_.clear();
            colors_.append(-1);
        } else if (skippedDestinations().contains(word)) {
            s.destination = Destination::Skip;
        } else if (s.destination == Destination::ColorTable) {
            // Inside the colour table any other word is taken as a component; colorComponent
            // ignores words other than red, green and blue.
            colorComponent(word, param);
        } else if (word == QLatin1String("f")) {
            // Inside the font table, \f starts an entry; elsewhere it selects the font.
            if (s.destination == Destination::FontTable) {
                fontNumber_ = param;
                fontName_.clear();
            } else {
                f.font = param;
            }
        } else if (word == QLatin1String("par") || word == QLatin1String("line") ||
                   word == QLatin1String("sect") || word == QLatin1String("page")) {
            lineBreak();
        } else if (word == QLatin1String("tab")) {
            character(u'\t');
        } else if (word == QLatin1String("b")) {
            f.bold = on;
        } else if (word == QLatin1String("i")) {
            f.italic = on;
        } else if (word == QLatin1String("ul")) {
            f.underline = on;
        } else if (word == QLatin1String("ulnone")) {
            f.underline = false;
        } else if (word == QLatin1String("super")) {
            f.valign = 1;
        } else if (word == QLatin1String("sub")) {
            f.valign = -1;
        } else if (word == QLatin1String("nosupersub")) {
            f.valign = 0;
        } else if (word == QLatin1String("cf")) {
            f.color = param;
        } else if (word == QLatin1String("fs")) {
            f.halfPoints = param;
        } else if (word == QLatin1String("plain")) {
            f = CharFormat{};
        } else if (word == QLatin1String("uc")) {
            s.unicodeSkip = std::max(0, param);
        } else if (word == QLatin1String("ansicpg")) {
            codePage_ = param;
        } else {
            // Words not handled above may name a special character; all others are ignored.
            special(word);
        }
    }

    void special(const QString& word) {
        static const QHash<QString, char16_t> characters{
            {"emdash", u'—'},    {"endash", u'–'},  {"bullet", u'•'},
            {"lquote", u'‘'},    {"rquote", u'’'},  {"ldblquote", u'“'},
            {"rdblquote", u'”'}, {"emspace", u' '}, {"enspace", u' '}};
        const auto found = characters.constFind(word);
        if (found != characters.constEnd()) {
            character(QChar(*found));
        }
    }

    void colorComponent(const QString& word, int param) {
        const int value = std::clamp(param, 0, 255);
        int& rgb = colors_.last();
        // The first component turns the open entry's -1 into a real colour.
        if (rgb < 0) {
            rgb = 0;
        }
        if (word == QLatin1String("red")) {
            // Example: \red255\green128 gives 0xFF8000.
            rgb = (rgb & 0x00FFFF) | (value << 16);
        } else if (word == QLatin1String("green")) {
            rgb = (rgb & 0xFF00FF) | (value << 8);
        } else if (word == QLatin1String("blue")) {
            rgb = (rgb & 0xFFFF00) | value;
        }
    }

    void character(QChar c) {
        // Fallback characters are dropped before the destination check, so they vanish in every
        // destination.
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            return;
        }
        switch (state().destination) {
            case Destination::Skip:
                return;
            case Destination::ColorTable:
                // ';' closes the current colour entry by opening the next.
                if (c == u';') {
                    colors_.append(-1);
                }
                return;
            case Destination::FontTable:
                if (c == u';') {
                    endFontEntry();
                } else {
                    fontName_ += c;
                }
                return;
            case Destination::Text:
                break;
        }
        // Control characters other than tab are dropped.
        if (c.unicode() < 0x20 && c != u'\t') {
            return;
        }
        // A new span opens only when the format changes, so consecutive characters share one span.
        if (!runOpen_ || !(runFormat_ == state().format)) {
            closeRun();
            openRun(state().format);
        }
        if (c == u'&') {
            out_ += QLatin1String("&amp;");
        } else if (c == u'<') {
            out_ += QLatin1String("&lt;");
        } else if (c == u'>') {
            out_ += QLatin1String("&gt;");
        } else {
            out_ += c;
        }
    }

    void endFontEntry() {
        // A repeated font number overwrites the earlier entry.
        fonts_.insert(fontNumber_, fontName_.trimmed());
        fontName_.clear();
    }

    void lineBreak() {
        // Breaks inside tables or skipped groups are ignored. The span is closed first, so <br/>
        // stands between spans.
        if (state().destination != Destination::Text) {
            return;
        }
        closeRun();
        out_ += QLatin1String("<br/>");
    }

    void flushBytes() {
        if (bytes_.isEmpty()) {
            return;
        }
        // Decoded with the code page current at this point; when the decoder is invalid, each byte
        // becomes one Latin-1 character.
        QStringDecoder decoder(codePageName(codePage_).toLatin1().constData());
        const QString text =
            decoder.isValid() ? QString(decoder(bytes_)) : QString::fromLatin1(bytes_);
        bytes_.clear();
        for (const QChar c : text) {
            character(c);
        }
    }

    // The size and font of the outermost group are the document's defaults, not formatting.
    void openRun(const CharFormat& f) {
        // Index 1 is the group opened by the document's outer brace. A size or font equal to that
        // group's current value is left out.
        const CharFormat& base = stack_.at(std::min<qsizetype>(1, stack_.size() - 1)).format;
        QString style;
        if (f.bold) {
            style += QLatin1String("font-weight:bold;");
        }
        if (f.italic) {
            style += QLatin1String("font-style:italic;");
        }
        if (f.underline) {
            style += QLatin1String("text-decoration:underline;");
        }
        if (f.valign != 0) {
            style += f.valign > 0 ? QLatin1String("vertical-align:super;")
                                  : QLatin1String("vertical-align:sub;");
        }
        // Colour 0 and indexes out of range or never set add no colour.
        if (f.color > 0 && f.color < colors_.size() && colors_.at(f.color) >= 0) {
            // Zero-padded to six hex digits: 0x00FF00 becomes #00ff00.
            style += QStringLiteral("color:#%1;").arg(colors_.at(f.color), 6, 16, QChar(u'0'));
        }
        if (f.halfPoints > 0 && f.halfPoints != base.halfPoints) {
            // Half points: \fs21 gives 10.5pt.
            style += QStringLiteral("font-size:%1pt;").arg(f.halfPoints / 2.0);
        }
        if (f.font >= 0 && f.font != base.font && fonts_.contains(f.font)) {
            style += QStringLiteral("font-family:%1;").arg(fonts_.value(f.font));
        }
        // A span opens even with an empty style; the spans and their inline styles are reduced
        // later by sanitize().
        out_ += QStringLiteral("<span style=\"") + style + QStringLiteral("\">");
        runFormat_ = f;
        runOpen_ = true;
    }

    void closeRun() {
        if (runOpen_) {
            out_ += QLatin1String("</span>");
            runOpen_ = false;
        }
    }

    const QString in_;
    qsizetype pos_ = 0;
    QList<GroupState> stack_;
    QString out_;
    QByteArray bytes_;
    int fallbackLeft_ = 0;
    int codePage_ = 936;  // Chinese documents without \ansicpg are GBK
    // Starts with one empty entry, so \cf before any colour table finds no colour.
    QList<int> colors_{-1};
    QHash<int, QString> fonts_;
    int fontNumber_ = 0;
    QString fontName_;
    CharFormat runFormat_;
    bool runOpen_ = false;
};

}  // namespace

QString fromRtf(const QString& rtf) {
    // The span HTML is reduced to the stored subset here.
    return sanitize(RtfReader(rtf).html());
}

RtfTables readRtfTables(const QString& rtf) {
    RtfReader reader(rtf);
    // The text output is built and thrown away; only the tables are kept.
    reader.html();
    return reader.tables();
}

}  // namespace richtext
