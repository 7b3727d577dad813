"""Drives the running program as a screen reader and a keyboard user do, over the accessibility bus
(AT-SPI), and checks what they meet. Run by tools/check-accessibility.sh inside a private session:
    accessibility-walk.py none|ibus|fcitx5 program-pid
With no input method it reads every screen's tree (names, roles, states, text, reading order, that
nothing behind an open dialog or menu is reachable, announcements) as well; with IBus and fcitx5 it
runs the keyboard walks, which are what an input method can change. The session is X11 (keys and
clicks by xdotool) or Wayland (QUILLMERE_DISPLAY_SERVER=wayland: keys and clicks by the program in
QUILLMERE_WAYLAND_INPUT, the window's place from the compositor)."""
import os
import subprocess
import sys
import time

import gi

import sway_windows

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

METHOD = sys.argv[1]
FULL = METHOD == "none"
WAYLAND = os.environ.get("QUILLMERE_DISPLAY_SERVER") == "wayland"
WAYLAND_INPUT = os.environ.get("QUILLMERE_WAYLAND_INPUT", "")
failures = []
passes = 0


def check(ok, what):
    global passes
    if ok:
        passes += 1
    else:
        failures.append(what)
        print(f"FAIL [{METHOD}]: {what}", flush=True)


# ---- reading the bus -----------------------------------------------------------------------------

S = Atspi.StateType


def states(acc):
    return acc.get_state_set()


def has(acc, state):
    return states(acc).contains(state)


# Roles are told apart by their value, named here once: libatspi's own names for a value change
# between versions (2.46, Debian 12, calls a push button "push button"; 2.56, Debian 13, "button",
# in its role name and its enumeration's nickname alike).
ROLE_NAMES = {int(Atspi.Role.PUSH_BUTTON): "push button"}


def role(acc):
    value = acc.get_role()
    return ROLE_NAMES.get(int(value), value.value_nick.replace("-", " "))


def name(acc):
    return acc.get_name() or ""


def text_of(acc):
    try:
        return Atspi.Text.get_text(acc, 0, Atspi.Text.get_character_count(acc))
    except Exception:
        return None


def actions(acc):
    try:
        return [Atspi.Action.get_action_name(acc, i) for i in range(Atspi.Action.get_n_actions(acc))]
    except Exception:
        return []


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


def application(pid):
    desktop = Atspi.get_desktop(0)
    for _ in range(150):
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.1)
    return None


def window():
    wins = [w for w in children(APP) if role(w) in ("frame", "window")]
    return wins[0] if wins else None


def pump(seconds):
    """Lets the bus deliver its events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


# Events: what was said (an announcement, or a notification or alert that shows), what of it came
# as an announcement, and what text changed.
said = []
announced = []
text_changes = []


def on_event(event):
    try:
        if event.type.startswith("object:announcement"):
            said.append(str(event.any_data))
            announced.append(str(event.any_data))
        elif event.type.startswith("object:state-changed:showing") and event.detail1 == 1:
            if role(event.source) in ("notification", "alert"):
                said.append(name(event.source))
        elif event.type.startswith("object:state-changed:focused") and event.detail1 == 1:
            last_focus[0] = event.source
        elif event.type.startswith("object:text-changed:insert"):
            text_changes.append(("insert", event.detail1, str(event.any_data)))
        elif event.type.startswith("object:text-changed:delete"):
            text_changes.append(("delete", event.detail1, str(event.any_data)))
    except Exception:
        pass


listener = Atspi.EventListener.new(on_event)
for kind in ("object:state-changed:showing", "object:text-changed:insert", "object:text-changed:delete",
             "object:state-changed:focused", "object:announcement"):
    listener.register(kind)


last_focus = [None]


def focused():
    """The object that has the keyboard focus now, as a screen reader learns it: from the last
    focus event, checked against its state; else the deepest focused object in the tree (focus
    scopes around it, a dialog or the list, report the focus too)."""
    acc = last_focus[0]
    try:
        if acc is not None and has(acc, S.FOCUSED) and not children_focused(acc):
            return acc
    except Exception:
        pass
    w = window()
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


def children_focused(acc):
    return any(has(c, S.FOCUSED) for c in children(acc))


SHOTS = __import__("os").environ.get("QUILLMERE_FOCUS_SHOTS")


def shot(label):
    """With QUILLMERE_FOCUS_SHOTS set to a folder: a picture of the window with the keyboard focus
    where the walk has put it (tools/focus-screenshots.sh)."""
    if not SHOTS or METHOD != "none":
        return
    pump(0.5)
    if WAYLAND:
        x, y, width, height, _, _ = sway_window()
        subprocess.run(["grim", "-g", f"{x},{y} {width}x{height}", f"{SHOTS}/focus-{label}.png"], check=False)
    else:
        subprocess.run(["import", "-window", WINDOW_ID, f"{SHOTS}/focus-{label}.png"], check=False)


def settle(seconds=0.35):
    pump(seconds)


def key(*keys):
    """Presses the keys one after another, at a person's pace."""
    for k in keys:
        subprocess.run([WAYLAND_INPUT, "key", k] if WAYLAND else ["xdotool", "key", k], check=True)
        settle()


