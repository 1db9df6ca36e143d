#!/usr/bin/env bash
# Builds the libFuzzer target over the question file reader (SplitQuestions, ParseQuestion)
# with clang under AddressSanitizer and UndefinedBehaviorSanitizer, and runs it.
#   scripts/fuzz.sh [seconds]      default 300; the corpus is kept in build-fuzz/corpus
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-300}"
out="${LANVIK_FUZZ_DIR:-$root/build-fuzz}"
mkdir -p "$out/corpus"

# Qt is built with -fPIC and -reduce-relocations, so its users are too.
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" $(pkg-config --cflags Qt6Core) \
  "$root/tools/fuzz/QuestionReaderFuzz.cpp" "$root/src/transfer/QuestionReader.cpp" \
  "$root/src/question/QuestionType.cpp" "$root/src/question/Answer.cpp" \
  "$root/src/app/Text.cpp" $(pkg-config --libs Qt6Core) -o "$out/question-reader-fuzz"

# A few seeds in the shapes people write.
if [ -z "$(ls -A "$out/corpus")" ]; then
  printf '试卷名：x\r\n\r\n1、题\r\nA、甲\r\nB、乙\r\nC、丙\r\n答案：AC\r\n解析：第12页\r\n' >"$out/corpus/seed1"
  printf 'h\n\n[单选题]\n题\nＡ．x\nｂ．y\n正确答案:b\n\n填空\n答案: 4\n\nP12 知识\n' >"$out/corpus/seed2"
  printf '\xef\xbb\xbfhead\r\rq\rA.x\rB.y\r' >"$out/corpus/seed3"
fi

export ASAN_OPTIONS="detect_leaks=0"
"$out/question-reader-fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 "$out/corpus"
