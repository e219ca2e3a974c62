"""The game as a screen reader sees it: through the AT-SPI registry of the
session bus, with the accessibility switch on as a screen reader turns it on.

As a program:
    reader.py enable              turn accessibility on for programs started after
    reader.py press ITEM...       choose the game's menu items, one after the other
"""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

APPLICATION = "Tarvelo"


class Failure(Exception):
    pass


def enable():
    """Sets org.a11y.Status.IsEnabled, which Qt reads at its start."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


def application(seconds=20):
    """The game's application object, once it has registered."""
    deadline = time.monotonic() + seconds
    while True:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            child = desktop.get_child_at_index(i)
            if child is not None and child.get_name() == APPLICATION:
                return child
        if time.monotonic() > deadline:
            raise Failure(f"no application {APPLICATION} on the AT-SPI registry in {seconds} s")
        time.sleep(0.1)


def children(node):
    return [c for c in (node.get_child_at_index(i) for i in range(node.get_child_count()))
            if c is not None]


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def find_all(node, role=None, name=None):
    return [n for n in walk(node)
            if (role is None or n.get_role_name() == role)
            and (name is None or n.get_name() == name)]


def find(node, role=None, name=None):
    found = find_all(node, role, name)
    if not found:
        raise Failure(f"no {role or 'object'} named {name!r} in the tree")
    return found[0]


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def frames(app):
    """The application's windows that are shown."""
    return [f for f in children(app) if showing(f)]


def press(app, item):
    """Chooses a menu item by its first action, as a screen reader's user does."""
    node = find(app, "menu item", item)
    Atspi.Action.do_action(node, 0)


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    try:
        if command == "enable":
            enable()
        elif command == "press":
            app = application()
            for item in argv[2:]:
                press(app, item)
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (Failure, GLib.Error) as error:
        print(f"reader.py {command}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
