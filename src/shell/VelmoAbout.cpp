/*
 * Builds the about dialog and routes its links. The constructor sets up the page view and the two
 * buttons, translates them and then loads the page. Every link, whether clicked in the page or
 * opened by the User Guide button, goes through FOpener, which a caller may supply and which
 * otherwise hands the URL to QDesktopServices.
 */
#include "VelmoAbout.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "QelMsgDlg.h"
#include "QelTranslate.h"
#include "QelTranslateUi.h"

namespace {

const QColor Background(236, 255, 232);

QPushButton* CreateButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedSize(110, 27);
    return button;
}

} // namespace

TAboutForm::TAboutForm(const TAboutFiles& files, QWidget* parent, TUrlOpener opener)
    : QDialog(parent), FFiles(files),
      FOpener(opener ? std::move(opener) : [](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About VelmoCopy"));
    resize(676, 442);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Background);
    // Base is set as well so the text browser's background matches the window's.
    palette.setColor(QPalette::Base, Background);
    setPalette(palette);
    setAutoFillBackground(true);

    DetailInfo = new QTextBrowser(this);
    DetailInfo->setObjectName(QStringLiteral("DetailInfo"));
    DetailInfo->setFrameShape(QFrame::NoFrame);
    DetailInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DetailInfo->document()->setDocumentMargin(0);
    DetailInfo->setContentsMargins(12, 8, 12, 8);
    // The browser does not follow links itself; anchorClicked hands each one to
    // DetailInfoHotSpotClick.
    DetailInfo->setOpenLinks(false);
    DetailInfo->setPalette(palette);
    HelpButton = CreateButton(this, QStringLiteral("HelpButton"), QStringLiteral("User &Guide"));
    CloseButton = CreateButton(this, QStringLiteral("CloseButton"), QStringLiteral("&Close"));
    CloseButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(HelpButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DetailInfo, 1);
    layout->addLayout(buttons);

    connect(DetailInfo, &QTextBrowser::anchorClicked, this, &TAboutForm::DetailInfoHotSpotClick);
    connect(HelpButton, &QPushButton::clicked, this, &TAboutForm::HelpButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    TranslateComponent(this);
    // Focus starts on Close so Enter or space closes the dialog.
    CloseButton->setFocus();
    FormCreate();
}

void TAboutForm::FormCreate() {
    const QString path = AboutPagePath(FFiles);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The dialog still opens after the error, with an empty page.
        ShowErrorMesg(FormatMesg(1850, {path, file.errorString()}));
        return;
    }
    // The page is read as UTF-8, and ExpandAboutPage fills in its values before it is shown as
    // HTML.
    DetailInfo->setHtml(ExpandAboutPage(QString::fromUtf8(file.readAll()), FFiles));
}

void TAboutForm::DetailInfoHotSpotClick(const QUrl& url) {
    // Links that AboutLinkAllowed refuses are ignored without a message.
    if (AboutLinkAllowed(url))
        FOpener(url);
}

void TAboutForm::HelpButtonClick() {
    FOpener(UserGuideUrl(FFiles));
    // Closes the dialog as accepted once the guide is handed to the opener, while Close rejects
    // it.
    accept();
}
