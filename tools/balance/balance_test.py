#!/usr/bin/env python3
"""Checks of the balance tool's arithmetic: the win-rate interval, percentiles, proposed stars, the plot."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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
