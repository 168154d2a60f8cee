#pragma once

#include <QString>

// The evaluator of the "Test" texts of content checks. An expression is text; evaluation
// rewrites it step by step, each bracket pair, operator and function replaced by its value as
// text, and the final text is read as a truth value. There are no variables and no side effects.
// Any input gives a result: text that cannot be evaluated stays as written, and so does an
// expression nested too deeply or too costly to evaluate; such text reads as not true.
// Pure functions, safe on any thread.

// True when the value, trimmed, is exactly "True" or a number above 0.
bool IsTrueExpression(const QString& Expression);
QString EvaluateExpression(const QString& Expression);

// Six decimals at most, "." as separator, no trailing zeros: "2", "2.5", "0.333333"; non-finite
// values give "Nan", "+Inf" and "-Inf".
QString FormatResultNumber(double Value);
