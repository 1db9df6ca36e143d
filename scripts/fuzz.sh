#!/usr/bin/env bash
# Builds the libFuzzer targets over the question file reader (SplitQuestions, ParseQuestion)
# and the smart reader (texts, tables, Word and Excel XML) with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs each.
#   scripts/fuzz.sh [seconds]      default 300 each; the corpora are kept in build-fuzz/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-300}"
out="${LANVIK_FUZZ_DIR:-$root/build-fuzz}"
mkdir -p "$out/corpus" "$out/smart-corpus"

# Qt is built with -fPIC and -reduce-relocations, so its users are too.
flags=(-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
  -I"$root/src" $(pkg-config --cflags Qt6Core opencc))
common=("$root/src/question/QuestionType.cpp" "$root/src/question/Answer.cpp"
  "$root/src/question/ChineseFolding.cpp" "$root/src/app/Log.cpp" "$root/src/db/Log.cpp"
  "$root/src/app/Text.cpp")
clang++ "${flags[@]}" "$root/tools/fuzz/QuestionReaderFuzz.cpp" \
  "$root/src/transfer/QuestionReader.cpp" "${common[@]}" $(pkg-config --libs Qt6Core opencc) \
  -o "$out/question-reader-fuzz"
clang++ "${flags[@]}" "$root/tools/fuzz/SmartReaderFuzz.cpp" \
  "$root/src/transfer/QuestionReader.cpp" "$root/src/transfer/SmartText.cpp" \
  "$root/src/transfer/SmartReader.cpp" "$root/src/transfer/SmartShape.cpp" \
  "$root/src/transfer/SmartTable.cpp" "$root/src/transfer/DocxText.cpp" \
  "$root/src/transfer/XlsxRows.cpp" "${common[@]}" $(pkg-config --libs Qt6Core opencc) \
  -o "$out/smart-reader-fuzz"

# A few seeds in the shapes people write.
if [ -z "$(ls -A "$out/corpus")" ]; then
  printf '试卷名：x\r\n\r\n1、题\r\nA、甲\r\nB、乙\r\nC、丙\r\n答案：AC\r\n解析：第12页\r\n' >"$out/corpus/seed1"
  printf 'h\n\n[单选题]\n题\nＡ．x\nｂ．y\n正确答案:b\n\n填空\n答案: 4\n\nP12 知识\n' >"$out/corpus/seed2"
  printf '\xef\xbb\xbfhead\r\rq\rA.x\rB.y\r' >"$out/corpus/seed3"
fi
if [ -z "$(ls -A "$out/smart-corpus")" ]; then
  cp "$root"/tests/fixtures/smart/*.txt "$out/smart-corpus/"
  printf '\x00一、单选题\n1. (单选题, 1.0 分) 题（ B ）\nA.x  B.y\tC.z\n我的答案:A正确答案:B\n2. 判断（√）\n' >"$out/smart-corpus/seed1"
  printf '\x01甲\tx\ty\tz\t2\n乙\t对\t错\t1\n' >"$out/smart-corpus/seed2"
  printf '\x02题干,A,B,答案\n"a, b",x,y,2\n' >"$out/smart-corpus/seed3"
  printf '\x03<w:document><w:body><w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:p></w:body></w:document>' >"$out/smart-corpus/seed4"
  printf '\x04<worksheet><sheetData><row r="1"><c r="B1" t="inlineStr"><is><t>q</t></is></c></row></sheetData></worksheet>' >"$out/smart-corpus/seed5"
fi

export ASAN_OPTIONS="detect_leaks=0"
for target in question-reader-fuzz:corpus smart-reader-fuzz:smart-corpus; do
  "$out/${target%%:*}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 "$out/${target##*:}"
done
