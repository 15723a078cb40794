// The command line of armaton-farm: a command (submit, status, resubmit,
// video) and its options, and the exporter's own arguments after "--",
// passed on unchanged. Parsing never ends the process: a mistake comes back
// as one line that names the option or value, for the caller to report with
// the usage.
#pragma once

#include "app/FarmCommands.h"

#include <string>
#include <vector>

enum class FarmCommand { Submit, Status, Resubmit, Video, Help, Version };

struct FarmArguments {
    FarmCommand command = FarmCommand::Help;
    SubmitRequest submit;      // Submit; workingFolder and a default exporter are the caller's
    bool exporterGiven = false;
    std::string folder;        // Status, Resubmit, and Video from a farm's folder
    bool wait = false;         // Status --wait
    ResubmitRequest resubmit;  // Resubmit (its farmFolder is `folder`)
    VideoRequest video;        // Video: from the exporter's arguments, or (when `folder` is set) the farm's
};

struct ParsedFarmArguments {
    bool ok = false;
    FarmArguments arguments;  // complete when ok
    std::string error;        // one line, without the program name, when not ok
};

// Parses the arguments after the program name.
ParsedFarmArguments parseFarmArguments(const std::vector<std::string>& args);

// The usage printed by --help and after a usage error.
std::string farmUsage();
