"""Drives the running program as a screen reader and a keyboard user do, over the accessibility bus
(AT-SPI), and checks what they meet. Run by tools/check-accessibility.sh inside a private session:
    accessibility-walk.py none|ibus|fcitx5 program-pid
With no input method it reads every screen's tree (names, roles, states, text, reading order, that
nothing behind an open dialog or menu is reachable, announcements) as well; with IBus and fcitx5 it
runs the keyboard walks, which are what an input method can change. The session is X11 (keys and
clicks by xdotool) or Wayland (QUILLMERE_DISPLAY_SERVER=wayland: keys and clicks by the program in
QUILLMERE_WAYLAND_INPUT, the window's place from the compositor).
What the program says is checked by the events a screen reader receives: on Qt 6.8 its
announcements; on Qt 6.4, which has none, a notification or alert that shows."""
import os
import subprocess
import sys
import time

# The walk imports sway_windows from the source tree; it must leave no compiled files there.
sys.dont_write_bytecode = True

import gi  # noqa: E402

import sway_windows  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

S = Atspi.StateType

# Roles are told apart by their value, named here once: libatspi's own names for a value change
# between versions (2.46, Debian 12, calls a push button "push button"; 2.56, Debian 13, "button",
# in its role name and its enumeration's nickname alike).
ROLE_NAMES = {int(Atspi.Role.PUSH_BUTTON): "push button"}
# The roles whose showing a screen reader speaks at once, as Qt 6.4 says things.
SPOKEN_ROLES = ("notification", "alert")
LABEL_ROLES = ("label", "static", "heading")

HANGUL_KEYS = "gksrmf"  # 한글 on the two-set Korean layout
# How long the search waits for typing to pause before it says the count (resultsPause in
# HomeView.qml), and how long the words of a notification stay in the tree (Announcer.qml).
TYPING_PAUSE = 0.8
NOTIFICATION_LIFETIME = 3.0


class State:
    """What the walk has found and what it has heard: its checks' results, the input method and
    session it runs in, and the log of the bus's events since the walk began."""

    def __init__(self, method, wayland, wayland_input, shots):
        self.method = method
        self.full = method == "none"
        self.wayland = wayland
        self.wayland_input = wayland_input
        self.shots = shots
        self.typed = HANGUL_KEYS if self.full else "한글"
        self.failures = []
        self.passes = 0
        # Everything said, in order: (monotonic time, words, how: "announcement" or the role shown).
        self.said = []
        # Text inserted and deleted: (kind, offset, text).
        self.text_changes = []
        self.last_focus = None
        self.app = None
        self.window_id = None
        self.qt_announces = False

    def check(self, ok, what):
        if ok:
            self.passes += 1
        else:
            self.fail(what)
        return ok

    def fail(self, what):
        self.failures.append(what)
        print(f"FAIL [{self.method}]: {what}", flush=True)

    def words_said(self):
        return [words for _, words, _ in self.said]

    def said_since(self, since):
        return [(at, words, how) for at, words, how in self.said if at >= since]


# ---- reading the bus -----------------------------------------------------------------------------
# Each reader lets an error of the bus (GLib.Error) through to the check that called it, which
# reports it: a question the bus cannot answer is never taken for an answer.

def has(acc, state):
    return acc.get_state_set().contains(state)


def role(acc):
    value = acc.get_role()
    return ROLE_NAMES.get(int(value), value.value_nick.replace("-", " "))


def name(acc):
    return acc.get_name() or ""


def interfaces(acc):
    return acc.get_interfaces()


def text_of(acc):
    """The object's text through its text interface; an object without one raises LookupError."""
    if "Text" not in interfaces(acc):
        raise LookupError(f"{describe(acc)} has no text interface")
    return Atspi.Text.get_text(acc, 0, Atspi.Text.get_character_count(acc))


def actions(acc):
    if "Action" not in interfaces(acc):
        return []
    return [Atspi.Action.get_action_name(acc, i) for i in range(Atspi.Action.get_n_actions(acc))]


def children(acc):
    out = []
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is not None:
            out.append(child)
    return out


def walk(acc, out=None):
    """The objects a screen reader reads, in its order; what is not showing is left out."""
    out = [] if out is None else out
    if not has(acc, S.SHOWING):
        return out
    out.append(acc)
    for child in children(acc):
        walk(child, out)
    return out


