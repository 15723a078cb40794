// What armaton-farm says of each command's outcome: the lines for standard
// output (what was done, the progress) and standard error (what failed),
// and the exit status. The commands return data (app/FarmCommands.h); this
// words it, as CommandReport does for the viewer.
#pragma once

#include "app/FarmCommands.h"

#include <string>

constexpr int FarmExitFailed = 1;
constexpr int FarmExitUsage = 2;
constexpr int FarmExitFramesMissing = 3;  // status: frames still to render

struct FarmReport {
    std::string out;
    std::string err;
    int exitStatus = 0;
};

FarmReport reportSubmit(const SubmitOutcome& outcome);
// `folder`: the farm's folder as the user gave it, for the commands suggested.
FarmReport reportStatus(const FarmStatus& status, const std::string& folder);
FarmReport reportResubmit(const ResubmitOutcome& outcome, const std::string& folder);
FarmReport reportVideo(const VideoOutcome& outcome, const VideoRequest& request);

// "16-23", "7", "0-96 in steps of 4".
std::string frameSpanText(const FrameRange& frames);
// "frames 16-23", "frame 7", "frames 0-96 in steps of 4".
std::string taskFramesText(const FrameRange& frames);
