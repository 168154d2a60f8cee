/*
 * Maps a modal result of the print-size dialog to a print width, or to none.
 */
#include "PrintSize.h"

std::optional<TPrintSize> PrintSizeForResult(int modalResult) {
    switch (modalResult) {
    case psrNarrow:
        return printNarrow;
    case psrMedium:
        return printMedium;
    case psrFull:
        return printFull;
    default:
        return std::nullopt;
    }
}
