/*
 * Renders a project's target files as an HTML table with collapsible folders and keeps the view
 * state this needs. That state is a case-insensitively sorted list of expanded folders and, per
 * build, the folder of each folder row. BuildHtml walks the files in order; it emits folder rows
 * not yet covered by the previous file's folder, and file rows only inside expanded folders. Each
 * link holds a kind character and an index. ParseLink decodes it; LinkDescription and FailureHint
 * turn it into texts, with folder links indexing rows of the last build and the other links
 * indexing the project's lists.
 */
#include "DetailFileList.h"

#include <algorithm>

#include <QFileInfo>
#include <QLocale>

#include "PlanTotals.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"

namespace {

// Paths here use backslashes on every platform.
const QChar Sep = u'\\';
constexpr int IndentPx = 11;

// The folder part of a final path with its trailing backslash, without a drive prefix or a
// leading backslash; "" for the root.
QString FolderPart(const QString& path) {
    // Example: "D:\Music\Rock\a.mp3" gives "D:\Music\Rock\", then "Music\Rock\". A path with no
    // backslash gives "".
    QString dir = path.left(path.lastIndexOf(Sep) + 1);
    if (dir.size() >= 2 && dir.at(1) == u':')
        dir.remove(0, 2);
    while (dir.startsWith(Sep))
        dir.remove(0, 1);
    return dir;
}

QString ParentFolder(const QString& dir) {
    // The search starts at the second-last character to step over the trailing backslash:
    // "Music\Rock\" gives "Music\", and "Music\" gives "".
    return dir.left(dir.lastIndexOf(Sep, -2) + 1);
}

QString LastName(const QString& path) {
    const QString trimmed = path.endsWith(Sep) ? path.chopped(1) : path;
    return trimmed.mid(trimmed.lastIndexOf(Sep) + 1);
}

// Each name is italicised, but the backslashes stay outside the tags.
QString Italics(const QString& dir) {
    QStringList names = dir.split(Sep);
    for (QString& name : names)
        if (!name.isEmpty())
            name = QStringLiteral("<i>") + name.toHtmlEscaped() + QStringLiteral("</i>");
    return names.join(Sep);
}

// The href is the kind character followed by the index, such as "?3", which is the form ParseLink
// reads back.
QString Link(QChar kind, qsizetype index, const QString& text) {
    return QStringLiteral("<a href=\"%1%2\" style=\"text-decoration:none\">").arg(kind).arg(index) + text +
           QStringLiteral("</a>");
}

QString FailureTag(QChar kind, qsizetype index, int failures) {
    return u' ' + Link(kind, index,
                       QStringLiteral("<font color=\"#a00000\"><b>[") + GetCountMesg(failures, 1644, 1645) +
                           QStringLiteral("]</b></font>"));
}

QString TimeText(TDateTime time) {
    return QLocale().toString(QtFromDateTime(time), QLocale::ShortFormat);
}

bool ValidFile(const TVelmoProject& project, int index) {
    return index >= 0 && index < int(project.FSourceList.size());
}

bool ValidFolder(const TVelmoProject& project, int index) {
    return index >= 0 && index < int(project.FSourceDirList.size());
}

} // namespace

TDetailLink TDetailFileList::ParseLink(const QString& link) {
    // The position in Kinds gives the kind: '?' toggle, '*' expand, '$' folder failures, '#' file
    // failures, '@' source.
    static const QString Kinds = QStringLiteral("?*$#@");
    const TDetailLinkKind kinds[] = {dlkToggle, dlkExpand, dlkFolderFailures, dlkFileFailures, dlkSource};
    if (link.size() < 2)
        return {};
    const qsizetype kind = Kinds.indexOf(link.at(0));
    bool ok = false;
    const int index = link.mid(1).toInt(&ok);
    // A link that is too short, has an unknown kind, or has a non-numeric or negative index gives
    // a default-built link.
    if (kind < 0 || !ok || index < 0)
        return {};
    return {kinds[kind], index};
}

QString TDetailFileList::FolderOfRow(int row) const {
    return row >= 0 && row < int(FRowFolders.size()) ? FRowFolders[row] : QString();
}

