#!/usr/bin/python3
"""What a peer of the screen readers' connections cannot do to the editor.

    direct_limits.py EDITOR_PROGRAM FIXTURE_FOLDER

Starts the editor on a display and buses of its own (scripts/accessible_session.py), on the
fixture's files with a database of some megabytes made up here, and then:

- calls without the arguments their methods take (or with others), and calls for a list's cells
  where there are none, over the accessibility bus and over the direct connection, are answered
  with an error, and the editor goes on answering;
- a batch of calls for the whole text written at once and not read keeps the editor's memory
  within a few answers, and every answer comes once the peer reads;
- peers that stop half-way through their greeting or a call (or go on with it a byte at a time),
  holding every place, are let go after ten seconds, and a new reader gets in; a reader that
  only waits is kept.
"""

import os
import shutil
import socket
import struct
import sys
import tempfile
import threading
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "scripts"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accessible_session import fail, run, start_editor, stop, wait_for  # noqa: E402
from direct_answers import ACCESSIBLE, PROPERTIES, ROOT, TEXT, ask, connections  # noqa: E402

ORIGINAL_AREA = "オリジナルエリア"
INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"
# About 2 MB of text in the original area: each answer for all of it is as large.
DATABASE_ITEMS = 40000
# Written at once: answered all before any was read, they were some 400 MB.
BATCH = 200
# What the editor may grow by while the batch waits: a few answers, not the batch.
MEMORY_BOUND_MB = 64
# How long a peer may stop half-way before it is let go (the editor's own time).
IDLE_SECONDS = 10

TABLE = "org.a11y.atspi.Table"
UNKNOWN_INTERFACE = "org.freedesktop.DBus.Error.UnknownInterface"

# (what is sent, to which object, interface, method, (signature, arguments) or None for no
# body, the error expected)
WRONG_CALLS = [
    ("GetText without arguments", "area", TEXT, "GetText", None, INVALID_ARGS),
    ("GetCharacterAtOffset without arguments", "area", TEXT, "GetCharacterAtOffset", None,
     INVALID_ARGS),
    ("GetChildAtIndex without arguments", "area", ACCESSIBLE, "GetChildAtIndex", None,
     INVALID_ARGS),
    ("GetText with texts for offsets", "area", TEXT, "GetText", ("(ss)", ("0", "9")),
     INVALID_ARGS),
    ("GetText with one offset too few", "area", TEXT, "GetText", ("(i)", (0,)), INVALID_ARGS),
    ("a property named after a method of seven arguments", "area", PROPERTIES, "Get",
     ("(ss)", (TEXT, "BoundedRanges")), "org.freedesktop.DBus.Error.UnknownProperty"),
    # The bridge takes the cell at a place without asking whether there is one, and lets a row
    # answer for the table it is in.
    ("a list's row count asked of one of its rows", "row", PROPERTIES, "Get",
     ("(ss)", (TABLE, "NRows")), UNKNOWN_INTERFACE),
    ("the extent of a cell far outside the list", "list", TABLE, "GetColumnExtentAt",
     ("(ii)", (999, 999)), INVALID_ARGS),
    ("whether a cell outside the list is selected", "list", TABLE, "IsSelected",
     ("(ii)", (999, 0)), INVALID_ARGS),
    ("a cell by an index outside the list", "list", TABLE, "GetRowColumnExtentsAtIndex",
     ("(i)", (-2,)), INVALID_ARGS),
]


def made_up_database(folder):
    """The fixture's files, with a database of DATABASE_ITEMS made-up items in their place."""
    lines = ["// 読み上げの負荷試験用"]
    for number in range(DATABASE_ITEMS):
        lines += [f"item {10000 + number}", "\tevent OnConsume:", "\tHealHP 50", "return", ""]
    with open(os.path.join(folder, "special_db.txt"), "wb") as database:
        database.write("\r\n".join(lines).encode("cp932"))


def socket_path(direct_text):
    return direct_text.split("unix:path=", 1)[1].split(",", 1)[0]


def padded(data, alignment):
    return data + b"\0" * (-len(data) % alignment)


