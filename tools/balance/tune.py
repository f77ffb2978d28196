#!/usr/bin/env python3
"""Sets the move limits and star thresholds of levels from autoplayer runs.

  python3 tools/balance/tune.py --from 25 --to 36 --runs 200 [--target 0.8] [--dry-run]

The greedy autoplayer plays the same chains on a seed whatever the move limit, so one set of runs
with a generous limit tells how many moves each seed needs to win. The tuner takes the smallest
`Moves` that lets the wanted share of seeds win (the target curve below, or --target), writes it
and the objective text's "in N Moves!", plays the level again with that limit, and sets `Stars`
from the winning scores (one star on every win, two for the better half, three for the best fifth;
a score level keeps its objective as one threshold). Levels 1 to 4 keep their hidden limit and only
get stars. The area files are rewritten in their usual layout, one map entry or step per line.
"""

import argparse
import concurrent.futures
import copy
import json
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import balance  # noqa: E402

PROBE_MOVES = 150
HIDDEN_MOVES_LEVELS = range(1, 5)
# Wanted win rate of the greedy autoplayer per area (a person plays better): from nearly every run
# in area 1 down to about a third in area 11.
AREA_TARGETS = [0.97, 0.91, 0.86, 0.80, 0.74, 0.68, 0.61, 0.54, 0.47, 0.40, 0.34]


def target_for(level):
    area = (level - 1) // balance.LEVELS_PER_AREA
    index = (level - 1) % balance.LEVELS_PER_AREA
    base = AREA_TARGETS[min(area, len(AREA_TARGETS) - 1)]
    if index == balance.LEVELS_PER_AREA - 1:  # the area's closing level is a step harder
        return base - 0.08
    return min(0.97, base + 0.04 - 0.008 * index)


def load_areas(levels_dir):
    areas = []
    for area in range(1, 12):
        path = os.path.join(levels_dir, f"area{area:02d}.json")
        if not os.path.exists(path):
            break
        with open(path, encoding="utf-8") as f:
            areas.append(json.load(f))
    return areas


def dumps_compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def format_level(level):
    lines = ["  {"]
    items = list(level.items())
    for i, (key, value) in enumerate(items):
        comma = "," if i + 1 < len(items) else ""
        if key in ("map", "tutorial", "tutorialTypes") and isinstance(value, list) and value:
            lines.append(f'    "{key}": [')
            for k, entry in enumerate(value):
                lines.append(f"      {dumps_compact(entry)}{',' if k + 1 < len(value) else ''}")
            lines.append(f"    ]{comma}")
        else:
            lines.append(f'    "{key}": {dumps_compact(value)}{comma}')
    lines.append("  }")
    return "\n".join(lines)


def write_areas(levels_dir, areas):
    for number, levels in enumerate(areas, start=1):
        text = "[\n" + ",\n".join(format_level(level) for level in levels) + "\n]\n"
        with open(os.path.join(levels_dir, f"area{number:02d}.json"), "w", encoding="utf-8") as f:
            f.write(text)


def level_at(areas, number):
    return areas[(number - 1) // balance.LEVELS_PER_AREA][(number - 1) % balance.LEVELS_PER_AREA]


def set_moves(level, moves):
    level["Moves"] = moves
    level["Objective"] = re.sub(r"in \d+ Moves!", f"in {moves} Moves!", level["Objective"])


def play_all(harvora, areas, numbers, runs, seed, jobs, chunk):
    """Runs per level, from a throwaway copy of the areas."""
    with tempfile.TemporaryDirectory(prefix="harvora-tune-") as res:
        os.makedirs(os.path.join(res, "levels"))
        write_areas(os.path.join(res, "levels"), areas)
        tasks = [(n, min(chunk, runs - start), seed + start) for n in numbers for start in range(0, runs, chunk)]
        by_level = {n: [] for n in numbers}
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            futures = [pool.submit(balance.play, harvora, res, *task) for task in tasks]
            for future in concurrent.futures.as_completed(futures):
                level, lines, error = future.result()
                if error:
                    sys.exit(f"level {level}: {error}")
                by_level[level].extend(lines)
        return by_level


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--harvora", default=os.path.join(source, "build", "harvora"))
    parser.add_argument("--levels", default=os.path.join(source, "assets", "levels"))
    parser.add_argument("--from", dest="first", type=int, required=True)
    parser.add_argument("--to", dest="last", type=int, required=True)
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1000, help="first seed (kept apart from the report's)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--chunk", type=int, default=25)
    parser.add_argument("--target", type=float, help="one win rate for every level instead of the curve")
    parser.add_argument("--keep-moves", action="store_true", help="only set the stars")
    parser.add_argument("--dry-run", action="store_true", help="print, write nothing")
    args = parser.parse_args()

    areas = load_areas(args.levels)
    count = sum(len(a) for a in areas)
    if not 1 <= args.first <= args.last <= count:
        parser.error(f"levels {args.first} to {args.last}: the area files hold {count}")
    numbers = list(range(args.first, args.last + 1))

    chosen = {}
    tune_moves = [n for n in numbers if n not in HIDDEN_MOVES_LEVELS and not args.keep_moves]
    if tune_moves:
        probe = copy.deepcopy(areas)
        for n in tune_moves:
            set_moves(level_at(probe, n), PROBE_MOVES)
        runs = play_all(args.harvora, probe, tune_moves, args.runs, args.seed, args.jobs, args.chunk)
        for n in tune_moves:
            needed = sorted(r["moves"] for r in runs[n] if r["result"] == "won")
            stuck = [r["seed"] for r in runs[n] if r["result"] == "stuck"]
            want = args.target if args.target is not None else target_for(n)
            index = max(0, min(len(runs[n]), round(want * len(runs[n]))) - 1)
            if index >= len(needed):
                print(f"level {n}: only {len(needed)} of {len(runs[n])} runs win within {PROBE_MOVES} moves "
                      f"(stuck {stuck}); left as it is")
                continue
            chosen[n] = max(5, needed[index])
            set_moves(level_at(areas, n), chosen[n])

    runs = play_all(args.harvora, areas, numbers, args.runs, args.seed, args.jobs, args.chunk)
    for n in numbers:
        level = level_at(areas, n)
        wins = [r["score"] for r in runs[n] if r["result"] == "won"]
        stuck = [r["seed"] for r in runs[n] if r["result"] == "stuck"]
        info = level["GameInfo"]
        stars = balance.propose_stars(wins, info["type"], info["amount"])
        if stars:
            level["Stars"] = stars
        three = sum(1 for s in wins if stars and s >= stars[2])
        print(f'level {n:>3} {info["type"]:<6} {info["amount"]:>6} moves {level["Moves"]:>3} '
              f'target {100 * target_for(n) if args.target is None else 100 * args.target:>4.0f} % '
              f'won {100 * len(wins) / len(runs[n]):>5.1f} % stars {stars} three {three}/{len(wins)}'
              f'{" STUCK " + str(stuck) if stuck else ""}')
    if not args.dry_run:
        write_areas(args.levels, areas)


if __name__ == "__main__":
    main()
