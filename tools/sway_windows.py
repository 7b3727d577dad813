#!/usr/bin/python3
"""The windows of a sway session as the compositor places them, for the checks that run there
(tools/desktop-session.sh --wayland). As a program:
    sway_windows.py [NAME]
prints one line per window (of that title): id pid x y width height, the place being the window's
own inside its container, in the layout's logical pixels."""
import json
import subprocess
import sys


def tree():
    return json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], capture_output=True, text=True,
                                     check=True).stdout)


def views(root=None):
    """Every window: its node's fields (id, pid, name, app_id, focused, urgent) and x, y, width,
    height of the window itself (past a border or title bar, if any)."""
    found = []

    def visit(node):
        if node.get("type") in ("con", "floating_con") and node.get("pid"):
            rect, inside = node["rect"], node["window_rect"]
            found.append(dict(node, x=rect["x"] + inside["x"], y=rect["y"] + inside["y"],
                              width=inside["width"], height=inside["height"]))
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            visit(child)
    visit(root if root is not None else tree())
    return found


def layout_size(root=None):
    rect = (root if root is not None else tree())["rect"]
    return rect["width"], rect["height"]


if __name__ == "__main__":
    for view in views():
        if len(sys.argv) < 2 or view.get("name") == sys.argv[1]:
            print(view["id"], view["pid"], view["x"], view["y"], view["width"], view["height"])
