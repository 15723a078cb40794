"""A Slurm cluster of one node on this machine, for the farm's tests and
benchmark: Debian's munged, slurmctld and slurmd started as root, without
systemd, in a scratch folder of their own (keys, sockets, state, spool and
logs there; ports picked free on the loopback), with process tracking and a
task plugin that need no cgroups (proctrack/linuxproc, task/none) and no
accounting database. Every daemon is a child of the process that starts
it, runs in the foreground and is killed with that process should it die
first (PR_SET_PDEATHSIG); stop() cancels what is left in the queue and
stops them all, waiting for each.

    with LocalSlurm(scratch, cpus=2) as slurm:
        subprocess.run(["sbatch", ...], env=slurm.env)
"""

import ctypes
import os
import shutil
import signal
import socket
import subprocess
import time

PR_SET_PDEATHSIG = 1
DAEMONS = ("munged", "slurmctld", "slurmd")
NODE = "farm1"
PARTITION = "farm"


def missing_programs():
    """The programs a cluster needs that are not installed (packages munge, slurm-wlm)."""
    needed = DAEMONS + ("munge", "sbatch", "squeue", "scancel", "sinfo")
    return [p for p in needed if shutil.which(p) is None and not os.path.exists("/usr/sbin/" + p)]


def _program(name):
    return shutil.which(name) or "/usr/sbin/" + name


def _die_with_parent():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _free_ports(count):
    """Ports free on the loopback now (held open together, so they differ)."""
    sockets = [socket.socket() for _ in range(count)]
    try:
        for s in sockets:
            s.bind(("127.0.0.1", 0))
        return [s.getsockname()[1] for s in sockets]
    finally:
        for s in sockets:
            s.close()


class SlurmError(Exception):
    pass


