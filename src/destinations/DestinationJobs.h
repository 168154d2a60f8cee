#pragma once

// What closing the main window needs of the destinations: whether a worker still runs, and a
// way to stop them all. The destination list provides it; GUI thread only.
class IDestinationJobs {
public:
    virtual ~IDestinationJobs() = default;
    // True while any destination's worker has not ended, one that is shutting down included.
    virtual bool AnyJobRunning() const = 0;
    // Asks every worker to stop and returns at once.
    virtual void ShutDownAllThreads() = 0;
};
