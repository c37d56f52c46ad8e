"""The Python module timed side by side in one run (make bench-python):
- per EPC, orvanel.read(hex).to('tag-uri') against the yardsticks, a binding call that returns a
  fixed string through each layer the module uses (bench/python_yardstick.cpp): the C API of
  read() and Epc.to(), and pybind11; and against epc-tds's valueOf(hex).toTagURI() in node on
  the same EPCs. Each is timed in the same loop, a statement in its body;
- orvanel.convert(list of LINES hex, 'tag-uri') against `epc convert --to tag-uri` on the same
  lines, by CPU seconds (user + system, every thread), and against epc-tds.
Each figure is the median of ROUNDS rounds; each ratio of two in-process loops the median of
the rounds' own ratios, the loops run in turn in each round. The EPCs are SGTIN-96 hex of consecutive serials.
Usage: python3 python_vs.py EPC NODE_MODULES [LINES] [ROUNDS]
(PYTHONPATH must reach the build's orvanel and orvanel_yardstick.)"""

import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import orvanel
import orvanel_yardstick

epc, node_modules = sys.argv[1], sys.argv[2]
lines_count = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
HERE = os.path.dirname(os.path.abspath(__file__))

first = orvanel.read("urn:epc:tag:sgtin-96:3.0614141.812345.100000000")
lines = [e.hex for e in orvanel.encode(first.hex, "SGTIN-96", count=lines_count)]
per_epc = lines[:200_000]


def ours_loop(texts):
    read = orvanel.read
    for text in texts:
        read(text).to("tag-uri")


def fixed_c_loop(texts):
    fixed = orvanel_yardstick.fixed_c
    for text in texts:
        fixed(text)


def fixed_loop(texts):
    fixed = orvanel_yardstick.fixed
    for text in texts:
        fixed(text)


def per_text(loops, texts):
    """Nanoseconds per text of each loop(texts), the median of the rounds, and each loop's ratio
    to the first's, the median of the rounds' own: the loops run in turn in every round, so that
    a drift of the machine's speed moves them alike."""
    times = [[] for _ in loops]
    for _ in range(rounds):
        for loop, own in zip(loops, times):
            loop(texts[:len(texts) // 4])  # warmed as a loop run alone is, by its own last round
            start = time.perf_counter_ns()
            loop(texts)
            own.append((time.perf_counter_ns() - start) / len(texts))
    ratios = [statistics.median(t / y for t, y in zip(own, times[0])) for own in times]
    return [statistics.median(own) for own in times], ratios


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


with tempfile.TemporaryDirectory() as folder:
    hex_file = os.path.join(folder, "sgtin96.hex")
    with open(hex_file, "w") as f:
        f.write("\n".join(lines) + "\n")
    small_file = os.path.join(folder, "per_epc.hex")
    with open(small_file, "w") as f:
        f.write("\n".join(per_epc) + "\n")

    (yardstick, ours, pybind11_yardstick), (_, ours_ratio, pybind11_ratio) = per_text(
        [fixed_c_loop, ours_loop, fixed_loop], per_epc)
    node = subprocess.run(["node", os.path.join(HERE, "epc_tds_tag_uri.js"), small_file, str(rounds)],
                          env=dict(os.environ, NODE_PATH=node_modules), capture_output=True,
                          text=True, check=True)
    epc_tds = float(node.stdout.split()[0])

    convert_cpu, convert_wall, epc_cpu, epc_wall = [], [], [], []
    for _ in range(rounds):
        cpu, wall = time.process_time(), time.perf_counter()
        converted = orvanel.convert(lines, "tag-uri")
        convert_cpu.append(time.process_time() - cpu)
        convert_wall.append(time.perf_counter() - wall)
        del converted
        cpu, wall = children_cpu(), time.perf_counter()
        with open(hex_file) as stdin:
            subprocess.run([epc, "convert", "--to", "tag-uri"], stdin=stdin,
                           stdout=subprocess.DEVNULL, check=True, env=dict(os.environ, XDG_DATA_HOME="/nonexistent"))
        epc_cpu.append(children_cpu() - cpu)
        epc_wall.append(time.perf_counter() - wall)

median = statistics.median
ns = lambda seconds: seconds * 1e9 / lines_count
print(f"Per EPC, {len(per_epc)} SGTIN-96 hex, in-process (median of {rounds}):")
print(f"  orvanel.read(hex).to('tag-uri')         {ours:8.0f} ns/EPC")
print(f"  yardstick: a fixed str, pybind11         {pybind11_yardstick:8.0f} ns/EPC")
print(f"  yardstick: a fixed str, C API            {yardstick:8.0f} ns/EPC")
print(f"  epc-tds valueOf(hex).toTagURI(), node    {epc_tds:8.0f} ns/EPC")
print(f"  ours / yardstick {ours_ratio / pybind11_ratio:.2f}x through pybind11, "
      f"{ours_ratio:.2f}x through the C API (asked: within 3x; medians of each round's ratio); "
      f"ours / epc-tds {ours / epc_tds:.2f}x")
print(f"convert, {lines_count} SGTIN-96 hex to tag URIs (median of {rounds}):")
print(f"  orvanel.convert          CPU {median(convert_cpu):6.2f} s  wall {median(convert_wall):6.2f} s"
      f"  {ns(median(convert_cpu)):5.0f} ns/EPC of CPU")
print(f"  epc convert --to tag-uri CPU {median(epc_cpu):6.2f} s  wall {median(epc_wall):6.2f} s"
      f"  {ns(median(epc_cpu)):5.0f} ns/EPC of CPU")
print(f"  convert / epc convert, CPU {median(convert_cpu) / median(epc_cpu):.2f}x (asked: within 1.5x);"
      f" convert CPU per EPC / epc-tds {ns(median(convert_cpu)) / epc_tds:.2f}x")