def describe(acc):
    return f"{role(acc)} {name(acc)!r}"


def find(root, wanted_role, wanted_name):
    for acc in walk(root):
        if role(acc) == wanted_role and name(acc) == wanted_name:
            return acc
    return None


def application(pid):
    desktop = Atspi.get_desktop(0)
    for _ in range(150):
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.1)
    return None


def window(st):
    wins = [w for w in children(st.app) if role(w) in ("frame", "window")]
    return wins[0] if wins else None


def pump(seconds):
    """Lets the bus deliver its events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def settle(seconds=0.35):
    pump(seconds)


def wait_for(condition, seconds=5.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        pump(0.1)
    return condition()


# ---- the events a screen reader receives ---------------------------------------------------------

EVENT_KINDS = ("object:state-changed:showing", "object:text-changed:insert", "object:text-changed:delete",
               "object:state-changed:focused", "object:announcement")


def listen(st):
    """Records the bus's events into the state. An event the walk cannot read is a failure: what
    the handler misses could only make a check of what was said pass."""
    def on_event(event):
        try:
            record(st, event)
        except Exception as error:  # any fault here is reported, and the bus goes on delivering
            st.fail(f"the {event.type} event could not be read: {error!r}")

    listener = Atspi.EventListener.new(on_event)
    for kind in EVENT_KINDS:
        listener.register(kind)
    return listener


def record(st, event):
    now = time.monotonic()
    if event.type.startswith("object:announcement"):
        st.said.append((now, str(event.any_data), "announcement"))
    elif event.type.startswith("object:state-changed:showing") and event.detail1 == 1:
        try:
            kind = role(event.source)
        except GLib.Error as error:
            # An object shown and destroyed before its event is read (a list's delegate made and
            # released while the view moves) has left the bus: a reader can say nothing of it
            # either. Any other error is the walk's to report.
            if "No such object path" not in error.message:
                raise
            return
        if kind in SPOKEN_ROLES:
            # The words are the object's name as the walk reads the event: Qt 6.4's name-change
            # events carry the object, not the words, so they cannot tell what each showing said.
            st.said.append((now, name(event.source), kind))
    elif event.type.startswith("object:state-changed:focused") and event.detail1 == 1:
        st.last_focus = event.source
    elif event.type.startswith("object:text-changed:insert"):
        st.text_changes.append(("insert", event.detail1, str(event.any_data)))
    elif event.type.startswith("object:text-changed:delete"):
        st.text_changes.append(("delete", event.detail1, str(event.any_data)))


def shown_notifications(st, words):
    """The notifications and alerts in the window's tree now whose name holds `words`."""
    return [a for a in walk(window(st)) if role(a) in SPOKEN_ROLES and words in name(a)]


def said_once(st, since, words, what, after=None, pause=0.0):
    """`words` were said exactly once since `since`, as an announcement where this Qt has them,
    and, with `after`, no sooner than `pause` seconds after that moment (the last key typed)."""
    heard = [(at, w, how) for at, w, how in st.said_since(since) if words in w]
    ok = st.check(len(heard) == 1, f"{what}: said once ({[(w, how) for _, w, how in st.said_since(since)]})")
    if ok and after is not None:
        at = heard[0][0]
        st.check(at - after >= pause, f"{what}: said {at - after:.2f} s after the last key, "
                                      f"not once typing pauses ({pause} s)")
    if ok and st.qt_announces:
        st.check(heard[0][2] == "announcement", f"{what}: said as an announcement, not as {heard[0][2]}")
    return heard


def not_kept_up(st, words, what):
    """Said words leave the tree once read: a notification that stayed would be read again by a
    reader's every pass through the window, and would sit behind the next words said."""
    gone = wait_for(lambda: not shown_notifications(st, words), NOTIFICATION_LIFETIME + 3)
    st.check(gone, f"{what}: the words do not stay in the tree "
                   f"({[describe(a) for a in shown_notifications(st, words)]} still there after "
                   f"{NOTIFICATION_LIFETIME + 3:.0f} s)")


# ---- focus ---------------------------------------------------------------------------------------

def children_focused(acc):
    return any(has(c, S.FOCUSED) for c in children(acc))


