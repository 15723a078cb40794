// Stop signals for armaton-export: on SIGINT (Ctrl-C), SIGTERM (what a
// cluster scheduler sends a cancelled task) or SIGHUP, the temporary file of
// every save in progress is removed, so that no hidden half-written file is
// left beside a target and a file that was there stays as it was; the
// process says so on standard error and ends at once with 128 + the
// signal's number (130, 143, 129). What was written before is kept.
#pragma once

// Installs the handlers. A signal that was ignored when the program started
// (under nohup, or a background job's SIGINT) stays ignored. `terminal`:
// standard error is a terminal, where a progress bar may be on the line.
void installStopSignalHandlers(bool terminal);

// The line the handler writes for `signal` (without the leading line end
// written on a terminal); null for a signal it does not handle.
const char* stopSignalMessage(int signal);
