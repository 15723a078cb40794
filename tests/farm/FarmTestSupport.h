// Test support for the farm: the job script run by bash as sbatch would run
// one task of it (no Slurm), and a farm's folder made by hand.
#pragma once

#include "app/ExternalProgram.h"
#include "app/FarmJob.h"

#include <string>
#include <sys/stat.h>  // for: mkdir()

struct ScriptRun {
    int status = -1;  // the script's exit status
    std::string log;  // its standard output and error, as Slurm's log holds them
};

// Runs `script` with `taskList` in `folder` as task `task` of job `jobId`.
ScriptRun runJobScript(const std::string& script, const std::string& taskList, const std::string& folder,
                       const std::string& jobId, int task);