def focused(st):
    """The object that has the keyboard focus now, as a screen reader learns it: from the last
    focus event, checked against its state; else the deepest focused object in the tree (focus
    scopes around it, a dialog or the list, report the focus too)."""
    acc = st.last_focus
    if acc is not None:
        try:
            if has(acc, S.FOCUSED) and not children_focused(acc):
                return acc
        except GLib.Error:
            # The object last focused has left the bus (a closed dialog's button, a card scrolled
            # away): a reader then looks in the tree, as below.
            pass
    w = window(st)
    found = None
    stack = [w] if w is not None else []
    while stack:
        acc = stack.pop()
        if acc is not w and not has(acc, S.SHOWING):
            continue
        if has(acc, S.FOCUSED):
            found = acc
            stack = children(acc)[::-1]
            continue
        stack.extend(reversed(children(acc)))
    return found


def focus_is(st, expected_role, expected_name, what, wait=3.0):
    end = time.monotonic() + wait
    acc = None
    while time.monotonic() < end:
        acc = focused(st)
        if acc is not None and role(acc) == expected_role and name(acc) == expected_name:
            st.check(True, what)
            return acc
        pump(0.1)
    st.check(False, f"{what}: focus on {describe(acc) if acc else 'nothing'}, not {expected_role} {expected_name!r}")
    return acc


# ---- keys, clicks and pictures -------------------------------------------------------------------

def key(st, *keys):
    """Presses the keys one after another, at a person's pace."""
    for k in keys:
        subprocess.run([st.wayland_input, "key", k] if st.wayland else ["xdotool", "key", k], check=True)
        settle()


def type_keys(st, text):
    if st.wayland:
        subprocess.run([st.wayland_input, "type", text], check=True,
                       env=dict(os.environ, QUILLMERE_KEY_DELAY_MS="80"))
    else:
        subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)
    settle(0.6)


def sway_window():
    """The main window's node as the compositor places it, and the whole layout's node."""
    root = sway_windows.tree()
    return next(v for v in sway_windows.views(root) if v.get("name") == "Quillmere"), root


def click_in_window(st, x, y, button=1):
    """A click at (x, y) of the main window, in its own logical pixels."""
    if st.wayland:
        view, root = sway_window()
        width, height = sway_windows.layout_size(root)
        subprocess.run([st.wayland_input, "pointer", str(width), str(height), "move", str(view["x"] + x),
                        str(view["y"] + y), "press", str(button), "release", str(button)], check=True)
    else:
        subprocess.run(["xdotool", "mousemove", "--window", st.window_id, str(x), str(y), "click", str(button)],
                       check=True)


def shot(st, label):
    """With QUILLMERE_FOCUS_SHOTS set to a folder: a picture of the window with the keyboard focus
    where the walk has put it (tools/focus-screenshots.sh)."""
    if not st.shots or not st.full:
        return
    pump(0.5)
    if st.wayland:
        view, _ = sway_window()
        subprocess.run(["grim", "-g", f"{view['x']},{view['y']} {view['width']}x{view['height']}",
                        f"{st.shots}/focus-{label}.png"], check=False)
    else:
        subprocess.run(["import", "-window", st.window_id, f"{st.shots}/focus-{label}.png"], check=False)


# ---- the screens ---------------------------------------------------------------------------------

def reachable(st):
    """The window's children a reader reaches now."""
    return [c for c in children(window(st)) if has(c, S.SHOWING)]


def is_up(st, expected_role, expected_name):
    return any(role(c) == expected_role and name(c) == expected_name for c in reachable(st))


def no_dialog(st):
    return not any(role(c) == "dialog" for c in children(window(st)))


def only_child_is_dialog(st, expected_role, expected_name, modal=True, wait=3.0):
    """While a dialog or menu is open the window's only child is that popup: nothing behind it.
    Waits for the popup to be up first, so that what is checked is the open popup."""
    if not wait_for(lambda: is_up(st, expected_role, expected_name), wait):
        st.fail(f"the {expected_name!r} {expected_role} is not up after {wait:.0f} s: "
                f"{[describe(k) for k in reachable(st)]}")
        return None
    kids = reachable(st)
    ok = len(kids) == 1 and role(kids[0]) == expected_role and name(kids[0]) == expected_name
    st.check(ok, f"only the {expected_name!r} {expected_role} is reachable: {[describe(k) for k in kids]}")
    if ok and modal is not None:
        st.check(has(kids[0], S.MODAL) == modal, f"{expected_name!r} reports modal={modal}")
    return kids[0] if ok else None


