// armaton-farm: renders an animation with armaton-export on a Slurm cluster
// as a job array, tells its progress from the farm's folder, submits the
// missing frames again and makes the video. Parses the command line, runs
// the command (app/FarmCommands.h) and says what came of it
// (app/FarmReport.h); a stop signal removes the video being written.
#include "app/FarmArguments.h"
#include "app/FarmReport.h"
#include "image/AtomicFile.h"

#include <climits>   // for: PATH_MAX
#include <csignal>
#include <cstring>   // for: strlen()
#include <iostream>
#include <string>
#include <unistd.h>  // for: getcwd(), readlink(), sleep(), write(), _exit()
#include <vector>

namespace {

constexpr unsigned WaitInterval = 2;  // seconds between two looks at the farm for status --wait

// The stop signals' handler: the video or preview being written is removed.
extern "C" void onStopSignal(int signal) {
    AtomicFile::removeTemporaryFiles();
    const char* message = signal == SIGINT    ? "armaton-farm: stopped by SIGINT; unfinished files removed\n"
                          : signal == SIGTERM ? "armaton-farm: stopped by SIGTERM; unfinished files removed\n"
                                              : "armaton-farm: stopped by SIGHUP; unfinished files removed\n";
    (void)!write(STDERR_FILENO, message, std::strlen(message));
    _exit(128 + signal);
}

void installStopSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous = {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;  // nohup
        sigaction(signal, &action, nullptr);
    }
}

std::string workingFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}

// armaton-export beside this program: where the package and the build put it.
std::string exporterBeside() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "armaton-export";
    const std::string executable(path, static_cast<size_t>(length));
    return executable.substr(0, executable.find_last_of('/')) + "/armaton-export";
}

int say(const FarmReport& report) {
    std::cout << report.out << std::flush;
    std::cerr << report.err;
    return report.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedFarmArguments parsed = parseFarmArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        std::cerr << "armaton-farm: " << parsed.error << "\n\n" << farmUsage();
        return FarmExitUsage;
    }
    FarmArguments arguments = parsed.arguments;
    installStopSignalHandlers();
    switch (arguments.command) {
    case FarmCommand::Help:
        std::cout << farmUsage();
        return 0;
    case FarmCommand::Version:
        std::cout << "armaton-farm " << ARMATON_VERSION << "\n";
        return 0;
    case FarmCommand::Submit:
        arguments.submit.workingFolder = workingFolder();
        if (!arguments.exporterGiven) arguments.submit.exporter = exporterBeside();
        return say(reportSubmit(submitAnimation(arguments.submit)));
    case FarmCommand::Status: {
        FarmStatus status = readFarmStatus(arguments.folder);
        while (arguments.wait && status.read && status.anyAlive()) {
            sleep(WaitInterval);
            status = readFarmStatus(arguments.folder);
        }
        return say(reportStatus(status, arguments.folder));
    }
    case FarmCommand::Resubmit:
        return say(reportResubmit(resubmitMissing(arguments.resubmit), arguments.folder));
    case FarmCommand::Video:
        if (!arguments.folder.empty()) {
            FarmJob job;
            std::string problem;
            if (!loadFarmJob(arguments.folder, job, problem)) {
                std::cerr << "armaton-farm: " << problem << "\n";
                return FarmExitFailed;
            }
            arguments.video.exportArguments = job.exportArguments(job.frames);
            arguments.video.baseFolder = job.folder;
        }
        return say(reportVideo(makeVideo(arguments.video), arguments.video));
    }
    return FarmExitFailed;
}
