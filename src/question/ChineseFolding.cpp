/*
 * Folds typed text so that equivalent Chinese answers compare equal. First, full-width forms and
 * Chinese punctuation become ASCII; then, when an OpenCC configuration has loaded, traditional
 * characters become simplified. ChineseFolding owns one OpenCC handle inside a Converter, whose
 * mutex makes concurrent fold calls take turns. DefaultChineseFolding keeps one instance, built on
 * first use. When loading fails, the object still works but does only width and punctuation
 * folding.
 */
#include "question/ChineseFolding.h"

#include "app/Log.h"

#include <opencc/opencc.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace question {

namespace {

// Chinese punctuation outside the full-width block and what it reads as.
const QHash<char16_t, QString>& punctuation() {
    static const QHash<char16_t, QString> map{
        {u'\u3002', QStringLiteral(".")},  {u'\uFF61', QStringLiteral(".")},
        {u'\u3001', QStringLiteral(",")},  {u'\uFF64', QStringLiteral(",")},
        {u'\u201C', QStringLiteral("\"")}, {u'\u201D', QStringLiteral("\"")},
        {u'\u2018', QStringLiteral("'")},  {u'\u2019', QStringLiteral("'")},
        {u'\u300C', QStringLiteral("\"")}, {u'\u300D', QStringLiteral("\"")},
        {u'\u300E', QStringLiteral("'")},  {u'\u300F', QStringLiteral("'")},
        {u'\u3010', QStringLiteral("[")},  {u'\u3011', QStringLiteral("]")},
        {u'\u3014', QStringLiteral("[")},  {u'\u3015', QStringLiteral("]")},
        {u'\u300A', QStringLiteral("<")},  {u'\u300B', QStringLiteral(">")},
        {u'\u3008', QStringLiteral("<")},  {u'\u3009', QStringLiteral(">")},
        {u'\u2014', QStringLiteral("-")},  {u'\u2015', QStringLiteral("-")},
        {u'\u2013', QStringLiteral("-")},  {u'\u2026', QStringLiteral("...")},
        {u'\u00B7', QStringLiteral(".")},  {u'\u30FB', QStringLiteral(".")},
        {u'\uFF5E', QStringLiteral("~")},  {u'\u3000', QStringLiteral(" ")},
    };
    return map;
}

bool isFullWidthForm(char16_t u) {
    // After subtracting 0xFEE0, the range 0xFF01..0xFF5D maps onto ASCII '!'..'}'. The ideographic
    // space and the full-width tilde lie outside it and are handled by the punctuation table.
    return u >= 0xFF01 && u <= 0xFF5D;
}

}  // namespace

QString FoldWidthAndPunctuation(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isFullWidthForm(u)) {
            out += QChar(static_cast<char16_t>(u - 0xFEE0));
        } else if (const auto it = punctuation().constFind(u); it != punctuation().cend()) {
            out += it.value();
        } else {
            out += c;
        }
    }
    return out;
}

// One OpenCC handle; OpenCC's converter is not documented as safe for concurrent calls, so
// they take turns.
struct ChineseFolding::Converter {
    // opencc_open reports failure with (opencc_t)-1 rather than a null handle, so that value marks
    // a converter that is not open.
    opencc_t handle = reinterpret_cast<opencc_t>(-1);
    mutable QMutex mutex;

    bool open() const { return handle != reinterpret_cast<opencc_t>(-1); }
    ~Converter() {
        if (open()) {
            opencc_close(handle);
        }
    }
};

ChineseFolding::ChineseFolding(const QString& config) : converter_(std::make_unique<Converter>()) {
    converter_->handle = opencc_open(config.toUtf8().constData());
    if (!converter_->open()) {
        app::log::failed(app::log::study(), "ChineseFolding",
                         QStringLiteral("OpenCC cannot load %1 (%2); traditional and simplified "
                                        "characters are not folded")
                             .arg(config, QString::fromUtf8(opencc_error())));
    }
}

ChineseFolding::~ChineseFolding() = default;

bool ChineseFolding::converts() const {
    return converter_->open();
}

QString ChineseFolding::fold(const QString& text) const {
    const QString folded = FoldWidthAndPunctuation(text);
    // Without a loaded converter, the width-and-punctuation result is final; an empty text skips
    // OpenCC as well.
    if (!converts() || folded.isEmpty()) {
        return folded;
    }
    const QByteArray utf8 = folded.toUtf8();
    // The lock covers only the OpenCC call, after the UTF-8 copy is made, and is released on every
    // return below.
    QMutexLocker lock(&converter_->mutex);
    char* converted =
        opencc_convert_utf8(converter_->handle, utf8.constData(), static_cast<size_t>(utf8.size()));
    // A failed conversion falls back to the already folded text instead of losing the answer.
    if (converted == nullptr) {
        return folded;
    }
    // The buffer OpenCC returns is copied into a QString first and only then released with
    // OpenCC's own free function.
    const QString result = QString::fromUtf8(converted);
    opencc_convert_utf8_free(converted);
    return result;
}

const ChineseFolding& DefaultChineseFolding() {
    // The function-local static is built once, with thread-safe initialisation, on the first call
    // and lives until program exit, so a load failure is logged only once.
    static const ChineseFolding folding(QStringLiteral("t2s.json"));
    return folding;
}

}  // namespace question
