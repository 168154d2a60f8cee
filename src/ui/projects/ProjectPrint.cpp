/*
 * Connects the sheet drawing to real printers and to images in memory. PrintProject checks the
 * host for a printer and runs its dialog on a high-resolution QPrinter. PrintProjectPages then
 * opens a painter on that printer through TPrinterCanvas and passes it to PrintProjectSheet.
 * TImageSheetCanvas offers the same canvas over a growing list of white images, one per page,
 * which Finish returns.
 */
#include "ProjectPrint.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "QelHint.h"
#include "VelmoCopyDataMod.h"

namespace {

class TPrinterCanvas : public ISheetCanvas {
public:
    explicit TPrinterCanvas(QPrinter& printer) : FPrinter(printer) {}
    // Kept out of the constructor so that a printer which refuses to start painting is reported as
    // false instead of being drawn on.
    bool Begin() { return FPainter.begin(&FPrinter); }
    // Ending the painter finishes the print job, so the job completes when the canvas leaves scope
    // at the end of PrintProjectPages.
    ~TPrinterCanvas() override {
        if (FPainter.isActive())
            FPainter.end();
    }
    QPainter& Painter() override { return FPainter; }
    int Resolution() const override { return FPrinter.resolution(); }
    int PageWidth() const override { return FPrinter.width(); }
    int PageHeight() const override { return FPrinter.height(); }
    bool NewPage() override { return FPrinter.newPage(); }

private:
    QPrinter& FPrinter;
    QPainter FPainter;
};

class TSystemPrinterHost : public IPrinterHost {
public:
    bool HasPrinter() const override { return !QPrinterInfo::availablePrinterNames().isEmpty(); }
    bool ExecPrintDialog(QPrinter& printer, QWidget* parent) override {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

std::unique_ptr<IPrinterHost> CreateSystemPrinterHost() {
    return std::make_unique<TSystemPrinterHost>();
}

bool PrintProject(const TVelmoProject& project, TPrintSize size, IPrinterHost& host, QWidget* parent) {
    if (!host.HasPrinter())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!host.ExecPrintDialog(printer, parent))
        return false;
    BeginBusy();
    PrintProjectPages(project, size, printer);
    EndBusy();
    return true;
}

bool PrintProjectPages(const TVelmoProject& project, TPrintSize size, QPrinter& printer) {
    printer.setDocName(project.FProjectTitle);
    TPrinterCanvas canvas(printer);
    if (!canvas.Begin())
        return false;
    PrintProjectSheet(project, size, canvas);
    return true;
}

TImageSheetCanvas::TImageSheetCanvas(QSize pageDots, int dotsPerInch)
    : FSize(pageDots), FResolution(dotsPerInch) {
    StartPage();
}

TImageSheetCanvas::~TImageSheetCanvas() {
    if (FPainter.isActive())
        FPainter.end();
}

void TImageSheetCanvas::StartPage() {
    QImage page(FSize, QImage::Format_RGB32);
    // QImage stores its resolution per metre, so 300 dots per inch gives qRound(300 / 0.0254) =
    // 11811.
    const int dotsPerMetre = qRound(FResolution / 0.0254);
    page.setDotsPerMeterX(dotsPerMetre);
    page.setDotsPerMeterY(dotsPerMetre);
    page.fill(Qt::white);
    FPages.push_back(page);
    FPainter.begin(&FPages.back());
    FPainter.setRenderHint(QPainter::TextAntialiasing);
}

bool TImageSheetCanvas::NewPage() {
    // The painter must end before StartPage pushes a new image, because growing the vector can
    // move the image it paints on. The font is carried over because beginning again resets the
    // painter's state.
    const QFont font = FPainter.font();
    FPainter.end();
    StartPage();
    FPainter.setFont(font);
    return true;
}

const std::vector<QImage>& TImageSheetCanvas::Finish() {
    // After this the destructor finds the painter inactive and does nothing.
    if (FPainter.isActive())
        FPainter.end();
    return FPages;
}
