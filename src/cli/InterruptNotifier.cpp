/*
 * Turns SIGINT into a call on the Qt event loop. The signal handler writes one byte into a socket
 * pair, a QSocketNotifier on the other end wakes the loop, and Notified drains the pair and runs
 * the callback. The pair and the previous SIGINT action are file-level, so they hold one
 * notifier's state at a time.
 */
#include "InterruptNotifier.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

int Pair[2] = {-1, -1};
struct sigaction Previous {};

// Only a write happens here, and errno is restored for the code the signal interrupted.
void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(Pair[0], &byte, 1);
    errno = saved;
}

} // namespace

TInterruptNotifier::TInterruptNotifier(std::function<void()> onInterrupt)
    : FOnInterrupt(std::move(onInterrupt)) {
    // Non-blocking, so a full pair makes the handler's write fail instead of hanging. The drain
    // loop in Notified stops once no byte is left.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, Pair) != 0)
        throw std::runtime_error("cannot create the interrupt socket pair");
    FNotifier = std::make_unique<QSocketNotifier>(Pair[1], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { Notified(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &Previous);
}

TInterruptNotifier::~TInterruptNotifier() {
    ::sigaction(SIGINT, &Previous, nullptr);
    FNotifier.reset();
    ::close(Pair[0]);
    ::close(Pair[1]);
    Pair[0] = Pair[1] = -1;
}

void TInterruptNotifier::Notified() {
    char bytes[16];
    while (::read(Pair[1], bytes, sizeof bytes) > 0) {
    }
    // The jobs stop cleanly after the first; a second Ctrl-C is for a job that does not.
    ::signal(SIGINT, SIG_DFL);
    FOnInterrupt();
}
