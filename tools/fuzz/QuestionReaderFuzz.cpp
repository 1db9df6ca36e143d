// libFuzzer target over the question file reader: any bytes, decoded as a question file is,
// split into blocks and every block parsed both ways. Built by scripts/fuzz.sh with clang.
#include "question/QuestionType.h"
#include "transfer/QuestionReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = transfer::DecodeQuestionFile(bytes);
    transfer::QuestionList list;
    if (!transfer::SplitQuestions(text, list)) {
        return 0;
    }
    if (list.blocks.size() != list.count + 1) {
        __builtin_trap();
    }
    for (const QString& block : list.blocks) {
        for (const bool preferFour : {false, true}) {
            transfer::ParsedQuestion parsed;
            transfer::ParseQuestion(block, preferFour, parsed);
            // A question file never makes a worked answer.
            const bool knownType =
                question::IsKnownType(parsed.type) && parsed.type != question::kWorkedType;
            if (!knownType || parsed.answer.size() > block.size() + 1) {
                __builtin_trap();
            }
            transfer::StripQuestionNumber(parsed.question);
            if (transfer::QuestionPageReference(parsed.explanation) > 99999) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
