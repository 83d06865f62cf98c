"""A display and buses of their own for reading the editor as a screen reader does.

run(script, program, data_folder) copies the editor beside a copy of the data files, starts a
virtual display (Xvfb), and runs `script --inside <copied program> [arguments]` within a private
D-Bus session, whose accessibility bus AT-SPI starts on demand. Everything it starts, it stops; every
wait is bounded. Needs Debian's at-spi2-core and python3-pyatspi, xvfb and xdotool.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time


def fail(message):
    print(os.path.basename(sys.argv[0]) + ": " + message, file=sys.stderr)
    sys.exit(1)


def stop(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def run(script, program, data_folder, timeout=240, arguments=()):
    if not os.access(program, os.X_OK):
        fail(f"no editor at {program}: build it first (make build)")
    work = tempfile.mkdtemp(prefix="accessible-")
    xvfb = None
    try:
        # A copy of the program beside a copy of the data: the build folder is left alone.
        folder = os.path.join(work, "editor")
        os.mkdir(folder)
        shutil.copy2(program, folder)
        for name in os.listdir(data_folder):
            shutil.copy2(os.path.join(data_folder, name), folder)
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)

        # -noreset: by default the server resets whenever its last client leaves (the bus
        # launcher, which only sets a property on the root window), and a client that connects
        # during the reset is turned away.
        read, write = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as displays:
            display = displays.readline().strip()
        if not display:
            fail("Xvfb did not start")

        environment = dict(os.environ, DISPLAY=":" + display, XDG_RUNTIME_DIR=runtime,
                           HOME=work, XDG_STATE_HOME=os.path.join(work, "state"),
                           LC_ALL="C.UTF-8")
        environment.pop("DBUS_SESSION_BUS_ADDRESS", None)
        environment.pop("AT_SPI_BUS_ADDRESS", None)
        # The buses' own chatter goes to a log, shown only when something went wrong.
        log_path = os.path.join(work, "session.log")
        with open(log_path, "w") as log:
            inner = subprocess.run(
                ["dbus-run-session", "--", sys.executable, os.path.abspath(script), "--inside",
                 os.path.join(folder, os.path.basename(program)), *arguments],
                env=environment, stderr=log, timeout=timeout)
        if inner.returncode != 0:
            with open(log_path) as log:
                sys.stderr.write(log.read())
        return inner.returncode
    except subprocess.TimeoutExpired:
        fail(f"no answer within {timeout} seconds")
    finally:
        stop(xvfb)
        shutil.rmtree(work, ignore_errors=True)


def start_editor(program):
    """The editor on the session's display, with Qt's accessibility bridge on."""
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_ACCESSIBILITY="1")
    return subprocess.Popen([program], cwd=os.path.dirname(program), env=environment,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def editor_application(pyatspi):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == "oskel_editor":
            return application
    return None


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], timeout=10, check=True)


def controls(pyatspi, node, depth=0):
    """Every control below `node`, itself first; the rows of lists and pickers are not walked
    into (the item lists hold thousands, each a call over the bus)."""
    if node is None or depth > 12:
        return
    yield node
    if node.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE,
                          pyatspi.ROLE_TREE, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_MENU_BAR):
        return
    for child in node:
        yield from controls(pyatspi, child, depth + 1)


def wait_for(what, deadline, pause=0.2):
    """What `what()` gives once it is not None, asked again every `pause` seconds until
    `deadline` (time.monotonic()); None when it never is."""
    while time.monotonic() < deadline:
        found = what()
        if found is not None:
            return found
        time.sleep(pause)
    return None
