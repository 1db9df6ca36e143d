// The text of a Word document's main part: paragraphs, line breaks, tabs, tables, emphasis
// and the list numbers Word draws itself.
#include "transfer/OfficeParts.h"

#include <QHash>
#include <QXmlStreamReader>

namespace transfer::office {

namespace {

using Xml = QXmlStreamReader;

// The attribute is looked up by the literal name "w:" + name, so it matches only where the
// document uses that prefix.
QString attribute(const Xml& xml, const char* name) {
    return xml.attributes().value(QStringLiteral("w:") + QLatin1String(name)).toString();
}

// A missing val reads as an empty string, which counts as on, so a bare <w:b/> turns bold on.
bool switchedOn(const Xml& xml) {
    const QString value = attribute(xml, "val");
    return value != QStringLiteral("0") && value != QStringLiteral("false") &&
           value != QStringLiteral("none") && value != QStringLiteral("off");
}

// A document with a document type declaration is not a Word document; one is refused before
// any entity in it could be expanded.
bool next(Xml& xml, OfficeStatus& status) {
    const Xml::TokenType token = xml.readNext();
    if (token == Xml::DTD || token == Xml::EntityReference) {
        status = OfficeStatus::BadXml;
        return false;
    }
    // Any parse error sets BadXml. A clean end returns false and leaves status alone, so callers
    // loop until false and then read status.
    if (xml.hasError()) {
        status = OfficeStatus::BadXml;
        return false;
    }
    return !xml.atEnd();
}

// One list level: its first number, its number format and its lvlText pattern, such as "%1.%2.".
struct Level {
    int start = 1;
    QString format;
    QString text;
};

// The list definitions of numbering.xml: numId -> level -> format.
class Numbering {
public:
    Numbering(const QByteArray& xml, OfficeStatus& status) {
        // An empty numbering part leaves every map empty, so next() gives no number for any list.
        if (!xml.isEmpty()) {
            read(xml, status);
        }
    }

    // The number Word draws before a paragraph of list `numId` at `level`, counted on.
    QString next(const QString& numId, int level) {
        // The numId leads to its abstract list and then to that list's levels. An unknown numId or
        // level gives no number and counts nothing.
        const auto levels = abstract_.value(numOf_.value(numId));
        if (!levels.contains(level)) {
            return {};
        }
        auto& counters = counters_[numId];
        // Counters deeper than this level are dropped, so a later sublist starts again. For 1,
        // 1.1, 1.2, 2, the level-1 counter is erased at "2", and the next level-1 paragraph gives
        // 2.1.
        for (auto it = counters.begin(); it != counters.end();) {
            it = it.key() > level ? counters.erase(it) : std::next(it);
        }
        // The first paragraph at a level takes that level's start; each later one adds 1.
        const int value = counters.contains(level) ? counters[level] + 1 : levels[level].start;
        counters[level] = value;
        QString text = levels[level].text;
        // Each %k placeholder up to this level is replaced by that level's counter in its own
        // format, with 1 for a level not yet counted. For "%1.%2." with counters 2 and 3 in
        // decimal, the result is "2.3.".
        for (int l = 0; l <= level; ++l) {
            text.replace(QStringLiteral("%%1").arg(l + 1),
                         formatted(levels.value(l).format, counters.value(l, 1)));
        }
        // Bullets and empty patterns give no number. Otherwise a space separates the number from
        // the paragraph text.
        return levels[level].format == QStringLiteral("bullet") || text.isEmpty() ? QString()
                                                                                  : text + u' ';
    }

private:
    // Letters cover only 1–26 and the Chinese numerals only 1–10. Anything outside falls back to
    // decimal, so upperLetter 27 gives "27".
    static QString formatted(const QString& format, int n) {
        static const QString chinese = QStringLiteral("一二三四五六七八九十");
        if (format == QStringLiteral("upperLetter") && n >= 1 && n <= 26) {
            return QString(QChar(u'A' + n - 1));
        }
        if (format == QStringLiteral("lowerLetter") && n >= 1 && n <= 26) {
            return QString(QChar(u'a' + n - 1));
        }
        if ((format.startsWith(QStringLiteral("chinese")) ||
             format.startsWith(QStringLiteral("ideograph"))) &&
            n >= 1 && n <= 10) {
            return QString(chinese.at(n - 1));
        }
        return QString::number(n);
    }

