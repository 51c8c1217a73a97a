#!/usr/bin/env python3
"""A screen reader's view of the programs, through AT-SPI as Orca reads it.

  atspi_client.py dialog APP CAPTION SECONDS    once the dialog or box has the keyboard: its
                                                 role, name and controls, one a line
  atspi_client.py text APP SECONDS LINE...      waits until the client area shows these lines,
                                                 checks how it reads, and prints its text
  atspi_client.py answer APP SECONDS FILE       waits until zendrel's client area reads the answer
                                                 of FILE's bytes, one character a drawn cell
  atspi_client.py listen APP SECONDS            prints every text change of the client area
  atspi_client.py poll APP SECONDS RATE         reads the whole text RATE times a second
"""
import signal
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and (app.get_name() or "").lower() == name:
            return app
    return None


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descendants(child)


def role(node):
    return node.get_role_name()


def client_area(app):
    """The main window's client area: read-only text in a frame."""
    for frame in (app.get_child_at_index(i) for i in range(app.get_child_count())):
        if frame is None or frame.get_role() != Atspi.Role.FRAME:
            continue
        for node in descendants(frame):
            states = node.get_state_set()
            if node.get_role() == Atspi.Role.TEXT and states.contains(Atspi.StateType.READ_ONLY):
                return frame, node
    return None, None


def until(seconds, find):
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except GLib.Error:
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def labels(node):
    names = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


def label_targets(node):
    names = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABEL_FOR:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


def dialog(app_name, caption, seconds):
    def find():
        app = application(app_name)
        for node in descendants(app) if app else ():
            # Once it has the keyboard, so that what is typed next goes to it.
            if node.get_role() in (Atspi.Role.DIALOG, Atspi.Role.ALERT) and node.get_name() == caption and \
                    node.get_state_set().contains(Atspi.StateType.ACTIVE):
                return node
        return None

    box = until(seconds, find)
    if box is None:
        app = application(app_name)
        windows = [(role(w), w.get_name()) for w in (app.get_child_at_index(i) for i in range(app.get_child_count()))
                   if w is not None] if app else []
        fail("no dialog or alert named %r in %s, whose windows are %r" % (caption, app_name, windows))
    print("%s %r" % (role(box), box.get_name()))
    for node in descendants(box):
        if node.get_role() == Atspi.Role.TEXT:
            print("field %r labelled by %r" % (node.get_name(), labels(node)))
        elif node.get_role() == Atspi.Role.LABEL and label_targets(node):
            print("label %r for %r" % (node.get_name(), label_targets(node)))
        elif node.get_role() == Atspi.Role.LABEL and box.get_role() == Atspi.Role.ALERT and \
                node.get_state_set().contains(Atspi.StateType.SHOWING):
            print("text %r" % node.get_name())
        elif node.get_role() in (Atspi.Role.PUSH_BUTTON, Atspi.Role.RADIO_BUTTON):
            if node.get_name() and node.get_state_set().contains(Atspi.StateType.SHOWING):
                print("%s %r" % (role(node), node.get_name()))


def lines_of(area):
    """The text a line at a time, as a review cursor moves through it."""
    lines, offset, count = [], 0, Atspi.Text.get_character_count(area)
    while offset < count:
        line = Atspi.Text.get_string_at_offset(area, offset, Atspi.TextGranularity.LINE)
        if line.start_offset != offset or line.end_offset <= offset:
            fail("the line at %d runs from %d to %d" % (offset, line.start_offset, line.end_offset))
        lines.append(line.content)
        offset = line.end_offset
    return lines


def text(app_name, seconds, wanted):
    def find():
        app = application(app_name)
        frame, area = client_area(app) if app else (None, None)
        if area is None:
            return None
        shown = [line.strip() for line in lines_of(area)]
        return (frame, area) if all(line in shown for line in wanted) else None

    found = until(seconds, find)
    if found is None:
        app = application(app_name)
        _, area = client_area(app) if app else (None, None)
        got = Atspi.Text.get_text(area, 0, -1) if area else None
        fail("%s's client area does not read %r; it reads %r" % (app_name, wanted, got))
    frame, area = found
    whole = Atspi.Text.get_text(area, 0, -1)
    if "".join(lines_of(area)) != whole:
        fail("the lines %r are not the whole text %r" % (lines_of(area), whole))
    if frame.get_state_set().contains(Atspi.StateType.ACTIVE) and \
            not area.get_state_set().contains(Atspi.StateType.FOCUSED):
        fail("the active window's client area does not have the focus")
    if area.get_name() != frame.get_name():
        fail("the client area is named %r, the window %r" % (area.get_name(), frame.get_name()))
    window = frame.get_extents(Atspi.CoordType.SCREEN)
    offset = 0
    for line in lines_of(area):
        box = Atspi.Text.get_character_extents(area, offset, Atspi.CoordType.SCREEN)
        inside = window.x <= box.x and box.x + box.width <= window.x + window.width and \
            window.y <= box.y and box.y + box.height <= window.y + window.height
        if line.strip() and (box.width <= 0 or box.height <= 0 or not inside):
            fail("the first character of %r is at %s, outside the window at %s" %
                 (line, (box.x, box.y, box.width, box.height), (window.x, window.y, window.width, window.height)))
        offset += len(line)
    print(whole, end="")