QString TDetailFileList::BuildHtml(const TVelmoProject& project) {
    // FRowFolders is rebuilt so that its indexes match the '?' and '*' link numbers written in
    // this build.
    FRowFolders.clear();
    QString html = QStringLiteral("<table width=\"100%\">\r<tr>");
    for (int mesg : {1830, 1831, 1832, 1803})
        html += QStringLiteral("<td>") + GetMesg(mesg) + QStringLiteral("</td>");
    html += QStringLiteral("</tr>\r");

    QString prev;
    bool rootDone = false;
    for (int i = 0; i < int(project.FSourceList.size()); ++i) {
        const TSourceRec& rec = project.SourceItem(i);
        const bool entryIsFolder = rec.TargetPath.endsWith(Sep);
        const QString dir = FolderPart(rec.DerivePath);

        QStringList rows;
        bool problems = false;
        // Walks from the file's folder up to the root and stops at the first folder that the
        // previous file's folder starts with, because those rows are already out. Example: after
        // "Music\Rock\", a file in "Music\Pop\" adds only "Music\Pop\". rootDone lets the first
        // file emit the root row, since every folder starts with "".
        for (QString d = dir;; d = ParentFolder(d)) {
            if (rootDone && prev.startsWith(d, Qt::CaseInsensitive))
                break;
            // problems accumulates as the walk goes up, so a parent row turns red whenever a
            // folder below it on this path has problems.
            problems = problems || FolderHasProblems(project, d, i);
            // A folder gets a row only when its parent is expanded; the root always gets one.
            if (d.isEmpty() || IsFolderShown(ParentFolder(d))) {
                const qsizetype row = qsizetype(FRowFolders.size());
                FRowFolders.push_back(d);
                QString line =
                    QStringLiteral("<tr><td style=\"padding-left:%1px\">").arg(d.count(Sep) * IndentPx);
                line +=
                    Link(u'?', row,
                         QStringLiteral("<font color=\"#ffb020\">") +
                             (IsFolderShown(d) ? QStringLiteral("&#x25bc;") : QStringLiteral("&#x25ba;")) +
                             QStringLiteral("</font>"));
                line += QStringLiteral(" <font color=\"#606074\">") +
                        (entryIsFolder && d == dir ? Italics(d) : d.toHtmlEscaped()) +
                        QStringLiteral("</font>");
                if (d.isEmpty() && project.FSetDriveVolume)
                    line += QStringLiteral(" [") + project.FDriveVolume.toHtmlEscaped() + u']';
                // Folder records are found by the path without its trailing backslash; the root is
                // looked up as "".
                const int folder = project.FindSourceDir(d.isEmpty() ? d : d.chopped(1));
                if (folder >= 0) {
                    const TSourceDirRec& rd = project.SourceDirItem(folder);
                    if (rd.DirCount > 0)
                        line += QStringLiteral(" (") + GetCountMesg(rd.DirCount, 1642, 1643) + u')';
                    if (rd.FileCount > 0)
                        line += QStringLiteral(" (") + GetCountMesg(rd.FileCount, 1640, 1641) + u')';
                    if (rd.Failures > 0)
                        line += FailureTag(u'$', folder, rd.Failures);
                }
                line += u' ' + Link(u'*', row,
                                    QStringLiteral("<font color=\"%1\">&#x2731;</font>")
                                        .arg(problems ? QLatin1String("#a00000") : QLatin1String("#008000")));
                // prepend puts parents before their children, because the walk runs upward.
                rows.prepend(line + QStringLiteral("</td></tr>\r"));
            }
            if (d.isEmpty())
                break;
        }
        rootDone = true;
        html += rows.join(QString());
        prev = dir;
        // Files of a collapsed folder get no row, though their folders were still handled above.
        if (!IsFolderShown(prev))
            continue;

        const bool omitted = rec.Omitted();
        QString line = QStringLiteral("<tr><td style=\"padding-left:%1px\">")
                           .arg(rec.DerivePath.count(Sep) * IndentPx + IndentPx);
        if (omitted)
            line += QStringLiteral("<font color=\"#a00000\">&#x26d4;</font> <s>");
        else if (rec.Failures == 0)
            line += QStringLiteral("<font color=\"#008000\">&#x2714;</font> ");
        else
            line += QStringLiteral("<font color=\"#a00000\">&#x2716;</font> ");
        if (entryIsFolder)
            line += u'(' + GetMesg(1833) + u')';
        else if (rec.Injected)
            line += QStringLiteral("<font color=\"#508030\">") + rec.DerivePath.toHtmlEscaped() +
                    QStringLiteral("</font>");
        else
            line += rec.DerivePath.toHtmlEscaped();
        if (omitted)
            line += QStringLiteral("</s>");
        if (rec.DerivePath != rec.TargetPath)
            line += QStringLiteral(" <font color=\"#b05000\">[") + GetMesg(1834) + QStringLiteral("]</font>");
        if (rec.Duplicate)
            line += QStringLiteral(" <font color=\"#a00000\"><b>[") + GetMesg(1835) +
                    QStringLiteral("]</b></font>");
        if (rec.Excluded)
            line += QStringLiteral(" <font color=\"#a00000\"><b>[") + GetMesg(1838) +
                    QStringLiteral("]</b></font>");
        if (rec.Failures > 0)
            line += FailureTag(u'#', i, rec.Failures);
        const auto struck = [omitted](const QString& text) {
            return omitted && !text.isEmpty() ? QStringLiteral("<s>") + text + QStringLiteral("</s>") : text;
        };
        line += QStringLiteral("</td><td>");
        // Folder entries get no source link; '@' links carry the file's list index.
        if (!entryIsFolder)
            line += QStringLiteral("<a href=\"@%1\">").arg(i) + rec.SourcePath.toHtmlEscaped() +
                    QStringLiteral("</a>");
        line += QStringLiteral("</td><td>") + struck(rec.FileTime > 0 ? TimeText(rec.FileTime) : QString()) +
                QStringLiteral("</td><td align=\"right\">") + struck(SizeText(rec.FileSize)) +
                QStringLiteral("</td></tr>\r");
        html += line;
    }

    // The footer gives the project's target file and folder counts, duplicates, exclusions and the
    // total target size.
    html += QStringLiteral("<tr><td>") + GetMesg(1836).toUpper() + QStringLiteral(": ") +
            PlanTotalsText(project.TargetFileCount(), project.FTargetDirCount, project.FDuplicateCount,
                           project.FExcludedCount, 0, 0, false, false) +
            QStringLiteral("</td><td></td><td></td><td align=\"right\">") +
            SizeText(project.TargetFileSize()) + QStringLiteral("</td></tr>\r</table>\r");
    return html;
}

