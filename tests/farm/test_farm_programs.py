"""armaton-farm and armaton-export against the real clients, one flow a run:

    slurm     a Slurm cluster of one node started here (slurm_cluster.py; as
              root): an animation of 48 frames as an array of 6 tasks gives
              every frame, byte for byte what armaton-export gives alone; a
              task cancelled part way (scancel) and the missing frames
              resubmitted: all there, as before, none rendered twice (counted
              from the logs and the files); a frame cut short by hand is
              rendered again; an unwritable frames folder fails the tasks with
              the reason in their logs and the status names the frames they
              left; sbatch refusing the job is said and nothing is recorded
    parallel  the GNU parallel line of docs/farm.md, run on this machine with
              the example's size, samples and frames made small: the same
              frames; run again it renders only what is missing or cut short
    video     the MP4 read back by ffprobe (H.264, frame count, 40 frames a
              second) and its first and last frames decoded by ffmpeg against
              the PNG frames (within the codec's loss: PSNR at least 30 dB,
              mean difference at most 5 of 255, at these small noisy frames);
              an odd size padded and said; the GIF and WebP previews read by
              ImageMagick; missing frames named and no video written

    test_farm_programs.py FLOW --farm EXE --exporter EXE --docs docs/farm.md --work DIR [-k NAME]

Exit status 0 passed, 1 failed, 77 what the flow needs is not here (CTest
counts it as skipped; the reason is printed)."""

import argparse
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import slurm_cluster  # noqa: E402

SKIP = 77
ARGS = None
SMALL = ["--size", "64x48", "--samples", "4"]  # frames of a few milliseconds
PSNR_FLOOR = 30.0     # dB, decoded video frame against its PNG
MEAN_DIFFERENCE = 5.0  # of 255, per channel


def run(args, cwd, env=None, timeout=300):
    return subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=timeout)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def frame_names(count, pattern="frame-%04d.png"):
    return [pattern % f for f in range(count)]


def render_alone(folder, frames, extra, pattern="ref/frame-%04d.png"):
    """The frames rendered by armaton-export alone, on this machine."""
    os.makedirs(os.path.join(folder, os.path.dirname(pattern)), exist_ok=True)
    done = run([ARGS.exporter, "--frames", frames, "--render", pattern] + extra, folder)
    if done.returncode != 0:
        raise AssertionError("armaton-export alone: %s" % done.stderr)


