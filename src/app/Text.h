#pragma once

#include <QString>

// Text rules used all over the program, in one place.
namespace text {

// A text counts as set when it compares greater than `blank` (a single space by default) in
// UTF-16 code-unit order: non-empty and not starting with a control character or space.
bool isSet(const QString& value, const QString& blank = QStringLiteral(" "));

// Removes leading and trailing spaces only; tabs and line breaks stay.
QString trimSpaces(const QString& value);

// The number a text starts with, blanks skipped: "12 道" -> 12, " 60 秒" -> 60, "abc" -> 0.
long leadingNumber(const QString& value);
double leadingReal(const QString& value);

// Fixed formats: "0.00", "000", "0.0" and the like.
QString formatFixed(double value, int decimals);
QString zeroPadded(long value, int width);

// The first n UTF-16 code units (never more than the text has).
QString left(const QString& value, int n);

// A text that is not set reads as the fallback.
QString orDefault(const QString& value, const QString& fallback);

// A number as plain decimal text: 42, 999999999, 10.5 (never an exponent).
QString plainNumber(double value);

// The input cleaner of typed passwords: drops full-width and plain spaces and single quotes,
// then keeps only ASCII letters, digits and characters above code 256.
QString cleanInput(const QString& value);

}  // namespace text
