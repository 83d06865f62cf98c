#!/usr/bin/python3
"""What a screen reader reads of the original area, and how long the reading takes.

    scripts/read-accessible.py [BUILD_DIR]
    scripts/read-accessible.py --time [BUILD_DIR]

Starts the editor of BUILD_DIR (build/) on a copy of the made-up data of sample/, on a virtual
display (Xvfb) with a D-Bus session and an accessibility bus of its own, finds the original area
through AT-SPI as Orca does, and prints its role, name, character count, first lines and caret,
then the text-changed event of one key typed into it (xdotool). Needs Debian's at-spi2-core and
python3-pyatspi, xvfb and xdotool. Everything it starts, it stops; every wait is bounded.

With --time it starts the editor on the benchmark's large data set instead (written by
BUILD_DIR's bench_editor), waits until the item list is filled, and prints the medians of what a
screen reader waits for: finding the area from the application, as above, and reading the
caret's line (the caret's offset, then the line at it), with the caret at the start and at the
end of the text. Beside them it prints what one call costs that does no work of the editor's
(the application's role: the bus and Qt's bridge) and one call to the bus's own registry (the
desktop's role: the bus alone), the floor under every call a screen reader makes.
"""

import contextlib
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "scripts"))
from accessible_session import (controls, editor_application, fail, run, start_editor,  # noqa: E402
                                stop, wait_for)

AREA_NAME = "オリジナルエリア"
ITEM_LIST = "設定を行うアイテム"
WALKS = 15
READS = 300


def area_of(pyatspi):
    """The original area, found by its role and name, as a screen reader walks to it."""
    application = editor_application(pyatspi)
    if application is None:
        return None
    return next((node for node in controls(pyatspi, application)
                 if node.getRole() == pyatspi.ROLE_TEXT and node.name == AREA_NAME), None)


def find_area(pyatspi, deadline):
    return wait_for(lambda: area_of(pyatspi), deadline, pause=0.3)


@contextlib.contextmanager
def started_area(pyatspi, program, seconds):
    """The editor started, and its original area once it is on the bus; the editor is stopped
    after."""
    editor = start_editor(program)
    try:
        area = find_area(pyatspi, time.monotonic() + seconds)
        if area is None:
            fail("the original area did not appear on the accessibility bus")
        yield area
    finally:
        stop(editor)


def milliseconds(what, runs):
    """The median time of `runs` calls of `what`, in milliseconds."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        what()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def item_rows(pyatspi):
    application = editor_application(pyatspi)
    return next((node.childCount for node in controls(pyatspi, application)
                 if node.getRole() == pyatspi.ROLE_LIST and node.name == ITEM_LIST), 0)


def timed(program):
    """Within the D-Bus session: the medians of finding the area and reading the caret's line."""
    import pyatspi

    with started_area(pyatspi, program, 60) as area:
        text = area.queryText()
        count = wait_for(lambda: text.characterCount or None, time.monotonic() + 60)
        if count is None:
            fail("the original area stayed empty")
        print(f"character count: {count}")
        # The lists fill after the window shows; a reader meets the window once they are.
        counts = [item_rows(pyatspi)]

        def filled():
            counts.append(item_rows(pyatspi))
            return True if counts[-1] > 0 and counts[-1] == counts[-2] else None

        if wait_for(filled, time.monotonic() + 60, pause=0.5) is None:
            fail("the item list was not filled")
        application = editor_application(pyatspi)
        desktop = pyatspi.Registry.getDesktop(0)
        print(f"one call that does no work of the editor's: "
              f"{milliseconds(lambda: application.getRole(), READS):.3f} ms; "
              f"one to the bus's registry: {milliseconds(lambda: desktop.getRole(), READS):.3f} ms")
        print(f"finding the text object: {milliseconds(lambda: area_of(pyatspi), WALKS):.2f} ms")
        for place, offset in (("start", 0), ("end", count)):
            text.setCaretOffset(offset)
            if wait_for(lambda: text.caretOffset == offset or None,
                        time.monotonic() + 10) is None:
                fail(f"the caret did not move to {offset}")

            def read():
                text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)

            print(f"reading the caret's line, caret at the {place}: "
                  f"{milliseconds(read, READS):.3f} ms")
        return 0


