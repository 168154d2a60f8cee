/*
 * Checks the about dialog. Its HTML page is taken from the program folder, with the language page
 * first and the default page second; the version and folder placeholders are filled in. Links open
 * only for web and mail addresses, and the guide button opens the local PDF when it exists, else
 * the guide address. Each form records the addresses it asks to open in FOpened, so nothing is
 * launched.
 */
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>

#include "AboutPage.h"
#include "QelTranslate.h"
#include "ShellFixture.h"
#include "VelmoAbout.h"

namespace {

// A program folder with the about pages the test writes and a dialog whose opened addresses are
// recorded.
class About : public ShellTest {
protected:
    // Loads settings and resets the language before any form is built, so the dialog's texts and
    // its error reports work.
    About() {
        LoadSettings();
        SetLanguage(QString(), SettingsFile());
    }

    // The temp folder stands for the program folder; the base name, the version and the guide
    // address are what the tests then expect to see filled in or opened.
    TAboutFiles Files(const QString& language) const {
        return {FTemp.Path(), QStringLiteral("dnxcopy"), language, QStringLiteral("1.2.3.4"),
                QUrl(QStringLiteral("https://guide.test/dnxcopy"))};
    }
    // Each call builds a new dialog; its opener appends to FOpened, which gathers the addresses of
    // all forms made in one test.
    std::unique_ptr<TAboutForm> Form(const QString& language) {
        return std::make_unique<TAboutForm>(Files(language), nullptr,
                                            [this](const QUrl& url) { FOpened << url; });
    }

    QList<QUrl> FOpened;
};

TEST_F(About, LanguagePageFirstThenTheDefaultPage) {
    const struct {
        bool english;
        bool plain;
        const char* language;
        const char* shown;
    } cases[] = {
        {true, true, "English", "english page"},  {true, true, "Español", "default page"},
        {false, true, "English", "default page"}, {true, false, "English", "english page"},
        {true, true, "", "default page"},
    };
    // Both pages are removed first, so a page written for an earlier case cannot decide a later
    // one.
    for (const auto& c : cases) {
        QFile::remove(FTemp.File("dnxcopy-English.html"));
        QFile::remove(FTemp.File("dnxcopy.html"));
        if (c.english)
            FTemp.Write("dnxcopy-English.html", "<p>english page</p>");
        if (c.plain)
            FTemp.Write("dnxcopy.html", "<p>default page</p>");
        // An empty language or a language with no page of its own falls back to the default page.
        EXPECT_EQ(Form(c.language)->DetailInfo->toPlainText(), c.shown) << c.language;
    }
    EXPECT_TRUE(FDialogs.Asked.isEmpty());
}

TEST_F(About, FolderAndVersionFilledInWhateverTheirCase) {
    // Placeholders match whatever their case, and the folder is filled in with a trailing slash.
    FTemp.Write("dnxcopy.html", "<p>v{VERSION} in {appdir} and {AppDir}; {version}</p>");
    const QString dir = FTemp.Path() + "/";
    EXPECT_EQ(Form("English")->DetailInfo->toPlainText(), "v1.2.3.4 in " + dir + " and " + dir + "; 1.2.3.4");
}

// With no page at all, the dialog is empty, and one error dialog names the missing default page.
TEST_F(About, MissingPageIsReportedAndLeavesTheDialogEmpty) {
    const auto form = Form("English");
    EXPECT_TRUE(form->DetailInfo->toPlainText().isEmpty());
    ASSERT_EQ(FDialogs.Asked.size(), 1);
    EXPECT_TRUE(FDialogs.Asked[0].first.contains(FTemp.File("dnxcopy.html")));
    EXPECT_EQ(FDialogs.Asked[0].second, qmtError);
}

TEST_F(About, LinksOpenOnlyWebAndMailAddresses) {
    FTemp.Write("dnxcopy.html", "<p>x</p>");
    const auto form = Form("English");
    // Only the http, https (in any case) and mailto links reach the opener; file, javascript,
    // plain path and smb links are dropped.
    const QStringList links = {"https://a.test/x",   "HTTP://b.test",       "mailto:team@a.test",
                               "file:///etc/passwd", "javascript:alert(1)", "/usr/bin/env",
                               "smb://host/share"};
    for (const QString& link : links)
        emit form->DetailInfo->anchorClicked(QUrl(link));
    EXPECT_EQ(FOpened,
              (QList<QUrl>{QUrl("https://a.test/x"), QUrl("HTTP://b.test"), QUrl("mailto:team@a.test")}));
}

TEST_F(About, GuideButtonOpensThePdfBesideTheProgramElseTheAddress) {
    FTemp.Write("dnxcopy.html", "<p>x</p>");
    {
        const auto form = Form("English");
        form->HelpButton->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
    }
    // With DNXCopy.pdf beside the program, a new form opens the local file instead.
    const QString pdf = FTemp.Write("DNXCopy.pdf", "%PDF-1.4");
    Form("English")->HelpButton->click();
    EXPECT_EQ(FOpened, (QList<QUrl>{QUrl("https://guide.test/dnxcopy"), QUrl::fromLocalFile(pdf)}));
}

} // namespace