def work_folder(name):
    folder = os.path.join(ARGS.work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


class FarmCase(unittest.TestCase):
    def setUp(self):
        self.started = time.monotonic()

    def tearDown(self):
        print("(%.1f s) " % (time.monotonic() - self.started), end="", flush=True)

    def assertSameFrames(self, folder, names, ours="out", reference="ref"):
        for name in names:
            self.assertTrue(os.path.exists(os.path.join(folder, ours, name)), name)
            self.assertEqual(read(os.path.join(folder, ours, name)), read(os.path.join(folder, reference, name)), name)


class SlurmFarm(FarmCase):
    slurm = None

    @classmethod
    def setUpClass(cls):
        cls.slurm = slurm_cluster.LocalSlurm(os.path.join(ARGS.work, "cluster"), cpus=8, prompt=True)
        cls.slurm.__enter__()

    @classmethod
    def tearDownClass(cls):
        if cls.slurm:
            cls.slurm.stop()
            left = cls.slurm.leftovers()
            if left:
                raise AssertionError("still running after the cluster's stop: %s" % ", ".join(left))

    def farm(self, args, cwd, expect=0):
        done = run([ARGS.farm] + args, cwd, env=self.slurm.env)
        self.assertEqual(done.returncode, expect, "armaton-farm %s:\n%s%s" % (" ".join(args), done.stdout, done.stderr))
        return done

    def submit(self, cwd, farm_options, export_arguments):
        done = self.farm(["submit"] + farm_options + ["--"] + export_arguments, cwd)
        job = re.match(r"armaton-farm: submitted job (\d+): ", done.stdout)
        self.assertTrue(job, done.stdout)
        return job.group(1), done.stdout

    def logs(self, farm, job):
        folder = os.path.join(farm, "logs")
        return {int(name[len(job) + 1:-4]): read(os.path.join(folder, name)).decode()
                for name in os.listdir(folder) if name.startswith(job + "_")}

    def test_an_array_of_tasks_renders_every_frame_as_one_machine_does(self):
        folder = work_folder("whole")
        render_alone(folder, "0:47", SMALL)
        job, said = self.submit(folder, ["--chunk", "8", "--cpus", "1"],
                                ["--frames", "0:47", "--render", "out/frame-%04d.png"] + SMALL)
        self.assertEqual(said.splitlines()[0], "armaton-farm: submitted job %s: 48 frames (0-47) in 6 tasks of at "
                                               "most 8 frames" % job)
        status = self.farm(["status", "--wait", "out"], folder)
        self.assertEqual(status.stdout, "out: 48 of 48 frames done, every one\njob %s: 6 tasks: 6 done\n" % job)
        self.assertSameFrames(folder, frame_names(48))
        logs = self.logs(os.path.join(folder, "out"), job)
        self.assertEqual(sorted(logs), list(range(6)))
        for task, log in logs.items():
            first = 8 * task
            self.assertRegex(log, r"^armaton-farm: task %d of job %s on \S+: frames %d:%d:1\n" % (task, job, first,
                                                                                                  first + 7))
            self.assertIn("armaton-export: wrote 8 files in ", log)
            self.assertTrue(log.endswith("armaton-farm: task %d of job %s ended with exit status 0\n" % (task, job)))

    def test_a_task_cancelled_part_way_and_the_missing_frames_resubmitted_give_every_frame_once(self):
        folder = work_folder("cancelled")
        slow = ["--size", "64x48", "--samples", "64"]  # about 0.1 s a frame on one thread
        render_alone(folder, "0:47", slow)
        job, _ = self.submit(folder, ["--chunk", "24", "--cpus", "1", "--concurrency", "1"],
                             ["--frames", "0:47", "--render", "out/frame-%04d.png"] + slow)
        out = os.path.join(folder, "out")
        # Cancelled once it has written three of its 24 frames.
        deadline = time.monotonic() + 120
        while not os.path.exists(os.path.join(out, "frame-0002.png")):
            self.assertLess(time.monotonic(), deadline, "task 0 wrote no frame")
            time.sleep(0.01)
        self.slurm.run(["scancel", "%s_0" % job])
        self.slurm.wait_until_empty()
        status = self.farm(["status", "out"], folder, expect=3)
        there = {n for n in frame_names(48) if os.path.exists(os.path.join(out, n))}
        left = sorted(f for f in range(24) if "frame-%04d.png" % f not in there)
        kept = 24 - len(left)
        self.assertTrue(3 <= kept < 24, "the task was to be stopped part way: %d of its frames" % kept)
        self.assertEqual(left, list(range(kept, 24)), "the frames are rendered in order")
        self.assertEqual(there, set(frame_names(kept)) | set(frame_names(48)[24:]))
        lines = status.stdout.splitlines()
        self.assertEqual(lines[0], "out: %d of 48 frames done; missing: %d-23" % (24 + kept, kept))
        self.assertEqual(lines[1], "job %s: 2 tasks: 1 done, 1 stopped" % job)
        self.assertRegex(lines[2], r"^  task 0, frames 0-23: stopped by SIGTERM \(exit status 143\): \*\*\* JOB \d+ "
                                   r"ON farm1 CANCELLED AT .*\*\*\*; armaton-export: stopped by SIGTERM; unfinished "
                                   r"files removed, finished ones kept; frames left: %d-23 \(log: " % kept)
        self.assertEqual(lines[3], "to render the %d frames that no task will: armaton-farm resubmit out" % len(left))
        inodes = {n: os.stat(os.path.join(out, n)).st_ino for n in there}

        again = self.farm(["resubmit", "out"], folder)
        second = re.match(r"armaton-farm: submitted job (\d+): %d frames \(%d-23\) in 1 task; " % (len(left), kept),
                          again.stdout)
        self.assertTrue(second, again.stdout)
        self.slurm.wait_until_empty()
        done = self.farm(["status", "out"], folder)
        self.assertTrue(done.stdout.startswith("out: 48 of 48 frames done, every one\n"), done.stdout)
        self.assertSameFrames(folder, frame_names(48))
        # None rendered twice: the frames there before are the same files,
        # and the tasks' logs count each frame once.
        for name, inode in inodes.items():
            self.assertEqual(os.stat(os.path.join(out, name)).st_ino, inode, name)
        first_logs, second_logs = self.logs(out, job), self.logs(out, second.group(1))
        written = lambda log: sum(int(n) for n in re.findall(r"armaton-export: wrote (\d+) files? in ", log))
        skipped = lambda log: sum(int(n) for n in re.findall(r", (\d+) skipped \(already there\)", log))
        self.assertNotIn("armaton-export: wrote", first_logs[0])  # stopped: its count is the files it left
        self.assertEqual(written(first_logs[1]), 24)
        self.assertEqual(written(second_logs[0]), len(left))
        self.assertEqual(skipped(first_logs[1]) + skipped(second_logs[0]), 0)
        self.assertEqual(kept + written(first_logs[1]) + written(second_logs[0]), 48)

    def test_a_frame_cut_short_by_hand_is_rendered_again(self):
        folder = work_folder("cut")
        render_alone(folder, "0:11", SMALL)
        job, _ = self.submit(folder, ["--chunk", "6"], ["--frames", "0:11", "--render", "out/frame-%04d.png"] + SMALL)
        self.slurm.wait_until_empty()
        cut = os.path.join(folder, "out", "frame-0005.png")
        whole = read(cut)
        with open(cut, "wb") as f:
            f.write(whole[:len(whole) // 2])
        status = self.farm(["status", "out"], folder, expect=3)
        self.assertEqual(status.stdout.splitlines()[:3], [
            "out: 11 of 12 frames done; missing: 5",
            "job %s: 2 tasks: 2 done" % job,
            "  task 0, frames 0-5: done, but since then missing: 5 (log: out/logs/%s_0.log)" % job])
        again = self.farm(["resubmit", "out"], folder)
        second = re.match(r"armaton-farm: submitted job (\d+): 1 frame \(5\) in 1 task; ", again.stdout)
        self.assertTrue(second, again.stdout)
        self.slurm.wait_until_empty()
        self.assertEqual(self.farm(["status", "out"], folder).stdout.splitlines()[0],
                         "out: 12 of 12 frames done, every one")
        self.assertSameFrames(folder, frame_names(12))
        log = self.logs(os.path.join(folder, "out"), second.group(1))[0]
        self.assertIn("armaton-export: rendered picture 'out/frame-0005.png' is there but incomplete; writing it "
                      "again\n", log)

    def test_an_unwritable_frames_folder_fails_the_tasks_with_the_reason_and_the_status_names_their_frames(self):
        folder = work_folder("unwritable")
        readonly = os.path.join(folder, "ro")
        os.makedirs(readonly)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", readonly], check=True)
        try:
            job, _ = self.submit(folder, ["--output", "farm", "--chunk", "16"],
                                 ["--frames", "0:47", "--render", "ro/frame-%04d.png"] + SMALL)
            self.slurm.wait_until_empty()
            status = self.farm(["status", "farm"], folder, expect=3)
        finally:
            subprocess.run(["umount", readonly], check=True)
        reason = ("armaton-export: can't write rendered pictures in folder 'ro': Read-only file system "
                  "(nothing written)")
        expected = ["farm: 0 of 48 frames done; missing: 0-47", "job %s: 3 tasks: 3 failed" % job]
        for task in range(3):
            expected.append("  task %d, frames %d-%d: failed with exit status 1: %s; frames left: %d-%d (log: "
                            "farm/logs/%s_%d.log)" % (task, 16 * task, 16 * task + 15, reason, 16 * task,
                                                      16 * task + 15, job, task))
        expected.append("to render the 48 frames that no task will: armaton-farm resubmit farm")
        self.assertEqual(status.stdout.splitlines(), expected)
        for task, log in self.logs(os.path.join(folder, "farm"), job).items():
            self.assertIn(reason + "\n", log)
            self.assertTrue(log.endswith("ended with exit status 1\n"), log)

    def test_sbatch_refusing_the_job_is_said_and_nothing_is_recorded(self):
        folder = work_folder("refused")
        done = self.farm(["submit", "--partition", "nosuch", "--", "--frames", "0:9", "--render", "out/f%d.png"],
                         folder, expect=1)
        self.assertRegex(done.stderr, r"^armaton-farm: sbatch ended with exit status 1: sbatch: error: .*invalid "
                                      r"partition.*\(nothing submitted; the job script is %s/out/armaton-farm.sbatch\)\n$"
                         % re.escape(folder))
        self.assertNotIn("submitted", read(os.path.join(folder, "out", "armaton-farm.job")).decode())
        status = self.farm(["status", "out"], folder, expect=3)
        self.assertIn("nothing submitted yet: armaton-farm resubmit out\n", status.stdout)


def documented_block(marker):
    """The shell lines of docs/farm.md in the code block after `marker`."""
    with open(ARGS.docs) as f:
        text = f.read()
    at = text.index(marker)
    block = re.search(r"```sh\n(.*?)```", text[at:], re.S).group(1)
    return block.replace("\\\n", " ")


class ParallelLine(FarmCase):
    def test_the_documented_line_renders_the_same_frames_and_resumes_by_the_same_rule(self):
        if shutil.which("parallel") is None:
            self.skipTest("GNU parallel is not installed (package parallel)")
        line = documented_block("<!-- farm test: parallel on one machine -->").strip()
        # The example's animation, made small.
        for big, small in (("seq 0 479", "seq 0 47"), ("--size 1280x720", "--size 64x48"),
                           ("--samples 256", "--samples 4"), ("walk/frame-", "out/frame-")):
            self.assertEqual(line.count(big), 1, "%r in the documented line: %s" % (big, line))
            line = line.replace(big, small)
        folder = work_folder("parallel")
        os.makedirs(os.path.join(folder, "out"))
        render_alone(folder, "0:47", SMALL)
        env = dict(os.environ, PATH=os.path.dirname(ARGS.exporter) + os.pathsep + os.environ["PATH"])
        done = run(["bash", "-c", line], folder, env=env)
        self.assertEqual(done.returncode, 0, line + "\n" + done.stderr)
        self.assertSameFrames(folder, frame_names(48))
        self.assertEqual(sorted(os.listdir(os.path.join(folder, "out"))), frame_names(48))

        # The same line again renders only what is missing or cut short.
        out = os.path.join(folder, "out")
        os.remove(os.path.join(out, "frame-0007.png"))
        with open(os.path.join(out, "frame-0030.png"), "r+b") as f:
            f.truncate(100)
        inodes = {n: os.stat(os.path.join(out, n)).st_ino for n in os.listdir(out)}
        again = run(["bash", "-c", line], folder, env=env)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertSameFrames(folder, frame_names(48))
        changed = sorted(n for n in frame_names(48) if os.stat(os.path.join(out, n)).st_ino != inodes.get(n))
        self.assertEqual(changed, ["frame-0007.png", "frame-0030.png"])


def decoded_frame(video, index, width, height):
    done = subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-vf", "select=eq(n\\,%d)" % index, "-vframes", "1",
                           "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], stdout=subprocess.PIPE, check=True)
    return done.stdout


def png_pixels(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], stdout=subprocess.PIPE, check=True).stdout


def crop(pixels, width, height, keep_width, keep_height):
    rows = [pixels[3 * width * y:3 * width * y + 3 * keep_width] for y in range(keep_height)]
    return b"".join(rows)


def loss(decoded, original):
    differences = [abs(a - b) for a, b in zip(decoded, original)]
    mse = sum(d * d for d in differences) / len(differences)
    psnr = 10 * math.log10(255 * 255 / mse) if mse else float("inf")
    return psnr, sum(differences) / len(differences)


class Video(FarmCase):
    def setUp(self):
        super().setUp()
        for program in ("ffmpeg", "ffprobe", "convert", "identify"):
            if shutil.which(program) is None:
                self.skipTest("%s is not installed (packages ffmpeg, imagemagick)" % program)

    def probe(self, video):
        done = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                    "stream=codec_name,width,height,r_frame_rate,nb_read_frames,pix_fmt:format=duration",
                    "-of", "default=noprint_wrappers=1", video], os.path.dirname(video))
        self.assertEqual(done.returncode, 0, done.stderr)
        return dict(line.split("=", 1) for line in done.stdout.split())

    def assertWithinTheCodecsLoss(self, decoded, original, what):
        psnr, mean = loss(decoded, original)
        print("%s: PSNR %.1f dB, mean difference %.2f of 255" % (what, psnr, mean))
        self.assertGreaterEqual(psnr, PSNR_FLOOR, what)
        self.assertLessEqual(mean, MEAN_DIFFERENCE, what)

    def test_the_frames_make_an_mp4_at_40_a_second_and_its_previews(self):
        folder = work_folder("video")
        export = ["--frames", "0:47", "--render", "f/%04d.png"] + SMALL
        render_alone(folder, "0:47", SMALL, pattern="f/%04d.png")
        done = run([ARGS.farm, "video", "--preview", "walk.gif", "walk.mp4", "--"] + export, folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout,
                         "armaton-farm: wrote walk.mp4: 48 frames (0-47), 64x48 pixels, H.264 at 40 frames a second, "
                         "1.20 s\narmaton-farm: wrote walk.gif: a preview of 64x48 pixels at 20 frames a second "
                         "(every 2nd frame)\n")
        video = os.path.join(folder, "walk.mp4")
        self.assertEqual(self.probe(video), {"codec_name": "h264", "width": "64", "height": "48",
                                             "pix_fmt": "yuv420p", "r_frame_rate": "40/1", "nb_read_frames": "48",
                                             "duration": "1.200000"})
        for index, name in ((0, "0000.png"), (47, "0047.png")):
            self.assertWithinTheCodecsLoss(decoded_frame(video, index, 64, 48),
                                           png_pixels(os.path.join(folder, "f", name)), "frame %d" % index)
        gif = run(["identify", "-format", "%m %W %H %T\n", "walk.gif"], folder).stdout.split("\n")[:-1]
        self.assertEqual(gif, ["GIF 64 48 5"] * 24)  # every 2nd frame, 5 hundredths each: 20 a second

        webp = run([ARGS.farm, "video", "--preview", "walk.webp", "walk2.mp4", "--"] + export, folder)
        self.assertEqual(webp.returncode, 0, webp.stderr)
        self.assertIn("armaton-farm: wrote walk.webp: a preview of 64x48 pixels at 40 frames a second\n", webp.stdout)
        frames = run(["identify", "-format", "%m %W %H\n", "walk.webp"], folder).stdout.split("\n")[:-1]
        self.assertEqual(frames, ["WEBP 64 48"] * 48)
        self.assertEqual(sorted(os.listdir(folder)), ["f", "walk.gif", "walk.mp4", "walk.webp", "walk2.mp4"])

    def test_odd_sides_are_padded_and_said(self):
        folder = work_folder("odd")
        odd = ["--size", "63x47", "--samples", "4"]
        render_alone(folder, "0:2", odd, pattern="f/%04d.png")
        done = run([ARGS.farm, "video", "odd.mp4", "--", "--frames", "0:2", "--render", "f/%04d.png"] + odd, folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.splitlines()[0],
                         "armaton-farm: the frames are 63x47 pixels; H.264 needs even sides, so the video is 64x48, "
                         "the frames padded with black at the right and the bottom")
        probe = self.probe(os.path.join(folder, "odd.mp4"))
        self.assertEqual((probe["width"], probe["height"], probe["nb_read_frames"]), ("64", "48", "3"))
        decoded = decoded_frame(os.path.join(folder, "odd.mp4"), 0, 64, 48)
        self.assertWithinTheCodecsLoss(crop(decoded, 64, 48, 63, 47), png_pixels(os.path.join(folder, "f/0000.png")),
                                       "padded frame 0")

    def test_missing_frames_are_named_and_no_video_is_written(self):
        folder = work_folder("missing")
        export = ["--frames", "0:47", "--render", "f/%04d.png"] + SMALL
        render_alone(folder, "0:47", SMALL, pattern="f/%04d.png")
        self.assertEqual(run([ARGS.farm, "video", "walk.mp4", "--"] + export, folder).returncode, 0)
        before = read(os.path.join(folder, "walk.mp4"))
        for gone in ("0010.png", "0020.png", "0021.png"):
            os.remove(os.path.join(folder, "f", gone))
        with open(os.path.join(folder, "f", "0033.png"), "r+b") as f:
            f.truncate(50)
        done = run([ARGS.farm, "video", "--preview", "walk.gif", "walk.mp4", "--"] + export, folder)
        self.assertEqual((done.returncode, done.stdout), (1, ""))
        self.assertEqual(done.stderr, "armaton-farm: 4 of 48 frames missing or incomplete: 10, 20-21, 33 (the first: "
                                      "'f/0010.png'); no video written\n")
        self.assertEqual(read(os.path.join(folder, "walk.mp4")), before)
        self.assertEqual(sorted(os.listdir(folder)), ["f", "walk.mp4"])
        nowhere = run([ARGS.farm, "video", "nowhere/walk.mp4", "--", "--frames", "0:9", "--render", "f/%04d.png"],
                      folder)
        self.assertEqual((nowhere.returncode, nowhere.stderr), (1, "armaton-farm: couldn't write 'nowhere/walk.mp4': "
                                                                   "No such file or directory (no file written or "
                                                                   "changed)\n"))

    def test_a_farms_folder_gives_the_video_of_its_frames(self):
        folder = work_folder("from-farm")
        export = ["--frames", "0:9", "--render", "frames/%04d.png"] + SMALL
        render_alone(folder, "0:9", SMALL, pattern="frames/%04d.png")
        written = run([ARGS.farm, "submit", "--script-only", "--"] + export, folder)
        self.assertEqual(written.returncode, 0, written.stderr)
        elsewhere = work_folder("from-farm-elsewhere")
        done = run([ARGS.farm, "video", os.path.join(folder, "frames"), "walk.mp4"], elsewhere)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.probe(os.path.join(elsewhere, "walk.mp4"))["nb_read_frames"], "10")