    // The reader remembers the last abstractNum, lvl and num it saw. start, numFmt and lvlText are
    // filed under that abstract list and level, and an abstractNumId element links the current
    // numId to its abstract list.
    void read(const QByteArray& bytes, OfficeStatus& status) {
        Xml xml(bytes);
        QString abstractId;
        QString numId;
        int level = 0;
        // Qualified, because the member next() hides the free function inside this class.
        while (transfer::office::next(xml, status)) {
            if (!xml.isStartElement()) {
                continue;
            }
            const auto name = xml.name();
            if (name == QLatin1String("abstractNum")) {
                abstractId = attribute(xml, "abstractNumId");
            } else if (name == QLatin1String("lvl")) {
                level = attribute(xml, "ilvl").toInt();
            } else if (name == QLatin1String("start")) {
                abstract_[abstractId][level].start = attribute(xml, "val").toInt();
            } else if (name == QLatin1String("numFmt")) {
                abstract_[abstractId][level].format = attribute(xml, "val");
            } else if (name == QLatin1String("lvlText")) {
                abstract_[abstractId][level].text = attribute(xml, "val");
            } else if (name == QLatin1String("num")) {
                numId = attribute(xml, "numId");
            } else if (name == QLatin1String("abstractNumId")) {
                numOf_[numId] = attribute(xml, "val");
            }
        }
    }

    QHash<QString, QHash<int, Level>> abstract_;
    QHash<QString, QString> numOf_;
    QHash<QString, QHash<int, int>> counters_;
};

// Builds the plain text in one pass. Run text goes into para_. A finished paragraph goes into
// out_, or into cell_ while inside a table. Cells collect in cells_, and each row becomes one
// tab-separated line.
class DocxWriter {
public:
    DocxWriter(const QByteArray& numbering, OfficeStatus& status,
               QList<std::pair<int, QString>>* pictures)
        : numbering_(numbering, status), status_(status), pictures_(pictures) {}

    QString read(const QByteArray& bytes) {
        Xml xml(bytes);
        while (next(xml, status_)) {
            if (xml.isStartElement()) {
                start(xml);
            } else if (xml.isEndElement()) {
                end(xml.name());
            }
        }
        return out_;
    }

private:
    void start(Xml& xml) {
        const auto name = xml.name();
        // Each paragraph starts with no text, no list reference, level 0 and no open emphasis.
        if (name == QLatin1String("p")) {
            para_.clear();
            numId_.clear();
            level_ = 0;
            emphasis_ = false;
        } else if (name == QLatin1String("r")) {
            // Bold and underline are reset for each run, so they apply only to the run whose
            // properties set them.
            inRun_ = true;
            bold_ = false;
            underline_ = false;
        } else if (name == QLatin1String("numId")) {
            numId_ = attribute(xml, "val");
        } else if (name == QLatin1String("ilvl")) {
            level_ = attribute(xml, "val").toInt();
        } else if (inRun_ && name == QLatin1String("b")) {
            bold_ = switchedOn(xml);
        } else if (inRun_ && name == QLatin1String("u")) {
            underline_ = switchedOn(xml);
        } else if (name == QLatin1String("t")) {
            // readElementText consumes the closing t, so end() never sees it.
            append(xml.readElementText(Xml::SkipChildElements));
        } else if (inRun_ && name == QLatin1String("tab")) {
            para_ += u'\t';
        } else if (inRun_ && (name == QLatin1String("br") || name == QLatin1String("cr"))) {
            // Emphasis is closed before a break, so a ** pair never spans two lines.
            closeEmphasis();
            para_ += u'\n';
        } else if (name == QLatin1String("tbl")) {
            ++tableDepth_;
        } else if (name == QLatin1String("tr")) {
            cells_.clear();
        } else if (name == QLatin1String("tc")) {
            cell_.clear();
        } else if (name == QLatin1String("drawing") || name == QLatin1String("pict")) {
            picture(xml);
        } else if (name == QLatin1String("instrText") || name == QLatin1String("delText")) {
            // Field codes and deleted text are skipped whole, so they never reach the output.
            xml.skipCurrentElement();
        }
    }

