#!/usr/bin/env python3
"""Checks of the balance tool's arithmetic: the win-rate interval, percentiles, proposed stars, the plot."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import balance  # noqa: E402
import tune  # noqa: E402


class Arithmetic(unittest.TestCase):
    def test_wilson_interval(self):
        cases = [  # wins, runs, low, high (to three places)
            (20, 20, 0.839, 1.0),
            (0, 20, 0.0, 0.161),
            (10, 20, 0.299, 0.701),
            (180, 200, 0.851, 0.934),
        ]
        for wins, runs, low, high in cases:
            with self.subTest(wins=wins, runs=runs):
                got = balance.wilson(wins, runs)
                self.assertAlmostEqual(got[0], low, places=3)
                self.assertAlmostEqual(got[1], high, places=3)
        self.assertEqual(balance.wilson(0, 0), (0.0, 0.0))

    def test_percentile_interpolates(self):
        self.assertEqual(balance.percentile([3, 1, 2], 0.5), 2)
        self.assertEqual(balance.percentile([10, 20], 0.25), 12.5)
        self.assertIsNone(balance.percentile([], 0.5))

    def test_proposed_stars_give_one_star_to_every_win_and_three_to_about_a_fifth(self):
        wins = list(range(20000, 40000, 100))  # 200 winning scores
        for kind, amount in (("mud", 16), ("score", 18000)):
            with self.subTest(kind=kind):
                stars = balance.propose_stars(wins, kind, amount)
                self.assertEqual(stars, sorted(stars))
                self.assertLess(stars[0], stars[1])
                self.assertLess(stars[1], stars[2])
                self.assertTrue(all(score >= stars[0] for score in wins))
                three = sum(1 for score in wins if score >= stars[2]) / len(wins)
                self.assertGreaterEqual(three, 0.05)
                self.assertLessEqual(three, 0.35)
        self.assertEqual(balance.propose_stars(wins, "score", 18000)[0], 18000)
        self.assertIsNone(balance.propose_stars([], "mud", 16))

    def test_stars_ascend_when_every_win_scores_the_same(self):
        stars = balance.propose_stars([30000] * 50, "weed", 12)
        self.assertLess(stars[0], stars[1])
        self.assertLess(stars[1], stars[2])

    def test_plot_is_a_png(self):
        report = {"levels": [balance.summarise(n, [{"result": "won", "score": 5000, "finalePoints": 0, "moves": 9,
                                                    "seed": 1, "stars": 1}], None) for n in (1, 2, 13)]}
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "plot.png")
            balance.plot(report, path)
            with open(path, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


# A stand-in for the game: level 2 is won only from seed 30 on, level 3 gets stuck on seed 2.
FAKE_GAME = r"""#!/usr/bin/env python3
import json, sys
args = sys.argv[1:]
level, runs, seed = (int(args[args.index(k) + 1]) for k in ("--level", "--runs", "--seed"))
for s in range(seed, seed + runs):
    result = "won"
    if level == 2 and s < 30:
        result = "lost"
    if level == 3 and s == 2:
        result = "stuck"
    print(json.dumps({"level": level, "seed": s, "result": result, "score": 5000 + s, "stars": 1,
                      "moves": 9, "finalePoints": 100}))
"""


class Gate(unittest.TestCase):
    def run_tool(self, *options):
        with tempfile.TemporaryDirectory() as folder:
            game = os.path.join(folder, "game")
            with open(game, "w") as f:
                f.write(FAKE_GAME)
            os.chmod(game, 0o755)
            levels = os.path.join(folder, "levels")
            os.makedirs(levels)
            with open(os.path.join(levels, "area01.json"), "w") as f:
                level = {"Stars": [1000, 2000, 3000], "Moves": 20, "GameInfo": {"type": "mud", "amount": 3}}
                json.dump([level] * 3, f)
            report = os.path.join(folder, "report.json")
            done = subprocess.run([sys.executable, os.path.join(HERE, "balance.py"), "--harvora", game,
                                   "--levels", levels, "--runs", "5", "--json", report, "--quiet", *options],
                                  capture_output=True, text=True)
            with open(report) as f:
                return done.returncode, json.load(f)

    def test_a_level_won_only_in_the_extra_runs_passes_and_a_stuck_run_fails(self):
        cases = [  # options, exit status, wins of level 2, stuck runs of level 3
            (["--to", "2", "--check"], 0, 36, 0),  # the 60 extra runs are seeds 6 to 65
            (["--to", "2", "--check", "--confirm", "10"], 1, 0, 0),
            (["--to", "2"], 0, 0, 0),  # without --check nothing fails
            (["--check"], 1, 36, 1),
        ]
        for options, status, wins, stuck in cases:
            with self.subTest(options=options):
                code, report = self.run_tool(*options)
                self.assertEqual(code, status)
                self.assertEqual(report["levels"][1]["won"], wins)
                if len(report["levels"]) > 2:
                    self.assertEqual(report["levels"][2]["stuckSeeds"], [2] if stuck else [])


class Tuning(unittest.TestCase):
    def test_target_curve_falls_from_area_one_to_area_eleven(self):
        self.assertGreaterEqual(tune.target_for(5), 0.90)
        self.assertLessEqual(tune.target_for(132), 0.40)
        self.assertGreaterEqual(tune.target_for(132), 0.25)
        for area in range(1, 11):
            first_next = tune.target_for(12 * area + 1)
            self.assertLess(first_next, tune.target_for(12 * area - 11))

    def test_moves_in_the_objective_text_follow_the_limit(self):
        level = {"Objective": "Clear 8 Mud Puddles in 20 Moves!", "Moves": 20}
        tune.set_moves(level, 17)
        self.assertEqual(level, {"Objective": "Clear 8 Mud Puddles in 17 Moves!", "Moves": 17})


if __name__ == "__main__":
    unittest.main()