def glyph(byte):
    """The character of the glyph that a byte is drawn with (Windows-1252)."""
    try:
        c = ord(bytes([byte]).decode("cp1252"))
    except UnicodeDecodeError:
        c = byte
    if c < 0x20:
        return chr(0x2400 + c)
    if c == 0x7F:
        return "\u2421"
    if 0x80 <= c < 0xA0:
        return "\ufffd"
    return "\u2010" if c == 0xAD else chr(c)


def drawn_answer(data):
    """zendrel's rows: CR back to the margin, LF down a row, every other byte a cell."""
    cells, row, column = {}, 0, 0
    for byte in data:
        if byte == 0x0D:
            column = 0
        elif byte == 0x0A:
            row += 1
        else:
            cells[(row, column)] = glyph(byte)
            column += 1
    rows = sorted({r for r, _ in cells})
    return "".join("".join(cells[(r, c)] for c in sorted(c for rr, c in cells if rr == r)) + "\n" for r in rows)


def answer(app_name, seconds, path):
    with open(path, "rb") as f:
        wanted = drawn_answer(f.read())

    def find():
        app = application(app_name)
        _, area = client_area(app) if app else (None, None)
        return area is not None and Atspi.Text.get_text(area, 0, -1) == wanted and "".join(lines_of(area)) == wanted

    if not until(seconds, find):
        app = application(app_name)
        _, area = client_area(app) if app else (None, None)
        fail("zendrel reads %r, not %r" % (Atspi.Text.get_text(area, 0, -1) if area else None, wanted))


def listen(app_name, seconds):
    def changed(event):
        try:
            source = event.source.get_application().get_name().lower()
        except GLib.Error:
            return
        if source == app_name:
            kind = event.type.split(":")[-1]
            print("%s offset=%d length=%d text=%r" % (kind, event.detail1, event.detail2, event.any_data),
                  flush=True)

    listener = Atspi.EventListener.new(changed)
    listener.register("object:text-changed:insert")
    listener.register("object:text-changed:delete")
    print("listening", flush=True)
    GLib.timeout_add_seconds(seconds, Atspi.event_quit)
    Atspi.event_main()


def poll(app_name, seconds, rate):
    """Reads the whole text and each line, until the time is up or SIGTERM."""
    app = until(10, lambda: application(app_name))
    _, area = client_area(app) if app else (None, None)
    if area is None:
        fail("no client area in " + app_name)
    stopped = []
    signal.signal(signal.SIGTERM, lambda *_: stopped.append(True))
    took, end = [], time.monotonic() + seconds
    while time.monotonic() < end and not stopped:
        start = time.monotonic()
        count = len(Atspi.Text.get_text(area, 0, -1))
        offset = 0
        while offset < count:  # the log may change meanwhile: the line's end leads on
            offset = max(offset + 1, Atspi.Text.get_string_at_offset(area, offset, Atspi.TextGranularity.LINE).end_offset)
        took.append(time.monotonic() - start)
        time.sleep(max(0.0, 1.0 / rate - took[-1]))
    took.sort()
    print("reads=%d read_p50_ms=%.2f read_max_ms=%.2f" % (len(took), took[len(took) // 2] * 1000, took[-1] * 1000),
          flush=True)


def main():
    command, app_name = sys.argv[1], sys.argv[2].lower()
    if command == "dialog":
        dialog(app_name, sys.argv[3], float(sys.argv[4]))
    elif command == "text":
        text(app_name, float(sys.argv[3]), sys.argv[4:])
    elif command == "answer":
        answer(app_name, float(sys.argv[3]), sys.argv[4])
    elif command == "listen":
        listen(app_name, int(sys.argv[3]))
    elif command == "poll":
        poll(app_name, float(sys.argv[3]), float(sys.argv[4]))
    else:
        fail("unknown command " + command)


main()
