#!/usr/bin/python3
"""The installed game read as a screen reader reads it: over AT-SPI, through
the registry of a real session bus, with the accessibility switch on.

It installs the game as the README does, starts it from its launcher on the
X server of $DISPLAY, and reads the tree: the board as a table of 25 cells
named by row, column and stone, each at its cell's place; the waiting stone
with its stone and slot; both players' points, the legend of the stones'
points, the history window's matches as a table (from a history it writes
first) and both name edits of the settings dialog by their names. Choosing
a menu item through its action pauses the game as a click does, the status
says so, and Pokračovať by its action goes on. Then it plays as a screen reader's user
would: it reads the board from the cells' names, aims the waiting stone
through its value where it makes a run if it can, pushes it with its action,
and follows the events: the stone's name tells the new slot, the cells that
change tell their new names, the status tells who pushes which stone where
and then the points the move earned and the new totals, which the points'
names then show. It plays
until a move has scored (every move before one does leaves the board full,
so which slots make a run can be worked out from the names alone), and then
reads the statistics window's tables: the match in progress (or won, when
its first run already reached the winning difference) as its pair's row
and as the pair's one match, which a double click on the place the
registry gives its row opens as a replay: at its end,
the replay's board reads as the game's and its status tells the last move
with the game's totals. Last it starts the game with
--computer=easy: the computer's move is told as a player's is, with the
stone and slot its stone's name told as it aimed.

Usage: accessibility_check.py <build dir> <cmake>
Runs under xvfb-run and tests/session-bus.sh, on a session bus of its own.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reader  # noqa: E402
from reader import Atspi, GLib, Failure  # noqa: E402

STONES = ["guľa", "trojuholník", "štvorec", "kosoštvorec", "päťuholník", "šesťuholník",
          "hviezda"]
CELL = re.compile(r"riadok ([1-5]), stĺpec ([1-5]): (.+)")
STONE = re.compile(r"Kameň na ťahu: (.+), (zľava do riadku|zhora do stĺpca|sprava do riadku) ([1-5])")
POINTS = re.compile(r"Body (.+): (\d+)")
RUN = r"\+\d+(?: ×\d+)?"
STATUS = re.compile(rf"(.+): (bez bodov|{RUN}(?:, {RUN})*(?:, spolu \d+)?)\. "
                    r"Body (.+): (\d+), (.+): (\d+)\.(?: Na ťahu: (.+)\.)?"
                    # A move that wins the match says so, and what comes next.
                    r"(?: Vyhral (.+)\. Ďalší zápas začne Nová hra \(Ctrl\+N\)\.)?")
# A move as it begins: who pushes which stone where.
MOVE = re.compile(r"(.+) vkladá: (.+), (zľava do riadku|zhora do stĺpca|sprava do riadku) ([1-5])\.")
PAUSED = re.compile(r"Hra je pozastavená.*")
GOES_ON = re.compile(r"Hra pokračuje\. Na ťahu: (Hráč1|Hráč2)\.")
LEGEND_POINTS = [10, 20, 30, 40, 70, 100, 150]
# The history the game finds, as its file holds it and as the window shows it.
HISTORY_LINES = ["Anna 300:120 Ben_Bo", "Hráč1 40:340 Hráč2"]
HISTORY_ROWS = [["Anna", "300:120", "Ben_Bo"], ["Hráč1", "40:340", "Hráč2"]]
# Part of the board's picture, from its left edge, in its own pixels.
BOARD_LEFT, BOARD_TOP, CELL_WIDTH, CELL_HEIGHT = 193, 66, 50, 59


def say(line):
    print(line, flush=True)


class Events:
    """The name changes the registry passes on, in the order they came."""

    def __init__(self):
        self.seen = []
        self.listener = Atspi.EventListener.new(self.heard)
        self.listener.register("object:property-change:accessible-name")

    def heard(self, event):
        try:
            self.seen.append((event.source.get_role_name(), event.source.get_name()))
        except GLib.Error:
            pass

    def wait(self, what, seconds, found):
        """Runs the main loop until found(seen) gives a value."""
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while True:
            while context.pending():
                context.iteration(False)
            value = found(self.seen)
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"{what}: not within {seconds} s; events seen: {self.seen[-10:]}")
            time.sleep(0.02)


def read_board(table):
    """The board from its cells' names, checking each name's place."""
    if Atspi.Table.get_n_rows(table) != 5 or Atspi.Table.get_n_columns(table) != 5:
        raise Failure("the board is not a table of five rows and five columns")
    if table.get_child_count() != 25:
        raise Failure(f"the board has {table.get_child_count()} children, not 25 cells")
    origin = Atspi.Component.get_extents(table, Atspi.CoordType.SCREEN)
    board = []
    for i in range(5):
        row = []
        for j in range(5):
            cell = Atspi.Table.get_accessible_at(table, i, j)
            if cell.get_role_name() != "table cell":
                raise Failure(f"cell ({i},{j}) is a {cell.get_role_name()}")
            name = cell.get_name()
            match = CELL.fullmatch(name)
            if not match or (int(match[1]), int(match[2])) != (i + 1, j + 1):
                raise Failure(f"cell ({i},{j}) is named {name!r}")
            if match[3] == "prázdne":
                row.append(7)
            elif match[3] in STONES:
                row.append(STONES.index(match[3]))
            else:
                raise Failure(f"cell ({i},{j}) names no stone: {name!r}")
            box = Atspi.Component.get_extents(cell, Atspi.CoordType.SCREEN)
            place = (box.x - origin.x, box.y - origin.y, box.width, box.height)
            if place != (BOARD_LEFT + CELL_WIDTH * j, BOARD_TOP + CELL_HEIGHT * i,
                         CELL_WIDTH, CELL_HEIGHT):
                raise Failure(f"cell ({i},{j}) stands at {place} of the board")
        board.append(row)
    return board


def read_stone(stone):
    match = STONE.fullmatch(stone.get_name())
    if not match or match[1] not in STONES:
        raise Failure(f"the waiting stone is named {stone.get_name()!r}")
    side, number = match[2], int(match[3])
    slot = {"zľava do riadku": 5 - number, "zhora do stĺpca": 4 + number,
            "sprava do riadku": 9 + number}[side]
    if int(Atspi.Value.get_current_value(stone)) != slot:
        raise Failure(f"the waiting stone's value is not its slot {slot}")
    return STONES.index(match[1]), slot


def showing(node):
    return reader.showing(node)


def read_history(table):
    """The history table's rows, each its three cells' names."""
    if Atspi.Table.get_n_columns(table) != 3:
        raise Failure("the history table has not three columns")
    return [[Atspi.Table.get_accessible_at(table, row, column).get_name() for column in range(3)]
            for row in range(Atspi.Table.get_n_rows(table))]


def has_run(board):
    lines = board + [list(column) for column in zip(*board)]
    return any(line[k] != 7 and line[k] == line[k + 1] == line[k + 2]
               for line in lines for k in range(3))


def pushed(board, stone, slot):
    """A full board after the stone goes in from slot, before any run goes."""
    board = [row[:] for row in board]
    if 5 <= slot <= 9:
        column = slot - 5
        for i in range(4, 0, -1):
            board[i][column] = board[i - 1][column]
        board[0][column] = stone
    elif slot <= 4:
        board[4 - slot] = [stone] + board[4 - slot][:4]
    else:
        board[slot - 10] = board[slot - 10][1:] + [stone]
    return board


def points_of(app):
    totals = {}
    for label in reader.find_all(app, "label"):
        match = POINTS.fullmatch(label.get_name() or "")
        if match:
            totals[match[1]] = int(match[2])
    if set(totals) != {"Hráč1", "Hráč2"}:
        raise Failure(f"the points are named {totals}, not for Hráč1 and Hráč2")
    return totals


def read_table(table):
    """A table's rows, each its cells' names."""
    columns = Atspi.Table.get_n_columns(table)
    return [[Atspi.Table.get_accessible_at(table, row, column).get_name()
             for column in range(columns)] for row in range(Atspi.Table.get_n_rows(table))]


def check_statistics(app, events, totals, moves, board, winner):
    """The statistics window's tables: the match (in progress, or won by `winner` when
    its first run already won it) as its pair's row and as the pair's one match, which
    a double click opens as a replay."""
    reader.press(app, "Štatistiky")
    pairs = events.wait("the statistics window", 10, lambda seen: [
        t for t in reader.find_all(app, "table", "Dvojice") if showing(t)])[0]
    rows = events.wait("the pairs' rows", 10, lambda seen: read_table(pairs) or None)
    expected = ["Hráč1", "Hráč2", "1", str(int(winner == "Hráč1")), str(int(winner == "Hráč2")),
                str(int(winner is None)), str(totals["Hráč1"]), str(totals["Hráč2"])]
    if len(rows) != 1 or rows[0][:len(expected)] != expected:
        raise Failure(f"the pairs' table reads {rows}, not a row beginning {expected}")
    headers = [Atspi.Table.get_column_description(pairs, column) for column in range(3)]
    if headers != ["Hráč", "Súper", "Zápasy"]:
        raise Failure(f"the pairs' table's columns are {headers}")
    say(f"the statistics are a table of the pairs: {rows[0]}")
    matches = reader.find(app, "table", "Zápasy vybranej dvojice")
    listed = read_table(matches)
    outcome = f"Výhra: {winner}" if winner else "Prebieha"
    if len(listed) != 1 or listed[0][1] != outcome or listed[0][3] != str(moves):
        raise Failure(f"the pair's matches read {listed}, not {outcome!r} in {moves} moves")
    say(f"the chosen pair's matches are a table: {listed[0]}")
    check_replay(app, events, matches, totals, moves, board, winner)


def check_replay(app, events, matches, totals, moves, board, winner):
    """A double click on the match opens its replay: a window whose board reads as the main
    window's does, and whose status tells each move; at its end the board is the game's
    and the totals are the game's."""
    # A double click where the registry says the match's row is.
    box = Atspi.Component.get_extents(Atspi.Table.get_accessible_at(matches, 0, 0),
                                      Atspi.CoordType.SCREEN)
    Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b1d")
    replay = events.wait("the replay window", 10, lambda seen: [
        f for f in reader.frames(app) if (f.get_name() or "").startswith("Záznam zápasu")])[0]
    start = len(events.seen)
    Atspi.Action.do_action(reader.find(replay, "push button", "Na koniec (End)"), 0)
    status = events.wait("the replay's last move told", 10, lambda seen: [
        name for role, name in seen[start:] if role == "status bar" and
        name.startswith(f"Ťah {moves} z {moves}: ")])[-1]
    expected = f"Body Hráč1: {totals['Hráč1']}, Hráč2: {totals['Hráč2']}." + (
        f" Vyhral {winner}." if winner else "")
    if not status.endswith(expected):
        raise Failure(f"the replay's last move reads {status!r}, not ending {expected!r}")
    replayed = read_board(reader.find(replay, "table", "Hracia plocha"))
    if replayed != board:
        raise Failure(f"the replay's board at its end reads {replayed}, the game's {board}")
    say(f"a double click opens the match's replay, whose end is told as {status!r} "
        "and whose board reads as the game's")