bool TDetailFileList::IsFolderShown(const QString& path) const {
    // The root is always shown. Other paths are found by binary search, so FShowFolders must stay
    // sorted case-insensitively, as AddShown keeps it.
    if (path.isEmpty())
        return true;
    const auto it = std::lower_bound(
        FShowFolders.begin(), FShowFolders.end(), path,
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return it != FShowFolders.end() && it->compare(path, Qt::CaseInsensitive) == 0;
}

void TDetailFileList::AddShown(const QString& path) {
    const auto it = std::lower_bound(
        FShowFolders.begin(), FShowFolders.end(), path,
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Inserting at the lower bound keeps the order, and a path already present in any letter case
    // is not added again.
    if (it == FShowFolders.end() || it->compare(path, Qt::CaseInsensitive) != 0)
        FShowFolders.insert(it, path);
}

void TDetailFileList::ShowFolderAndParents(const QString& path) {
    // Adds the path and each of its parents, stopping before the root. Example: "A\B\" adds "A\B\"
    // and "A\".
    for (QString p = path; !p.isEmpty(); p = ParentFolder(p))
        AddShown(p);
}

void TDetailFileList::ToggleFolder(const QString& path) {
    if (path.isEmpty())
        return;
    // Expanding adds only this folder; collapsing also removes the shown folders below it, so
    // reopening it shows its subfolders closed.
    if (!IsFolderShown(path)) {
        AddShown(path);
        return;
    }
    FShowFolders.removeIf([&path](const QString& shown) {
        return shown.compare(path, Qt::CaseInsensitive) == 0 || shown.startsWith(path);
    });
}

void TDetailFileList::ExpandFolders(const TVelmoProject& project, const QString& prefix) {
    for (const auto& dir : project.FSourceDirList) {
        const QString display = dir->TargetDirForDisplay();
        // The lone backslash of the root is skipped because the root is always shown.
        if (display.startsWith(prefix) && display != QString(Sep))
            ShowFolderAndParents(display);
    }
}

void TDetailFileList::CollapseAll() {
    FShowFolders.clear();
}

void TDetailFileList::ShowFolders(const TVelmoProject& project) {
    FShowFolders.clear();
    // Expands the parent of each folder record; a folder that is no record's parent stays
    // collapsed.
    for (const auto& dir : project.FSourceDirList)
        if (!dir->TargetDirParent().isEmpty())
            AddShown(dir->TargetDirParent());
}

void TDetailFileList::ShowErrors(const TVelmoProject& project) {
    FShowFolders.clear();
    // Opens the path down to each failing folder and to the folder of each failing or omitted
    // file.
    for (const auto& dir : project.FSourceDirList)
        if (dir->Failures > 0)
            ShowFolderAndParents(dir->TargetDirParent());
    for (const auto& rec : project.FSourceList)
        if (rec->Failures > 0 || rec->Omitted())
            ShowFolderAndParents(FolderPart(rec->DerivePath));
}

void TDetailFileList::ExpandAll(const TVelmoProject& project) {
    ExpandFolders(project, QString());
}

bool TDetailFileList::FolderHasProblems(const TVelmoProject& project, const QString& path, int index) {
    for (const auto& dir : project.FSourceDirList)
        if (dir->Failures > 0 && dir->TargetDir.startsWith(path, Qt::CaseInsensitive))
            return true;
    // The scan relies on files being grouped by folder: it starts at index and stops at the first
    // file outside path.
    for (int i = std::max(index, 0); i < int(project.FSourceList.size()); ++i) {
        const TSourceRec& rec = project.SourceItem(i);
        if (!FolderPart(rec.DerivePath).startsWith(path, Qt::CaseInsensitive))
            return false;
        if (rec.Failures > 0 || rec.Omitted())
            return true;
    }
    return false;
}

QString TDetailFileList::LinkDescription(const TVelmoProject& project, const QString& link) const {
    const TDetailLink l = ParseLink(link);
    switch (l.Kind) {
    case dlkToggle:
    case dlkExpand: {
        // Folder-row indexes refer only to the rows of the last BuildHtml.
        if (l.Index >= int(FRowFolders.size()))
            return {};
        const QString folder = FRowFolders[l.Index];
        if (l.Kind == dlkExpand)
            return FormatMesg(1822, {folder});
        // A toggle's description depends on whether the folder is currently shown.
        return FormatMesg(IsFolderShown(folder) ? 1820 : 1821, {folder});
    }
    case dlkFolderFailures:
        return ValidFolder(project, l.Index)
                   ? FormatMesg(1823, {LastName(project.SourceDirItem(l.Index).TargetDirForDisplay())})
                   : QString();
    case dlkFileFailures:
        return ValidFile(project, l.Index)
                   ? FormatMesg(1823, {LastName(project.SourceItem(l.Index).DerivePath)})
                   : QString();
    case dlkSource:
        return ValidFile(project, l.Index)
                   ? FormatMesg(1824, {QFileInfo(project.SourceItem(l.Index).SourcePath).fileName()})
                   : QString();
    default:
        return {};
    }
}

bool TDetailFileList::FailureHint(const TVelmoProject& project, const TDetailLink& link, QString& title,
                                  QString& text) {
    // Returns false for any other kind or an index out of range, leaving title and text unchanged.
    if (link.Kind == dlkFolderFailures && ValidFolder(project, link.Index)) {
        const TSourceDirRec& dir = project.SourceDirItem(link.Index);
        title = LastName(dir.TargetDirForDisplay());
        text = dir.FailText;
        return true;
    }
    if (link.Kind == dlkFileFailures && ValidFile(project, link.Index)) {
        const TSourceRec& rec = project.SourceItem(link.Index);
        title = LastName(rec.DerivePath);
        text = rec.FailText;
        return true;
    }
    return false;
}
