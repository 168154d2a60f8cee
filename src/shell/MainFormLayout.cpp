/*
 * Pure helpers with no state: they turn an operating mode into its pair of colours and bring
 * stored or requested sizes into range, and the callers apply the results to the widgets.
 */
#include "MainFormLayout.h"

#include <algorithm>

TModeColors ModeColors(int operatingMode) {
    switch (operatingMode) {
    case 1:
        return {QColor(255, 184, 96), QColor(255, 69, 0)};
    case 2:
        return {QColor(160, 248, 192), QColor(112, 208, 176)};
    default:
        return {QColor(236, 255, 232), QColor(105, 191, 69)};
    }
}

int LimitProjectListWidth(int width, int clientWidth) {
    // A negative client width counts as 0, so the lower bound never exceeds the upper one. At a
    // client width of 800 the result lies between 100 and 400.
    clientWidth = std::max(clientWidth, 0);
    return std::clamp(width, clientWidth / 8, clientWidth / 2);
}

int LimitLogPanelHeight(int height, int clientHeight, int menuHeight, int headerHeight) {
    const int room = std::max(clientHeight - 2 * menuHeight, 0);
    // The four-header minimum is applied first, so nine tenths of a small room still wins over it.
    return std::clamp(std::max(height, 4 * headerHeight), room / 10, room * 9 / 10);
}

QRect LimitWindowRect(const QRect& stored, const QSize& desktop) {
    return {std::clamp(stored.left(), 0, desktop.width() * 3 / 4),
            std::clamp(stored.top(), 0, desktop.height() * 3 / 4), std::min(stored.width(), desktop.width()),
            std::min(stored.height(), desktop.height())};
}

int ProportionalLogHeight(int windowHeight, int storedLogHeight, int storedWindowHeight) {
    if (storedWindowHeight <= 0)
        storedWindowHeight = windowHeight;
    return windowHeight * storedLogHeight / storedWindowHeight;
}