def reads_in_order(st, root, expected, what):
    """Each (role, name) of `expected` is read, in this order, under `root`."""
    nodes = [(role(a), name(a)) for a in walk(root)]
    at = 0
    for item in expected:
        try:
            at = nodes.index(item, at) + 1
        except ValueError:
            st.check(False, f"{what}: {item} not read after position {at}: {nodes[:80]}")
            return nodes
    st.check(True, what)
    return nodes


def no_nameless_labels(st, root, what):
    bad = [describe(a) for a in walk(root) if role(a) in LABEL_ROLES and not name(a).strip()]
    st.check(not bad, f"{what}: no nameless labels ({bad[:5]})")


def labels_have_text(st, root, what):
    """Each label's text, read through its text interface, is its name: a reader that reads the
    text (by word, by line) hears what one that reads the name hears."""
    bad = []
    for acc in walk(root):
        if role(acc) not in LABEL_ROLES:
            continue
        try:
            text = text_of(acc)
        except (GLib.Error, LookupError) as error:
            bad.append(f"{describe(acc)}: {error}")
            continue
        if text != name(acc):
            bad.append(f"{describe(acc)}: text {text!r}")
    st.check(not bad, f"{what}: each label's text is its words ({bad[:5]})")


def scroll_bars_named(st, root, what):
    bad = [describe(a) for a in walk(root) if role(a) == "scroll bar" and not name(a)]
    st.check(not bad, f"{what}: every scroll bar has a name ({bad})")


def main_window_tree(st, first="메모 999"):
    w = window(st)
    nodes = reads_in_order(st, w, [("heading", "Quillmere"), ("push button", "메뉴"),
                                   ("heading", "생각과 링크를 한곳에"),
                                   ("label", "짧게 기록하고, 검색하고, JSON으로 보관하십시오."),
                                   ("text", "메모 검색"), ("label", "메모 1000개 / 전체 1000개"),
                                   ("label", "v1.0.1 (3)"), ("list", "메모 목록"),
                                   ("push button", first), ("push button", "제목 없는 메모"),
                                   ("push button", "메모 997"), ("push button", "새 메모")],
                           "main window read in screen order")
    search = [a for a in walk(w) if role(a) == "text" and name(a) == "메모 검색"]
    if st.check(bool(search), "the search is in the main window's tree"):
        st.check(search[0].get_description() == "제목, 내용, 링크 검색", "the search's hint is its description")
    lists = [a for a in walk(w) if role(a) == "list"]
    if st.check(bool(lists), "the list is in the main window's tree"):
        cards = [c for c in children(lists[0]) if role(c) == "push button"]
        shown = [c for c in cards if has(c, S.SHOWING)]
        titles = [name(c) for c in shown]
        st.check(len(cards) < 60, f"the list exposes the cards near the view, not 1,000 ({len(cards)})")
        expected = [first, "제목 없는 메모"] + [f"메모 {i}" for i in range(997, 997 - len(titles) + 2, -1)]
        st.check(titles == expected[:len(titles)], f"cards read top to bottom: {titles[:6]}")
        top = shown[0] if shown else None
        if top:
            description = top.get_description()
            st.check(description.startswith("회의 자료 정리") and "\n" in description and "수정" in description,
                     f"a card's description is its body, link and date: {description!r}")
            buttons = [c for c in children(top) if role(c) == "push button"]
            st.check([name(b) for b in buttons] == [f"메모 삭제: {first}"],
                     f"the delete button names its note: {[name(b) for b in buttons]}")
    if st.qt_announces:
        levels = {name(a): a.get_attributes().get("level") for a in walk(w) if role(a) == "heading"}
        st.check(levels == {"Quillmere": "1", "생각과 링크를 한곳에": "2"}, f"the headings' levels: {levels}")
    no_nameless_labels(st, w, "main window")
    labels_have_text(st, w, "main window")
    scroll_bars_named(st, w, "main window")
    return nodes


