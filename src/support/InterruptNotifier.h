#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGINT of Ctrl-C, SIGTERM of a shutdown or a
// service stop, SIGHUP of a closed terminal) into a call on the main thread: the signal handler
// only writes the signal's number to a socket pair, whose notifier calls OnInterrupt from the
// event loop. After the first, the signals handled take their default action again, so a second
// one ends the program at once. One instance at a time.
class TInterruptNotifier {
public:
    TInterruptNotifier(std::initializer_list<int> handled, std::function<void(int signal)> onInterrupt);
    // Restores the previous handling of the signals.
    ~TInterruptNotifier();
    TInterruptNotifier(const TInterruptNotifier&) = delete;
    TInterruptNotifier& operator=(const TInterruptNotifier&) = delete;

private:
    void Notified();

    std::vector<int> FSignals;
    std::function<void(int)> FOnInterrupt;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
