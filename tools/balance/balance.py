#!/usr/bin/env python3
"""Plays levels many times with the greedy autoplayer and reports how they play.

  python3 tools/balance/balance.py --from 1 --to 132 --runs 200 --json balance.json --png balance.png

Each level is played K times (run r with seed S + r) by `harvora --autoplay`, spread over all
cores. Per level it prints the win rate with its 95 % (Wilson) interval, the median and 10th/90th
percentiles of the score with and without the finale and of the moves used, the stars of the wins,
the stuck runs with their seeds, and proposed star thresholds from the scores of the winning runs;
per area the mean win rate. The same figures go to --json, and --png draws the win rate and the
three-star rate of each level.

--check makes it a gate: exit status 1 when a run got stuck or a level was never won; a level
without a win in its K runs is first played --confirm times more.
"""

import argparse
import concurrent.futures
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

LEVELS_PER_AREA = 12
# Share of winning runs that should reach three stars, and two stars or more, when thresholds are
# proposed: three stars for the best fifth of the wins, two for the better half.
THREE_STAR_SHARE = 0.20
TWO_STAR_SHARE = 0.55
ONE_STAR_MARGIN = 0.8


def wilson(wins, runs, z=1.96):
    if runs == 0:
        return (0.0, 0.0)
    p = wins / runs
    denom = 1 + z * z / runs
    centre = (p + z * z / (2 * runs)) / denom
    half = z * math.sqrt(p * (1 - p) / runs + z * z / (4 * runs * runs)) / denom
    return (max(0.0, centre - half), min(1.0, centre + half))


def percentile(values, q):
    """The q-quantile (0..1) of the values, by linear interpolation; None without values."""
    if not values:
        return None
    ordered = sorted(values)
    pos = q * (len(ordered) - 1)
    low = math.floor(pos)
    high = math.ceil(pos)
    return ordered[low] + (ordered[high] - ordered[low]) * (pos - low)


