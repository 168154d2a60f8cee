#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns Ctrl-C (SIGINT) into a call on the main thread: the signal handler only writes a byte
// to a socket pair, whose notifier calls OnInterrupt from the event loop. After the first one a
// second Ctrl-C ends the tool at once. One instance at a time.
class TInterruptNotifier {
public:
    explicit TInterruptNotifier(std::function<void()> onInterrupt);
    // Restores the previous handling of SIGINT.
    ~TInterruptNotifier();
    TInterruptNotifier(const TInterruptNotifier&) = delete;
    TInterruptNotifier& operator=(const TInterruptNotifier&) = delete;

private:
    void Notified();

    std::function<void()> FOnInterrupt;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
