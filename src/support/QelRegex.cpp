#include "QelRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// Enough for any rule the definition files hold, small enough that a runaway pattern fails in
// milliseconds.
constexpr uint32_t MatchLimit = 1000000;
constexpr uint32_t DepthLimit = 10000;
constexpr uint32_t HeapLimitKiB = 20480;

QString ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (length < 0)
        return QStringLiteral("error %1").arg(code);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

// PCRE2 is given the length, so the units need no terminator: constData leaves a shared literal
// untouched where utf16 would reallocate it.
PCRE2_SPTR Units(const QString& text) {
    return reinterpret_cast<PCRE2_SPTR>(text.constData());
}

} // namespace

struct TQelRegex::TData {
    pcre2_code* Code = nullptr;
    pcre2_match_context* Context = nullptr;
    uint32_t MatchOptions = 0;

    ~TData() {
        pcre2_match_context_free(Context);
        pcre2_code_free(Code);
    }
};

EQelRegexError::EQelRegexError(const QString& message) : std::runtime_error(message.toStdString()) {}

TQelRegex::TQelRegex(const QString& pattern, int options) : d(std::make_unique<TData>()) {
    // Invalid UTF-16 in a subject (a stray surrogate in a file name) must not stop matching;
    // \C could split a surrogate pair.
    uint32_t compileOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
    if (options & roCaseless)
        compileOptions |= PCRE2_CASELESS;
    if (options & roNotEmpty)
        d->MatchOptions |= PCRE2_NOTEMPTY;
    int code = 0;
    PCRE2_SIZE offset = 0;
    d->Code = pcre2_compile(Units(pattern), pattern.size(), compileOptions, &code, &offset, nullptr);
    if (!d->Code)
        throw EQelRegexError(
            QStringLiteral("%1 at offset %2 of \"%3\"").arg(ErrorText(code)).arg(offset).arg(pattern));
    d->Context = pcre2_match_context_create(nullptr);
    if (!d->Context)
        throw std::bad_alloc();
    pcre2_set_match_limit(d->Context, MatchLimit);
    pcre2_set_depth_limit(d->Context, DepthLimit);
    pcre2_set_heap_limit(d->Context, HeapLimitKiB);
    // Machine code where the host allows it: checks match a pattern against every planned path.
    // Without it the interpreter runs, which gives the same results.
    pcre2_jit_compile(d->Code, PCRE2_JIT_COMPLETE);
}

TQelRegex::~TQelRegex() = default;
TQelRegex::TQelRegex(TQelRegex&& other) noexcept = default;
TQelRegex& TQelRegex::operator=(TQelRegex&& other) noexcept = default;

TQelRegexMatch TQelRegex::Match(const QString& subject) const {
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(d->Code, nullptr), &pcre2_match_data_free);
    if (!data)
        throw std::bad_alloc();
    const auto run = [&](uint32_t options) {
        return pcre2_match(d->Code, Units(subject), subject.size(), 0, d->MatchOptions | options, data.get(),
                           d->Context);
    };
    int rc = run(0);
    // The machine code has limits of its own (its stack, a work count kept differently): a match
    // it cannot finish is left to the interpreter, whose limits decide.
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH)
        rc = run(PCRE2_NO_JIT);
    TQelRegexMatch result;
    if (rc == PCRE2_ERROR_NOMATCH)
        return result;
    if (rc < 0)
        throw EQelRegexError(ErrorText(rc));
    // rc is one more than the highest group that took part, since the match data has room for
    // every group of the pattern.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    for (int n = 0; n < rc; ++n) {
        const PCRE2_SIZE start = ovector[2 * n];
        const PCRE2_SIZE end = ovector[2 * n + 1];
        result.FGroups << (start == PCRE2_UNSET || end < start
                               ? QString()
                               : subject.mid(qsizetype(start), qsizetype(end - start)));
    }
    return result;
}
