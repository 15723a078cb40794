"""The renderer's benchmark figures (bench_render's JSON and
render_vs_cycles.py's) as a table of same-run ratios against their goals,
printed and written into docs/performance.md between its render markers.

    render_bench_table.py RESULTS_FOLDER docs/performance.md"""

import json
import os
import sys

from page_section import replace_section

BEGIN = "<!-- render bench: written by scripts/bench -->"
END = "<!-- end of render bench -->"


def load(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def main(folder, page):
    bench = load(folder, "render.json")
    cycles = load(folder, "render-cycles.json")
    lines = [BEGIN, ""]
    lines.append("Load average before and after: %s / %s; %s." % (os.environ.get("LOAD_BEFORE", "?"),
                                                              os.environ.get("LOAD_AFTER", "?"),
                                                              "quick run" if os.environ.get("QUICK") == "1" else "full run"))
    lines.append("")
    lines.append("| what | measured | goal | met |")
    lines.append("|---|---|---|---|")
    if bench:
        runs = {b["name"]: b for b in bench["benchmarks"] if b.get("run_type", "iteration") == "iteration"}
        bvh = runs.get("BounceRays/with:0")
        every = runs.get("BounceRays/with:1")
        embree = runs.get("BounceRays/with:2")
        if bvh and every:
            lines.append("| bounce rays per second, one core: our BVH / every piece tested | %.2fM / %.2fM = %.1f | BVH faster | %s |"
                         % (bvh["items_per_second"] / 1e6, every["items_per_second"] / 1e6,
                            bvh["items_per_second"] / every["items_per_second"],
                            "yes" if bvh["items_per_second"] > every["items_per_second"] else "no"))
        if bvh and embree and "items_per_second" in embree:
            lines.append("| bounce rays per second, one core: our BVH / Embree 3 (user geometry, same shape code) | %.2fM / %.2fM = %.2f"
                         " | (the peer; see below) | - |" % (bvh["items_per_second"] / 1e6, embree["items_per_second"] / 1e6,
                                                             bvh["items_per_second"] / embree["items_per_second"]))
        one = runs.get("Samples/threads:1/real_time")
        two = runs.get("Samples/threads:2/real_time")
        if one and two:
            ratio = two["items_per_second"] / one["items_per_second"]
            lines.append("| samples per second, 2 threads / 1 thread | %.2fM / %.2fM = %.2f | >= 1.85 | %s |"
                         % (two["items_per_second"] / 1e6, one["items_per_second"] / 1e6, ratio,
                            "yes" if ratio >= 1.85 else "no"))
        small = runs.get("SampleCost/pieces:67")
        large = runs.get("SampleCost/pieces:100000")
        if small and large:
            ratio = large["cpu_time"] / small["cpu_time"]
            lines.append("| cost per sample, 100,000 pieces / 67 pieces (one thread) | %.1f / %.1f ms = %.2f; scene %.1f MB / %.2f MB"
                         " | <= 3 | %s |" % (large["cpu_time"], small["cpu_time"], ratio, large["scene_MB"],
                                              small["scene_MB"], "yes" if ratio <= 3 else "no"))
    if cycles:
        ratio = cycles.get("ratio")
        lines.append("| time to Cycles' 64-sample noise, ours / Cycles' (%dx%d, %d threads) | %s / %.3f s = %s | <= 0.5 | %s |"
                     % (cycles["size"][0], cycles["size"][1], cycles["threads"],
                        "%.3f" % cycles["ours_seconds_to_that_noise"] if cycles["ours_seconds_to_that_noise"] else "?",
                        cycles["cycles64_seconds"], "%.2f" % ratio if ratio else "?",
                        "yes" if ratio and ratio <= 0.5 else "no"))
        lines.append("")
        lines.append("Noise (relative mean squared error against each renderer's own %d-sample picture, from other seeds) "
                     "against time:" % cycles["reference_samples"])
        lines.append("")
        lines.append("| samples | ours (s) | ours relMSE | Cycles (s) | Cycles relMSE |")
        lines.append("|---|---|---|---|---|")
        by_samples = {c["samples"]: c for c in cycles["cycles"]}
        for o in cycles["ours"]:
            c = by_samples.get(o["samples"])
            lines.append("| %d | %.3f | %.6f | %s | %s |" % (o["samples"], o["seconds"], o["relative_mse"],
                                                          "%.3f" % c["seconds"] if c else "",
                                                          "%.6f" % c["relative_mse"] if c else ""))
    lines += ["", END]
    table = "\n".join(lines)
    print(table)
    replace_section(page, BEGIN, END, table,
                    lambda text, block: text.rstrip("\n") + "\n\n## Rendering\n\n" + block + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