def inside(program):
    """Within the D-Bus session: the editor, and what AT-SPI says of it."""
    import pyatspi
    from gi.repository import GLib

    with started_area(pyatspi, program, 30) as area:
        text = area.queryText()
        print(f"role: {area.getRoleName()}")
        print(f"name: {area.name}")
        states = area.getState()
        print("states: " + ", ".join(
            name for name, state in (("editable", pyatspi.STATE_EDITABLE),
                                     ("multi-line", pyatspi.STATE_MULTI_LINE),
                                     ("focusable", pyatspi.STATE_FOCUSABLE))
            if states.contains(state)))
        print(f"character count: {text.characterCount}")
        offset = 0
        for line in range(4):
            content, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
            print(f"line {line} [{start}, {end}): {content!r}")
            offset = end
        print(f"caret: {text.caretOffset}")

        # One key typed at the start of the second line, as the user types it.
        _, second, _ = text.getTextAtOffset(text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)[2],
                                            pyatspi.TEXT_BOUNDARY_LINE_START)
        x, y, _, height = text.getCharacterExtents(second, pyatspi.DESKTOP_COORDS)
        heard = []
        loop = GLib.MainLoop()

        def listen(event):
            if event.type.startswith("object:text-changed:insert"):
                heard.append(f"{event.type} offset {event.detail1} length {event.detail2}: "
                             f"{event.any_data!r}")
            elif event.type.startswith("object:text-caret-moved"):
                heard.append(f"{event.type} to {event.detail1}")

        def press():
            display = {"DISPLAY": os.environ["DISPLAY"]}
            subprocess.run(["xdotool", "mousemove", str(x + 1), str(y + height // 2), "click", "1"],
                           env=dict(os.environ, **display), timeout=10, check=True)
            time.sleep(0.5)
            subprocess.run(["xdotool", "key", "x"], env=dict(os.environ, **display), timeout=10,
                           check=True)
            GLib.timeout_add(1500, loop.quit)
            return False

        pyatspi.Registry.registerEventListener(listen, "object:text-changed:insert",
                                               "object:text-caret-moved")
        GLib.timeout_add(300, press)
        GLib.timeout_add(15000, loop.quit)
        loop.run()
        pyatspi.Registry.deregisterEventListener(listen, "object:text-changed:insert",
                                                 "object:text-caret-moved")
        print("after a click at the start of line 1 and the key x:")
        for line in heard:
            print("  " + line)
        content, start, end = text.getTextAtOffset(second, pyatspi.TEXT_BOUNDARY_LINE_START)
        print(f"line 1 now [{start}, {end}): {content!r}; caret: {text.caretOffset}")
        return 0 if any("insert" in line for line in heard) else 1


def time_large(build):
    """The timing run on a fresh copy of the benchmark's large data set."""
    data = tempfile.mkdtemp(prefix="accessible-data-")
    try:
        generator = os.path.join(build, "bench", "bench_editor")
        if subprocess.run([generator, "generate", data, "large"], timeout=120,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).returncode != 0:
            fail(f"{generator} could not write the large data set")
        return run(__file__, os.path.join(build, "src", "app", "oskel_editor"), data,
                   arguments=["--time"])
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if len(sys.argv) >= 3 and sys.argv[1] == "--inside":
        sys.exit(timed(sys.argv[2]) if sys.argv[3:] == ["--time"] else inside(sys.argv[2]))
    arguments = sys.argv[1:]
    timing = arguments[:1] == ["--time"]
    if timing:
        arguments = arguments[1:]
    build = os.path.abspath(arguments[0] if arguments else os.path.join(TOP, "build"))
    if timing:
        sys.exit(time_large(build))
    sys.exit(run(__file__, os.path.join(build, "src", "app", "oskel_editor"),
                 os.path.join(TOP, "sample")))
