#pragma once

#include <optional>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

// An owned file descriptor, closed when destroyed.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : FFd(fd) {}
    TFd(TFd&& other) noexcept : FFd(other.Release()) {}
    TFd& operator=(TFd&& other) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd();

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    int Release();

private:
    int FFd = -1;
};

// Reads an open file from where it stands to its end; 0 or the errno of the failure.
int ReadAll(int fd, QByteArray& bytes);
// Writes every byte to an open file and flushes it to the medium; 0 or the errno of the failure.
int WriteAll(int fd, const QByteArray& bytes);

// One entry of a folder listing, as found (links are not followed).
struct TDestEntry {
    QString Name;
    bool IsDir = false;     // a folder on the destination's own device
    bool IsForeign = false; // a folder of another device mounted inside: never entered
    bool IsFile = false;    // a regular file
    bool Hidden = false;
    qint64 Size = 0;    // of a regular file, when the listing was asked for sizes
    qint64 ModTime = 0; // of a regular file, in seconds since the epoch, with its size
};

// What a listing finds out about each entry: its kind only needs a look at the folders (for the
// device they live on), sizes need a look at every file.
enum class TListDetail { Kinds, Sizes };

// The one place where planned paths (backslash-separated, relative to the destination root)
// become file-system objects. Every object is reached from the root one component at a time
// with openat and O_NOFOLLOW, so a planned path can never leave the root: not through "..",
// an absolute path or a symbolic link, and not onto another mounted device. Failures are errno
// values. One object per job, used on its worker thread.
class TDestinationDir {
public:
    explicit TDestinationDir(const QString& rootPath);

    // 0 when the root could be opened, else its errno.
    int RootError() const { return FRootError; }
    int RootFd() const { return FRoot.Get(); }

    // The components of a planned path; nullopt when one is empty, ".", "..", or holds "/" or NUL.
    // "" and a trailing backslash stand for folders and give no last component.
    static std::optional<QStringList> SplitPlanned(const QString& planned);
    // Whether one component of a planned path may be used as a name below the root.
    static bool ValidComponent(QStringView part);
    // A planned path in host form behind an optional root, for the log; made in one piece, as two
    // log lines of every file carry it.
    static QString HostForm(const QString& planned, const QString& root = {});

    // Opens the folder at the components below the root.
    int OpenFolder(const QStringList& components, TFd& folder) const;
    int OpenChildFolder(int parentFd, const QString& name, TFd& folder) const;
    int CreateChildFolder(int parentFd, const QString& name) const;
    // Opens a regular file for writing (created or truncated) or for reading.
    int CreateFile(int folderFd, const QString& name, TFd& file) const;
    // Creates a file only where the name is free; EEXIST where anything has it.
    int CreateNewFile(int folderFd, const QString& name, TFd& file) const;
    int OpenFileForRead(int folderFd, const QString& name, TFd& file) const;
    int StatEntry(int folderFd, const QString& name, struct stat& info) const;
    int DeleteFile(int folderFd, const QString& name) const;
    // Every entry but "." and ".."; stops with the errno of a failing read.
    int List(int folderFd, std::vector<TDestEntry>& entries, TListDetail detail = TListDetail::Kinds) const;
    // Writes everything of the destination's file system to the medium.
    int SyncAll() const;

private:
    TFd FRoot;
    dev_t FDevice = 0;
    int FRootError = 0;
};

// The folder of the planned file opened last, kept open for the files after it: files come
// folder by folder, so only a new folder is split and walked from the root.
class TPlannedFolder {
public:
    // The open folder of a planned file and the file's name in it; 0 or an errno (EINVAL when
    // the path is refused).
    int Open(const TDestinationDir& dest, const QString& planned, int& folderFd, QString& name);
    // Whether the folder at this planned path is the one open.
    bool Holds(const QString& folder) const { return FFolder.Valid() && folder == FPlanned; }
    // Keeps a folder opened elsewhere as the one at this planned path.
    void Keep(TFd folder, const QString& planned);
    void Close();

private:
    TFd FFolder;
    QString FPlanned;
};