def dialog_tree(st, expected_name, expected, what, modal=True):
    popup = only_child_is_dialog(st, "dialog", expected_name, modal)
    if popup is None:
        return None
    reads_in_order(st, popup, expected, what)
    no_nameless_labels(st, popup, what)
    labels_have_text(st, popup, what)
    scroll_bars_named(st, popup, what)
    return popup


# ---- the walks -----------------------------------------------------------------------------------

def start_and_tab_round(st):
    focus_is(st, "text", "메모 검색", "at start the search has the focus", wait=15)
    shot(st, "home-search")
    if st.full:
        main_window_tree(st)
    key(st, "Tab")
    focus_is(st, "push button", "메모 999", "Tab from the search: the list's current card")
    shot(st, "home-card")
    key(st, "Tab")
    focus_is(st, "push button", "새 메모", "Tab from the list: the floating button")
    shot(st, "home-new-note")
    key(st, "Tab")
    focus_is(st, "push button", "메뉴", "Tab from the floating button: round to the menu button")
    shot(st, "home-menu-button")
    key(st, "Tab")
    focus_is(st, "text", "메모 검색", "Tab from the menu button: the search")
    key(st, "shift+Tab")
    focus_is(st, "push button", "메뉴", "Shift+Tab from the search: the menu button")
    key(st, "shift+Tab")
    focus_is(st, "push button", "새 메모", "Shift+Tab from the menu button: the floating button")
    key(st, "shift+Tab")
    acc = focus_is(st, "push button", "메모 999", "Shift+Tab from the floating button: the card left, on screen")
    if acc is not None:
        st.check(has(acc, S.SHOWING), "the card Shift+Tab reaches is showing")


def arrows_to_cards_and_back(st):
    key(st, "ctrl+f")
    focus_is(st, "text", "메모 검색", "Ctrl+F: the search")
    key(st, "Down")
    focus_is(st, "push button", "메모 999", "Down from the search: the first card")
    key(st, "Down")
    focus_is(st, "push button", "제목 없는 메모", "Down: the second card")
    key(st, "Up")
    key(st, "Up")
    focus_is(st, "text", "메모 검색", "Up from the first card: back to the search")


def editor_walk(st):
    key(st, "Down")
    key(st, "Return")
    focus_is(st, "text", "제목", "Enter on a card opens it, the focus on its title")
    shot(st, "editor-title")
    if st.full:
        dialog_tree(st, "메모 수정", [("heading", "메모 수정"), ("text", "제목"), ("label", "6/200"),
                                  ("text", "내용 (선택)"), ("text", "링크 (선택)"), ("label", "23/2048"),
                                  ("push button", "취소"), ("push button", "저장")], "the editor")
    # A failed save: no title and a link that is not http.
    key(st, "ctrl+a", "BackSpace")
    key(st, "Tab", "Tab")
    focus_is(st, "text", "링크 (선택)", "Tab, Tab: the link field")
    key(st, "ctrl+a", "BackSpace")
    type_keys(st, "ftp")
    key(st, "Tab", "Tab")
    focus_is(st, "push button", "저장", "Tab, Tab: the save button")
    since = time.monotonic()
    key(st, "Return")
    title = focus_is(st, "text", "제목", "Enter on 저장 with errors: the focus on the title in error")
    if title is not None:
        st.check(title.get_description() == "제목을 입력하십시오.",
                 f"the title's error is its description: {title.get_description()!r}")
    shot(st, "editor-failed-save")
    # The title says its error as it takes the focus, as its description; announced as well, it
    # would be heard twice (a plain text field with the same description is heard once).
    pump(2.0)
    st.check(not any("입력하십시오" in w or "주소를 확인하십시오" in w for _, w, _ in st.said_since(since)),
             f"the failed save's field errors are not announced over the description: {st.words_said()}")
    if st.full:
        dialog_tree(st, "메모 수정", [("text", "제목"), ("label", "제목을 입력하십시오."), ("text", "링크 (선택)")],
                    "the editor with both errors")
        link = find(window(st), "text", "링크 (선택)")
        st.check(link is not None and link.get_description() == "http/https 주소를 확인하십시오.",
                 "the link's error is its description")
    # Typing the title: the committed syllables are sent as inserted text.
    del st.text_changes[:]
    type_keys(st, HANGUL_KEYS)
    key(st, "Escape")  # ends a composition (IBus then types Latin letters: nothing more is typed)
    focus_is(st, "text", "제목", "Escape leaves the editor open")
    key(st, "Tab")
    inserted = "".join(t for kind, _, t in st.text_changes if kind == "insert")
    st.check(st.typed in inserted or all(ch in inserted for ch in st.typed),
             f"typing sends the committed text: {st.text_changes[:8]}")
    key(st, "Tab")
    focus_is(st, "text", "링크 (선택)", "Tab from the body: the link")
    key(st, "ctrl+a", "BackSpace")
    key(st, "Tab", "Tab")
    focus_is(st, "push button", "저장", "the save button again")
    key(st, "Return")
    st.check(wait_for(lambda: no_dialog(st)), "Enter on 저장 saves and closes the editor")
    focus_is(st, "push button", st.typed, "after the save the focus is on the saved note's card", wait=4)


