#pragma once

#include <optional>

// How wide a printed project sheet is.
enum TPrintSize {
    printNarrow = 0,
    printMedium = 1,
    printFull = 2,
};

// The print-size dialog's modal results and what each asks for.
enum TPrintSizeResult {
    psrFull = 1,
    psrCancel = 2,
    psrMedium = 6,
    psrNarrow = 7,
};

// The size a result of the print-size dialog asks for; none for Cancel, closing or any other.
std::optional<TPrintSize> PrintSizeForResult(int modalResult);
