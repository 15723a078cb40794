// The job script under bash, with the variables Slurm sets for an array task.
#include "FarmTestSupport.h"

ScriptRun runJobScript(const std::string& script, const std::string& taskList, const std::string& folder,
                       const std::string& jobId, int task) {
    const ProgramOutcome bash = runProgram({"env", "SLURM_ARRAY_TASK_ID=" + std::to_string(task),
                                            "SLURM_ARRAY_JOB_ID=" + jobId, "bash", "-c",
                                            "cd \"$0\" && exec bash \"$1\" \"$2\" 2>&1", folder, script, taskList});
    ScriptRun run;
    run.status = bash.exitStatus;
    run.log = bash.out + bash.err;
    return run;
}
