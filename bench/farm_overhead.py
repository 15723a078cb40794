"""The farm path's overhead: the same frames rendered through a Slurm job
array on this machine (armaton-farm submit, a cluster of one node started
here, tests/farm/slurm_cluster.py, with Slurm's default scheduler settings)
against the plain run (armaton-export --frames, the same threads), the two
taking turns in one run; each frame takes a second or more. The farm's
tasks get one CPU each, as many at once as the node has CPUs (the plain run's
threads), so both use the same cores.

    farm_overhead.py --farm EXE --exporter EXE --work DIR --out JSON [--quick]

Two splits of the frames: one task per CPU (every task starts at once), and
the default chunk of 10 frames (tasks in waves, each wave waiting for the
scheduler). Measured: wall time from the command to the last frame in place;
the ratio farm / plain (the median of the turns' ratios; goal at most 1.1);
Slurm's own cost, against the floor of the same tasks run straight from here
as many at once (farm / tasks without Slurm, and its difference per frame);
and the wait from submission to the first task's start. Needs root (the cluster); without it, says so and
exits 77."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "farm"))
import slurm_cluster  # noqa: E402

SKIP = 77
THREADS = 2                                          # the plain run's; the node's CPUs
PICTURE = ["--size", "320x240", "--samples", "64"]   # about a second a frame on two threads here
QUICK_PICTURE = ["--size", "64x48", "--samples", "4"]
GOAL = 1.1


def run(args, cwd, env=None):
    done = subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise SystemExit("%s: exit status %d: %s%s" % (" ".join(args), done.returncode, done.stdout, done.stderr))
    return done


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def plain_run(args, work, frames):
    folder = fresh(os.path.join(work, "plain"))
    os.makedirs(os.path.join(folder, "out"))
    start = time.monotonic()
    run([args.exporter, "--frames", "0:%d" % (frames - 1), "--render", "out/f-%04d.png", "--threads",
         str(THREADS)] + PICTURE, folder)
    return time.monotonic() - start, folder


def tasks_alone(args, work, frames, chunk):
    """The farm's tasks run straight from here, as many at once as the node
    has CPUs: the same processes and threads without Slurm (the floor of the
    scheduling's cost)."""
    folder = fresh(os.path.join(work, "alone-%d" % chunk))
    os.makedirs(os.path.join(folder, "out"))
    chunks = ["%d:%d" % (first, min(first + chunk, frames) - 1) for first in range(0, frames, chunk)]
    start = time.monotonic()
    running = []
    for frames_of_task in chunks:
        if len(running) == THREADS:
            running.pop(0).wait()
        running.append(subprocess.Popen([args.exporter, "--frames", frames_of_task, "--skip-existing", "--threads",
                                         "1", "--render", "out/f-%04d.png"] + PICTURE, cwd=folder,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    for process in running:
        process.wait()
    return time.monotonic() - start


def farm_run(args, work, slurm, frames, chunk):
    folder = fresh(os.path.join(work, "farm-%d" % chunk))
    start = time.monotonic()
    run([args.farm, "submit", "--chunk", str(chunk), "--cpus", "1", "--", "--frames", "0:%d" % (frames - 1),
         "--render", "out/f-%04d.png"] + PICTURE, folder, env=slurm.env)
    logs = os.path.join(folder, "out", "logs")
    first_start = None
    while slurm.queue():
        if first_start is None and os.listdir(logs):
            first_start = time.monotonic() - start
        time.sleep(0.02)
    elapsed = time.monotonic() - start
    status = subprocess.run([args.farm, "status", "out"], cwd=folder, env=slurm.env, stdout=subprocess.PIPE,
                            text=True)
    if status.returncode != 0:
        raise SystemExit("the farm's frames are not all there:\n" + status.stdout)
    return elapsed, first_start if first_start is not None else elapsed, folder


def same_frames(a, b, frames):
    for f in range(frames):
        name = "f-%04d.png" % f
        with open(os.path.join(a, "out", name), "rb") as x, open(os.path.join(b, "out", name), "rb") as y:
            if x.read() != y.read():
                raise SystemExit("frame %d differs between the plain run and the farm" % f)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--farm", required=True)
    parser.add_argument("--exporter", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--quick", action="store_true", help="a few frames, one turn: to check the script")
    args = parser.parse_args()
    for name in ("farm", "exporter", "work", "out"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    if os.geteuid() != 0 or slurm_cluster.missing_programs():
        print("skipped: the farm's benchmark starts a Slurm cluster: it needs root and the packages slurm-wlm, munge")
        return SKIP
    frames, turns = (4, 1) if args.quick else (40, 2)
    if args.quick:
        PICTURE[:] = QUICK_PICTURE
    splits = {"one task per CPU": frames // THREADS, "chunks of 10 frames": 10}
    work = fresh(args.work)
    results = {"frames": frames, "threads": THREADS, "picture": " ".join(PICTURE), "turns": [], "goal": GOAL}
    with slurm_cluster.LocalSlurm(os.path.join(work, "cluster"), cpus=THREADS) as slurm:
        for turn in range(turns):
            record = {}
            # Taking turns at going first, so that a change of load falls on both.
            order = ["plain"] + list(splits) if turn % 2 == 0 else list(splits) + ["plain"]
            for what in order:
                if what == "plain":
                    record["plain"], plain_folder = plain_run(args, work, frames)
                else:
                    record[what + ": alone"] = tasks_alone(args, work, frames, splits[what])
                    elapsed, first, folder = farm_run(args, work, slurm, frames, splits[what])
                    record[what] = elapsed
                    record[what + ": first task's start"] = first
                    record[what + ": folder"] = folder
            for what in splits:
                same_frames(plain_folder, record.pop(what + ": folder"), frames)
            print("turn %d: %s" % (turn + 1, ", ".join("%s %.2f s" % kv for kv in record.items())), flush=True)
            results["turns"].append(record)
    summary = {}
    turns_ = results["turns"]
    median = lambda key: statistics.median(t[key] for t in turns_)
    for what in splits:
        summary[what] = {
            "chunk": splits[what],
            "tasks": -(-frames // splits[what]),
            "ratio": statistics.median(t[what] / t["plain"] for t in turns_),
            "ratio_to_alone": statistics.median(t[what] / t[what + ": alone"] for t in turns_),
            "plain_s": median("plain"),
            "alone_s": median(what + ": alone"),
            "farm_s": median(what),
            # What Slurm adds to the same tasks run straight from here.
            "scheduling_per_frame_ms": 1000 * statistics.median((t[what] - t[what + ": alone"]) / frames
                                                                for t in turns_),
            "plain_per_frame_s": median("plain") / frames,
            "first_start_s": median(what + ": first task's start"),
        }
        s = summary[what]
        print("%s (chunk %d, %d tasks): farm / plain %.3f (%.1f s / %.1f s); farm / the same tasks without Slurm "
              "%.3f (%.1f s): %.0f ms a frame of scheduling (a frame %.2f s); first task started after %.2f s"
              % (what, s["chunk"], s["tasks"], s["ratio"], s["farm_s"], s["plain_s"], s["ratio_to_alone"],
                 s["alone_s"], s["scheduling_per_frame_ms"], s["plain_per_frame_s"], s["first_start_s"]))
    results["summary"] = summary
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w") as f:
        json.dump(results, f, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
