#!/usr/bin/python3
"""Sorvik as a screen reader meets it, through AT-SPI.

`screen_reader_client.py <sorvik>` generates a home in a temporary folder
and runs itself again inside a private session bus (dbus-run-session),
where it starts a private Xvfb server and the application with Qt's
accessibility on; the session bus starts the accessibility bus on first
use, as on a desktop.
Then, as an assistive technology does, it opens every module with the
sidebar button's action, lists every actionable object the window shows
(role, name, actions: the painted rows' controls among them) and checks
that:
  - each has a name and each of its actions a name;
  - the sidebar's buttons (page tabs) open their module when the client
    presses them (the tab reports itself selected);
  - in every list whose rows hold a check box, the first one is toggled
    through the client and back, and its state follows.
Every wait is on a condition with a deadline; exits 1 with the list of
problems, 0 when there are none.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DEADLINE = 60.0  # seconds, for each wait

MODULE_COUNT = 10
DISK_MAP, DUPLICATES = 3, 4  # sidebar positions


class ApplicationGone(Exception):
    pass


def wait_for(condition, what, deadline=DEADLINE):
    """Polls `condition` until it returns something true; fails after the deadline."""
    end = time.monotonic() + deadline
    while True:
        try:
            found = condition()
        except ApplicationGone:
            raise
        except Exception:  # the tree changed under the call: ask again
            found = None
        if found:
            return found
        if time.monotonic() > end:
            raise TimeoutError("gave up waiting for " + what)
        time.sleep(0.05)


def generate_home(home):
    def write(relative, data):
        path = os.path.join(home, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)

    copy = os.urandom(48 * 1024)
    write("Documents/Thesis.pdf", copy)
    write("Downloads/Thesis (1).pdf", copy)
    write("Documents/notes.txt", b"notes\n")
    for n in range(4):
        write(".cache/thumbnails/large/thumb%d.png" % n, os.urandom(6000))
    write(".xsession-errors", b"x" * 3000)
    write("Projects/atlas/node_modules/left-pad/index.js", os.urandom(1500))
    write("Projects/atlas/package.json", b"{}\n")


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1600x1000x24"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    announced = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not announced.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            announced += chunk
    if not announced.strip():
        server.kill()
        raise RuntimeError("Xvfb did not report its display")
    return server, ":" + announced.decode().strip()


def walk(node, visit, depth=0):
    """Visits the showing objects below `node` (node included)."""
    if node is None or depth > 60:
        return
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING):
        return
    visit(node)
    for index in range(node.childCount):
        walk(node.getChildAtIndex(index), visit, depth + 1)


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return None
    return [action.getName(index) for index in range(action.nActions)]


def describe(node):
    path = []
    parent = node
    while parent is not None and parent.getRole() != pyatspi.ROLE_APPLICATION:
        path.append("%s \"%s\"" % (parent.getRoleName(), parent.name))
        parent = parent.parent
    return " < ".join(path)


def actionable(frame):
    """The objects that do something when the client asks: Qt gives every
    focusable widget a SetFocus action, which alone does nothing, and a
    scroll bar belongs to its view (named there)."""
    found = []

    def visit(node):
        names = actions_of(node)
        if names and any(name != "SetFocus" for name in names) and node.getRole() != pyatspi.ROLE_SCROLL_BAR:
            found.append((node, names))

    walk(frame, visit)
    return found


def main():
    """Makes the generated home and runtime folder, then runs the check
    inside a private session bus whose daemon, and the accessibility bus it
    starts, live in them too."""
    if len(sys.argv) != 2:
        print("usage: screen_reader_client.py <sorvik program>", file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="sorvik-a11y-")
    try:
        home = os.path.join(work, "home")
        os.makedirs(os.path.join(work, "runtime"), mode=0o700)
        generate_home(home)
        environment = dict(os.environ)
        environment.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_STATE_HOME": os.path.join(home, ".local/state"),
            "XDG_RUNTIME_DIR": os.path.join(work, "runtime"),
            "GSETTINGS_BACKEND": "memory",
            "SORVIK_A11Y_WORK": work,
        })
        for variable in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "DISPLAY",
                         "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP"):
            environment.pop(variable, None)
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), sys.argv[1]],
                               env=environment)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def session(program, work):
    """Inside the private session bus: the X server, the application, the check."""
    server, display = start_xvfb()
    log_path = os.path.join(work, "sorvik.log")
    log = open(log_path, "wb")
    environment = dict(os.environ)
    environment.update({
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_ACCESSIBILITY": "1",
        "LANG": "C.UTF-8",
    })
    application = subprocess.Popen([program, os.path.join(work, "home")], env=environment, stdout=log,
                                   stderr=subprocess.STDOUT)
    problems = []
    try:
        problems = check(application)
    except Exception as error:  # a wait that ran out, the program gone
        problems.append("%s: %s" % (type(error).__name__, error))
    finally:
        application.send_signal(signal.SIGTERM)
        try:
            application.wait(timeout=30)
        except subprocess.TimeoutExpired:
            application.kill()
            application.wait()
        server.terminate()
        server.wait()
        log.close()
    if problems:
        with open(log_path, "rb") as written:
            tail = written.read()[-4000:].decode(errors="replace")
        print("---- the application's output (last lines) ----\n" + tail)
        print("\n%d problem(s):" % len(problems))
        for problem in problems:
            print("  " + problem)
        return 1
    print("\nevery actionable object is named and works through the client")
    return 0


def check(application):
    problems = []

    def running():
        if application.poll() is not None:
            raise ApplicationGone("the application ended with %s" % application.returncode)
        return True

    def our_frame():
        running()
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is None or app.get_process_id() != application.pid:
                continue
            for child in range(app.childCount):
                frame = app.getChildAtIndex(child)
                if frame is not None and frame.getRole() == pyatspi.ROLE_FRAME and \
                        frame.getState().contains(pyatspi.STATE_SHOWING):
                    # What is read next is read afresh from the application.
                    frame.clear_cache()
                    return frame
        return None

    frame = wait_for(our_frame, "the application's window on the accessibility bus")
    print("window: \"%s\"" % frame.name)

    def sidebar_tabs():
        """The sidebar's module buttons, in their order."""
        tabs = []

        def visit(node):
            if node.getRole() == pyatspi.ROLE_PAGE_TAB:
                tabs.append(node)

        walk(our_frame(), visit)
        return tabs if len(tabs) == MODULE_COUNT else None

    # The command line's scan of the home and the duplicate pass after it
    # are over once the Disk Map and Duplicates tabs show what they found:
    # no list is rebuilt under the client after that.
    wait_for(lambda: all(" (" in sidebar_tabs()[at].name for at in (DISK_MAP, DUPLICATES)),
             "the scan of the home and its duplicate pass to end")

    for position in range(MODULE_COUNT):
        button = wait_for(sidebar_tabs, "the sidebar's %d module buttons" % MODULE_COUNT)[position]
        title = button.name
        names = actions_of(button) or []
        if "Press" not in names:
            problems.append("the sidebar's \"%s\" cannot be pressed (actions: %s)" % (title, names))
            continue
        if not button.queryAction().doAction(names.index("Press")):
            problems.append("the sidebar's \"%s\": the client's press was refused" % title)
            continue
        try:
            wait_for(lambda: sidebar_tabs()[position].getState().contains(pyatspi.STATE_SELECTED),
                     "\"%s\" to show as the open module" % title)
        except TimeoutError as error:
            problems.append(str(error))
            continue
        # The panel is made when its module opens: settled once two
        # readings a poll apart find the same objects (by role and actions:
        # a live figure in a name, the performance gauge's, may change).
        previous = []

        def settled():
            nonlocal previous
            now = [(node.getRoleName(), tuple(names)) for node, names in actionable(our_frame())]
            same = now == previous
            previous = now
            return same and now

        wait_for(settled, "the \"%s\" module to settle" % title)
        listing = actionable(our_frame())
        print("\n== %s: %d actionable object(s)" % (title, len(listing)))
        for node, names in listing:
            print("  %s [%s]" % (describe(node), ", ".join(names)))
        for node, names in listing:
            if not node.name.strip():
                problems.append("%s: an action without a name (%s)" % (title, describe(node)))
            if any(not name.strip() for name in names):
                problems.append("%s: an unnamed action on %s" % (title, describe(node)))
        problems.extend(toggle_row_check_boxes(title, our_frame()))
    return problems


