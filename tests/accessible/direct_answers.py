#!/usr/bin/python3
"""A screen reader's own connection to the editor answers as the accessibility bus does.

    direct_answers.py EDITOR_PROGRAM FIXTURE_FOLDER

Starts the editor on a display and buses of its own (scripts/accessible_session.py), asks it over
the accessibility bus where it may be reached directly, and walks its accessible objects asking
each the same questions twice, over the bus and over the direct connection: every answer must be
the same, errors included. Then peers that are not readers (garbage, another user's name, a
message larger than any call, a call cut off) are let go without harm, and the editor answers the
next reader as before.
"""

import os
import socket
import stat
import struct
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "scripts"))
from accessible_session import fail, run, start_editor, stop, wait_for  # noqa: E402

import time  # noqa: E402

ROOT = "/org/a11y/atspi/accessible/root"
ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
PROPERTIES = "org.freedesktop.DBus.Properties"
# Rows of lists and tables: a few of each are enough, each is asked the same questions.
ROWS_ASKED = 3


def connections():
    """The accessibility bus, the editor's name on it, and its direct connection's address."""
    from gi.repository import Gio, GLib

    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000,
                                None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def editor_name():
        applications = bus.call_sync("org.a11y.atspi.Registry", ROOT, ACCESSIBLE, "GetChildren",
                                     None, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        for name, path in applications:
            try:
                if ask(bus, name, path, PROPERTIES, "Get", (ACCESSIBLE, "Name"), "(ss)") == \
                        ("ok", "(<'oskel_editor'>,)"):
                    return name
            except Exception:
                pass
        return None

    name = wait_for(editor_name, time.monotonic() + 30, pause=0.3)
    if name is None:
        fail("the editor did not appear on the accessibility bus")
    direct = wait_for(lambda: direct_address(bus, name), time.monotonic() + 30, pause=0.3)
    if direct is None:
        fail("the editor offered no direct connection")
    return bus, name, direct


def direct_address(bus, name):
    outcome, answer = ask(bus, name, ROOT, "org.a11y.atspi.Application",
                          "GetApplicationBusAddress", (), "()")
    return answer.strip("(),'") if outcome == "ok" else None


def ask(connection, name, path, interface, method, arguments, signature):
    """One call, and its answer as text ("ok", the answer) or ("error", its name)."""
    from gi.repository import Gio, GLib

    parameters = GLib.Variant(signature, arguments) if arguments else None
    try:
        answer = connection.call_sync(name, path, interface, method, parameters, None,
                                      Gio.DBusCallFlags.NONE, 5000, None)
        return "ok", answer.print_(False)
    except GLib.Error as error:
        return "error", Gio.DBusError.get_remote_error(error) or error.message


def questions(interfaces):
    yield ACCESSIBLE, "GetRole", (), "()"
    yield ACCESSIBLE, "GetRoleName", (), "()"
    yield ACCESSIBLE, "GetState", (), "()"
    yield ACCESSIBLE, "GetInterfaces", (), "()"
    yield ACCESSIBLE, "GetAttributes", (), "()"
    yield ACCESSIBLE, "GetIndexInParent", (), "()"
    yield ACCESSIBLE, "GetRelationSet", (), "()"
    yield ACCESSIBLE, "GetChildAtIndex", (0,), "(i)"
    yield PROPERTIES, "GetAll", (ACCESSIBLE,), "(s)"
    yield PROPERTIES, "Get", (ACCESSIBLE, "Name"), "(ss)"
    yield PROPERTIES, "Get", (ACCESSIBLE,), "(s)"
    yield ACCESSIBLE, "NoSuchQuestion", (), "()"
    if "org.a11y.atspi.Component" in interfaces:
        yield "org.a11y.atspi.Component", "GetExtents", (0,), "(u)"
    if "org.a11y.atspi.Action" in interfaces:
        yield "org.a11y.atspi.Action", "GetActions", (), "()"
    if "org.a11y.atspi.Value" in interfaces:
        yield PROPERTIES, "GetAll", ("org.a11y.atspi.Value",), "(s)"
    if TEXT in interfaces:
        yield PROPERTIES, "GetAll", (TEXT,), "(s)"
        yield TEXT, "GetText", (0, 400), "(ii)"
        yield TEXT, "GetText", (0, -1), "(ii)"
        yield TEXT, "GetTextAtOffset", (25, 4), "(iu)"
        yield TEXT, "GetStringAtOffset", (25, 3), "(iu)"
        yield TEXT, "GetCharacterAtOffset", (3, ), "(i)"
        yield TEXT, "GetAttributeRun", (5, True), "(ib)"
        yield TEXT, "GetCharacterExtents", (5, 0), "(iu)"


def compare(bus, name, direct):
    from gi.repository import Gio

    seen = 0
    texts = 0
    pending = [ROOT]
    while pending:
        path = pending.pop()
        seen += 1
        outcome, interfaces = ask(bus, name, path, ACCESSIBLE, "GetInterfaces", (), "()")
        texts += TEXT in interfaces
        for interface, method, arguments, signature in questions(interfaces):
            over_bus = ask(bus, name, path, interface, method, arguments, signature)
            over_direct = ask(direct, None, path, interface, method, arguments, signature)
            if over_bus != over_direct:
                fail(f"{path} {interface}.{method}{arguments}: over the bus {over_bus}, "
                     f"directly {over_direct}")
        children = bus.call_sync(name, path, ACCESSIBLE, "GetChildren", None, None,
                                 Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        role = ask(bus, name, path, ACCESSIBLE, "GetRoleName", (), "()")[1]
        if "list" in role or "table" in role or "tree" in role:
            children = children[:ROWS_ASKED]
        pending.extend(child for _, child in children)
    # The original area and the test area, at least, were read as text both ways.
    if texts < 2:
        fail(f"only {texts} text objects were compared")
    return seen


def greeting_answer(path, greeting):
    """What the editor says to a peer that greets it with `greeting` (bytes)."""
    peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    peer.settimeout(5)
    try:
        peer.connect(path)
        peer.sendall(greeting)
        answer = b""
        while not answer.endswith(b"\r\n"):
            part = peer.recv(4096)
            if not part:
                break
            answer += part
        return answer
    finally:
        peer.close()


def let_go(path, greeting, then):
    """True when the editor closes a peer that greets and then sends `then`."""
    peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    peer.settimeout(5)
    try:
        peer.connect(path)
        peer.sendall(greeting)
        peer.recv(4096)
        peer.sendall(then)
        try:
            return peer.recv(4096) == b""
        except ConnectionResetError:
            return True
    finally:
        peer.close()


def abuse(direct_address_text):
    path = direct_address_text.split("unix:path=", 1)[1].split(",", 1)[0]
    mode = os.stat(path).st_mode
    if not stat.S_ISSOCK(mode) or mode & (stat.S_IRWXG | stat.S_IRWXO):
        fail(f"the direct connection's socket {path} is open to others: {oct(mode)}")
    uid = str(os.geteuid()).encode().hex().encode()
    other = str(os.geteuid() + 1000).encode().hex().encode()
    if not greeting_answer(path, b"\0AUTH EXTERNAL " + uid + b"\r\n").startswith(b"OK "):
        fail("the editor refused its own user")
    if greeting_answer(path, b"\0AUTH EXTERNAL " + other + b"\r\n") != b"REJECTED EXTERNAL\r\n":
        fail("the editor took a peer that names another user")
    if greeting_answer(path, b"\0AUTH ANONYMOUS\r\n") != b"REJECTED EXTERNAL\r\n":
        fail("the editor took an anonymous peer")
    if greeting_answer(path, b"GET / HTTP/1.0\r\n\r\n") != b"":
        fail("the editor kept a peer that is no D-Bus peer")
    greeted = b"\0AUTH EXTERNAL " + uid + b"\r\nBEGIN\r\n"
    huge = b"l\x01\x00\x01" + struct.pack("<III", 200 * 1024 * 1024, 1, 0)
    if not let_go(path, greeted, huge):
        fail("the editor kept a peer that announced a 200 MB message")
    broken = b"l\x01\x00\x01" + struct.pack("<III", 0, 1, 8) + b"\x01\x01o\x00\x02\x00\x00\x00"
    if not let_go(path, greeted, broken + b"\0" * 16):
        fail("the editor kept a peer that sent a broken header")
    cut = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    cut.connect(path)
    cut.sendall(greeted + b"l\x01\x00\x01" + struct.pack("<III", 10, 7, 64))
    cut.close()


def inside(program):
    editor = start_editor(program)
    try:
        bus, name, direct_text = connections()
        from gi.repository import Gio
        direct = Gio.DBusConnection.new_for_address_sync(
            direct_text, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT, None, None)
        seen = compare(bus, name, direct)
        abuse(direct_text)
        # After all of that, the reader already connected is answered as before, and so is a
        # new one.
        again = Gio.DBusConnection.new_for_address_sync(
            direct_text, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT, None, None)
        for connection in (direct, again):
            if ask(connection, None, ROOT, PROPERTIES, "Get", (ACCESSIBLE, "Name"), "(ss)") != \
                    ("ok", "(<'oskel_editor'>,)"):
                fail("the direct connection stopped answering after the peers that were let go")
        if editor.poll() is not None:
            fail(f"the editor ended ({editor.returncode})")
        print(f"{seen} objects answered alike over the bus and directly")
        return 0
    finally:
        stop(editor)


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2]))
    if len(sys.argv) != 3:
        fail("usage: direct_answers.py EDITOR_PROGRAM FIXTURE_FOLDER")
    sys.exit(run(__file__, os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