def delete_walk(st):
    key(st, "Delete")
    focus_is(st, "push button", "취소", "Delete on a card asks, the focus on 취소")
    shot(st, "delete-cancel")
    if st.full:
        dialog_tree(st, "메모를 삭제하시겠습니까?", [("heading", "메모를 삭제하시겠습니까?"),
                                            ("push button", "취소"), ("push button", "삭제")],
                    "the delete question")
    key(st, "Escape")
    st.check(wait_for(lambda: no_dialog(st)), "Escape closes the question")
    focus_is(st, "push button", st.typed, "the focus returns to the card; nothing deleted")


def menu_walk(st):
    key(st, "ctrl+f")
    key(st, "shift+Tab")
    focus_is(st, "push button", "메뉴", "Shift+Tab from the search: the menu button")
    key(st, "space")
    focus_is(st, "menu item", "JSON 가져오기", "the menu opened with Space starts on its first item")
    shot(st, "menu-first-item")
    if st.full:
        menu = only_child_is_dialog(st, "popup menu", "메뉴", modal=None)
        if menu is not None:
            items = [a for a in walk(menu) if role(a) == "menu item"]
            st.check([name(i) for i in items] == ["JSON 가져오기", "JSON 내보내기", "앱 정보"], "the menu's items")
            st.check(all(has(i, S.ENABLED) for i in items), "all three items enabled while notes can change")
            st.check(all(actions(i) for i in items), f"menu items can be activated: {[actions(i) for i in items]}")
    key(st, "Down")
    focus_is(st, "menu item", "JSON 내보내기", "Down: the next item")
    key(st, "Escape")
    focus_is(st, "push button", "메뉴", "Escape closes the menu, the focus back on its button")


def import_walk(st):
    key(st, "Return")
    focus_is(st, "menu item", "JSON 가져오기", "Enter opens the menu on its first item")
    key(st, "Return")
    focus_is(st, "push button", "취소", "the import dialog starts on 취소, not on the field")
    shot(st, "import-cancel")
    if st.full:
        dialog_tree(st, "JSON 가져오기", [("heading", "JSON 가져오기"),
                                       ("label", "기존 메모와 합칩니다. 같은 ID는 수정 시각이 더 최신인 메모를 사용하고, "
                                                 "시각이 같으면 기존 메모를 유지합니다. JSON은 최대 2 MiB, 전체 메모는 최대 1,000개입니다."),
                                       ("text", "JSON 붙여넣기"), ("push button", "취소"), ("push button", "가져오기")],
                    "the import dialog")
    key(st, "Escape")
    focus_is(st, "push button", "취소", "Escape leaves the import dialog open")
    key(st, "Tab")
    focus_is(st, "push button", "가져오기", "Tab: the import button")
    since = time.monotonic()
    key(st, "Return")
    focus_is(st, "text", "JSON 붙여넣기", "Enter on 가져오기 with nothing pasted: the focus on the field")
    error = "올바른 JSON을 입력하십시오. 기존 메모는 변경하지 않았습니다."
    st.check(wait_for(lambda: error in [w for _, w, _ in st.said_since(since)], 3),
             f"the import error is said aloud: {st.words_said()}")
    said_once(st, since, error, "the import error")
    shot(st, "import-error-field")
    if st.full:
        dialog_tree(st, "JSON 가져오기", [("text", "JSON 붙여넣기"), ("label", error), ("push button", "취소")],
                    "the import dialog with its error")
    not_kept_up(st, error, "the import error")
    key(st, "Tab")
    focus_is(st, "push button", "취소", "Tab from the field: 취소")
    key(st, "Return")
    st.check(wait_for(lambda: no_dialog(st)), "Enter on 취소 closes it")