def round_down(value, step):
    return int(value // step * step)


def round_near(value, step):
    return int(round(value / step) * step)


def threshold_step(value):
    return 100 if value < 5000 else 500 if value < 40000 else 1000


def propose_stars(win_scores, objective_type, amount):
    """Star thresholds from the scores of winning runs: one star on every win, two for about the
    better half and three for about the best fifth. A score level keeps its objective as one star;
    on the others one star stays a fifth below the lowest winning score measured, so that the
    unlucky wins of other boards still get it."""
    if not win_scores:
        return None
    low = min(win_scores) * ONE_STAR_MARGIN
    one = amount if objective_type == "score" else max(100, round_down(low, threshold_step(low)))
    two_raw = percentile(win_scores, 1 - TWO_STAR_SHARE)
    three_raw = percentile(win_scores, 1 - THREE_STAR_SHARE)
    two = max(one + threshold_step(one), round_near(two_raw, threshold_step(two_raw)))
    three = max(two + threshold_step(two), round_near(three_raw, threshold_step(three_raw)))
    return [one, two, three]


def stars_for(stars, score):
    return sum(1 for threshold in stars if score >= threshold)


def play(harvora, res, level, runs, seed, extra=()):
    command = [harvora, "--autoplay", "--level", str(level), "--runs", str(runs), "--seed", str(seed)]
    if res:
        command += ["--res", res]
    command += list(extra)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    try:
        done = subprocess.run(command, capture_output=True, text=True, env=env)
    except OSError as error:
        return level, [], f"could not run {harvora}: {error}"
    lines = []
    error = None
    for text in done.stdout.splitlines():
        try:
            record = json.loads(text)
        except json.JSONDecodeError:
            continue
        if "error" in record:
            error = record["error"]
        elif "result" in record:
            lines.append(record)
    if done.returncode not in (0, 1) and error is None:
        error = f"harvora exited with status {done.returncode}: {done.stderr.strip()[-300:]}"
    return level, lines, error


def level_info(levels_dir):
    """Objective type and amount, and stars, of every level in the area files, by level number."""
    info = {}
    number = 0
    for area in range(1, 12):
        path = os.path.join(levels_dir, f"area{area:02d}.json")
        if not os.path.exists(path):
            break
        with open(path, encoding="utf-8") as f:
            for level in json.load(f):
                number += 1
                info[number] = level
    return info


def summarise(number, runs, definition):
    wins = [r for r in runs if r["result"] == "won"]
    stuck = [r["seed"] for r in runs if r["result"] == "stuck"]
    scores = [r["score"] for r in wins]
    base = [r["score"] - r["finalePoints"] for r in wins]
    moves = [r["moves"] for r in wins]
    game_info = definition.get("GameInfo", {}) if definition else {}
    stars = definition.get("Stars") if definition else None
    star_counts = [0, 0, 0, 0]
    for r in wins:
        star_counts[stars_for(stars, r["score"]) if stars else r["stars"]] += 1
    low, high = wilson(len(wins), len(runs))
    return {
        "level": number,
        "area": (number - 1) // LEVELS_PER_AREA + 1,
        "objective": f'{game_info.get("type", "?")} {game_info.get("amount", "?")}',
        "moves": definition.get("Moves") if definition else None,
        "stars": stars,
        "runs": len(runs),
        "won": len(wins),
        "lost": sum(1 for r in runs if r["result"] == "lost"),
        "stuck": len(stuck),
        "stuckSeeds": stuck,
        "winRate": len(wins) / len(runs) if runs else 0.0,
        "winRate95": [low, high],
        "score": {q: percentile(scores, p) for q, p in (("p10", 0.1), ("median", 0.5), ("p90", 0.9))},
        "scoreWithoutFinale": {q: percentile(base, p) for q, p in (("p10", 0.1), ("median", 0.5), ("p90", 0.9))},
        "movesUsed": {q: percentile(moves, p) for q, p in (("p10", 0.1), ("median", 0.5), ("p90", 0.9))},
        "winStars": {"zero": star_counts[0], "one": star_counts[1], "two": star_counts[2], "three": star_counts[3]},
        "threeStarRate": star_counts[3] / len(wins) if wins else 0.0,
        "proposedStars": propose_stars(scores, game_info.get("type"), game_info.get("amount", 0)),
    }


def fmt_number(value):
    return "-" if value is None else f"{value:,.0f}"


def print_table(report, out):
    out.write(
        f'{"lvl":>4} {"objective":<12} {"mv":>3} {"win%":>5} {"95% interval":>13} {"score p10/med/p90":>26} '
        f'{"no finale med":>13} {"moves med/p90":>13} {"stars 0/1/2/3":>14} {"3*%":>4} {"stuck":>5} '
        f'{"stars now":>21} {"proposed":>21}\n')
    for s in report["levels"]:
        sc = s["score"]
        mv = s["movesUsed"]
        ws = s["winStars"]
        stars_now = "/".join(fmt_number(x) for x in s["stars"]) if s["stars"] else "-"
        proposed = "/".join(fmt_number(x) for x in s["proposedStars"]) if s["proposedStars"] else "-"
        out.write(
            f'{s["level"]:>4} {s["objective"]:<12} {s["moves"] or "-":>3} {100 * s["winRate"]:>5.1f} '
            f'{100 * s["winRate95"][0]:>6.1f}-{100 * s["winRate95"][1]:<5.1f} '
            f'{fmt_number(sc["p10"]) + "/" + fmt_number(sc["median"]) + "/" + fmt_number(sc["p90"]):>26} '
            f'{fmt_number(s["scoreWithoutFinale"]["median"]):>13} '
            f'{fmt_number(mv["median"]) + "/" + fmt_number(mv["p90"]):>13} '
            f'{str(ws["zero"]) + "/" + str(ws["one"]) + "/" + str(ws["two"]) + "/" + str(ws["three"]):>14} '
            f'{100 * s["threeStarRate"]:>4.0f} {s["stuck"]:>5} {stars_now:>21} {proposed:>21}\n')
        if s["stuckSeeds"]:
            out.write(f'      stuck seeds: {" ".join(str(x) for x in s["stuckSeeds"])}\n')
    for area in report["areas"]:
        out.write(f'area {area["area"]:>2}: mean win rate {100 * area["meanWinRate"]:.1f} % over '
                  f'{area["levels"]} levels, mean three-star rate {100 * area["meanThreeStarRate"]:.1f} %\n')


# A small PNG writer, so that the plot needs nothing beyond the standard library.
class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = bytearray([255, 255, 255] * width * height)

    def dot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 3
            self.pixels[i:i + 3] = bytes(colour)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1 + 1)):
            for x in range(max(0, x0), min(self.width, x1 + 1)):
                self.dot(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, thick=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            self.rect(x - thick // 2, y - thick // 2, x + thick // 2, y + thick // 2, colour)

    def write(self, path):
        rows = b"".join(b"\x00" + bytes(self.pixels[y * self.width * 3:(y + 1) * self.width * 3])
                        for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                    chunk(b"IEND", b""))


def plot(report, path):
    """Win rate (blue, with its 95 % interval in light blue) and three-star rate of the wins (orange)
    per level; grey lines every 10 %, darker ones at area borders, dashed-looking marks at the
    targets 25 %, 40 % and 90 %."""
    levels = report["levels"]
    if not levels:
        return
    first = levels[0]["level"]
    last = levels[-1]["level"]
    left, right, top, bottom = 40, 20, 20, 30
    width = max(400, left + right + 8 * (last - first + 1))
    height = 360
    canvas = Canvas(width, height)
    plot_w = width - left - right
    plot_h = height - top - bottom

    def px(level):
        return left + round((level - first + 0.5) * plot_w / (last - first + 1))

    def py(rate):
        return top + round((1 - rate) * plot_h)

    for tenth in range(11):
        canvas.line(left, py(tenth / 10), width - right, py(tenth / 10), (225, 225, 225))
    for rate in (0.25, 0.40, 0.90):
        for x in range(left, width - right, 6):
            canvas.line(x, py(rate), x + 2, py(rate), (120, 200, 120))
    for level in range(first, last + 1):
        if (level - 1) % LEVELS_PER_AREA == 0:
            x = px(level) - round(plot_w / (last - first + 1) / 2)
            canvas.line(x, top, x, height - bottom, (150, 150, 150))
    canvas.line(left, top, left, height - bottom, (0, 0, 0))
    canvas.line(left, height - bottom, width - right, height - bottom, (0, 0, 0))
    for s in levels:
        x = px(s["level"])
        canvas.line(x, py(s["winRate95"][0]), x, py(s["winRate95"][1]), (170, 200, 240), 3)
    for a, b in zip(levels, levels[1:]):
        canvas.line(px(a["level"]), py(a["winRate"]), px(b["level"]), py(b["winRate"]), (30, 90, 200), 2)
        canvas.line(px(a["level"]), py(a["threeStarRate"]), px(b["level"]), py(b["threeStarRate"]),
                    (240, 140, 20), 2)
    for s in levels:
        canvas.rect(px(s["level"]) - 2, py(s["winRate"]) - 2, px(s["level"]) + 2, py(s["winRate"]) + 2,
                    (30, 90, 200))
        if s["stuck"] or s["won"] == 0:
            canvas.rect(px(s["level"]) - 3, height - bottom + 4, px(s["level"]) + 3, height - bottom + 10,
                        (220, 30, 30))
    canvas.write(path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--harvora", default=os.path.join(source, "build", "harvora"), help="the game binary")
    parser.add_argument("--res", help="resource folder whose levels/ is played (default: the --levels folder)")
    parser.add_argument("--levels", default=os.path.join(source, "assets", "levels"),
                        help="area files read for objectives and current stars (default: assets/levels)")
    parser.add_argument("--from", dest="first", type=int, default=1)
    parser.add_argument("--to", dest="last", type=int, default=None, help="last level (default: the last there is)")
    parser.add_argument("--runs", type=int, default=20, help="runs per level")
    parser.add_argument("--seed", type=int, default=1, help="seed of the first run")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="autoplayers at a time")
    parser.add_argument("--chunk", type=int, default=10, help="runs per autoplayer process")
    parser.add_argument("--json", help="write the report here")
    parser.add_argument("--png", help="write the plot here")
    parser.add_argument("--check", action="store_true",
                        help="exit status 1 on a stuck run or a level without a win")
    parser.add_argument("--confirm", type=int, default=60,
                        help="with --check, more runs for a level without a win before it fails (default 60)")
    parser.add_argument("--autoplay-arg", action="append", default=[],
                        help="one more option for every autoplayer run (repeatable), e.g. --autoplay-arg=--boosters")
    parser.add_argument("--quiet", action="store_true", help="print only the area lines and problems")
    args = parser.parse_args()

    if args.runs < 1 or args.jobs < 1 or args.chunk < 1 or args.confirm < 0:
        parser.error("--runs, --jobs and --chunk must be at least 1, --confirm at least 0")
    info = level_info(args.levels)
    last = args.last if args.last is not None else max(info, default=0)
    if args.first < 1 or last < args.first:
        parser.error(f"no levels from {args.first} to {last} (the area files hold {len(info)})")
    missing = [n for n in range(args.first, last + 1) if n not in info]
    if missing:
        parser.error(f"the area files in {args.levels} hold no level {missing[0]}")

    # The game plays the same files that are reported on, not the build's copy of them.
    scratch = None
    if args.res is None:
        scratch = tempfile.TemporaryDirectory(prefix="harvora-balance-")
        os.symlink(os.path.abspath(args.levels), os.path.join(scratch.name, "levels"))
        args.res = scratch.name

    tasks = []
    for level in range(args.first, last + 1):
        for start in range(0, args.runs, args.chunk):
            tasks.append((level, min(args.chunk, args.runs - start), args.seed + start))
    by_level = {n: [] for n in range(args.first, last + 1)}
    errors = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(play, args.harvora, args.res, *task, args.autoplay_arg) for task in tasks]
        for future in concurrent.futures.as_completed(futures):
            level, lines, error = future.result()
            by_level[level].extend(lines)
            if error:
                errors[level] = error

    # A hard level may go without a win in a few runs; before it is called unwinnable it gets more.
    if args.check and args.confirm > 0:
        unwon = [n for n, runs in by_level.items() if not any(r["result"] == "won" for r in runs) and n not in errors]
        extra = [(n, min(args.chunk, args.confirm - start), args.seed + args.runs + start)
                 for n in unwon for start in range(0, args.confirm, args.chunk)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(play, args.harvora, args.res, *task, args.autoplay_arg) for task in extra]
            for future in concurrent.futures.as_completed(futures):
                level, lines, error = future.result()
                by_level[level].extend(lines)
                if error:
                    errors[level] = error

    report = {"runsPerLevel": args.runs, "firstSeed": args.seed, "levels": [], "areas": [], "errors": errors}
    for number in range(args.first, last + 1):
        runs = sorted(by_level[number], key=lambda r: r["seed"])
        report["levels"].append(summarise(number, runs, info.get(number)))
    areas = {}
    for s in report["levels"]:
        areas.setdefault(s["area"], []).append(s)
    for area, members in sorted(areas.items()):
        report["areas"].append({
            "area": area,
            "levels": len(members),
            "meanWinRate": sum(m["winRate"] for m in members) / len(members),
            "meanThreeStarRate": sum(m["threeStarRate"] for m in members) / len(members),
        })

    if args.quiet:
        for s in report["levels"]:
            if s["stuck"] or s["won"] == 0:
                print(f'level {s["level"]}: {s["won"]} wins, {s["stuck"]} stuck (seeds {s["stuckSeeds"]})')
        for area in report["areas"]:
            print(f'area {area["area"]:>2}: mean win rate {100 * area["meanWinRate"]:.1f} %')
    else:
        print_table(report, sys.stdout)
    for level, error in sorted(errors.items()):
        print(f"level {level}: {error}", file=sys.stderr)
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(report, f, indent=1)
    if args.png:
        plot(report, args.png)

    failed = bool(errors) or any(s["stuck"] or s["won"] == 0 for s in report["levels"])
    if args.check and failed:
        print("balance check failed: a run got stuck, a level was never won, or the autoplayer failed",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
