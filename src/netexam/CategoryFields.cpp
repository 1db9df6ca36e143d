/*
 * Describes the columns of an exam category by name and kind in two fixed orders, one for the grid
 * and one for saving. It also turns text typed into a cell into the value to store. The save list
 * holds the grid's fields except 考类, so CategoryFieldNamed finds no field for that name.
 * CategoryFieldValue keeps text as typed, parses numbers and dates, and reports bad input as no
 * value.
 */
#include "netexam/CategoryFields.h"

#include <QDateTime>

namespace netexam {

namespace {

using Kind = CategoryField::Kind;

CategoryField field(const char16_t* name, Kind kind) {
    return {QString::fromUtf16(name), kind};
}

}  // namespace

const QList<CategoryField>& CategoryGridFields() {
    // Built once, on the first call, and shared by later calls.
    static const QList<CategoryField> fields{
        field(u"单位", Kind::Text),        field(u"考类", Kind::Text),
        field(u"有效日", Kind::Date),      field(u"选择串", Kind::Text),
        field(u"条件串", Kind::Text),      field(u"排序串", Kind::Text),
        field(u"设置日", Kind::Date),      field(u"现用否", Kind::Integer),
        field(u"说明", Kind::Text),        field(u"总分钟数", Kind::Integer),
        field(u"知识题分", Kind::Real),    field(u"判断题分", Kind::Real),
        field(u"单选题分", Kind::Real),    field(u"多选题分", Kind::Real),
        field(u"多选半分", Kind::Real),    field(u"填空题分", Kind::Real),
        field(u"解答题分", Kind::Real),    field(u"总题数", Kind::Integer),
        field(u"知识题数", Kind::Integer), field(u"判断题数", Kind::Integer),
        field(u"单选题数", Kind::Integer), field(u"多选题数", Kind::Integer),
        field(u"填空题数", Kind::Integer), field(u"解答题数", Kind::Integer),
        field(u"开考时间", Kind::Bound),   field(u"结考时间", Kind::Bound),
    };
    return fields;
}

const QList<CategoryField>& CategorySaveFields() {
    static const QList<CategoryField> fields{
        field(u"单位", Kind::Text),        field(u"选择串", Kind::Text),
        field(u"条件串", Kind::Text),      field(u"排序串", Kind::Text),
        field(u"说明", Kind::Text),        field(u"总题数", Kind::Integer),
        field(u"知识题数", Kind::Integer), field(u"判断题数", Kind::Integer),
        field(u"单选题数", Kind::Integer), field(u"多选题数", Kind::Integer),
        field(u"填空题数", Kind::Integer), field(u"解答题数", Kind::Integer),
        field(u"知识题分", Kind::Real),    field(u"判断题分", Kind::Real),
        field(u"单选题分", Kind::Real),    field(u"多选题分", Kind::Real),
        field(u"多选半分", Kind::Real),    field(u"填空题分", Kind::Real),
        field(u"解答题分", Kind::Real),    field(u"设置日", Kind::Date),
        field(u"有效日", Kind::Date),      field(u"现用否", Kind::Integer),
        field(u"总分钟数", Kind::Integer), field(u"开考时间", Kind::Bound),
        field(u"结考时间", Kind::Bound),
    };
    return fields;
}

std::optional<CategoryField> CategoryFieldNamed(const QString& name) {
    for (const CategoryField& f : CategorySaveFields()) {
        if (f.name == name) {
            return f;
        }
    }
    return std::nullopt;
}

std::optional<QVariant> CategoryFieldValue(const CategoryField& field, const QString& text) {
    const QString t = text.trimmed();
    if (field.kind == Kind::Text) {
        // Text is kept untrimmed, and an empty text stays an empty string rather than a null
        // value.
        return QVariant(text);
    }
    if (t.isEmpty()) {
        // A blank number or date becomes a null value, which differs from std::nullopt, the result
        // for text that does not parse.
        return QVariant();
    }
    bool ok = true;
    switch (field.kind) {
        case Kind::Integer: {
            // QString parsing ignores the locale: "3.5" fails as an integer, and "1,5" fails as a
            // real.
            const int n = t.toInt(&ok);
            return ok ? std::optional<QVariant>(n) : std::nullopt;
        }
        case Kind::Real: {
            const double x = t.toDouble(&ok);
            return ok ? std::optional<QVariant>(x) : std::nullopt;
        }
        default: {
            if (field.kind == Kind::Bound && t == QStringLiteral("无")) {
                return QVariant(QStringLiteral("infinity"));  // the server removes the bound
            }
            // Parts may have one or two digits; a text without a time falls back to the date
            // alone, at midnight.
            QDateTime when = QDateTime::fromString(t, QStringLiteral("yyyy-M-d H:m:s"));
            if (!when.isValid()) {
                when = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-M-d")), QTime(0, 0));
            }
            if (!when.isValid()) {
                return std::nullopt;
            }
            // Stored in one zero-padded form, whichever way it was typed.
            return QVariant(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
    }
}

}  // namespace netexam