def export_walk(st):
    key(st, "ctrl+f")
    key(st, "shift+Tab", "Return", "Down", "Return")
    focus_is(st, "push button", "복사", "the export dialog starts on 복사")
    shot(st, "export-copy")
    if st.full:
        popup = dialog_tree(st, "JSON 내보내기", [("heading", "JSON 내보내기"),
                                               ("label", "복사한 JSON을 파일로 보관하거나 다른 기기에서 가져올 수 있습니다."),
                                               ("push button", "닫기"), ("push button", "복사")], "the export dialog")
        if popup is not None:
            texts = [a for a in walk(popup) if role(a) == "text"]
            st.check(bool(texts) and all(has(t, S.READ_ONLY) and not has(t, S.EDITABLE) for t in texts),
                     f"the export text is read-only, not editable: {[describe(t) for t in texts]}")
    since = time.monotonic()
    key(st, "Return")
    st.check(wait_for(lambda: "JSON을 복사했습니다." in [w for _, w, _ in st.said_since(since)], 3),
             f"the copy's message is said: {st.words_said()}")
    focus_is(st, "push button", "복사", "the export dialog stays, on 복사")
    key(st, "Escape")
    st.check(wait_for(lambda: no_dialog(st)), "Escape closes it")


def about_walk(st):
    key(st, "ctrl+f")
    key(st, "shift+Tab", "Return", "Down", "Down", "Return")
    focus_is(st, "push button", "Close", "the about box starts on Close")
    shot(st, "about-close")
    if st.full:
        dialog_tree(st, "About Quillmere", [("heading", "Quillmere"), ("label", "1.0.1 (3)"), ("label", "Quillmere"),
                                            ("label", "메모는 이 기기 또는 브라우저에 저장됩니다. 서버 로그인이나 자동 기기 동기화는 제공하지 않습니다."),
                                            ("label", "앱 삭제나 브라우저 데이터 삭제 전에 JSON을 내보내 보관하십시오."),
                                            ("push button", "View licenses"), ("push button", "Close")], "the about box")
    key(st, "shift+Tab")
    focus_is(st, "push button", "View licenses", "Shift+Tab: View licenses")
    key(st, "Return")
    st.check(only_child_is_dialog(st, "dialog", "Licenses", None) is not None, "Enter opens the licences")
    shot(st, "licences")
    if st.full:
        wait_for(lambda: find(window(st), "heading", "Noto Sans KR") is not None, 5)
        dialog_tree(st, "Licenses", [("push button", "Close"), ("heading", "Licenses"), ("heading", "Quillmere"),
                                     ("label", "1.0.1 (3)"), ("heading", "Noto Sans KR")], "the licence page")
    key(st, "Escape")
    focus_is(st, "push button", "View licenses", "Escape closes only the licence page")
    key(st, "Tab", "Return")
    st.check(wait_for(lambda: no_dialog(st)), "Enter on Close closes the about box")


def search_walk(st):
    key(st, "ctrl+f")
    count = "메모 1개 / 전체 1000개"
    since = time.monotonic()
    type_keys(st, "997")
    typed = time.monotonic() - 0.6  # type_keys settles 0.6 s after its last key
    st.check(wait_for(lambda: any(count in w for _, w, _ in st.said_since(since)), 4),
             f"the result count is said once typing pauses: {st.words_said()}")
    # Every count said since typing began, whichever: one per key would say 9's, 99's and 997's.
    said_once(st, since, "/ 전체 1000개", "the count while typing", after=typed, pause=TYPING_PAUSE / 2)
    not_kept_up(st, count, "the count")
    since = time.monotonic()
    key(st, "BackSpace", "BackSpace", "BackSpace")
    erased = time.monotonic() - 0.35  # key settles 0.35 s after each key
    pump(TYPING_PAUSE + 0.7)
    heard = said_once(st, since, "/ 전체 1000개", "the count while erasing", after=erased, pause=TYPING_PAUSE / 2)
    st.check([w for _, w, _ in heard] == ["메모 1000개 / 전체 1000개"],
             f"the count said once erased is the whole list's: {[w for _, w, _ in heard]}")
    if st.full:
        main_window_tree(st, st.typed)
    # The list keeps its current card (the one found) through the search; Tab reaches it, on screen.
    key(st, "Tab")
    acc = focus_is(st, "push button", "메모 997", "after a search typed and erased, Tab reaches the current card")
    shot(st, "home-after-search")
    if acc is not None:
        st.check(has(acc, S.SHOWING), "that card is showing")
    key(st, "Tab", "shift+Tab")
    acc = focused(st)
    st.check(acc is not None and has(acc, S.SHOWING) and role(acc) == "push button" and name(acc) == "메모 997",
             f"Shift+Tab from 새 메모 lands on the card on screen: {describe(acc) if acc else None}")