def type_keys(text):
    if WAYLAND:
        subprocess.run([WAYLAND_INPUT, "type", text], check=True, env=dict(os.environ, QUILLMERE_KEY_DELAY_MS="80"))
    else:
        subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)
    settle(0.6)


def sway_window():
    """The main window as the compositor places it: x, y, width, height, and the layout's size."""
    root = sway_windows.tree()
    view = next(v for v in sway_windows.views(root) if v.get("name") == "Quillmere")
    return (view["x"], view["y"], view["width"], view["height"]) + sway_windows.layout_size(root)


def click_in_window(x, y, button=1):
    """A click at (x, y) of the main window, in its own logical pixels."""
    if WAYLAND:
        left, top, _, _, width, height = sway_window()
        subprocess.run([WAYLAND_INPUT, "pointer", str(width), str(height), "move", str(left + x), str(top + y),
                        "press", str(button), "release", str(button)], check=True)
    else:
        subprocess.run(["xdotool", "mousemove", "--window", WINDOW_ID, str(x), str(y), "click", str(button)],
                       check=True)


def focus_is(expected_role, expected_name, what, wait=3.0):
    end = time.monotonic() + wait
    acc = None
    while time.monotonic() < end:
        acc = focused()
        if acc is not None and role(acc) == expected_role and name(acc) == expected_name:
            check(True, what)
            return acc
        pump(0.1)
    check(False, f"{what}: focus on {describe(acc) if acc else 'nothing'}, not {expected_role} {expected_name!r}")
    return acc


