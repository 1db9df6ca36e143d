#include "practice/PracticeSession.h"

#include "PracticeFixture.h"

namespace {

TEST(ResultText, TwoDecimalsAndHundredForNoPoints) {
    EXPECT_EQ(practice::ResultText(5.5, 14),
              u8("考试得分：【 5.50 分 】，总分：【 14.00 分 】。\n\n"
                 "----> 百分制成绩为：【 39.29 分 】。"));
    // Items without points: the total counts as 100, the percentage is the score itself.
    EXPECT_EQ(practice::ResultText(0, 0), u8("考试得分：【 0.00 分 】，总分：【 100.00 分 】。\n\n"
                                             "----> 百分制成绩为：【 0.00 分 】。"));
}

}  // namespace
