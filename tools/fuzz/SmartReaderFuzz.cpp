// libFuzzer target over the smart reader: any text read as a question file, as tab- and
// comma-separated tables, and as the XML of a Word document and an Excel sheet. The first
// byte picks the way. Built by scripts/fuzz.sh with clang.
#include "question/QuestionType.h"
#include "transfer/OfficeParts.h"
#include "transfer/SmartReader.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace transfer;

void check(const smart::SmartResult& result, int lines) {
    for (const smart::SmartQuestion& q : result.questions) {
        const bool known = question::IsKnownType(q.type);
        const bool inFile = q.firstLine >= 1 && q.firstLine <= q.lastLine && q.lastLine <= lines;
        if (!known || !inFile || q.confidence <= 0 || q.confidence > 1) {
            __builtin_trap();
        }
        // A choice answer is letters of options that exist, in order, each once.
        if (question::IsChoice(q.type)) {
            QChar last = u'@';
            for (const QChar c : q.answer) {
                if (c <= last || c > u'F' ||
                    q.options.at(static_cast<size_t>(c.unicode() - u'A')).isEmpty()) {
                    __builtin_trap();
                }
                last = c;
            }
        }
    }
    for (const smart::SkippedLine& line : result.skipped) {
        if (line.line < 1 || line.line > lines) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    const QString text = QString::fromUtf8(bytes);
    const int lines = static_cast<int>(smart::SplitLines(text).size());
    office::OfficeStatus status = office::OfficeStatus::Ok;
    switch (data[0] % 5) {
        case 0:
            check(smart::ReadSmartText(text), lines);
            break;
        case 1:
            check(smart::ReadSmartTable(text, u'\t'), lines);
            break;
        case 2:
            check(smart::ReadSmartTable(text, u','), lines);
            break;
        case 3: {
            const QString document = office::DocxText(bytes, bytes, status);
            check(smart::ReadSmartText(document),
                  static_cast<int>(smart::SplitLines(document).size()));
            break;
        }
        default:
            smart::ReadSmartRows(office::XlsxRows(bytes, bytes, status));
            break;
    }
    return 0;
}
