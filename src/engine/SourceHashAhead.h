#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QtGlobal>

class TVelmoProject;

// Hashes the sources a verify pass will compare, in the pass's order, on a thread of its own: the
// pass finds each source's hash waiting (or being made) while it reads the destination back. It
// starts no file while the files from the pass's own up to it hold more than a window of bytes,
// so a pass that halts early wastes little.
class TSourceHashAhead {
public:
    TSourceHashAhead(const TVelmoProject& project, std::vector<int> indexes, qint64 windowBytes);
    ~TSourceHashAhead();
    TSourceHashAhead(const TSourceHashAhead&) = delete;
    TSourceHashAhead& operator=(const TSourceHashAhead&) = delete;

    // The pass has come to this source item; those before it need no hashing ahead any more.
    void Reached(int index);

private:
    qint64 HashedBytes(int index) const;
    void Run();

    const TVelmoProject& FProject;
    const std::vector<int> FIndexes;
    const qint64 FWindowBytes;
    std::mutex FLock;
    std::condition_variable FMoved;
    int FReached = -1;
    bool FStop = false;
    std::thread FThread;
};