def wait_for(condition, seconds=5.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        pump(0.1)
    return condition()


# ---- the screens -----------------------------------------------------------------------------------

def only_child_is_dialog(expected_role, expected_name, modal=True):
    """While a dialog or menu is open the window's only child is that popup: nothing behind it."""
    w = window()
    kids = [c for c in children(w) if has(c, S.SHOWING)]
    ok = len(kids) == 1 and role(kids[0]) == expected_role and name(kids[0]) == expected_name
    check(ok, f"only the {expected_name!r} {expected_role} is reachable: {[describe(k) for k in kids]}")
    if ok and modal is not None:
        check(has(kids[0], S.MODAL) == modal, f"{expected_name!r} reports modal={modal}")
    return kids[0] if kids else None


def reads_in_order(root, expected, what):
    """Each (role, name) of `expected` is read, in this order, under `root`."""
    nodes = [(role(a), name(a)) for a in walk(root)]
    at = 0
    for item in expected:
        try:
            at = nodes.index(item, at) + 1
        except ValueError:
            check(False, f"{what}: {item} not read after position {at}: {nodes[:80]}")
            return nodes
    check(True, what)
    return nodes


def no_nameless_labels(root, what):
    bad = [describe(a) for a in walk(root) if role(a) in ("label", "static", "heading") and not name(a).strip()]
    check(not bad, f"{what}: no nameless labels ({bad[:5]})")


def labels_have_text(root, what):
    bad = [describe(a) for a in walk(root)
           if role(a) in ("label", "static", "heading") and text_of(a) not in (None, name(a))]
    check(not bad, f"{what}: each label's text is its words ({bad[:5]})")


def scroll_bars_named(root, what):
    bad = [describe(a) for a in walk(root) if role(a) == "scroll bar" and not name(a)]
    check(not bad, f"{what}: every scroll bar has a name ({bad})")


def main_window_tree(first="메모 999"):
    w = window()
    nodes = reads_in_order(w, [("heading", "Quillmere"), ("push button", "메뉴"),
                               ("heading", "생각과 링크를 한곳에"),
                               ("label", "짧게 기록하고, 검색하고, JSON으로 보관하십시오."),
                               ("text", "메모 검색"), ("label", "메모 1000개 / 전체 1000개"),
                               ("label", "v1.0.1 (3)"), ("list", "메모 목록"),
                               ("push button", first), ("push button", "제목 없는 메모"),
                               ("push button", "메모 997"), ("push button", "새 메모")],
                        "main window read in screen order")
    search = [a for a in walk(w) if role(a) == "text" and name(a) == "메모 검색"]
    if search:
        check(search[0].get_description() == "제목, 내용, 링크 검색", "the search's hint is its description")
    lists = [a for a in walk(w) if role(a) == "list"]
    if lists:
        cards = [c for c in children(lists[0]) if role(c) == "push button"]
        shown = [c for c in cards if has(c, S.SHOWING)]
        titles = [name(c) for c in shown]
        check(len(cards) < 60, f"the list exposes the cards near the view, not 1,000 ({len(cards)})")
        expected = [first, "제목 없는 메모"] + [f"메모 {i}" for i in range(997, 997 - len(titles) + 2, -1)]
        check(titles == expected[:len(titles)], f"cards read top to bottom: {titles[:6]}")
        top = shown[0] if shown else None
        if top:
            description = top.get_description()
            check(description.startswith("회의 자료 정리") and "\n" in description and "수정" in description,
                  f"a card's description is its body, link and date: {description!r}")
            buttons = [c for c in children(top) if role(c) == "push button"]
            check([name(b) for b in buttons] == [f"메모 삭제: {first}"],
                  f"the delete button names its note: {[name(b) for b in buttons]}")
    if QT_ANNOUNCES:
        levels = {name(a): a.get_attributes().get("level") for a in walk(w) if role(a) == "heading"}
        check(levels == {"Quillmere": "1", "생각과 링크를 한곳에": "2"}, f"the headings' levels: {levels}")
    no_nameless_labels(w, "main window")
    labels_have_text(w, "main window")
    scroll_bars_named(w, "main window")
    return nodes


def dialog_tree(expected_name, expected, what, modal=True):
    popup = only_child_is_dialog("dialog", expected_name, modal)
    if popup is None:
        return None
    reads_in_order(popup, expected, what)
    no_nameless_labels(popup, what)
    labels_have_text(popup, what)
    scroll_bars_named(popup, what)
    return popup


def find(root, wanted_role, wanted_name):
    for acc in walk(root):
        if role(acc) == wanted_role and name(acc) == wanted_name:
            return acc
    return None


# ---- the walks -------------------------------------------------------------------------------------

HANGUL_KEYS = "gksrmf"  # 한글 on the two-set Korean layout
TYPED = HANGUL_KEYS if METHOD == "none" else "한글"


def start_and_tab_round():
    focus_is("text", "메모 검색", "at start the search has the focus", wait=15)
    shot("home-search")
    if FULL:
        main_window_tree()
    key("Tab")
    focus_is("push button", "메모 999", "Tab from the search: the list's current card")
    shot("home-card")
    key("Tab")
    focus_is("push button", "새 메모", "Tab from the list: the floating button")
    shot("home-new-note")
    key("Tab")
    focus_is("push button", "메뉴", "Tab from the floating button: round to the menu button")
    shot("home-menu-button")
    key("Tab")
    focus_is("text", "메모 검색", "Tab from the menu button: the search")
    key("shift+Tab")
    focus_is("push button", "메뉴", "Shift+Tab from the search: the menu button")
    key("shift+Tab")
    focus_is("push button", "새 메모", "Shift+Tab from the menu button: the floating button")
    key("shift+Tab")
    acc = focus_is("push button", "메모 999", "Shift+Tab from the floating button: the card left, on screen")
    if acc is not None:
        check(has(acc, S.SHOWING), "the card Shift+Tab reaches is showing")


def arrows_to_cards_and_back():
    key("ctrl+f")
    focus_is("text", "메모 검색", "Ctrl+F: the search")
    key("Down")
    focus_is("push button", "메모 999", "Down from the search: the first card")
    key("Down")
    focus_is("push button", "제목 없는 메모", "Down: the second card")
    key("Up")
    key("Up")
    focus_is("text", "메모 검색", "Up from the first card: back to the search")


def editor_walk():
    key("Down")
    key("Return")
    focus_is("text", "제목", "Enter on a card opens it, the focus on its title")
    shot("editor-title")
    if FULL:
        dialog_tree("메모 수정", [("heading", "메모 수정"), ("text", "제목"), ("label", "6/200"),
                              ("text", "내용 (선택)"), ("text", "링크 (선택)"), ("label", "23/2048"),
                              ("push button", "취소"), ("push button", "저장")], "the editor")
    # A failed save: no title and a link that is not http.
    key("ctrl+a", "BackSpace")
    key("Tab", "Tab")
    focus_is("text", "링크 (선택)", "Tab, Tab: the link field")
    key("ctrl+a", "BackSpace")
    type_keys("ftp")
    key("Tab", "Tab")
    focus_is("push button", "저장", "Tab, Tab: the save button")
    del said[:]
    key("Return")
    title = focus_is("text", "제목", "Enter on 저장 with errors: the focus on the title in error")
    if title is not None:
        check(title.get_description() == "제목을 입력하십시오.", f"the title's error is its description: {title.get_description()!r}")
    shot("editor-failed-save")
    wait_for(lambda: any("제목을 입력하십시오." in s for s in said), 3)
    check(any("제목을 입력하십시오." in s and "http/https 주소를 확인하십시오." in s for s in said),
          f"the failed save is said aloud: {said}")
    if QT_ANNOUNCES:
        check(any("제목을 입력하십시오." in s for s in announced),
              f"the failed save is an announcement: {announced}")
    if FULL:
        dialog_tree("메모 수정", [("text", "제목"), ("label", "제목을 입력하십시오."), ("text", "링크 (선택)")],
                    "the editor with both errors")
        link = find(window(), "text", "링크 (선택)")
        check(link is not None and link.get_description() == "http/https 주소를 확인하십시오.",
              "the link's error is its description")
    # Typing the title: the committed syllables are sent as inserted text.
    del text_changes[:]
    type_keys(HANGUL_KEYS)
    key("Escape")  # ends a composition (IBus then types Latin letters: nothing more is typed)
    focus_is("text", "제목", "Escape leaves the editor open")
    key("Tab")
    inserted = "".join(t for kind, _, t in text_changes if kind == "insert")
    check(TYPED in inserted or all(ch in inserted for ch in TYPED),
          f"typing sends the committed text: {text_changes[:8]}")
    key("Tab")
    focus_is("text", "링크 (선택)", "Tab from the body: the link")
    key("ctrl+a", "BackSpace")
    key("Tab", "Tab")
    focus_is("push button", "저장", "the save button again")
    key("Return")
    check(wait_for(lambda: not any(role(c) == "dialog" for c in children(window()))),
          "Enter on 저장 saves and closes the editor")
    focus_is("push button", TYPED, "after the save the focus is on the saved note's card", wait=4)


def delete_walk():
    key("Delete")
    focus_is("push button", "취소", "Delete on a card asks, the focus on 취소")
    shot("delete-cancel")
    if FULL:
        dialog_tree("메모를 삭제하시겠습니까?", [("heading", "메모를 삭제하시겠습니까?"),
                                        ("push button", "취소"), ("push button", "삭제")],
                    "the delete question")
    key("Escape")
    check(wait_for(lambda: not any(role(c) == "dialog" for c in children(window()))), "Escape closes the question")
    focus_is("push button", TYPED, "the focus returns to the card; nothing deleted")


def menu_walk():
    key("ctrl+f")
    key("shift+Tab")
    focus_is("push button", "메뉴", "Shift+Tab from the search: the menu button")
    key("space")
    focus_is("menu item", "JSON 가져오기", "the menu opened with Space starts on its first item")
    shot("menu-first-item")
    if FULL:
        menu = only_child_is_dialog("popup menu", "메뉴", modal=None)
        if menu is not None:
            items = [a for a in walk(menu) if role(a) == "menu item"]
            check([name(i) for i in items] == ["JSON 가져오기", "JSON 내보내기", "앱 정보"], "the menu's items")
            check(all(has(i, S.ENABLED) for i in items), "all three items enabled while notes can change")
            check(all(actions(i) for i in items), f"menu items can be activated: {[actions(i) for i in items]}")
    key("Down")
    focus_is("menu item", "JSON 내보내기", "Down: the next item")
    key("Escape")
    focus_is("push button", "메뉴", "Escape closes the menu, the focus back on its button")


def import_walk():
    key("Return")
    focus_is("menu item", "JSON 가져오기", "Enter opens the menu on its first item")
    key("Return")
    focus_is("push button", "취소", "the import dialog starts on 취소, not on the field")
    shot("import-cancel")
    if FULL:
        dialog_tree("JSON 가져오기", [("heading", "JSON 가져오기"),
                                   ("label", "기존 메모와 합칩니다. 같은 ID는 수정 시각이 더 최신인 메모를 사용하고, "
                                             "시각이 같으면 기존 메모를 유지합니다. JSON은 최대 2 MiB, 전체 메모는 최대 1,000개입니다."),
                                   ("text", "JSON 붙여넣기"), ("push button", "취소"), ("push button", "가져오기")],
                    "the import dialog")
    key("Escape")
    focus_is("push button", "취소", "Escape leaves the import dialog open")
    key("Tab")
    focus_is("push button", "가져오기", "Tab: the import button")
    del said[:]
    key("Return")
    focus_is("text", "JSON 붙여넣기", "Enter on 가져오기 with nothing pasted: the focus on the field")
    error = "올바른 JSON을 입력하십시오. 기존 메모는 변경하지 않았습니다."
    check(wait_for(lambda: error in said, 3), f"the import error is said aloud: {said}")
    shot("import-error-field")
    if FULL:
        dialog_tree("JSON 가져오기", [("text", "JSON 붙여넣기"), ("label", error), ("push button", "취소")],
                    "the import dialog with its error")
    key("Tab")
    focus_is("push button", "취소", "Tab from the field: 취소")
    key("Return")
    check(wait_for(lambda: not any(role(c) == "dialog" for c in children(window()))), "Enter on 취소 closes it")


def export_walk():
    key("ctrl+f")
    key("shift+Tab", "Return", "Down", "Return")
    focus_is("push button", "복사", "the export dialog starts on 복사")
    shot("export-copy")
    if FULL:
        popup = dialog_tree("JSON 내보내기", [("heading", "JSON 내보내기"),
                                           ("label", "복사한 JSON을 파일로 보관하거나 다른 기기에서 가져올 수 있습니다."),
                                           ("push button", "닫기"), ("push button", "복사")], "the export dialog")
        if popup is not None:
            texts = [a for a in walk(popup) if role(a) == "text"]
            check(bool(texts) and all(has(t, S.READ_ONLY) and not has(t, S.EDITABLE) for t in texts),
                  f"the export text is read-only, not editable: {[describe(t) for t in texts]}")
    del said[:]
    key("Return")
    check(wait_for(lambda: "JSON을 복사했습니다." in said, 3), f"the copy's message is said: {said}")
    focus_is("push button", "복사", "the export dialog stays, on 복사")
    key("Escape")
    check(wait_for(lambda: not any(role(c) == "dialog" for c in children(window()))), "Escape closes it")


def about_walk():
    key("ctrl+f")
    key("shift+Tab", "Return", "Down", "Down", "Return")
    focus_is("push button", "Close", "the about box starts on Close")
    shot("about-close")
    if FULL:
        dialog_tree("About Quillmere", [("heading", "Quillmere"), ("label", "1.0.1 (3)"), ("label", "Quillmere"),
                                        ("label", "메모는 이 기기 또는 브라우저에 저장됩니다. 서버 로그인이나 자동 기기 동기화는 제공하지 않습니다."),
                                        ("label", "앱 삭제나 브라우저 데이터 삭제 전에 JSON을 내보내 보관하십시오."),
                                        ("push button", "View licenses"), ("push button", "Close")], "the about box")
    key("shift+Tab")
    focus_is("push button", "View licenses", "Shift+Tab: View licenses")
    key("Return")
    check(wait_for(lambda: only_child_is_dialog("dialog", "Licenses", None) is not None, 3), "Enter opens the licences")
    shot("licences")
    if FULL:
        wait_for(lambda: find(window(), "heading", "Noto Sans KR") is not None, 5)
        page = dialog_tree("Licenses", [("push button", "Close"), ("heading", "Licenses"), ("heading", "Quillmere"),
                                        ("label", "1.0.1 (3)"), ("heading", "Noto Sans KR")], "the licence page")
    key("Escape")
    focus_is("push button", "View licenses", "Escape closes only the licence page")
    key("Tab", "Return")
    check(wait_for(lambda: not any(role(c) == "dialog" for c in children(window()))), "Enter on Close closes the about box")


def search_walk():
    key("ctrl+f")
    del said[:]
    type_keys("997")
    check(wait_for(lambda: any("메모 1개 / 전체 1000개" in s for s in said), 4),
          f"the result count is said once typing pauses: {said}")
    if QT_ANNOUNCES:
        check(any("메모 1개 / 전체 1000개" in s for s in announced), f"the result count is an announcement: {announced}")
    count_said = len(said)
    key("BackSpace", "BackSpace", "BackSpace")
    pump(1.5)
    check(len([s for s in said if "전체 1000개" in s]) >= 1 and len(said) <= count_said + 1,
          f"the count is said once, not per key: {said}")
    if FULL:
        main_window_tree(TYPED)
    # The list keeps its current card (the one found) through the search; Tab reaches it, on screen.
    key("Tab")
    acc = focus_is("push button", "메모 997", "after a search typed and erased, Tab reaches the current card")
    shot("home-after-search")
    if acc is not None:
        check(has(acc, S.SHOWING), "that card is showing")
    key("Tab", "shift+Tab")
    acc = focused()
    check(acc is not None and has(acc, S.SHOWING) and role(acc) == "push button" and name(acc) == "메모 997",
          f"Shift+Tab from 새 메모 lands on the card on screen: {describe(acc) if acc else None}")


def context_menu():
    """The text menu: Cut and Copy disabled with nothing selected, a name, the focus inside."""
    key("ctrl+f")
    search = find(window(), "text", "메모 검색")
    if search is None:
        check(False, "the search is reachable")
        return
    if WAYLAND:
        # In the window's own coordinates: a Wayland client does not know where its window is.
        ext = search.get_extents(Atspi.CoordType.WINDOW)
        click_in_window(ext.x + 40, ext.y + ext.height // 2, 3)
    else:
        ext = search.get_extents(Atspi.CoordType.SCREEN)
        subprocess.run(["xdotool", "mousemove", str(ext.x + 40), str(ext.y + ext.height // 2), "click", "3"],
                       check=True)
    settle(0.6)
    menu = only_child_is_dialog("popup menu", "Edit", modal=None)
    if menu is not None:
        items = {name(i): i for i in walk(menu) if role(i) == "menu item"}
        check(set(items) >= {"Cut", "Copy", "Paste", "Select All"}, f"the text menu's items: {list(items)}")
        for label in ("Cut", "Copy", "Select All"):
            if label in items:
                check(not has(items[label], S.ENABLED), f"{label} is reported disabled, as drawn")
    key("Escape")


APP = application(int(sys.argv[2]))
if APP is None:
    print(f"FAIL [{METHOD}]: the program never appeared on the accessibility bus")
    sys.exit(1)
# Qt 6.8 sends announcements and heading levels of its own; 6.4 has neither.
QT_ANNOUNCES = tuple(int(n) for n in APP.get_toolkit_version().split(".")[:2]) >= (6, 8)
print(f"[{METHOD}] the program runs on Qt {APP.get_toolkit_version()}", flush=True)
# The window must have the keyboard focus, as a user's would: a click on the app bar's title.
check(wait_for(lambda: window() is not None, 15), "the main window is on the bus")
WINDOW_ID = None
if not WAYLAND:
    WINDOW_ID = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quillmere$"],
                               capture_output=True, text=True, timeout=30).stdout.split()[0]
click_in_window(200, 20)
settle(1.0)

only = int(os.environ.get("QUILLMERE_WALK_STEPS", "99"))
for step in (start_and_tab_round, arrows_to_cards_and_back, editor_walk, delete_walk, menu_walk, import_walk,
             export_walk, about_walk, search_walk, context_menu if FULL else None)[:only]:
    if step is None:
        continue
    try:
        step()
    except Exception as error:  # a broken step is a failure, and the next ones still run
        check(False, f"{step.__name__} stopped: {error!r}")

print(f"[{METHOD}] {passes} passed, {len(failures)} failed", flush=True)
sys.exit(1 if failures else 0)
