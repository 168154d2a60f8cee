/*
 * Carries POSIX signals to the event loop through a socket pair. The handler writes one byte to
 * Pair[0], and the QSocketNotifier on Pair[1] wakes Notified. Notified drains the bytes and calls
 * the callback once. Pair and Previous are file-level state, indexed by descriptor end and by
 * signal number.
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
struct sigaction Previous[NSIG] {};

void OnSignal(int signal) {
    // errno is restored because write can change it under the interrupted code. The nonblocking
    // socket keeps a full buffer from stalling the handler.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(Pair[0], &byte, 1);
    errno = saved;
}

} // namespace

TInterruptNotifier::TInterruptNotifier(std::initializer_list<int> handled,
                                       std::function<void(int signal)> onInterrupt)
    : FSignals(handled), FOnInterrupt(std::move(onInterrupt)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, Pair) != 0)
        throw std::runtime_error("cannot create the interrupt socket pair");
    FNotifier = std::make_unique<QSocketNotifier>(Pair[1], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { Notified(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : FSignals)
        ::sigaction(signal, &action, &Previous[signal]);
}

TInterruptNotifier::~TInterruptNotifier() {
    for (const int signal : FSignals)
        ::sigaction(signal, &Previous[signal], nullptr);
    // Handlers are restored and the notifier is dropped before the descriptors close, so neither
    // of them touches a closed socket.
    FNotifier.reset();
    ::close(Pair[0]);
    ::close(Pair[1]);
    Pair[0] = Pair[1] = -1;
}

void TInterruptNotifier::Notified() {
    unsigned char first = 0;
    if (::read(Pair[1], &first, 1) != 1)
        return;
    unsigned char rest[16];
    while (::read(Pair[1], rest, sizeof rest) > 0) {
    }
    // The program stops cleanly after the first; a second is for a program that does not.
    for (const int signal : FSignals)
        ::signal(signal, SIG_DFL);
    FOnInterrupt(first);
}