def method_call(serial, path, interface, member, signature=b"", body=b""):
    """A D-Bus method call, little-endian, as a reader writes it."""
    fields = b""
    named = [(1, b"o", path.encode()), (2, b"s", interface.encode()), (3, b"s", member.encode())]
    if signature:
        named.append((8, b"g", signature))
    for code, kind, value in named:
        fields = padded(fields, 8) + bytes([code, 1]) + kind + b"\0"
        if kind == b"g":
            fields += bytes([len(value)]) + value + b"\0"
        else:
            fields += struct.pack("<I", len(value)) + value + b"\0"
    return (b"l\x01\x00\x01" + struct.pack("<III", len(body), serial, len(fields)) +
            padded(fields, 8) + body)


# A whole call, of which the half-open peers send a part.
CALL = method_call(1, ROOT, ACCESSIBLE, "GetRole")


def header_fields(header):
    """The reply serial and error name of a message's header."""
    fields = {}
    at = 16
    end = 16 + struct.unpack_from("<I", header, 12)[0]
    while at < end:
        at += -at % 8
        code, length = header[at], header[at + 1]
        kind = header[at + 2:at + 2 + length]
        at += 3 + length
        if kind == b"u":
            at += -at % 4
            fields[code] = struct.unpack_from("<I", header, at)[0]
            at += 4
        elif kind in (b"s", b"o"):
            at += -at % 4
            size = struct.unpack_from("<I", header, at)[0]
            fields[code] = header[at + 4:at + 4 + size].decode()
            at += 5 + size
        elif kind == b"g":
            size = header[at]
            at += 2 + size
        else:
            fail(f"a header field of type {kind!r} in the editor's answer")
    return fields


class Peer:
    """A reader of the direct connection written by hand: it greets, then writes and reads
    messages when it is told to."""

    def __init__(self, path, greet=True):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(10)
        self.socket.connect(path)
        self.pending = bytearray()
        if greet:
            self.socket.sendall(b"\0AUTH EXTERNAL " + str(os.geteuid()).encode().hex().encode() +
                                b"\r\n")
            if not self.line().startswith(b"OK "):
                raise ConnectionRefusedError
            self.socket.sendall(b"BEGIN\r\n")

    def line(self):
        answer = b""
        while not answer.endswith(b"\r\n"):
            part = self.socket.recv(1)
            if not part:
                break
            answer += part
        return answer

    def closed(self, timeout):
        """True when the editor has closed this peer's connection within `timeout` seconds."""
        self.socket.settimeout(timeout)
        try:
            return self.socket.recv(4096) == b""
        except ConnectionResetError:
            return True
        except socket.timeout:
            return False

    def replies(self, count, deadline):
        """The next `count` messages' (type, reply serial, error name); bodies are skipped."""
        got = []
        skip = 0
        while len(got) < count:
            if time.monotonic() > deadline:
                fail(f"only {len(got)} of {count} answers came")
            if skip:
                part = self.socket.recv(min(skip, 1 << 20))
                if not part:
                    fail(f"the editor closed the connection after {len(got)} answers")
                skip -= len(part)
                continue
            if len(self.pending) >= 16:
                fields_length, = struct.unpack_from("<I", self.pending, 12)
                header_length = 16 + fields_length + (-(16 + fields_length) % 8)
                if len(self.pending) >= header_length:
                    fields = header_fields(bytes(self.pending[:header_length]))
                    got.append((self.pending[1], fields.get(5), fields.get(4)))
                    body, = struct.unpack_from("<I", self.pending, 4)
                    del self.pending[:header_length]
                    taken = min(body, len(self.pending))
                    del self.pending[:taken]
                    skip = body - taken
                    continue
            part = self.socket.recv(1 << 16)
            if not part:
                fail(f"the editor closed the connection after {len(got)} answers")
            self.pending += part
        return got

    def close(self):
        self.socket.close()


