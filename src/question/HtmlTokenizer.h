#pragma once

// A forgiving HTML tokenizer: what cannot be read as markup is text. An internal header of the
// rich text reader in question/.

#include <QChar>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>

namespace richtext::detail {

struct Attribute {
    QString name;
    QString value;
};

struct Token {
    enum class Kind { Text, Start, End };
    Kind kind = Kind::Text;
    QString name;  // lower case
    QString text;  // decoded
    QList<Attribute> attributes;
    bool selfClosing = false;

    QString attribute(const QString& attributeName) const {
        for (const auto& a : attributes) {
            if (a.name == attributeName) {
                return a.value;
            }
        }
        return {};
    }
};

// The characters HTML takes as white space: space, tab, line feed, carriage return, form feed.
bool isHtmlSpace(QChar c);
bool isAsciiLetter(QChar c);

class Tokenizer {
public:
    explicit Tokenizer(QStringView html) : html_(html) {}

    // Reads the next token into `token`; false at the end of the input.
    bool next(Token& token);

private:
    enum class Markup { Token, Skipped, NotMarkup };

    QChar at(qsizetype i) const { return i < html_.size() ? html_.at(i) : QChar(); }

    void readText(Token& token);
    bool readRawText(Token& token);
    Markup readMarkup(Token& token);
    void skipPast(QLatin1String terminator, qsizetype from);
    bool readTag(Token& token, qsizetype i, Token::Kind kind);
    bool readAttributes(Token& tag, qsizetype& i);
    bool readAttribute(Token& tag, qsizetype& i);
    bool readAttributeValue(QString& value, qsizetype& i);

    QStringView html_;
    qsizetype pos_ = 0;
    QString rawEnd_;
    bool markupEnded_ = false;
};

}  // namespace richtext::detail
