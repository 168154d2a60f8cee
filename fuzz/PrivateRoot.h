#pragma once

#include <QString>

// A root of its own for a fuzz input: while a TPrivateRoot lives, "/" and the working folder are
// a private folder, so no path an input names reaches the machine's folders and what a run finds
// there never depends on them. Changing the root needs the administrator's rights or a user
// namespace of the process's own.
class TPrivateRoot {
public:
    // Makes private roots possible for this process: empty on success, else why not. Call it
    // before the process starts a thread; a user namespace cannot be entered after that.
    static QString Allow();

    // Enters folder as root; Allow must have succeeded.
    explicit TPrivateRoot(const QString& folder);
    // Back to the machine's root and the working folder of before.
    ~TPrivateRoot();
    TPrivateRoot(const TPrivateRoot&) = delete;
    TPrivateRoot& operator=(const TPrivateRoot&) = delete;

private:
    int FWorking = -1;
};
