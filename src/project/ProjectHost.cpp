/*
 * Supplies the headless save dialog as one shared function-local static, and every question it
 * gets returns "", which callers read as cancelled.
 */
#include "ProjectHost.h"

namespace {
class THeadlessProjectFileDialog : public IProjectFileDialog {
public:
    QString AskSaveFileName(const QString&, const QString&) override { return {}; }
};
} // namespace

IProjectFileDialog& HeadlessProjectFileDialog() {
    static THeadlessProjectFileDialog dialog;
    return dialog;
}