def toggle_row_check_boxes(title, frame):
    """The first check box of each list's rows, toggled through the client and back."""
    problems = []
    lists = []

    def visit(node):
        if node.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE):
            lists.append(node)

    walk(frame, visit)
    for listed in lists:
        box = None
        for row in range(min(listed.childCount, 40)):
            item = listed.getChildAtIndex(row)
            for at in range(item.childCount if item is not None else 0):
                control = item.getChildAtIndex(at)
                if control is not None and control.getRole() == pyatspi.ROLE_CHECK_BOX:
                    box = control
                    break
            if box is not None:
                break
        if box is None:
            continue
        where = describe(box)
        for _ in range(2):
            before = box.getState().contains(pyatspi.STATE_CHECKED)
            if not box.queryAction().doAction(0):
                problems.append("%s: the client could not toggle %s" % (title, where))
                break
            try:
                wait_for(lambda: box.getState().contains(pyatspi.STATE_CHECKED) != before,
                         "%s to follow its toggle" % where, deadline=15)
            except TimeoutError as error:
                problems.append("%s: %s" % (title, error))
                break
        else:
            print("  toggled through the client and back: %s" % where)
    return problems


if __name__ == "__main__":
    if "SORVIK_A11Y_WORK" not in os.environ:
        sys.exit(main())
    try:
        import pyatspi
    except ImportError:
        print("python3-pyatspi is missing (scripts/install-deps installs it)", file=sys.stderr)
        sys.exit(1)
    sys.exit(session(sys.argv[1], os.environ["SORVIK_A11Y_WORK"]))
