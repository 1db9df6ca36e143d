#pragma once

#include "Transfer.h"

#include <optional>

// Exam sets on the server (examset.cpp): lanvik_generate_category for a category of 1 000
// examinees over a 100 000-question bank, called as the program calls it, against the bare
// SQL that inserts the same rows. Needs LANVIK_TEST_SERVER and LANVIK_TEST_SERVER_OWNER;
// nullopt (after saying why) without them.
std::optional<TransferTimes> benchGenerateCategory(app::Context& ctx, const TransferTimer& time);
