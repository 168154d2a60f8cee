#pragma once

#include <vector>

#include <QString>
#include <QStringList>

class TVelmoProject;

// What a link of the detail file list stands for. Links carry indexes, never paths: folder rows
// index the folders of the last table built, failure links and source links the plan's lists.
enum TDetailLinkKind {
    dlkNone,
    // "?" + folder row: expand or collapse that folder.
    dlkToggle,
    // "*" + folder row: expand everything below that folder.
    dlkExpand,
    // "$" + planned folder: its failure texts.
    dlkFolderFailures,
    // "#" + planned file: its failure texts.
    dlkFileFailures,
    // "@" + planned file: open its source file.
    dlkSource,
};

struct TDetailLink {
    TDetailLinkKind Kind = dlkNone;
    int Index = -1;
};

// The detail file list of the project editor: the planned layout as one collapsible HTML table,
// and which folders are expanded. Every planned file gets a row inside an expanded folder;
// duplicates and excluded files are shown struck through, so that users see why a file is
// missing. Texts from file and folder names are HTML-escaped. GUI thread only; the project must
// stay unchanged between building the table and acting on its links.
class TDetailFileList {
public:
    // The table of the project's plan with the folders as they are expanded now.
    QString BuildHtml(const TVelmoProject& project);
    static TDetailLink ParseLink(const QString& link);
    // The folder path ("Music\Book1\", "" for the root) of a folder row of the last table.
    QString FolderOfRow(int row) const;

    // The root ("") and every path in the list are expanded; letter case is ignored.
    bool IsFolderShown(const QString& path) const;
    // Adds path ("Music\Book1\") and every parent path.
    void ShowFolderAndParents(const QString& path);
    // Collapses path and every expanded folder below it, or expands path alone.
    void ToggleFolder(const QString& path);
    // Expands every planned folder whose path begins with prefix (exact letter case).
    void ExpandFolders(const TVelmoProject& project, const QString& prefix);
    void CollapseAll();
    // Every folder row visible; files only in folders that have subfolders.
    void ShowFolders(const TVelmoProject& project);
    // Only the way to the folders and files with failures and to omitted files.
    void ShowErrors(const TVelmoProject& project);
    void ExpandAll(const TVelmoProject& project);
    const QStringList& ShownFolders() const { return FShowFolders; }

    // Whether folders below path, or the planned files from index on that lie in path, have
    // failures or are omitted.
    static bool FolderHasProblems(const TVelmoProject& project, const QString& path, int index);
    // What a screen reader says for a link; empty for an index outside the lists.
    QString LinkDescription(const TVelmoProject& project, const QString& link) const;
    // Title and text of the balloon of a failure link; false for other links and bad indexes.
    static bool FailureHint(const TVelmoProject& project, const TDetailLink& link, QString& title,
                            QString& text);

private:
    void AddShown(const QString& path);

    // Sorted without regard to letter case.
    QStringList FShowFolders;
    // The folder of each folder row of the last table, by row link index.
    std::vector<QString> FRowFolders;
};
