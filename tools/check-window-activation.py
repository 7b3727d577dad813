#!/usr/bin/python3
"""A later start brings the running window to the front, as the desktop sees it.

Runs inside a private session of tools/desktop-session.sh (X11 with openbox, or sway):
  check-window-activation.py PROGRAM OTHER-WINDOW DESKTOP-ENTRY [WAYLAND-INPUT]
Under Wayland the policy is sway's focus_on_window_activation of the session (QUILLMERE_WINDOW_ACTIVATION).
Prints PASS/FAIL lines and a closing count; exits 1 on any failure.
"""
import os
import subprocess
import sys
import threading
import time

import sway_windows

PROGRAM, OTHER, ENTRY = sys.argv[1:4]
WAYLAND_INPUT = sys.argv[4] if len(sys.argv) > 4 else None
ENTRY_NAME = os.path.basename(ENTRY).removesuffix(".desktop")
SERVER = os.environ["QUILLMERE_DISPLAY_SERVER"]
results = {"passed": 0, "failed": 0}
started = []


def check(ok, what):
    results["passed" if ok else "failed"] += 1
    print(("PASS: " if ok else "FAIL: ") + what, flush=True)
    return ok


def wait_for(condition, seconds=10.0):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


def start(command, **extra):
    environment = dict(os.environ)
    for name in ("XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"):
        environment.pop(name, None)
    environment.update(extra)
    with open(os.path.join(os.environ["HOME"], "programs.log"), "ab") as log:
        process = subprocess.Popen(command, env=environment, stdout=log, stderr=log)
    started.append(process)
    return process


def second_start(what, **tokens):
    """A later start with the given launcher tokens: it must hand over and end with 0."""
    process = start([PROGRAM], **tokens)
    try:
        code = process.wait(20)
    except subprocess.TimeoutExpired:
        process.kill()
        code = "still running after 20 s"
    check(code == 0, f"{what}: the later start ends with 0 (got {code})")


# --- Wayland, through sway's own view of its windows -------------------------------------------

def sway_views():
    return sway_windows.views()


def sway_view(app_id):
    return next((v for v in sway_views() if v["app_id"] == app_id), None)


def launcher_token():
    """A token as a launcher hands it to the program it starts, and whether the compositor lets
    any token it issued focus a window. sway 1.8 and later put one in XDG_ACTIVATION_TOKEN for what
    their exec starts, and focus a window only with such a token or one asked for with a focused
    client's input event; sway 1.7 gives none to what it starts, and honours any token it issued."""
    # Written by what sway starts, as sway's user, into the compositor's own folder.
    path = os.path.join(os.path.dirname(os.environ["WAYLAND_DISPLAY"]), "launcher-token")
    # Quoted whole: sway would split its command at the semicolon.
    subprocess.run(["swaymsg", f'exec "printenv XDG_ACTIVATION_TOKEN > {path}.part; mv {path}.part {path}"'],
                   check=True, capture_output=True)
    if wait_for(lambda: os.path.exists(path), 5):
        with open(path) as written:
            token = written.read().strip()
        os.remove(path)
        if token:
            return token, False
    return subprocess.run([WAYLAND_INPUT, "token", "org.quillmere.launcher"], check=True,
                          capture_output=True, text=True).stdout.strip(), True


def focus_other_on_wayland():
    subprocess.run(["swaymsg", '[app_id="org.quillmere.OtherWindow"]', "focus"], check=True,
                   capture_output=True)
    return wait_for(lambda: (sway_view("org.quillmere.OtherWindow") or {}).get("focused"))


