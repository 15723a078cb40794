#!/usr/bin/env python3
"""Turns the benchmark results (Google Benchmark JSON files) into one table of
same-run ratios against the goals, prints it and writes it into
docs/performance.md between its two markers (the rest of the page is kept).

usage: bench_table.py RESULTS_DIR PERFORMANCE_MD
"""
import datetime
import json
import os
import re
import sys

from page_section import replace_section

BEGIN = "<!-- bench table: written by scripts/bench -->"
END = "<!-- end of bench table -->"
QUALITIES = ["High", "Medium", "Low", "Poor"]


def load(folder, name):
    path = os.path.join(folder, name + ".json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def runs(data, prefix):
    """The benchmark runs whose name starts with prefix, errors dropped."""
    if not data:
        return []
    return [b for b in data["benchmarks"] if b["name"].startswith(prefix) and not b.get("error_occurred")]


def arg(run, name):
    m = re.search(name + r":(\d+)", run["name"])
    return int(m.group(1)) if m else None


def machine(frame):
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    cores = os.cpu_count()
    renderer = frame["context"].get("gl_renderer", "unknown") if frame else "unknown"
    return f"{cpu}, {cores} cores, GL renderer {renderer}"


def main():
    folder, page = sys.argv[1], sys.argv[2]
    frame, untuned = load(folder, "frame"), load(folder, "frame-untuned")
    bmp, startup = load(folder, "bmp"), load(folder, "startup")
    animation = load(folder, "animation")
    gltf = load(folder, "gltf")
    keyframes = load(folder, "keyframes")
    render_window = load(folder, "render-window")

    goals = []  # (what, measured, goal text, pass)

    def goal(what, value, limit, fmt="{:.2f}"):
        ok = value is not None and value <= limit
        goals.append((what, "n/a" if value is None else fmt.format(value), f"<= {limit:g}", "pass" if ok else "MISS"))

    frames = {QUALITIES[arg(r, "quality")]: r for r in runs(frame, "BM_Frame")}
    frames_untuned = {QUALITIES[arg(r, "quality")]: r for r in runs(untuned, "BM_Frame")}
    for q in QUALITIES:
        r = frames.get(q)
        goal(f"model draw / replay floor, {q}", r and r["ratio"], 1.10)
    shown = runs(frame, "BM_ShownFrame")
    shown_untuned = runs(untuned, "BM_ShownFrame")
    faults = [r["faults_per_frame"] for r in list(frames.values()) + shown]
    goal("minor page faults per frame (tuned; worst of the qualities and the shown frame)",
         max(faults) if faults else None, 5, "{:.1f}")

    reads = {(arg(r, "side"), arg(r, "fresh")): r for r in runs(bmp, "BM_Read")}
    writes = {arg(r, "side"): r for r in runs(bmp, "BM_Write")}
    warm = reads.get((4096, 0))
    goal("readBMP / stbi_load, 4096x4096, reused memory", warm and warm["vs_stbi"], 1.0)
    goal("readBMP / fread, 4096x4096, reused memory", warm and warm["vs_fread"], 1.5)
    for side in (256, 4096):
        w = writes.get(side)
        goal(f"writeBMP / stbi_write_bmp, {side}x{side}", w and w["vs_stbi"], 0.6)
    s = runs(startup, "BM_Startup")
    goal("start-up to first frame / minimal FLTK GL", s[0]["ratio"] if s else None, 1.5)
    cycle = runs(gltf, "BM_GltfCycle")
    goal("glTF export of an animation cycle / the same frames as ray files", cycle[0]["ratio"] if cycle else None, 1.0)

    # Keyed animation: scrubbing well under a millisecond; files linear in the keys.
    poses = {arg(r, "keys"): r for r in runs(keyframes, "BM_PoseAtFrame")}
    files = {arg(r, "keys"): r for r in runs(keyframes, "BM_AnimationFile")}
    scrub = poses.get(1000)
    goal("pose at a frame of a 1,000-key animation, microseconds", scrub and scrub["pose_us"], 10, "{:.2f}")
    goal("pose at a frame of a 1,000-key animation / copying one Pose", scrub and scrub["vs_copy"], 50, "{:.1f}")
    small, large = files.get(1000), files.get(10000)
    for op in ("open", "save"):
        goal(f"animation file {op}, CPU time per key at 10,000 keys / at 1,000 keys",
             small and large and large[f"{op}_cpu_us_per_key"] / small[f"{op}_cpu_us_per_key"], 1.5)

    # The animation in the real program: the timer asks for 40 frames a
    # second; where a frame costs less than a tick the program must keep up,
    # and where it costs more it must draw back to back (no dead time), its
    # frame as costly as the benchmark's.
    anim = {QUALITIES[arg(r, "quality")]: r for r in runs(animation, "BM_Animation/")}
    for q in ("Medium", "Low", "Poor"):
        r = anim.get(q)
        if r is None:
            goals.append((f"real program, animation on, draws per second, {q}", "n/a", ">= 38", "MISS"))
            continue
        ok = r["draws_per_s"] >= 38
        goals.append((f"real program, animation on, draws per second, {q}", f"{r['draws_per_s']:.1f}", ">= 38",
                      "pass" if ok else "MISS"))
    # The timeline playing keys that draw the built-in motion's frames: at
    # the same pace as the built-in animation, in the same run.
    keyed, builtin = next(iter(runs(animation, "BM_KeyedPlay")), None), anim.get("Medium")
    goal("real program, built-in animation's draws per second / keys playing, Medium",
         keyed and builtin and builtin["draws_per_s"] / keyed["draws_per_s"], 1.05)
    goal("real program, keys playing's CPU per draw / built-in animation's, Medium",
         keyed and builtin and keyed["cpu_ms_per_draw"] / builtin["cpu_ms_per_draw"], 1.10)
    for q in QUALITIES:
        r = anim.get(q)
        if r and r["frame_ms"] > 25:  # slower than a tick: frames follow each other at once
            goal(f"real program, dead time between frames (ms), {q}", r["dead_ms"], 2.0)
    for q in QUALITIES:
        r, f = anim.get(q), frames.get(q)
        goal(f"real program's frame / bench_frame's frame, {q}", r and f and r["frame_ms"] / f["model_ms"], 1.10)
    # The same in CPU time (all threads), which other work on a shared
    # machine disturbs far less than wall time.
    for q in QUALITIES:
        r, f = anim.get(q), frames.get(q)
        goal(f"real program's CPU per frame / bench_frame's, {q}",
             r and f and f.get("model_cpu_ms") and r["cpu_ms_per_draw"] / f["model_cpu_ms"], 1.10)

    # The Render window: its first picture within a second of the command;
    # the animation's pace while a render runs, at the quality the view
    # starts with, as with none.
    first = {arg(r, "animation"): r for r in runs(render_window, "BM_FirstPicture")}
    for on, when in ((0, ""), (1, ", animation on")):
        r = first.get(on)
        goal(f"Render View to the first picture shown (ms), 340x296{when}", r and r["first_picture_ms"], 1000, "{:.0f}")
    paced = {QUALITIES[arg(r, "quality")]: r for r in runs(animation, "BM_AnimationWhileRendering")}
    r = paced.get("Medium")
    goals.append(("real program, animation on, draws per second with a render running / without, Medium",
                  f"{r['draw_ratio']:.2f}" if r else "n/a", ">= 0.95", "pass" if r and r["draw_ratio"] >= 0.95 else "MISS"))

    lines = []
    lines.append(f"Measured {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC on {machine(frame)}.")
    lines.append(f"Load average (1, 5, 15 min) before the run: {os.environ.get('LOAD_BEFORE', '?')}; "
                 f"after: {os.environ.get('LOAD_AFTER', '?')}." +
                 (" Quick run (--quick): figures are rough." if os.environ.get("QUICK") == "1" else ""))
    lines.append("")
    lines.append("| Goal (same-run ratio) | Measured | Goal | Result |")
    lines.append("|---|---|---|---|")
    for g in goals:
        lines.append("| " + " | ".join(g) + " |")
    lines.append("")

    lines.append("Frames (340 x 296, animation on, each drawn and swapped into the shown window as the program "
                 "does; medians in ms; floor = the recorded frame's GL/GLU calls replayed, texture uploads "
                 "included; no-reload floor = textures made once and only bound):")
    lines.append("")
    lines.append("| Quality | Model | Floor | Ratio | No-reload floor | Faults/frame tuned | Faults/frame untuned | Untuned model |")
    lines.append("|---|---|---|---|---|---|---|---|")
    for q in QUALITIES:
        r, u = frames.get(q), frames_untuned.get(q)
        if not r:
            continue
        lines.append(f"| {q} | {r['model_ms']:.2f} | {r['floor_ms']:.2f} | {r['ratio']:.3f} | "
                     f"{r['floor_no_reload_ms']:.2f} | {r['faults_per_frame']:.1f} | "
                     f"{u['faults_per_frame']:.1f} | {u['model_ms']:.2f} |" if u else
                     f"| {q} | {r['model_ms']:.2f} | {r['floor_ms']:.2f} | {r['ratio']:.3f} | "
                     f"{r['floor_no_reload_ms']:.2f} | {r['faults_per_frame']:.1f} | n/a | n/a |")
    lines.append("")
    if shown:
        u = shown_untuned[0] if shown_untuned else None
        lines.append(f"The shown frame on its own (Medium, redraw + flush frame after frame, no floor in between): "
                     f"{shown[0]['frame_ms']:.2f} ms, {shown[0]['faults_per_frame']:.1f} minor faults per frame tuned"
                     + (f"; {u['frame_ms']:.2f} ms, {u['faults_per_frame']:.1f} faults per frame untuned." if u else "."))
        lines.append("")

    if anim:
        lines.append("The animation in the real program (`bench_animation`: armaton's own event loop under Xvfb, "
                     "Animate > Enable on, one-second windows; frame = glClear to the end of the buffer swap, "
                     "dead = end of a swap to the next frame's glClear; medians in ms; CPU: all threads of the process, "
                     "less sensitive than wall time to other work on the machine):")
        lines.append("")
        lines.append("| Quality | Draws/s | Ticks/s | Draws per tick | Program frame | bench_frame frame | "
                     "Program / bench | Dead time | Program CPU per draw | bench_frame CPU per frame |")
        lines.append("|---|---|---|---|---|---|---|---|---|---|")
        for q in QUALITIES:
            r, f = anim.get(q), frames.get(q)
            if not r:
                continue
            bench_ms = f"{f['model_ms']:.2f}" if f else "n/a"
            ratio = f"{r['frame_ms'] / f['model_ms']:.2f}" if f else "n/a"
            bench_cpu = f"{f['model_cpu_ms']:.1f}" if f and "model_cpu_ms" in f else "n/a"
            lines.append(f"| {q} | {r['draws_per_s']:.1f} | {r['ticks_per_s']:.1f} | {r['draws_per_tick']:.2f} | "
                         f"{r['frame_ms']:.2f} | {bench_ms} | {ratio} | {r['dead_ms']:.2f} | "
                         f"{r['cpu_ms_per_draw']:.1f} | {bench_cpu} |")
        lines.append("")

    if paced:
        lines.append("The animation while the Render window renders (`bench_animation`, Render > Render View at "
                     "340 x 296, then in every iteration Stop and a half-second window, Render Again and a "
                     "half-second window while the render runs; medians; the render's threads at nice +10, one "
                     "per core):")
        lines.append("")
        lines.append("| Quality | Draws/s rendering | Draws/s stopped | Ratio | Frame ms rendering | Frame ms stopped |")
        lines.append("|---|---|---|---|---|---|")
        for q in QUALITIES:
            r = paced.get(q)
            if r:
                lines.append(f"| {q} | {r['draws_per_s_rendering']:.1f} | {r['draws_per_s_alone']:.1f} | "
                             f"{r['draw_ratio']:.2f} | {r['frame_ms_rendering']:.2f} | {r['frame_ms_alone']:.2f} |")
        lines.append("")
    if first:
        lines.append("The Render window's first picture (`bench_render_window`, medians): "
                     + "; ".join(f"{'with the animation on' if on else 'the animation off'}, "
                                 f"{r['first_picture_ms']:.1f} ms from the command to the picture shown, against "
                                 f"{r['floor_ms']:.1f} ms for the renderer's first pass alone (ratio {r['ratio']:.2f}, "
                                 f"{r['threads']:.0f} threads)" for on, r in sorted(first.items())) + ".")
        lines.append("")

    lines.append("BMP (medians in ms; faults per read):")
    lines.append("")
    lines.append("| Read | readBMP | stbi_load | fread | /stbi | /fread | faults readBMP / stbi / fread |")
    lines.append("|---|---|---|---|---|---|---|")
    for (side, fresh), r in sorted(reads.items()):
        lines.append(f"| {side}x{side}, {'fresh' if fresh else 'reused'} memory | {r['readBMP_ms']:.3f} | "
                     f"{r['stbi_load_ms']:.3f} | {r['fread_ms']:.3f} | {r['vs_stbi']:.2f} | {r['vs_fread']:.2f} | "
                     f"{r['readBMP_faults']:.0f} / {r['stbi_faults']:.0f} / {r['fread_faults']:.0f} |")
    lines.append("")
    lines.append("| Write | writeBMP | stbi_write_bmp | fwrite | /stbi | /fwrite |")
    lines.append("|---|---|---|---|---|---|")
    for side, w in sorted(writes.items()):
        lines.append(f"| {side}x{side} | {w['writeBMP_ms']:.3f} | {w['stbi_write_bmp_ms']:.3f} | "
                     f"{w['fwrite_ms']:.3f} | {w['vs_stbi']:.2f} | {w['vs_fwrite']:.2f} |")
    lines.append("")
    if s:
        lines.append(f"Start-up to first frame (medians): viewer {s[0]['viewer_ms']:.1f} ms, "
                     f"minimal FLTK GL program {s[0]['minimal_gl_ms']:.1f} ms.")
        lines.append("")
    if cycle:
        lines.append(f"armaton-export of {cycle[0]['frames']:.0f} animation frames (medians): one glTF file holding "
                     f"the animation {cycle[0]['gltf_s']:.2f} s, one ray file per frame {cycle[0]['ray_s']:.2f} s.")
        lines.append("")

    if poses or files:
        lines.append("Keyed animation (`bench_keyframes`, medians): the pose at a frame "
                     + ", ".join(f"{r['pose_us']:.2f} us with {k:,} keys ({r['vs_copy']:.0f} times copying a Pose, "
                                 f"{r['copy_ns']:.0f} ns)" for k, r in sorted(poses.items())) + ".")
        lines.append("")
        lines.append("| Animation file | MB | Open | Save | Open per key (CPU) | Save per key (CPU) | "
                     "Open / reading the bytes | Save / writing the bytes |")
        lines.append("|---|---|---|---|---|---|---|---|")
        for k, r in sorted(files.items()):
            lines.append(f"| {k:,} keys | {r['megabytes']:.1f} | {r['open_ms']:.1f} ms | {r['save_ms']:.1f} ms | "
                         f"{r['open_us_per_key']:.1f} us ({r['open_cpu_us_per_key']:.1f}) | "
                         f"{r['save_us_per_key']:.1f} us ({r['save_cpu_us_per_key']:.1f}) | {r['open_vs_bytes']:.1f} | "
                         f"{r['save_vs_bytes']:.1f} |")
        lines.append("")

    table = "\n".join(lines)
    print(table)

    block = BEGIN + "\n" + table + END
    replace_section(page, BEGIN, END, block, lambda text, block: "# Performance\n\n" + block + "\n" + text)
    missed = sum(1 for g in goals if g[3] != "pass")
    print(f"\n{len(goals) - missed} of {len(goals)} goals met; table written to {page}")


if __name__ == "__main__":
    main()
