#!/usr/bin/env python3
"""Sums the frame scales the renderer recorded (HARVORA_FRAME_SCALES=DIR) and sets them beside the
scale each frame is rasterised at.

Usage: tools/artgen/frame_scales.py DIR [--manifest assets/art/manifest.json]

For each frame: its draws, the largest scale that holds at least
5 % of its draws (a place it rests at, not a bounce passing through), the largest of all, and the
manifest's `drawn_at` (the scale it is rasterised at; 1 when not given). A frame resting above its
`drawn_at` blurs there: raise its `drawn_at` in gen.py. One resting below it could be stored smaller.
"""

import argparse
import glob
import json
import os


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--manifest", default=os.path.join(os.path.dirname(__file__), "..", "..", "assets", "art",
                                                       "manifest.json"))
    args = ap.parse_args()
    frames = json.load(open(args.manifest))["frames"]
    counts = {}
    for path in glob.glob(os.path.join(args.folder, "frame_scales.*.json")):
        for name, steps in json.load(open(path)).items():
            mine = counts.setdefault(name, {})
            for scale, n in steps.items():
                mine[float(scale)] = mine.get(float(scale), 0) + n
    rows = []
    for name, rec in frames.items():
        steps = counts.get(name)
        stored = rec.get("drawn_at", 1.0)
        mb = rec["w"] * rec["h"] * stored * stored * 4 / 1e6
        if not steps:
            rows.append((mb, name, stored, 0, None, None))
            continue
        total = sum(steps.values())
        rests = max(s for s, n in steps.items() if n >= 0.05 * total)
        rows.append((mb, name, stored, total, rests, max(steps)))
    rows.sort(reverse=True)
    print("%-30s %8s %7s %9s %7s %7s  %s" % ("frame", "MB", "stored", "draws", "rests", "max", ""))
    for mb, name, stored, total, rests, top in rows:
        flag = ""
        if rests is not None and rests > stored + 0.015:
            flag = "rests above its stored scale"
        elif rests is not None and rests < stored - 0.05:
            flag = "could be stored at %.2f" % rests
        print("%-30s %8.2f %7.2f %9d %7s %7s  %s" % (name, mb, stored, total, "-" if rests is None else "%.2f" % rests,
                                                    "-" if top is None else "%.2f" % top, flag))


if __name__ == "__main__":
    main()