def wayland_checks():
    policy = os.environ.get("QUILLMERE_WINDOW_ACTIVATION", "urgent")
    start([PROGRAM])
    ours = wait_for(lambda: next((v for v in sway_views() if v.get("name") == "Quillmere"), None))
    if not check(ours is not None, "the window appears"):
        return
    check(ours["app_id"] == ENTRY_NAME, f"its app_id is the desktop entry's name ({ours['app_id']})")
    start([OTHER])
    check(wait_for(lambda: (sway_view("org.quillmere.OtherWindow") or {}).get("focused")),
          "another window has the focus")

    token, any_token_focuses = launcher_token()
    second_start("with a launcher's token", XDG_ACTIVATION_TOKEN=token)
    if policy == "focus":
        check(wait_for(lambda: sway_view(ENTRY_NAME)["focused"]), "a token focuses our window")
        check(focus_other_on_wayland(), "the other window has the focus again")
        second_start("without a token")
        if any_token_focuses:
            check(wait_for(lambda: sway_view(ENTRY_NAME)["focused"]),
                  "without a token, the token our start asks for focuses our window")
        else:
            # No input event is behind the token our start asks for: the window asks for attention.
            check(wait_for(lambda: sway_view(ENTRY_NAME)["urgent"]),
                  "without a token, the token our start asks for marks our window urgent")
            check(sway_view("org.quillmere.OtherWindow")["focused"], "and the focus stays where it was")
    else:
        check(wait_for(lambda: sway_view(ENTRY_NAME)["urgent"]), "the window is marked urgent")
        check(sway_view("org.quillmere.OtherWindow")["focused"], "and the focus stays where it was")
    check(len([v for v in sway_views() if v["app_id"] == ENTRY_NAME]) == 1, "one window only")


# --- X11, with openbox and the startup-notification messages on the root window ---------------

def x11_checks():
    from Xlib import X, Xatom, display as xdisplay

    screen_display = xdisplay.Display()
    root = screen_display.screen().root
    atom = screen_display.intern_atom
    begin, more = atom("_NET_STARTUP_INFO_BEGIN"), atom("_NET_STARTUP_INFO")
    messages = []

    def listen():
        # A connection of its own: startup messages go to the root window with PropertyChangeMask.
        listener = xdisplay.Display()
        listener.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
        listener.sync()
        partial = b""
        while True:
            event = listener.next_event()
            if event.type != X.ClientMessage or event.client_type not in (begin, more):
                continue
            if event.client_type == begin:
                partial = b""
            partial += bytes(event.data[1])
            if b"\0" in partial:
                messages.append(partial.split(b"\0")[0].decode())
                partial = b""
    threading.Thread(target=listen, daemon=True).start()

    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(wm)
    wait_for(lambda: root.get_full_property(atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW))

    def client(pid):
        listed = root.get_full_property(atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        for window_id in (listed.value if listed else []):
            window = screen_display.create_resource_object("window", window_id)
            owner = window.get_full_property(atom("_NET_WM_PID"), Xatom.CARDINAL)
            if owner and owner.value[0] == pid:
                return window
        return None

    def active():
        value = root.get_full_property(atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        return value.value[0] if value else 0

    def server_time():
        # The X server's clock, read off a property change, as a launcher reads it off a click.
        probe = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly, X.CopyFromParent,
                                   event_mask=X.PropertyChangeMask)
        probe.change_property(atom("QUILLMERE_TIME"), Xatom.STRING, 8, b"t")
        screen_display.flush()
        while True:
            event = screen_display.next_event()
            if event.type == X.PropertyNotify and event.window.id == probe.id:
                probe.destroy()
                return event.time

    first = start([PROGRAM])
    ours = wait_for(lambda: client(first.pid))
    if not check(ours is not None, "the window appears"):
        return
    wm_class = ours.get_wm_class()
    check(wm_class is not None and wm_class[1] == ENTRY_NAME,
          f"the class of its WM_CLASS is the desktop entry's name ({wm_class})")
    other = start([OTHER])
    other_window = wait_for(lambda: client(other.pid))
    check(other_window is not None and wait_for(lambda: active() == other_window.id),
          "another window has the focus")

    startup_id = f"launcher-{os.getpid()}-check-quillmere-0_TIME{server_time()}"
    second_start("with a startup id", DESKTOP_STARTUP_ID=startup_id)
    check(wait_for(lambda: active() == ours.id), "the startup id's time lets our window take the focus")
    check(wait_for(lambda: f"remove: ID={startup_id}" in messages),
          f"the startup is completed ({messages})")


try:
    wayland_checks() if SERVER == "wayland" else x11_checks()
finally:
    for process in reversed(started):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(15)
            except subprocess.TimeoutExpired:
                process.kill()
print(f"{results['passed']} passed, {results['failed']} failed")
sys.exit(1 if results["failed"] else 0)
