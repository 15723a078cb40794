// The stop signals' handler: remove the temporary files, say so, end. Only
// async-signal-safe calls in the handler: the registry's unlink, write and
// _exit; its texts are constants.
#include "app/StopSignals.h"

#include "image/AtomicFile.h"

#include <csignal>
#include <cstring>   // for: strlen()
#include <unistd.h>  // for: write(), _exit()

namespace {

struct StopSignal {
    int number;
    const char* message;
    size_t length;  // of the message, counted before any signal comes
};

StopSignal stopSignals[] = {
    {SIGINT, "armaton-export: stopped by SIGINT; unfinished files removed, finished ones kept\n", 0},
    {SIGTERM, "armaton-export: stopped by SIGTERM; unfinished files removed, finished ones kept\n", 0},
    {SIGHUP, "armaton-export: stopped by SIGHUP; unfinished files removed, finished ones kept\n", 0},
};

volatile sig_atomic_t newLineFirst = 0;  // standard error is a terminal: end the bar's line first

extern "C" void onStopSignal(int signal) {
    AtomicFile::removeTemporaryFiles();
    if (newLineFirst) (void)!write(STDERR_FILENO, "\n", 1);
    for (const StopSignal& stop : stopSignals)
        if (stop.number == signal) (void)!write(STDERR_FILENO, stop.message, stop.length);
    _exit(128 + signal);
}

}  // namespace

void installStopSignalHandlers(bool terminal) {
    newLineFirst = terminal ? 1 : 0;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (StopSignal& stop : stopSignals) {
        stop.length = std::strlen(stop.message);
        sigaddset(&action.sa_mask, stop.number);  // one handler at a time
    }
    for (const StopSignal& stop : stopSignals) {
        struct sigaction previous = {};
        if (sigaction(stop.number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(stop.number, &action, nullptr);
    }
}

const char* stopSignalMessage(int signal) {
    for (const StopSignal& stop : stopSignals)
        if (stop.number == signal) return stop.message;
    return nullptr;
}