class LocalSlurm:
    def __init__(self, scratch, cpus=2, kill_wait=2, prompt=False):
        """`prompt`: batch jobs scheduled as they come and as others end, not
        batched over Slurm's default 3 s (batch_sched_delay), for tests that
        wait on many short jobs; a benchmark keeps the default."""
        self.root = os.path.abspath(scratch)
        self.cpus = cpus
        self.kill_wait = kill_wait
        self.prompt = prompt
        self.processes = {}
        self.env = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def start(self):
        for folder in ("munge", "run", "state", "spool/" + NODE, "log"):
            os.makedirs(self.path(folder), exist_ok=True)
        # munged wants its key private and the socket's folder open to all.
        os.chmod(self.path("munge"), 0o700)
        os.chmod(self.path("run"), 0o755)
        key = self.path("munge", "munge.key")
        with open(key, "wb") as f:
            f.write(os.urandom(1024))
        os.chmod(key, 0o400)
        socket_path = self.path("run", "munge.socket")
        self._spawn("munged", [_program("munged"), "--foreground", "--force", "--socket=" + socket_path,
                               "--key-file=" + key, "--pid-file=" + self.path("run", "munged.pid"),
                               "--log-file=" + self.path("log", "munged.log"),
                               "--seed-file=" + self.path("munge", "munged.seed")])
        self._wait_for(lambda: os.path.exists(socket_path), "munged's socket")

        controller_port, node_port = _free_ports(2)
        conf = self.path("slurm.conf")
        with open(conf, "w") as f:
            f.write(self._configuration(controller_port, node_port, socket_path))
        self.env = dict(os.environ, SLURM_CONF=conf)
        self._spawn("slurmctld", [_program("slurmctld"), "-D", "-f", conf])
        self._spawn("slurmd", [_program("slurmd"), "-D", "-f", conf, "-N", NODE])
        self._wait_for(self._node_idle, "the node to be idle")

    def _configuration(self, controller_port, node_port, socket_path):
        host = socket.gethostname().split(".")[0]
        return "\n".join([
            "ClusterName=armatontest",
            "SlurmctldHost=%s(127.0.0.1)" % host,
            "SlurmctldPort=%d" % controller_port,
            "SlurmdPort=%d" % node_port,
            "SlurmUser=root",
            "SlurmdUser=root",
            "AuthType=auth/munge",
            "CredType=cred/munge",
            "AuthInfo=socket=" + socket_path,
            "StateSaveLocation=" + self.path("state"),
            "SlurmdSpoolDir=" + self.path("spool", "%n"),
            "SlurmctldPidFile=" + self.path("run", "slurmctld.pid"),
            "SlurmdPidFile=" + self.path("run", "slurmd-%n.pid"),
            "SlurmctldLogFile=" + self.path("log", "slurmctld.log"),
            "SlurmdLogFile=" + self.path("log", "slurmd-%n.log"),
            "ProctrackType=proctrack/linuxproc",
            "TaskPlugin=task/none",
            "JobAcctGatherType=jobacct_gather/none",
            "AccountingStorageType=accounting_storage/none",
            "SchedulerType=sched/builtin",
            "SelectType=select/cons_tres",
            "SelectTypeParameters=CR_CPU",
            "MpiDefault=none",
            "SwitchType=switch/none",
            "MailProg=/bin/true",
            "ReturnToService=2",
            # The node declares the CPUs asked for, whatever the machine has.
            "SlurmdParameters=config_overrides",
            "KillWait=%d" % self.kill_wait,
            "SchedulerParameters=batch_sched_delay=0" if self.prompt else "",
            "MinJobAge=600",
            "NodeName=%s NodeHostname=%s NodeAddr=127.0.0.1 CPUs=%d RealMemory=4000 State=UNKNOWN"
            % (NODE, host, self.cpus),
            "PartitionName=%s Nodes=%s Default=YES MaxTime=INFINITE State=UP" % (PARTITION, NODE),
            "",
        ])

    def _spawn(self, name, args):
        out = open(self.path("log", name + ".out"), "w")
        self.processes[name] = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                                preexec_fn=_die_with_parent, close_fds=True)
        out.close()

    def _check_alive(self):
        for name, process in self.processes.items():
            if process.poll() is not None:
                with open(self.path("log", name + ".out")) as f:
                    raise SlurmError("%s ended (status %s): %s" % (name, process.returncode, f.read()[-2000:]))

    def _wait_for(self, condition, what, timeout=60):
        deadline = time.monotonic() + timeout
        while not condition():
            self._check_alive()
            if time.monotonic() > deadline:
                raise SlurmError("timed out waiting for " + what)
            time.sleep(0.05)

    def run(self, args, check=True, **options):
        result = subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                timeout=120, **options)
        if check and result.returncode != 0:
            raise SlurmError("%s: exit status %d: %s" % (" ".join(args), result.returncode, result.stderr))
        return result

    def _node_idle(self):
        result = self.run(["sinfo", "--noheader", "--nodes=" + NODE, "--format=%t"], check=False)
        return result.returncode == 0 and result.stdout.strip() == "idle"

    def queue(self):
        """Every task in the queue: {"12_3": "R", ...}."""
        out = self.run(["squeue", "--noheader", "--array", "--format=%i %t"]).stdout
        return dict(line.split() for line in out.splitlines() if line.strip())

    def wait_until_empty(self, timeout=300):
        self._wait_for(lambda: not self.queue(), "the queue to empty", timeout)

    def stop(self):
        """Cancels every job left, then stops the daemons (slurmd first), waiting for each."""
        if self.env and "slurmctld" in self.processes and self.processes["slurmctld"].poll() is None:
            try:
                self.run(["scancel", "--full", "--user=root"], check=False)
                deadline = time.monotonic() + 10 + self.kill_wait
                while self.queue() and time.monotonic() < deadline:
                    time.sleep(0.1)
            except (SlurmError, subprocess.SubprocessError, OSError):
                pass
        for name in ("slurmd", "slurmctld", "munged"):
            process = self.processes.pop(name, None)
            if process is None:
                continue
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=15)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self._stop_leftover_steps()

    def leftovers(self):
        """What of this cluster still runs after stop(): daemons, steps, jobs' processes. Empty, normally."""
        alive = [name for name, process in self.processes.items() if process.poll() is None]
        return alive + ["slurmstepd %d" % pid for pid in self._steps_and_jobs()]

    def _steps_and_jobs(self):
        """This cluster's slurmstepd processes (known by its slurmd log, which
        they hold open) and every process under them, alive (not zombies)."""
        log = self.path("log", "slurmd-%s.log" % NODE)
        parents, steps = {}, []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if fields[0] == "Z":
                    continue
                parents[int(pid)] = int(fields[1])
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    if not f.read().startswith(b"slurmstepd"):
                        continue
                fds = "/proc/%s/fd" % pid
                if any(os.readlink(os.path.join(fds, fd)) == log for fd in os.listdir(fds)):
                    steps.append(int(pid))
            except (OSError, ValueError, IndexError):
                continue
        found = set(steps)
        while True:
            more = {pid for pid, parent in parents.items() if parent in found} - found
            if not more:
                return found
            found |= more

    def _stop_leftover_steps(self):
        """Steps that outlived slurmd (a step killed mid-way) and their jobs' processes."""
        for pid in self._steps_and_jobs():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
