// How many questions of real-looking question files come out with the right type and answer:
// the smart import against the question file import, on the files in fixtures/smart (each
// with a ".expect" file of "type|answer|start of the question text" lines).
#include "transfer/QuestionReader.h"
#include "transfer/SmartImport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace transfer;

// One line of a ".expect" file, parsed by expectations below.
struct Expected {
    int type = 0;
    QString answer;
    QString stem;
};

QList<Expected> expectations(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<Expected> out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QStringList parts = line.split(u'|');
        // Lines that do not split into exactly three parts, such as a trailing empty line, are
        // ignored.
        if (parts.size() == 3) {
            out.append({parts.at(0).toInt(), parts.at(1), parts.at(2)});
        }
    }
    return out;
}

bool matches(const Expected& e, int type, const QString& answer, const QString& stem) {
    // The answer is trimmed before comparing, and the expected stem only has to appear somewhere
    // in the question text, so an expect file can give just its start.
    return type == e.type && answer.trimmed() == e.answer && stem.contains(e.stem);
}

// Questions of the file the smart reader gets right, in the file's order.
int smartRecovered(const QString& path, const QList<Expected>& expected, QString& misses) {
    const SmartFile file = ReadSmartFile(path);
    EXPECT_TRUE(file.ok) << path.toStdString();
    int right = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const auto& q = file.result.questions.value(i);
        // The index check comes first because value(i) past the end returns a default question,
        // which could otherwise match an expectation of type 0 with an empty answer.
        if (i < file.result.questions.size() && matches(expected.at(i), q.type, q.answer, q.stem)) {
            ++right;
        } else {
            misses +=
                QStringLiteral("  %1: %2|%3|%4\n").arg(i + 1).arg(q.type).arg(q.answer, q.stem);
        }
    }
    // A count mismatch is reported as well, because extra questions beyond the expected ones never
    // show up in the per-index loop.
    if (file.result.questions.size() != expected.size()) {
        misses += QStringLiteral("  %1 questions read\n").arg(file.result.questions.size());
    }
    return right;
}

// The same through the question file import's own grammar (text files only).
int exactRecovered(const QString& path, const QList<Expected>& expected) {
    // Files other than TXT score 0 here, so the "exact" column only measures text files.
    if (FileExtension(path) != QStringLiteral("TXT")) {
        return 0;
    }
    QuestionList list;
    if (!SplitQuestions(ReadQuestionFile(path).text, list)) {
        return 0;
    }
    QList<ParsedQuestion> parsed;
    // The blocks are read from index 1 up to list.count.
    for (int i = 1; i <= list.count; ++i) {
        ParsedQuestion q;
        ParseQuestion(list.blocks.at(i), false, q);
        parsed << q;
    }
    int right = 0;
    // Matching ignores order, and each parsed question is removed once it matches, so one parsed
    // question cannot satisfy two expectations.
    for (const Expected& e : expected) {
        for (qsizetype k = 0; k < parsed.size(); ++k) {
            if (matches(e, parsed.at(k).type, parsed.at(k).answer, parsed.at(k).question)) {
                parsed.removeAt(k);
                ++right;
                break;
            }
        }
    }
    return right;
}

TEST(SmartRecovery, RealLookingFilesComeOutWithTheirTypesAndAnswers) {
    const QDir dir(QStringLiteral(LANVIK_FIXTURES "/smart"));
    int total = 0;
    int smart = 0;
    int exact = 0;
    std::printf("%-20s %5s %7s %7s\n", "file", "count", "smart", "exact");
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(QStringLiteral(".expect"))) {
            continue;
        }
        // The base name stops at the first dot, so "a.b.txt" looks for "a.expect".
        const QString base = name.section(u'.', 0, 0);
        const QList<Expected> expected =
            expectations(dir.filePath(base + QStringLiteral(".expect")));
        QString misses;
        const int s = smartRecovered(dir.filePath(name), expected, misses);
        const int e = exactRecovered(dir.filePath(name), expected);
        std::printf("%-20s %5lld %7d %7d\n", qPrintable(name),
                    static_cast<long long>(expected.size()), s, e);
        // Only the smart reader must recover every question; the exact count is just printed for
        // comparison.
        EXPECT_EQ(s, expected.size()) << name.toStdString() << "\n" << misses.toStdString();
        total += static_cast<int>(expected.size());
        smart += s;
        exact += e;
    }
    std::printf("recovered: smart %d/%d, question file grammar %d/%d\n", smart, total, exact,
                total);
    // This guards against an empty or missing fixtures folder, which would otherwise pass with
    // nothing checked.
    EXPECT_GT(total, 30);
}

}  // namespace