def check(build_dir, cmake, scratch):
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    environment = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
    subprocess.run([cmake, "--install", build_dir, "--prefix", home + "/.local"], check=True,
                   env=environment, stdout=subprocess.DEVNULL)
    data = os.path.join(home, ".local", "share", "tarvelo")
    os.makedirs(data, mode=0o700, exist_ok=True)
    with open(os.path.join(data, "Historiazapasov.txt"), "w", encoding="utf-8") as history:
        history.write("".join(line + "\n" for line in HISTORY_LINES))
    reader.enable()
    events = Events()
    # The game in Slovak, whose texts the names are read against.
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "QT_SCALE_FACTOR", "QT_ACCESSIBILITY",
                 "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "WAYLAND_DISPLAY", "LANGUAGE", "LC_ALL",
                 "LC_MESSAGES"):
        environment.pop(name, None)
    environment.update(HOME=home, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8")
    log = open(os.path.join(scratch, "game.log"), "w")
    game = subprocess.Popen([home + "/.local/bin/tarvelo"], env=environment, stdout=log,
                            stderr=subprocess.STDOUT)
    try:
        play(game, events)
    finally:
        game.kill()
        game.wait()
    # Against the computer its moves are told as a player's are.
    game = subprocess.Popen([home + "/.local/bin/tarvelo", "--computer=easy"], env=environment,
                            stdout=log, stderr=subprocess.STDOUT)
    try:
        play_computer(events)
    finally:
        game.kill()
        game.wait()
        log.close()


def play_computer(events):
    start = len(events.seen)
    app = reader.application()
    events.wait("the board", 20, lambda seen: reader.find_all(app, "table", "Hracia plocha"))
    stone = reader.find(app, "push button")
    def computer_told(seen):
        return [(i, MOVE.fullmatch(name)) for i, (role, name) in enumerate(seen)
                if i >= start and role == "status bar" and MOVE.fullmatch(name) and
                MOVE.fullmatch(name)[1] == "Počítač"]
    try:
        # The computer's turn first, its two moments within a few seconds.
        told = events.wait("the computer's first move", 4, computer_told)
    except Failure:
        # Player 1's turn first: the stone is pushed where it stands.
        Atspi.Action.do_action(stone, 0)
        told = events.wait("the computer's move after player 1's", 20, computer_told)
    at, began = told[-1]
    # Where the computer aimed its stone, as the stone's name told it last.
    aims = [STONE.fullmatch(name) for role, name in events.seen[start:at]
            if role == "push button" and STONE.fullmatch(name or "")]
    aimed = aims[-1].group(1, 2, 3) if aims else STONE.fullmatch(stone.get_name()).group(1, 2, 3)
    if began.group(2, 3, 4) != aimed:
        raise Failure(f"the computer's stone was named {aimed}, its move told {began[0]!r}")
    status = events.wait("the computer's move: the status", 20, lambda seen: [
        name for role, name in seen[at:] if role == "status bar" and STATUS.fullmatch(name)])[-1]
    if STATUS.fullmatch(status)[1] != "Počítač":
        raise Failure(f"after the computer's move the status says {status!r}")
    say(f"the computer's move is told: {began[0]!r} {status!r}")


def play(game, events):
    app = reader.application()
    table = events.wait("the board", 20, lambda seen: reader.find_all(app, "table", "Hracia plocha"))[0]
    board = read_board(table)
    if any(7 in row for row in board) or has_run(board):
        raise Failure(f"the new board reads {board}")
    say("the board is a table of 25 cells, each named by its row, column and stone")
    stone = reader.find(app, "push button")
    stone_type, slot = read_stone(stone)
    if slot != 14:
        raise Failure(f"the first waiting stone stands at slot {slot}")
    say(f"the waiting stone: {stone.get_name()!r}")
    if points_of(app) != {"Hráč1": 0, "Hráč2": 0}:
        raise Failure(f"the points start at {points_of(app)}")
    say("both players' points are named: " +
        ", ".join(label.get_name() for label in reader.find_all(app, "label")
                  if POINTS.fullmatch(label.get_name() or "")))

    # The legend beside the board: each stone with the points of its run of three.
    legend = reader.find(app, "list", "Body za rad troch")
    names = [item.get_name() for item in reader.children(legend)]
    if names != [f"{stone}: {points} bodov" for stone, points in zip(STONES, LEGEND_POINTS)]:
        raise Failure(f"the legend reads {names}")
    say(f"the legend reads {names[0]!r} ... {names[-1]!r}")

    # Choosing a menu item opens its menu, as a click does, which pauses:
    # the status says so, and Pokračovať goes on.
    start = len(events.seen)
    reader.press(app, "História zápasov")
    history = events.wait("the history window", 10, lambda seen: [
        t for t in reader.find_all(app, "table", "História zápasov") if showing(t)])[0]
    events.wait("the pause told", 10, lambda seen: [
        name for role, name in seen[start:] if role == "status bar" and PAUSED.fullmatch(name)])
    rows = events.wait("the history's rows", 10, lambda seen: read_history(history) or None)
    if rows != HISTORY_ROWS:
        raise Failure(f"the history table reads {rows}, not {HISTORY_ROWS}")
    say(f"the history is a table of its matches: {rows}")
    say("choosing the item paused the game, and the status said so")
    start = len(events.seen)
    reader.press(app, "Pokračovať")
    status = events.wait("the game going on", 10, lambda seen: [
        name for role, name in seen[start:] if role == "status bar"])[-1]
    if not GOES_ON.fullmatch(status):
        raise Failure(f"after Pokračovať the status says {status!r}")
    say(f"Pokračovať by its action goes on: {status!r}")

    reader.press(app, "Nastavenia")
    settings = events.wait("the settings dialog", 10, lambda seen: [
        f for f in reader.frames(app) if f.get_name() == "Nastavenia"])[0]
    for number, name in ((1, "Hráč1"), (2, "Hráč2")):
        edit = reader.find(settings, name=f"Meno hráča {number}")
        text = Atspi.Text.get_text(edit, 0, -1)
        if text != name:
            raise Failure(f"the edit 'Meno hráča {number}' holds {text!r}")
    say("the settings dialog's name edits are 'Meno hráča 1' and 'Meno hráča 2'")
    start = len(events.seen)
    reader.press(app, "Pokračovať")
    events.wait("the game going on after the settings", 10, lambda seen: [
        name for role, name in seen[start:] if role == "status bar" and GOES_ON.fullmatch(name)])

    on_move = None
    for move in range(1, 13):
        scoring = [s for s in range(15) if has_run(pushed(board, stone_type, s))]
        target = scoring[0] if scoring else (move * 4) % 15
        start = len(events.seen)
        Atspi.Value.set_current_value(stone, target)
        events.wait(f"move {move}: the stone aimed at slot {target}", 5,
                    lambda seen: read_stone(stone)[1] == target)
        aimed = STONE.fullmatch(stone.get_name())
        Atspi.Action.do_action(stone, 0)
        began = events.wait(f"move {move}: the move told", 20, lambda seen: [
            name for role, name in seen[start:] if role == "status bar" and MOVE.fullmatch(name)])[0]
        told = MOVE.fullmatch(began)
        if told.group(2, 3, 4) != aimed.group(1, 2, 3) or (on_move and told[1] != on_move):
            raise Failure(f"move {move}: aimed {aimed[0]!r}, the status told {began!r}")
        status = events.wait(f"move {move}: the status", 20, lambda seen: [
            name for role, name in seen[start:] if role == "status bar" and
            STATUS.fullmatch(name)])[-1]
        match = STATUS.fullmatch(status)
        if not match:
            raise Failure(f"move {move}: the status says {status!r}")
        mover, earned = match[1], match[2]
        totals = {match[3]: int(match[4]), match[5]: int(match[6])}
        if on_move is not None and mover != on_move:
            raise Failure(f"move {move} was {on_move}'s, the status says {status!r}")
        if totals != points_of(app):
            raise Failure(f"move {move}: the status says {status!r}, the points {points_of(app)}")
        cells = [name for role, name in events.seen[start:] if role == "table cell"]
        if not cells:
            raise Failure(f"move {move}: no cell told its new name")
        say(f"move {move} from slot {target}: {began!r} {status!r}; "
            f"{len(cells)} cell names changed")
        if bool(scoring) != (earned != "bez bodov"):
            raise Failure(f"move {move}: the cells' names foretold "
                          f"{'a run' if scoring else 'no run'} from slot {target}, "
                          f"the status says {status!r}")
        if scoring:
            runs = [int(run.split()[0]) for run in re.findall(RUN, earned)]
            if totals[mover] != sum(runs):
                raise Failure(f"move {move}: {mover}'s runs {runs} do not make {totals}")
            check_statistics(app, events, totals, move, read_board(table), match[8])
            return
        on_move = match[7]
        board = read_board(table)
        stone_type, slot = read_stone(stone)
        if slot != 14:
            raise Failure(f"after move {move} the waiting stone stands at slot {slot}")
    raise Failure("twelve moves without a run")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as scratch:
        try:
            check(sys.argv[1], sys.argv[2], scratch)
        except (Failure, GLib.Error, subprocess.CalledProcessError) as error:
            print(f"FAIL: {error}", file=sys.stderr)
            with open(os.path.join(scratch, "game.log")) as log:
                sys.stderr.write(log.read())
            return 1
    say("accessibility ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
