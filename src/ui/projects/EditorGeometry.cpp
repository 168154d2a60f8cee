/*
 * Fits the editor's saved window rectangle and splitter positions to the current desktop and panel
 * sizes, using std::clamp with bounds computed from those sizes.
 */
#include "EditorGeometry.h"

#include <algorithm>

QRect ClampFormGeometry(const QRect& saved, const QSize& desktop) {
    // On a 1920-wide desktop, a saved left of 1800 becomes 1440, so at least a quarter of the
    // desktop's width stays available to the form.
    const int left = std::clamp(saved.left(), 0, desktop.width() * 3 / 4);
    const int top = std::clamp(saved.top(), 0, desktop.height() * 3 / 4);
    return {left, top, std::min(saved.width(), desktop.width()), std::min(saved.height(), desktop.height())};
}

int ClampToFractions(int value, int total, double low, double high) {
    const int lowest = int(total * low);
    // std::clamp needs lowest <= highest. A negative total breaks that order: -80 gives -10 and
    // -40, and max turns both bounds into -10. With total 800 and 1/8 to 1/2, a value of 50
    // becomes 100.
    const int highest = std::max(lowest, int(total * high));
    return std::clamp(value, lowest, highest);
}

int ClampSourcePanelWidth(int width, int filesPanelWidth) {
    return ClampToFractions(width, filesPanelWidth, 1.0 / 8, 1.0 / 2);
}

int ClampFolderTreeHeight(int height, int sourcePanelHeight) {
    return ClampToFractions(height, sourcePanelHeight, 1.0 / 6, 3.0 / 4);
}

int ClampPicturePanelWidth(int width, int deviceTabWidth) {
    return ClampToFractions(width, deviceTabWidth, 1.0 / 4, 3.0 / 4);
}