FLOWS = {"slurm": SlurmFarm, "parallel": ParallelLine, "video": Video}


def needs(flow):
    """Why the flow cannot run here; None when it can."""
    if flow == "slurm":
        if os.geteuid() != 0:
            return "Slurm's daemons, as this test starts them, need root (CI runs as root)"
        missing = slurm_cluster.missing_programs()
        if missing:
            return "not installed: %s (packages slurm-wlm, munge)" % ", ".join(missing)
    return None


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("flow", choices=sorted(FLOWS))
    parser.add_argument("--farm", required=True)
    parser.add_argument("--exporter", required=True)
    parser.add_argument("--docs", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("-k", dest="only", help="run only the tests whose names hold this")
    ARGS = parser.parse_args()
    for name in ("farm", "exporter", "docs"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    ARGS.work = os.path.join(os.path.abspath(ARGS.work), ARGS.flow)
    why = needs(ARGS.flow)
    if why:
        print("skipped: " + why)
        return SKIP
    shutil.rmtree(ARGS.work, ignore_errors=True)
    os.makedirs(ARGS.work)
    # As on a cluster's node: no X display, for the programs and the tasks
    # (sbatch hands its environment to them).
    for variable in ("DISPLAY", "WAYLAND_DISPLAY"):
        os.environ.pop(variable, None)
    # A stop (CTest's timeout, Ctrl-C) still runs the clean-up: the cluster is stopped.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    loader = unittest.TestLoader()
    if ARGS.only:
        loader.testNamePatterns = ["*%s*" % ARGS.only]
    suite = loader.loadTestsFromTestCase(FLOWS[ARGS.flow])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if result.wasSuccessful() and result.skipped and len(result.skipped) == result.testsRun:
        print("skipped: " + result.skipped[0][1])
        return SKIP
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
