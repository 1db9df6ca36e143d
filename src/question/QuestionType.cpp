/*
 * Classifies the numeric question-type codes into groups and derives each per-type rule from that.
 * GroupOf is the classifier: it checks the range, then the two fixed codes, then compares with
 * kFirstMultiple and kFillInType. The Is* predicates, OptionCount, GroupName, the defaults and
 * TypeCondition all call it, so moving a boundary moves them together. ChoiceType goes the other
 * way and builds a code from the choice kind and the option count.
 */
#include "question/QuestionType.h"

#include <QStringList>

#include "app/Text.h"

namespace question {

namespace {

// Start codes of the single and multiple ranges; GroupOf needs only kFirstMultiple, since 2..7 is
// what remains below it.
constexpr int kFirstSingle = 2;
constexpr int kFirstMultiple = 8;
constexpr int kFourOptionStep = 1;  // the odd code after an even one: the same with four options

}  // namespace

bool IsKnownType(int type) {
    return type >= 0 && type <= kLastType;
}

// The order of tests matters, since each later one relies on the earlier ones having failed. For
// example, 9 is not 0 or 1 and not below 8 but is below 14, so it is Multiple; 15 fails every test
// and is Worked.
TypeGroup GroupOf(int type) {
    if (!IsKnownType(type)) {
        return TypeGroup::Unknown;
    }
    if (type == kKnowledgeType) {
        return TypeGroup::Knowledge;
    }
    if (type == kTrueFalseType) {
        return TypeGroup::TrueFalse;
    }
    if (type < kFirstMultiple) {
        return TypeGroup::Single;
    }
    if (type < kFillInType) {
        return TypeGroup::Multiple;
    }
    return type == kFillInType ? TypeGroup::FillIn : TypeGroup::Worked;
}

bool IsKnowledge(int type) {
    return GroupOf(type) == TypeGroup::Knowledge;
}

bool IsTrueFalse(int type) {
    return GroupOf(type) == TypeGroup::TrueFalse;
}

bool IsSingle(int type) {
    return GroupOf(type) == TypeGroup::Single;
}

bool IsMultiple(int type) {
    return GroupOf(type) == TypeGroup::Multiple;
}

bool IsChoice(int type) {
    return IsTrueFalse(type) || IsSingle(type) || IsMultiple(type);
}

bool IsTyped(int type) {
    const TypeGroup group = GroupOf(type);
    return group == TypeGroup::FillIn || group == TypeGroup::Worked;
}

// Compares directly with kFillInType instead of going through GroupOf.
bool OffersOptions(int type) {
    return type < kFillInType;
}

int OptionCount(int type) {
    switch (GroupOf(type)) {
        case TypeGroup::Knowledge:
            return kMaxOptions;
        case TypeGroup::TrueFalse:
            return 2;
        case TypeGroup::Single:
        case TypeGroup::Multiple:
            // Even codes have five options, odd codes four.
            return type % 2 == 0 ? kMaxOptions : kMaxOptions - 1;
        case TypeGroup::FillIn:
        case TypeGroup::Worked:
        case TypeGroup::Unknown:
            break;
    }
    return 0;
}

QString OptionLetters(int type) {
    // left() takes the first n letters: 0 gives "", 2 gives "AB".
    return QStringLiteral("ABCDE").left(OptionCount(type));
}

bool HasOption(int type, int index) {
    return index >= 0 && index < OptionCount(type);
}

// Multiple with four options: 8 + 1 = 9; single with five: 2.
int ChoiceType(bool multiple, bool fourOptions) {
    const int first = multiple ? kFirstMultiple : kFirstSingle;
    return fourOptions ? first + kFourOptionStep : first;
}

const std::array<QString, 6>& GroupNames() {
    // In the order of TypeGroup's enumerators, which GroupName relies on when it indexes by the
    // enum value; Unknown has no name, hence six entries.
    static const std::array<QString, 6> names{QStringLiteral("知识题"), QStringLiteral("判断题"),
                                              QStringLiteral("单选题"), QStringLiteral("多选题"),
                                              QStringLiteral("填空题"), QStringLiteral("解答题")};
    return names;
}

QString GroupName(int type) {
    const TypeGroup group = GroupOf(type);
    return group == TypeGroup::Unknown ? QString() : GroupNames().at(static_cast<size_t>(group));
}

int TypeCode(const QString& stored) {
    return static_cast<int>(text::leadingNumber(stored));
}

TypePoints DefaultTypePoints() {
    TypePoints points{};
    for (int type = 0; type < kTypeCount; ++type) {
        // The starting 2.0 covers Multiple and FillIn; the loop covers only 0..15, so no code here
        // is Unknown.
        float p = 2.0f;  // multiple choice and fill in
        if (IsKnowledge(type)) {
            p = 0.5f;
        } else if (IsTrueFalse(type) || IsSingle(type)) {
            p = 1.0f;
        } else if (GroupOf(type) == TypeGroup::Worked) {
            p = 5.0f;
        }
        points[static_cast<size_t>(type)] = p;
    }
    return points;
}

int DefaultTypeSeconds(int type) {
    switch (GroupOf(type)) {
        case TypeGroup::Knowledge:
            return 120;
        case TypeGroup::TrueFalse:
        case TypeGroup::Single:
            return 60;
        case TypeGroup::Worked:
            return 180;
        case TypeGroup::Multiple:
        case TypeGroup::FillIn:
        case TypeGroup::Unknown:
            break;
    }
    // Multiple, FillIn and Unknown fall through to 90.
    return 90;
}

QString TypeCondition(std::initializer_list<TypeGroup> groups, const QString& column) {
    QStringList codes;
    // Codes form the outer loop, so the output is in code order whatever the order of `groups`.
    // For example, {Worked, FillIn} gives "( 性质 = '14' or 性质 = '15' )".
    for (int type = 0; type < kTypeCount; ++type) {
        for (const TypeGroup group : groups) {
            if (GroupOf(type) == group) {
                codes << QStringLiteral("%1 = '%2'").arg(column).arg(type);
            }
        }
    }
    return QStringLiteral("( ") + codes.join(QStringLiteral(" or ")) + QStringLiteral(" )");
}

}  // namespace question