def context_menu(st):
    """The text menu: Cut and Copy disabled with nothing selected, a name, the focus inside."""
    key(st, "ctrl+f")
    search = find(window(st), "text", "메모 검색")
    if search is None:
        st.check(False, "the search is reachable")
        return
    if st.wayland:
        # In the window's own coordinates: a Wayland client does not know where its window is.
        ext = search.get_extents(Atspi.CoordType.WINDOW)
        click_in_window(st, ext.x + 40, ext.y + ext.height // 2, 3)
    else:
        ext = search.get_extents(Atspi.CoordType.SCREEN)
        subprocess.run(["xdotool", "mousemove", str(ext.x + 40), str(ext.y + ext.height // 2), "click", "3"],
                       check=True)
    menu = only_child_is_dialog(st, "popup menu", "Edit", modal=None)
    if menu is not None:
        items = {name(i): i for i in walk(menu) if role(i) == "menu item"}
        st.check(set(items) >= {"Cut", "Copy", "Paste", "Select All"}, f"the text menu's items: {list(items)}")
        for label in ("Cut", "Copy", "Select All"):
            if label in items:
                st.check(not has(items[label], S.ENABLED), f"{label} is reported disabled, as drawn")
    key(st, "Escape")


STEPS = (start_and_tab_round, arrows_to_cards_and_back, editor_walk, delete_walk, menu_walk, import_walk,
         export_walk, about_walk, search_walk, context_menu)
FULL_ONLY = (context_menu,)


def start(st, pid):
    """Finds the program on the bus and gives its window the keyboard focus, as a user's would:
    a click on the app bar's title. False if the program never appears."""
    st.app = application(pid)
    if st.app is None:
        return False
    version = st.app.get_toolkit_version()
    # Qt 6.8 sends announcements and heading levels of its own; 6.4 has neither.
    st.qt_announces = tuple(int(n) for n in version.split(".")[:2]) >= (6, 8)
    print(f"[{st.method}] the program runs on Qt {version}", flush=True)
    st.check(wait_for(lambda: window(st) is not None, 15), "the main window is on the bus")
    if not st.wayland:
        st.window_id = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quillmere$"],
                                      capture_output=True, text=True, timeout=30).stdout.split()[0]
    click_in_window(st, 200, 20)
    settle(1.0)
    return True


def main(argv):
    st = State(argv[1], os.environ.get("QUILLMERE_DISPLAY_SERVER") == "wayland",
               os.environ.get("QUILLMERE_WAYLAND_INPUT", ""), os.environ.get("QUILLMERE_FOCUS_SHOTS"))
    listener = listen(st)  # kept referenced for as long as the walk runs
    if not start(st, int(argv[2])):
        print(f"FAIL [{st.method}]: the program never appeared on the accessibility bus")
        return 1
    only = int(os.environ.get("QUILLMERE_WALK_STEPS", "99"))
    for step in STEPS[:only]:
        if step in FULL_ONLY and not st.full:
            continue
        try:
            step(st)
        except Exception as error:  # a broken step is a failure, and the next ones still run
            st.check(False, f"{step.__name__} stopped: {error!r}")
    pump(0.2)  # the events still on their way are read, so that a fault in reading them counts
    del listener
    print(f"[{st.method}] {st.passes} passed, {len(st.failures)} failed", flush=True)
    return 1 if st.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
