#!/usr/bin/python3
"""Plots a telemetry CSV (norvik_game --telemetry, drivetest --telemetry): speed, engine speed,
gear, lateral acceleration and roll against game time, one line per car, slow motion shaded.

    scripts/plot-telemetry.py RUN.csv [OUT.png]

OUT defaults to RUN.png beside the CSV. Needs Debian's python3-matplotlib (scripts/install-deps.sh).
"""
import csv
import math
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402

PANELS = [  # column, axis label
    ("speed_kmh", "speed, km/h"),
    ("rpm", "engine, rpm"),
    ("gear", "gear"),
    ("lat_g", "lateral, g"),
    ("roll_deg", "roll, °"),
]


def number(text):
    try:
        value = float(text)
    except (TypeError, ValueError):
        return None
    return value if math.isfinite(value) else None


def read(path):
    """Per car: the time and every panel's values; and the spans of game time in slow motion."""
    cars = defaultdict(lambda: defaultdict(list))
    slow, start, last = [], None, None
    with open(path, newline="") as f:
        rows = csv.DictReader(f)
        missing = [c for c in ["time", "car"] + [p[0] for p in PANELS] if c not in (rows.fieldnames or [])]
        if missing:
            raise SystemExit(f"plot-telemetry: {path} has no column(s) {', '.join(missing)}")
        for row in rows:
            t = number(row["time"])
            if t is None:
                continue
            scale = number(row.get("time_scale"))
            if scale is not None and scale < 1.0 and start is None:
                start = t
            elif (scale is None or scale >= 1.0) and start is not None:
                slow.append((start, t))
                start = None
            last = t
            car = number(row["car"])
            if car is None:  # a frame without a car
                continue
            series = cars[int(car)]
            series["time"].append(t)
            for column, _ in PANELS:
                value = number(row[column])
                series[column].append(value if value is not None else math.nan)
    if start is not None:
        slow.append((start, last))
    return cars, slow


def plot(cars, slow, title, out):
    fig, axes = plt.subplots(len(PANELS), 1, sharex=True, figsize=(9, 9), constrained_layout=True)
    for ax, (column, label) in zip(axes, PANELS):
        for car, series in sorted(cars.items()):
            kind = "steps-post" if column == "gear" else "default"
            ax.plot(series["time"], series[column], drawstyle=kind, linewidth=1.0, label=f"car {car}")
        for a, b in slow:
            ax.axvspan(a, b, color="0.85", zorder=0)
        ax.set_ylabel(label)
        ax.grid(True, linewidth=0.3)
    axes[2].yaxis.get_major_locator().set_params(integer=True)
    axes[-1].set_xlabel("game time, s" + ("  (shaded: slow motion)" if slow else ""))
    if len(cars) > 1:
        axes[0].legend(loc="upper right", fontsize="small")
    axes[0].set_title(title)
    fig.savefig(out, dpi=80)


def main(argv):
    if len(argv) not in (2, 3) or argv[1] in ("-h", "--help"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = argv[1]
    out = argv[2] if len(argv) == 3 else (path[:-4] if path.endswith(".csv") else path) + ".png"
    cars, slow = read(path)
    if not cars:
        raise SystemExit(f"plot-telemetry: {path} has no car lines")
    plot(cars, slow, path.rsplit("/", 1)[-1], out)
    print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
