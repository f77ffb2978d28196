#!/usr/bin/env python3
"""Writes every SVG source of the game's art and the manifest that lists each frame and picture.

Usage: tools/artgen/gen.py [assets/art]   (deterministic: the same code writes the same files)
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import board  # noqa: E402
import rororo  # noqa: E402
import ui  # noqa: E402

KINDS = {1: "orange", 2: "yellow", 3: "red", 4: "purple", 5: "green"}
AREAS = ["Ruby Farms", "Summer Seed Market", "Old Maize Mill", "Camp Chestnut", "Basil Ridge Inn", "Chickpea Circus",
         "Milky Way Pastures", "Beetroot Bayou", "Candy Cove", "Cayenne Volcano", "Daikon Den"]
BOOSTERS = ["Bomb", "Blaster", "Basket", "Wheelbarrow", "Extra Moves"]

G, L, T = "game_sprites.png", "level_sprites.png", "tile_sheet.png"
# Frames and loose pictures that also get a frame of the same name in other sheets (see both() and
# particle()): name -> list of sheets.
in_sheet = {}


def entries():
    """(name, sheet or None for a loose file, builder, use) for every piece of art, in a fixed order."""
    e = []

    # Frames of the menus, popups and status bars: the game's sheet, loaded on every screen.
    def fr(name, build, use, scale=None):
        e.append((name, G, build, use, scale))

    # Frames of the game's sheet that a level also draws: the objective icons, the booster tabs' icons
    # and locks, which a copy in the level's sheet spares a change of texture among the level's own
    # frames, and the popups' windows, ribbons and buttons, the friends' ranking strip and the like,
    # which a copy there lets a level draw without holding the game's sheet.
    def both(name, build, use, scale=None):
        fr(name, build, use, scale)
        in_sheet[name] = [L]

    # Frames drawn only while a level is played (pieces, the board, the level's bars and popups): the
    # level's sheet, which the map does not hold.
    def lf(name, build, use, scale=None):
        e.append((name, L, build, use, scale))

    def fl(name, build, use, scale=None):
        e.append((name, None, build, use, scale))

    # Particle textures are drawn by the hundred among sheet sprites: a copy of each in a sheet lets a
    # burst draw without a change of texture. The loose file stays for everything else. Those of the
    # pieces' bursts go into the level's sheet; the sparkle (the map's stars) and the green chunk (the
    # activity indicator) into the game's too.
    def particle(name, build, use, sheets=(L,)):
        fl(name, build, use)
        in_sheet[name] = list(sheets)

    for k in range(1, 6):
        for n in range(1, 16):
            # Frames 2-9 of the open sequence pop the face up to about 0.67 of its size.
            lf("object_%d_%d" % (k, n), lambda k=k, n=n: rororo.rororo_frame(k, n),
               "%s Rororo face, frame %d of its open sequence (1 rests, 2-15 open the face once)" % (KINDS[k], n),
               0.7 if 2 <= n <= 9 else 0.5)
        lf("%d-splat" % k, lambda k=k: rororo.splat(k), "burst image where a %s Rororo is cleared" % KINDS[k], 0.5)
        lf("snow%d" % k, lambda k=k: rororo.snow(k), "snow cover of a %s Rororo" % KINDS[k], 0.5)
        particle("graphics/%d_chunk.png" % k, lambda k=k: rororo.chunk(k), "burst particle texture of a %s Rororo" % KINDS[k],
                 (G, L) if k == 5 else (L,))
        lf("shovel%d" % k, lambda k=k: board.shovel(k), "key (a shovel) of the %s kind, with the kind's silhouette" % KINDS[k], 0.45)
    both("shovel", lambda: board.shovel(0), "shovel icon of dig-out objectives", 0.35)
    for i in range(1, 12):
        lf("Powerup_%d" % i, lambda i=i: board.powerup_marker(i), "bonus marker and flying powerup, frame %d of 11" % i)
        lf("Powerup_active_%d" % i, lambda i=i: board.powerup_active(i), "glow behind a special Rororo, frame %d of 11" % i, 0.5)
        lf("Powerup_area_%d" % i, lambda i=i: board.powerup_area(i), "square-blast special overlay, frame %d of 11" % i, 0.6)
    lf("special", board.special_line, "line special overlay (horizontal; turned for the column kind)", 0.8)
    for i in range(1, 15):
        lf("stream00%d" % i, lambda i=i: board.stream(i), "chain link, frame %d of 14 (stretched to the link's length)" % i, 0.7)
    for d in range(10):
        lf("score_%d" % d, lambda d=d: board.score_digit(d), "digit of floating scores", 0.4)
    lf("tile_1", lambda: board.tile(1), "floor tile of cells with odd row + column", 0.51)
    lf("tile_2", lambda: board.tile(2), "floor tile of cells with even row + column", 0.51)
    for lv in (1, 2, 3):
        lf("rock%d" % lv, lambda lv=lv: board.rock(lv), "rock, %d hit(s) left" % (4 - lv), 0.5)
    both("weed", board.weed, "weed obstacle and weed objective icon", 0.5)
    lf("web", board.web, "spider web obstacle", 0.5)
    both("mud", board.mud, "mud under a cell's piece and mud objective icon", 0.5)
    lf("dirt", board.dirt, "dirt in front of a buried Rororo", 0.51)
    for st in range(4):
        lf("plant%d" % st, lambda st=st: board.plant(st), "plant, growth stage %d of 4" % (st + 1), 0.5)
    lf("can", board.watering_can, "watering can picture")
    both("lock", board.padlock, "padlock: locked booster tab, closed map area (also named as the can's frame)")
    both("jewel", board.jewel, "drop gem piece and gem icon", 0.7)
    lf("sparkle2", board.sparkle_ring, "turning ring behind a selected key", 0.6)
    # Level HUD.
    lf("topbar", lambda: ui.bar(768, 200, True, "tb"), "game screen top bar (anchored by its bottom edge)")
    lf("bottombar", lambda: ui.bar(768, 170, False, "bb"), "game screen bottom bar under the booster tabs")
    lf("pause_button", lambda: ui.icon_button(110, ui.ORANGE, "pb", ui.pause_icon(55, 20)), "pause button", 0.6)
    lf("moves_box", ui.moves_box, "moves counter box", 0.5)
    lf("game_star_empty", lambda: ui.star(72, False, "ge"), "star meter slot (masked fill sits on it)", 0.5)
    lf("game_star_full", lambda: ui.star(72, True, "gf"), "star meter fill; score objective icon", 0.5)
    lf("popup_objective", ui.popup_objective, "objective banner at level start", 0.6)
    lf("popup_tutorial", ui.popup_tutorial, "tutorial message panel (text on the right, guide on the left)", 0.5)
    lf("tutorial_finger", ui.finger, "tutorial pointing finger (tip at 55 % across, top)", 0.5)
    lf("side_grass", ui.side_grass, "grass strip beside the board")
    lf("finishline", ui.finishline, "finish line under row 1 of weed levels")
    lf("you_win", lambda: ui.banner_text(600, 240, "You Win!", 120, "#ffe45c", "#b83a06", uid="yw"), "win banner", 0.8)
    lf("harvora", ui.harvora_logo, "game title banner of the bonus finale", 0.85)
    lf("5_moves_left", lambda: ui.banner_text(600, 220, "5 Moves", 100, "#ffe45c", "#b83a06", "Left!", 70, "ml"),
       "five-moves-left banner", 0.85)
    lf("gem_objective", lambda: ui.svg_gem_objective(), "first-win gem reward of a drop level", 0.5)
    for b in BOOSTERS:
        both("icon-" + b, lambda b=b: ui.booster_icon(b), "booster icon: " + b, 0.5)
    lf("yellow_tab", lambda: ui.tab(ui.YELLOW, "y"), "booster tab: locked", 0.45)
    lf("blue_tab", lambda: ui.tab(ui.BLUE, "b"), "booster tab: bought on use", 0.45)
    lf("green_tab", lambda: ui.tab(ui.GREEN, "g"), "booster tab: none owned", 0.45)
    lf("red_tab", lambda: ui.tab(ui.RED, "r"), "booster tab: owned", 0.45)
    lf("add_booster_btn", lambda: ui.plus_badge(48, ui.GREEN), "plus badge on an empty booster tab", 0.6)
    # Buttons.
    lf("purchase_btn", lambda: ui.button(300, 120, ui.ORANGE, "pu"), "tutorial Okay button", 0.5)
    both("green_button", lambda: ui.button(320, 116, ui.GREEN, "gb"), "Play / Resume / Okay button", 0.85)
    both("more_lives_btn", lambda: ui.button(320, 116, ui.ORANGE, "ml"), "Exit / Play Offline / About Us button", 0.75)
    both("ask_fb_btn", lambda: ui.button(320, 116, ui.BLUE, "af"), "Ask Friends / Connect / Brag button", 0.75)
    both("buymoves_btn", lambda: ui.button(440, 116, ui.GREEN, "bm"), "buy button with a gem at its right end", 0.75)
    both("facebook_wood", lambda: ui.panel_button(), "wooden Connect sign under popups", 0.75)
    lf("menu_btn", lambda: ui.icon_button(140, ui.BLUE, "mn", ui.map_icon(70, 24)), "back-to-map button", 0.75)
    lf("restart", lambda: ui.icon_button(140, ui.ORANGE, "rs", ui.restart_icon(70, 24)), "replay button", 0.75)
    lf("next_btn", lambda: ui.icon_button(140, ui.GREEN, "nx", ui.arrow_icon(70, 28, "right")), "next level button", 0.75)
    lf("settings", lambda: ui.icon_button(140, ui.PURPLE, "st", ui.gear_icon(70, 30)), "settings button of the pause menu", 0.75)
    fr("settings_btn", lambda: ui.icon_button(100, ui.PURPLE, "sb", ui.gear_icon(50, 22)), "map settings button", 0.9)
    fr("envelope", lambda: ui.icon_button(100, ui.YELLOW, "ev", ui.envelope_icon()), "map mail button", 0.8)
    fr("back_btn", lambda: ui.icon_button(100, ui.ORANGE, "bk", ui.arrow_icon(50, 22, "left")), "map back button")
    both("close_btn", lambda: ui.icon_button(80, ui.RED, "cl", ui.close_icon(40, 12)), "popup close button", 0.75)
    fr("exclamation", ui.exclamation, "new-mail badge")
    fr("add_button", lambda: ui.plus_badge(56, ui.GREEN), "plus button of the life, gem and token bars")
    fr("toggle_on", lambda: ui.toggle(True), "settings switch, on", 0.75)
    fr("toggle_off", lambda: ui.toggle(False), "settings switch, off", 0.75)
    fr("settings_divider", ui.divider, "line between settings rows", 0.75)
    # Bars and widgets.
    fr("life_bar", lambda: ui.status_bar("life"), "lives counter bar")
    fr("jewel_bar", lambda: ui.status_bar("jewel"), "gem and token counter bar")
    lf("progressbar_empty", lambda: ui.progressbar(False), "progress bar groove", 0.5)
    lf("progressbar_full", lambda: ui.progressbar(True), "progress bar fill (masked)", 0.5)
    both("lives_graphic", lambda: ui.heart(200, 180, "lg"), "large life heart", 0.75)
    fr("life", lambda: ui.heart(80, 72, "li"), "life icon of gifts and offers")
    # Windows and ribbons.
    both("small_window", lambda: ui.window(820, 700, "sw"), "small popup window", 0.7)
    both("long_window", lambda: ui.window(820, 1100, "lw"), "tall popup window", 0.7)
    fr("playgame_pop", lambda: ui.window(820, 1000, "pg"), "play-level popup window", 0.7)
    both("short_title", lambda: ui.ribbon(460, 130, "st"), "title ribbon, short", 0.75)
    both("long_title", lambda: ui.ribbon(640, 130, "lt"), "title ribbon, long", 0.75)
    fr("txt_bx", lambda: ui.panel(560, 170, "tx"), "objective text box of the play popup", 0.75)
    lf("starburst", ui.starburst, "turning rays behind the level-complete window")
    both("star_empty_play", lambda: ui.star(150, False, "ep"), "popup star slot", 0.75)
    both("star_full_play", lambda: ui.star(150, True, "fp"), "popup star, earned", 0.75)
    fr("star_empty", lambda: ui.star(80, False, "se"), "level-button star, not earned", 0.5)
    both("star_full", lambda: ui.star(80, True, "sf"), "level-button star and booster edge star")
    both("rope", ui.rope, "rope a panel hangs from", 0.75)
    lf("newhighscore", ui.newhighscore, "new best score badge", 0.7)
    both("gem_facebook", ui.gem_facebook, "gems-for-connecting badge", 0.75)
    both("friend_green", lambda: ui.friend_frame("#5cbf2a"), "frame of the player's picture (radius 106)")
    both("friend_red", lambda: ui.friend_frame("#e8433a"), "frame of a beaten friend's picture (radius 106)")
    for col, hx in (("red", "#e8433a"), ("green", "#5cbf2a"), ("purple", "#9a4ad0"), ("blue", "#3a9ae0")):
        both("profile_" + col, lambda hx=hx: ui.profile_ring(hx), "coloured ring over a friend's picture (radius 120 inside)",
           0.8)
    fr("fb_window", lambda: ui.panel(130, 130, "fw"), "backing of one to three friend icons")
    fr("fb_window_large", lambda: ui.panel(600, 260, "fl"), "backing of four or more friend icons")
    both("invite_profile", ui.invite_profile, "empty ranking slot: invite friends", 0.75)
    both("invitefriends_pop", lambda: ui.panel(800, 280, "ip"), "background of the friends' ranking strip", 0.75)
    fr("collect_bar", lambda: ui.panel(700, 180, "cb", "#e6f6d6"), "mailbox row: a gift to collect", 0.75)
    fr("send_bar", lambda: ui.panel(700, 180, "sd", "#e6f0ff"), "mailbox row: send a gift", 0.75)
    fr("mailbox_scroll", lambda: ui.scroll_frame(740, 680, "msw"), "frame of the mailbox's and the gift request's scrolling list", 0.75)
    for n in range(1, 5):
        fr("gem_package0%d" % n, lambda n=n: ui.gem_package(n), "gem pack %d icon" % n)
    fr("corvane_logo", ui.logo, "maker's logo", 0.75)
    # Map.
    fr("cloud_halo", ui.cloud_halo, "cloud halo over a closed area")
    fr("cloud1", lambda: ui.cloud(240, 140, 1, 5), "cloud over a closed area")
    fr("cloud2", lambda: ui.cloud(200, 120, 2, 4), "cloud over a closed area")
    fr("star_bar", ui.star_bar, "area star count bar")
    fr("orange_bx", lambda: ui.level_box(ui.ORANGE, "o"), "level button, open")
    fr("blue_bx", lambda: ui.level_box(ui.BLUE, "b"), "level button, closed")
    # Border walls.
    for theme in ("", "-volcano", "-desert"):
        for sides in board.BOUNDS_SIDES:
            e.append((board.bounds_name(sides) + theme, T, lambda sides=sides, theme=theme: board.bounds_svg(sides, theme),
                      "border wall of an out-of-play cell" + (" (%s levels)" % theme[1:] if theme else ""), 0.51))
    # Loose pictures.
    particle("graphics/sparkle.png", board.star_particle, "sparkle particle texture", (G, L))
    particle("graphics/sparkle2.png", lambda: board.soft_dot("#fff3a0"), "powerup spark particle texture")
    particle("graphics/weed_particle.png", board.leaf_particle, "weed burst particle texture")
    particle("graphics/rock_particle.png", board.rock_particle, "rock burst particle texture")
    particle("graphics/web_particle.png", board.web_particle, "web burst particle texture")
    particle("graphics/mud_particle.png", board.mud_particle, "mud splash particle texture")
    particle("graphics/snow_particle.png", board.snow_particle, "melting snow particle texture")
    fl("graphics/progressbar_mask.png", ui.progressbar_mask,
       "mask (white shows): progress bar fill and star meter; white field 260 x 60 with a 2 px black rim")
    fl("graphics/dirt_mask.png", board.dirt_mask, "mask (white shows): only the top of a buried Rororo shows")
    fl("graphics/fb_window_large_mask.png", lambda: ui.rect_mask(528, 200, 20), "mask (white shows): friend icon strip")
    fl("graphics/invitefriends_mask.png", lambda: ui.rect_mask(760, 240, 20), "mask (white shows): ranking strip")
    fl("graphics/mailbox_mask.png", lambda: ui.rect_mask(700, 640, 14, 0), "mask (white shows): the mailbox's scrolling list")
    fl("graphics/temporary_dp.png", ui.temporary_dp, "placeholder friend picture")
    fl("graphics/moreapps_btn.png", ui.moreapps, "offers button icon")
    for i in range(1, 7):
        fl("graphics/levelselect_area_%d.png" % i, lambda i=i: ui.area_background(i), "map background %d of 6" % i)
    for idx, title in enumerate(AREAS, 1):
        fl("graphics/%s_Title.png" % title, lambda title=title: ui.area_title(title), "area name picture")
        fl("graphics/%s_Icon.png" % title, lambda idx=idx, title=title: ui.area_icon(idx, title), "area emblem picture")
    fl("Default.png", lambda: ui.launch(320, 480), "launch picture, small iPhone")
    fl("Default@2x.png", lambda: ui.launch(640, 960), "launch picture, iPhone 960")
    fl("Default-Portrait.png", lambda: ui.launch(768, 1024), "launch picture, iPad")
    fl("Default-568h@2x.png", lambda: ui.launch(640, 1136), "launch picture, tall phones")
    fl("icon.png", ui.app_icon, "application icon")
    return e


def svg_path(name, sheet):
    safe = re.sub(r"[^A-Za-z0-9_.@-]", "_", name)
    if sheet:
        return "svg/%s/%s.svg" % ("tiles" if sheet == "tile_sheet.png" else "sprites", safe)
    return "svg/files/%s" % re.sub(r"\.png$", ".svg", safe.replace("graphics_", "graphics/", 1) if safe.startswith("graphics_") else safe)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "art")
    out = os.path.normpath(out)
    manifest = {
        "sheets": {
            "game_sprites.png": {"table": "game_sprites.json", "padding": 2, "max_size": 4096},
            "level_sprites.png": {"table": "level_sprites.json", "padding": 2, "max_size": 4096},
            "tile_sheet.png": {"table": "tile_sheet.json", "padding": 2, "max_size": 2048},
        },
        "frames": {},
        "files": {},
    }
    written = set()
    for name, sheet, build, use, scale in entries():
        src = build()
        m = re.search(r'width="(\d+)" height="(\d+)"', src)
        w, h = int(m.group(1)), int(m.group(2))
        rel = svg_path(name, sheet)
        assert rel not in written, rel
        written.add(rel)
        path = os.path.join(out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as fh:
            fh.write(src)
        rec = {"w": w, "h": h, "svg": rel, "use": use}
        if scale is not None:
            rec["drawn_at"] = scale
        if sheet:
            rec = {"sheet": sheet, **rec}
            if name in in_sheet:
                rec["also_in_sheet"] = in_sheet[name]
            assert name not in manifest["frames"], name
            manifest["frames"][name] = rec
        else:
            rec = {"path": name, **rec}
            if name in in_sheet:
                rec["also_in_sheet"] = in_sheet[name]
            manifest["files"][name] = rec
    # Remove sources that no entry writes any more.
    for root, _, files in os.walk(os.path.join(out, "svg")):
        for fn in files:
            rel = os.path.relpath(os.path.join(root, fn), out)
            if rel not in written:
                os.remove(os.path.join(root, fn))
    with open(os.path.join(out, "manifest.json"), "w") as fh:
        json.dump(manifest, fh, indent=1, sort_keys=True)
        fh.write("\n")
    print("artgen: %d frames, %d files" % (len(manifest["frames"]), len(manifest["files"])))


if __name__ == "__main__":
    main()