def find_objects(direct):
    """The original area, the first list and one of its rows, by object path, found as a reader
    walks to them."""
    from gi.repository import Gio

    found = {}
    pending = [ROOT]
    while pending and len(found) < 3:
        path = pending.pop()
        if ask(direct, None, path, PROPERTIES, "Get", (ACCESSIBLE, "Name"), "(ss)") == \
                ("ok", f"(<'{ORIGINAL_AREA}'>,)"):
            found["area"] = path
        interfaces = ask(direct, None, path, ACCESSIBLE, "GetInterfaces", (), "()")[1]
        role = ask(direct, None, path, ACCESSIBLE, "GetRoleName", (), "()")[1]
        if "list item" in role:
            found.setdefault("row", path)
            continue
        children = direct.call_sync(None, path, ACCESSIBLE, "GetChildren", None, None,
                                    Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        if TABLE in interfaces:
            if "list" in found:
                continue
            found["list"] = path
            children = children[:3]
        pending.extend(child for _, child in children)
    if len(found) < 3:
        fail(f"only {sorted(found)} among the editor's accessible objects")
    return found


def answers_name(connection, name=None):
    return ask(connection, name, ROOT, PROPERTIES, "Get", (ACCESSIBLE, "Name"), "(ss)") == \
        ("ok", "(<'oskel_editor'>,)")


def memory_kb(pid):
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(value.split()[0])
    return values


def wrong_calls(editor, bus, name, direct, objects):
    from gi.repository import Gio, GLib

    for what, target, interface, method, arguments, expected in WRONG_CALLS:
        for way, connection, to in (("over the bus", bus, name), ("directly", direct, None)):
            parameters = GLib.Variant(*arguments) if arguments else None
            try:
                connection.call_sync(to, objects[target], interface, method, parameters, None,
                                     Gio.DBusCallFlags.NONE, 5000, None)
                outcome = "an answer"
            except GLib.Error as error:
                outcome = Gio.DBusError.get_remote_error(error) or error.message
            if editor.poll() is not None:
                fail(f"{what} {way}: the editor ended ({editor.returncode})")
            if outcome != expected:
                fail(f"{what} {way}: {outcome} instead of {expected}")
            if ask(connection, to, objects["area"], TEXT, "GetText", (0, 2), "(ii)") != \
                    ("ok", "('//',)"):
                fail(f"after {what} {way}, the area's text is not read as before")
            # What the list answers where there is a cell, it still answers.
            if ask(connection, to, objects["list"], TABLE, "GetRowExtentAt", (0, 0), "(ii)") != \
                    ("ok", "(1,)"):
                fail(f"after {what} {way}, the list's first cell is not read as before")
    print(f"{len(WRONG_CALLS)} wrong calls answered with errors, over the bus and directly")


def unread_batch(editor, path, area):
    """BATCH calls for the whole text, written at once; read only once the editor has done what
    it will without a reader."""
    before = memory_kb(editor.pid)
    peer = Peer(path)
    batch = b"".join(method_call(serial, area, TEXT, "GetText", b"ii", struct.pack("<ii", 0, -1))
                     for serial in range(1, BATCH + 1))
    peer.socket.sendall(batch)
    # The editor answers what it will answer, then waits: its memory settles.
    highest = before["VmRSS"]
    settled = 0
    last = highest
    deadline = time.monotonic() + 20
    while settled < 10 and time.monotonic() < deadline:
        time.sleep(0.1)
        rss = memory_kb(editor.pid)["VmRSS"]
        highest = max(highest, rss)
        settled = settled + 1 if abs(rss - last) < 1024 else 0
        last = rss
    if editor.poll() is not None:
        fail(f"the editor ended ({editor.returncode}) under a batch it could not write out")
    waiting = memory_kb(editor.pid)
    grown_mb = max(highest - before["VmRSS"], waiting["VmHWM"] - before["VmHWM"]) / 1024
    print(f"{BATCH} calls for the whole text written unread: the editor grew by {grown_mb:.1f} MB "
          f"(VmRSS {before['VmRSS'] // 1024} → {highest // 1024} MB at most, VmHWM "
          f"{before['VmHWM'] // 1024} → {waiting['VmHWM'] // 1024} MB)")
    if grown_mb > MEMORY_BOUND_MB:
        fail(f"the editor's memory grew by {grown_mb:.0f} MB for answers nobody read")
    answers = peer.replies(BATCH, time.monotonic() + 120)
    if [(kind, serial) for kind, serial, _ in answers] != \
            [(2, serial) for serial in range(1, BATCH + 1)]:
        fail("the batch's answers are not every call's return, in order")
    peer.close()
    print(f"all {BATCH} answered once read")


def half_open_peers(editor, path, direct):
    """Every place taken by peers stopped half-way; they are let go after IDLE_SECONDS."""
    half_open = []
    while len(half_open) < 64:
        try:
            peer = Peer(path, greet=False)
            peer.socket.sendall(b"\0AUTH EXTERNAL " + str(os.geteuid()).encode().hex().encode() +
                                b"\r\n")
            if not peer.line().startswith(b"OK "):
                peer.close()
                break
        except (ConnectionError, socket.timeout):
            break
        # Half of them stop in the greeting (never BEGIN), half in the middle of a call.
        if len(half_open) % 2:
            peer.socket.sendall(b"BEGIN\r\n" + CALL[:20])
        half_open.append(peer)
    last_word = time.monotonic()
    if len(half_open) >= 64:
        fail("the editor took 64 peers")
    # One of them goes on with its call, a byte every half second: that is no reader either.
    stop_trickle = threading.Event()

    def trickle(peer):
        for byte in CALL[20:]:
            if stop_trickle.wait(0.5):
                return
            try:
                peer.socket.sendall(bytes([byte]))
            except OSError:
                return

    trickler = threading.Thread(target=trickle, args=(half_open[1],))
    trickler.start()
    try:
        waited = wait_for_places(editor, path, direct, half_open, last_word)
    finally:
        stop_trickle.set()
        trickler.join()
    print(f"{len(half_open)} half-open peers let go; a new reader got in after {waited:.1f} s")


def wait_for_places(editor, path, direct, half_open, last_word):

    def new_reader():
        try:
            Peer(path).close()
            return True
        except (ConnectionError, socket.timeout):
            return None

    if new_reader():
        fail(f"a new reader got in beside {len(half_open)} peers and the reader already there")
    time.sleep(max(0, last_word + IDLE_SECONDS / 2 - time.monotonic()))
    if new_reader():
        fail(f"half-open peers were let go after {IDLE_SECONDS / 2} seconds")
    if wait_for(new_reader, last_word + IDLE_SECONDS + 6, pause=0.5) is None:
        fail(f"{len(half_open)} half-open peers still held every place after "
             f"{IDLE_SECONDS + 6} seconds")
    waited = time.monotonic() - last_word
    still_open = [peer for peer in half_open if not peer.closed(1)]
    for peer in half_open:
        peer.close()
    if still_open:
        fail(f"{len(still_open)} of {len(half_open)} half-open peers were kept")
    if not answers_name(direct):
        fail("the reader that only waited was let go with the half-open peers")
    if editor.poll() is not None:
        fail(f"the editor ended ({editor.returncode})")
    return waited


def inside(program):
    editor = start_editor(program)
    try:
        bus, name, direct_text = connections()
        from gi.repository import Gio
        direct = Gio.DBusConnection.new_for_address_sync(
            direct_text, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT, None, None)
        objects = find_objects(direct)
        wrong_calls(editor, bus, name, direct, objects)
        unread_batch(editor, socket_path(direct_text), objects["area"])
        half_open_peers(editor, socket_path(direct_text), direct)
        if not answers_name(bus, name) or not answers_name(direct):
            fail("the editor stopped answering its readers")
        return 0
    finally:
        stop(editor)


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2]))
    if len(sys.argv) != 3:
        fail("usage: direct_limits.py EDITOR_PROGRAM FIXTURE_FOLDER")
    data = tempfile.mkdtemp(prefix="direct-limits-")
    try:
        for file_name in os.listdir(sys.argv[2]):
            shutil.copy2(os.path.join(os.path.abspath(sys.argv[2]), file_name), data)
        made_up_database(data)
        sys.exit(run(__file__, os.path.abspath(sys.argv[1]), data))
    finally:
        shutil.rmtree(data, ignore_errors=True)
