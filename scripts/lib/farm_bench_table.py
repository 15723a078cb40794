"""The farm's benchmark figures (bench/farm_overhead.py's JSON) as a table of
same-run ratios against their goals, printed and written into
docs/performance.md between its farm markers.

    farm_bench_table.py RESULTS_FOLDER docs/performance.md"""

import json
import os
import sys
import time

from page_section import replace_section

BEGIN = "<!-- farm bench: written by scripts/bench -->"
END = "<!-- end of farm bench -->"


def main(folder, page):
    path = os.path.join(folder, "farm.json")
    if not os.path.exists(path):
        print("farm bench: no results (it needs root for its Slurm cluster); the table is left as it was")
        return 0
    with open(path) as f:
        results = json.load(f)
    model = "an unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    lines = [BEGIN, ""]
    lines.append("Measured %s on %s, %d cores." % (time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime(os.path.getmtime(path))),
                                                 model, os.cpu_count()))
    lines.append("Load average before and after: %s / %s; %s. %d frames at %s, %d threads or CPUs, %d turns."
                 % (os.environ.get("LOAD_BEFORE", "?"), os.environ.get("LOAD_AFTER", "?"),
                    "quick run" if os.environ.get("QUICK") == "1" else "full run", results["frames"],
                    results["picture"], results["threads"], len(results["turns"])))
    lines.append("")
    lines.append("| split of the frames | plain run | the tasks without Slurm | through Slurm | farm / plain (goal <= %.1f) "
                 "| farm / tasks without Slurm | Slurm's cost a frame | first task's start |" % results["goal"])
    lines.append("|---|---|---|---|---|---|---|---|")
    for what, s in results["summary"].items():
        lines.append("| %s (%d tasks of %d) | %.1f s (%.2f s a frame) | %.1f s | %.1f s | %.3f %s | %.3f | %.0f ms | %.2f s |"
                     % (what, s["tasks"], s["chunk"], s["plain_s"], s["plain_per_frame_s"], s["alone_s"], s["farm_s"],
                        s["ratio"], "pass" if s["ratio"] <= results["goal"] else "MISS", s["ratio_to_alone"],
                        s["scheduling_per_frame_ms"], s["first_start_s"]))
    lines += ["", END]
    table = "\n".join(lines)
    print(table)
    replace_section(page, BEGIN, END, table, lambda text, block: text.rstrip("\n") + "\n\n" + block + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
