/*
 * Provides the "plan" command. It loads a project and fails on any source error, then prints a
 * listing of every planned entry followed by a report of the changes made, the totals and the
 * check results. With --export, the file list is written as CSV to a file or to standard output
 * instead of the listing. When the CSV goes to standard output, the report goes to standard error.
 * PlanCommands gives the command table the usage text, the option, the argument counts (exactly
 * one) and Plan as the runner.
 */
#include "CliCommand.h"

#include <cstdio>

#include <QFileInfo>

#include "PlanTotals.h"
#include "Reports.h"
#include "VelmoCopyDataMod.h"

namespace {

// Written in slices that end with a line: a large plan never waits in memory as one text.
void WriteListing(const TVelmoProject& project) {
    // Measured in UTF-16 characters. Once the text reaches 65536, it is written and emptied, so
    // memory holds about one slice plus one entry at most.
    constexpr qsizetype SliceSize = 65536;
    QString text = QStringLiteral("Plan of \"%1\":\n").arg(project.FProjectTitle);
    for (const auto& rec : project.FSourceList) {
        text += u"  ";
        text += rec->DerivePath;
        text += u"  <-  ";
        text += rec->SourcePath;
        // A duplicate is marked as such even if it is also excluded, because the duplicate test
        // comes first.
        if (rec->Duplicate)
            text += u" [duplicate, not copied]";
        else if (rec->Excluded)
            text += u" [excluded, not copied]";
        text += u'\n';
        if (text.size() >= SliceSize) {
            WriteOut(text.toUtf8());
            text.clear();
        }
    }
    // Writes the last, shorter slice. With no entries this is just the heading line.
    WriteOut(text.toUtf8());
}

QString Report(const TVelmoProject& project) {
    QString text;
    if (!project.FChangeResultList.isEmpty()) {
        text += QStringLiteral("Changes made:\n");
        for (const QString& line : ChangeReportLines(project))
            text += line + u'\n';
    }
    text += QStringLiteral("Total: ") +
            PlanTotalsText(project.TargetFileCount(), project.FTargetDirCount, project.FDuplicateCount,
                           project.FExcludedCount, project.TargetFileSize(), 0, false, false) +
            u'\n';
    // The report ends with the check results, which CheckResultText returns as bytes, converted
    // here from UTF-8.
    return text + QString::fromUtf8(CheckResultText(project));
}

int Plan(const TCliArgs& args) {
    TVelmoProject project(QString{});
    // Throws ECliError listing the source errors. RunCommand turns them into error lines and a
    // failed exit.
    LoadPlannedProject(project, args.Positional[0]);

    // Built once, before any branch, so all three outputs carry the same report.
    const QString report = Report(project);
    const QString exportFile = args.Value(QStringLiteral("--export"));
    if (exportFile.isEmpty()) {
        WriteListing(project);
        WriteOut(report.toUtf8());
    } else if (exportFile == QLatin1String("-")) {
        // Standard output carries exactly the file, so it can be piped on.
        WriteOut(project.SourceListCsv());
        WriteErr(report);
    } else {
        // The path is made absolute so a relative FILE is resolved against the current folder.
        project.ExportSourceList(QFileInfo(exportFile).absoluteFilePath());
        WriteOut(report.toUtf8());
    }
    return ExitOk;
}

} // namespace

QList<TCliCommand> PlanCommands() {
    return {
        {"plan",
         "PROJECT [--export FILE]",
         "build the plan; print it, or export it to FILE (\"-\": standard output)",
         "Prints every planned entry with its path on the destination and its source, the changes\n"
         "the plan made, the totals and the check results. A source that does not exist fails it.",
         {{"--export", "FILE", "write the file list (CSV) to FILE, or to standard output with \"-\""}},
         1,
         1,
         Plan},
    };
}
