#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QTextStream>

#include "CliCommand.h"
#include "HostServices.h"
#include "QelApplication.h"
#include "QelTranslate.h"
#include "SpeechModule.h"
#include "VelmoCopyPlayers.h"
#include "VelmoConst.h"

namespace {

QList<TCliCommand> AllCommands() {
    return ProjectCommands() + PlayerCommands() + DriveCommands() + PlanCommands() + CheckCommands() +
           CopyCommands();
}

QString UsageText(const QList<TCliCommand>& commands) {
    QString text = QStringLiteral("Usage: dnxcopy-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
    for (const TCliCommand& c : commands) {
        const QString form = (c.Name + ' ' + c.Arguments).trimmed();
        text += QStringLiteral("  %1%2\n").arg(form.leftJustified(30), c.Summary);
    }
    text += QStringLiteral("  %1%2\n").arg(QStringLiteral("help").leftJustified(30), "show this text");
    text += QStringLiteral(
        "\nExit codes: 0 done, 1 failed, 2 bad command line; check: 3 a check failed, 4 a critical one.\n");
    return text;
}

} // namespace

void WriteErr(const QString& text) {
    std::fflush(stdout);
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

void WriteOut(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("DNXCopy"));
    // The user's settings are read, never written: the tool leaves them to the program.
    LoadSettings();
    SetLanguage(QString(), SettingsFile());
    LoadPlayerDefinitions();
    for (const QString& note : PlayerDefinitionNotes())
        WriteErr(note + '\n');
    TSpeechDataModule speech(CreateHostSpeechEngine(), TSpeechSetup::ForUser());
    SetSpeechClips(&speech);
    const QList<TCliCommand> commands = AllCommands();
    QStringList args = app.arguments().mid(1);

    if (args.isEmpty()) {
        WriteErr(UsageText(commands));
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        WriteOut(UsageText(commands).toUtf8());
        return ExitOk;
    }
    for (const TCliCommand& c : commands) {
        if (c.Name != name)
            continue;
        if (args.size() < c.MinArgs || args.size() > c.MaxArgs) {
            WriteErr(QStringLiteral("dnxcopy-cli %1: expected %2\n\n").arg(name, c.Arguments) +
                     UsageText(commands));
            return ExitUsage;
        }
        try {
            return c.Run(args);
        } catch (const std::exception& e) {
            WriteErr(QStringLiteral("dnxcopy-cli %1: %2\n").arg(name, QString::fromUtf8(e.what())));
            return ExitFailed;
        }
    }
    WriteErr(QStringLiteral("dnxcopy-cli: unknown command \"%1\"\n\n").arg(name) + UsageText(commands));
    return ExitUsage;
}
