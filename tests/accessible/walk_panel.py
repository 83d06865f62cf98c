#!/usr/bin/python3
"""The panel walked by the keyboard, as a screen reader user hears it.

    walk_panel.py EDITOR_PROGRAM FIXTURE_FOLDER

Starts the editor on a display and buses of its own (scripts/accessible_session.py), picks the
first item with a click, then moves on with Tab (Ctrl+Tab out of the original area), choosing
the event and set 1's category with the arrow keys on the way, and after each key reads over
AT-SPI which control has the focus and what it is called; in a picker, also the row it holds, as
its text and as the selected row of its list. Fails on the first control that is not the
expected one, is named after its frame, or holds another row.
"""

import os
import signal
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "scripts"))
from accessible_session import (controls, editor_application, fail, run, start_editor,  # noqa: E402
                                stop, wait_for, xdotool)

ITEM_LIST = "設定を行うアイテム"

# Each step: the keys pressed, and the name of the control that then has the focus. Down on a
# closed picker chooses the next row: four of them reach 装備時 (row 3) from no choice, Up goes
# back one; the event puts set 1's category on its cancel row, from which eight reach
# ステータス変化 (row 8), passing no row that is refused.
# A step with a third member stays in a picker, which must then hold that row.
STEPS = [
    ([], ITEM_LIST),
    (["Tab"], "イベント", ""),
    (["Down"], "イベント", "イベント取消"),
    (["Down"] * 3, "イベント", "装備時"),
    (["Up"], "イベント", "使用時"),
    (["Down"], "イベント", "装備時"),
    (["Tab"], "装備解除イベントを自動挿入"),
    (["Tab"], "セット#1 種別", "種別設定取消"),
    (["Down"] * 8, "セット#1 種別", "ステータス変化"),
    (["Tab"], "セット#1 効果"),
    (["Tab"], "セット#1 左の値: 基本ステータス能力変化数値"),
    (["Tab"], "上昇 / 下降"),
    (["Tab"], "セット#2 種別"),
    (["Tab"], "編集設定をオリジナルエリアへ挿入"),
    (["Tab"], "編集設定をテストエリアへ挿入"),
    (["Tab"], "テストエリアを削除"),
    (["Tab"], "テストエリアをクリップボードへコピー"),
    (["Tab"], "オリジナルエリア"),
    (["ctrl+Tab"], "テストエリア"),
    (["ctrl+Tab"], ITEM_LIST),
    (["shift+Tab"], "テストエリア"),
    (["ctrl+shift+Tab"], "オリジナルエリア"),
]


def focused(pyatspi, application):
    for node in controls(pyatspi, application):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def held_row(pyatspi, picker):
    """What the picker is read as holding, as its text and as its list's selected rows; None
    when the two disagree or it holds no text."""
    try:
        text = picker.queryText()
    except NotImplementedError:
        return None
    shown = text.getText(0, text.characterCount)
    selected = [row.name for list_ in picker for row in list_
                if row.getState().contains(pyatspi.STATE_SELECTED)]
    if selected != ([shown] if shown else []):
        return None
    return shown


def inside(program):
    import pyatspi

    editor = start_editor(program)
    try:
        def item_list():
            application = editor_application(pyatspi)
            if application is None:
                return None
            for node in controls(pyatspi, application):
                if node.name == ITEM_LIST and node.getRole() == pyatspi.ROLE_LIST:
                    return application, node
            return None

        # The sanitizers' build on two busy cores takes tens of seconds to come up.
        found = wait_for(item_list, time.monotonic() + 90)
        if found is None:
            application = editor_application(pyatspi)
            if editor.poll() is not None:
                seen = f"the editor ended with {editor.returncode}"
            elif application is None:
                names = [a.name for a in pyatspi.Registry.getDesktop(0) if a is not None]
                seen = f"applications on the bus: {names}"
            else:
                seen = "its controls: " + ", ".join(
                    f"{node.getRoleName()} {node.name!r}" for node in controls(pyatspi, application))
            fail(f"the item list did not appear on the accessibility bus ({seen})")
        application, items = found
        x, y, width, _ = items.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # The first row, as the user clicks it.
        xdotool("mousemove", str(x + width // 2), str(y + 8), "click", "1")

        heard = []
        for keys, expected, *row in STEPS:
            for key in keys:
                xdotool("key", key)

            def arrived():
                node = focused(pyatspi, application)
                if node is None or node.name != expected:
                    return None
                # The row may follow the key a moment after the focus.
                if row and held_row(pyatspi, node) != row[0]:
                    return None
                return node

            now = wait_for(arrived, time.monotonic() + 5)
            pressed = " ".join(keys) if keys else "(click on the first item)"
            if now is None and row:
                last = focused(pyatspi, application)
                if last is not None and last.name == expected:
                    for line in heard:
                        print(line)
                    fail(f"after {pressed}: {expected!r} holds {held_row(pyatspi, last)!r} "
                         f"(its text and selected rows disagree, or it has no text), "
                         f"expected {row[0]!r}")
            if now is None:
                last = focused(pyatspi, application)
                said = f"{last.getRoleName()} {last.name!r}" if last is not None else "nothing"
                if last is not None and last.parent is not None:
                    said += f" in {last.parent.getRoleName()} {last.parent.name!r}"
                for line in heard:
                    print(line)
                fail(f"after {pressed}: focus on {said}, expected {expected!r}")
            heard.append(f"{pressed}: {now.getRoleName()} {now.name!r}" +
                         (f" holding {row[0]!r}" if row else ""))
        for line in heard:
            print(line)
        return 0
    finally:
        stop(editor)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if len(sys.argv) == 3 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2]))
    if len(sys.argv) != 3:
        fail("usage: walk_panel.py EDITOR_PROGRAM FIXTURE_FOLDER")
    sys.exit(run(__file__, os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
