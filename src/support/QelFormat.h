#pragma once

#include <stdexcept>

#include <QString>
#include <QVariantList>

// Raised when a format string is malformed or does not fit its arguments.
class EQelFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills a format string in the language files' notation: "%" [index ":"] ["-"] [width] ["." precision]
// type, where type is d (integer), u (unsigned), x (hexadecimal), f (fixed), n (fixed with thousands
// separators), e (scientific), g (general), s (text) or p (pointer), in either letter case; "*" takes
// the index, width or precision from the next argument; "%%" gives "%". An explicit index moves the
// position from which the following placeholders take their arguments. Numbers use the default
// QLocale's separators. Any value that has a text form fits "s"; numeric types need numeric values.
// Thread-safe.
QString QelFormat(const QString& format, const QVariantList& args);