    // Reads past a drawing, noting the picture it shows (a:blip r:embed, v:imagedata r:id).
    void picture(Xml& xml) {
        QString id;
        // Depth 1 stands for the drawing element itself. The loop consumes its closing tag, so
        // end() never sees it.
        int depth = 1;
        while (depth > 0 && next(xml, status_)) {
            if (xml.isStartElement()) {
                ++depth;
                const QString embed = xml.attributes().value(QStringLiteral("r:embed")).toString();
                const QString other = xml.attributes().value(QStringLiteral("r:id")).toString();
                // The first blip or imagedata found supplies the id; r:embed is preferred to r:id.
                if (id.isEmpty() && (xml.name() == QLatin1String("blip") ||
                                     xml.name() == QLatin1String("imagedata"))) {
                    id = embed.isEmpty() ? other : embed;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        if (pictures_ != nullptr && !id.isEmpty()) {
            const auto line = out_.count(u'\n') + para_.count(u'\n') + 1;
            pictures_->append({static_cast<int>(line), id});
        }
    }

    void end(QStringView name) {
        if (name == QLatin1String("r")) {
            inRun_ = false;
        } else if (name == QLatin1String("p")) {
            closeEmphasis();
            // A numId of "0" means the paragraph is not numbered.
            const QString number = numId_.isEmpty() || numId_ == QStringLiteral("0")
                                       ? QString()
                                       : numbering_.next(numId_, level_);
            const QString line = number + para_;
            if (tableDepth_ > 0) {
                // Paragraphs in one cell are joined with a space.
                cell_ += (cell_.isEmpty() ? QString() : QStringLiteral(" ")) + line;
            } else {
                out_ += line + u'\n';
            }
        } else if (name == QLatin1String("tc")) {
            // Tabs and newlines become spaces, so a cell stays a single field on its row's line.
            cells_ << cell_.replace(u'\t', u' ').replace(u'\n', u' ');
        } else if (name == QLatin1String("tr")) {
            out_ += cells_.join(u'\t') + u'\n';
        } else if (name == QLatin1String("tbl")) {
            --tableDepth_;
        }
    }

    void append(const QString& text) {
        const bool blank = text.trimmed().isEmpty();
        // Underlined, non-bold whitespace is written as "____", a blank to fill in. Empty text
        // never gets here.
        if (underline_ && !bold_ && blank && !text.isEmpty()) {
            closeEmphasis();
            para_ += QStringLiteral("____");
            return;
        }
        // ** is written only when visible text changes the emphasis state. Adjacent emphasised
        // runs share one pair, and whitespace neither opens nor closes one.
        if (!blank && (bold_ || underline_) != emphasis_) {
            para_ += QStringLiteral("**");
            emphasis_ = !emphasis_;
        }
        para_ += text;
    }

    void closeEmphasis() {
        if (emphasis_) {
            para_ += QStringLiteral("**");
            emphasis_ = false;
        }
    }

    Numbering numbering_;
    OfficeStatus& status_;
    QList<std::pair<int, QString>>* pictures_;
    QString out_;
    QString para_;
    QString cell_;
    QStringList cells_;
    QString numId_;
    int level_ = 0;
    int tableDepth_ = 0;
    bool inRun_ = false;
    bool bold_ = false;
    bool underline_ = false;
    bool emphasis_ = false;
};

}  // namespace

QString DocxText(const QByteArray& document, const QByteArray& numbering, OfficeStatus& status,
                 QList<std::pair<int, QString>>* pictures) {
    // The numbering part is parsed into the same status, so bad XML there is reported as well.
    DocxWriter writer(numbering, status, pictures);
    return writer.read(document);
}

QHash<QString, QString> DocxRelations(const QByteArray& rels, OfficeStatus& status) {
    QHash<QString, QString> targets;
    Xml xml(rels);
    while (next(xml, status)) {
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const auto attributes = xml.attributes();
            // Maps each Relationship Id to its Target; a repeated Id keeps the last one.
            targets.insert(attributes.value(QStringLiteral("Id")).toString(),
                           attributes.value(QStringLiteral("Target")).toString());
        }
    }
    return targets;
}

}  // namespace transfer::office
