"""What a screen reader is told of the running player, read over AT-SPI.

  accessible_tree.py table TRACK       checks every control's role, name,
                                       description and value against the
                                       designed table, and prints the table
  accessible_tree.py focused           prints the focused control
  accessible_tree.py all-focused       prints every object that says it is
                                       focused, in any of the player's
                                       windows, list entries included
  accessible_tree.py help HEADING      checks the help page as a document:
                                       its text and its first heading
  accessible_tree.py about             checks that the open About box has
                                       the memo's text as its description
  accessible_tree.py press-logo        presses the logo; the About box opens
  accessible_tree.py quiet SECONDS     no control is renamed meanwhile, and
                                       the progress bar tells its value at
                                       most once
  accessible_tree.py value NAME        prints a slider's value
  accessible_tree.py set NAME VALUE    sets a slider's value, as a screen
                                       reader's user does
"""
import os
import re
import sys
import time

import pyatspi


def is_status_line(name):
    """The status line as a screen reader is told it: the date and the time
    to the minute, with no seconds ("16 ARALIK 2026 Çarşamba 21:02")."""
    return re.fullmatch(r"\d{1,2} \w+ \d{4} \w+ (\w+ )?\d{1,2}\W\d\d( \w+)?", name) is not None


def player_frame():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "ezgilik":
                for window in app:
                    if window is not None and window.getRoleName() == "frame" and window.name == "Ezgilik":
                        return app, window
        time.sleep(0.1)
    sys.exit("FAIL: the player's frame is not on the accessibility bus")


def controls(node):
    """The named controls under node, in the window's order."""
    for child in node:
        if child is None:
            continue
        if child.getRoleName() == "filler" and not child.name:
            yield from controls(child)
        else:
            yield child


def value_of(control):
    try:
        v = control.queryValue()
    except NotImplementedError:
        return ""
    return f"{v.currentValue:g} of {v.minimumValue:g}..{v.maximumValue:g}"


def table(track):
    _, frame = player_frame()
    buttons = [
        ("Parça Ekle", "Ctrl+E"), ("Parça Çıkart", "Del"), ("Hepsini Temizle", "Ctrl+Del"),
        ("Oynat", "Alt+X"), ("Durdur", "Alt+V"), ("Bekle", "Alt+C"), ("Önceki Parça", "Alt+Z"),
        ("Sonraki Parça", "Alt+B"), ("info", "Shift+F1"), ("Yardım Dosyası", "F1"), ("çıkış", "Ctrl+Q"),
        ("Müzik Listesini Kapatır", "Ctrl+L"), ("Müzik Listesini Kaydet", "Ctrl+S"),
        ("Müzik Listesini Aç", "Ctrl+O"),
    ]
    expected = {("push button", name): ("Kısayol: " + key, "") for name, key in buttons}
    expected.update({
        ("label", "Müzik Listesi"): ("", ""),
        ("push button", "Hakkımızda"): ("", ""),
        ("image", track): ("", ""),
        ("label", "Geçen süre"): ("", ""),
        ("label", track): ("", ""),
        ("label", "Volume"): ("", ""),
        ("list", "Müzik Listesi"): ("", ""),
        ("progress bar", "Çalma konumu"): (None, None),
        ("slider", "Ses düzeyi"): ("Yüzde olarak", "100 of 0..100"),
        # What started, told by its title (the file name without its folder
        # and extension, for a file with no tags).
        ("notification", os.path.splitext(os.path.basename(track))[0]): ("", ""),
    })
    rows = []
    failures = []
    seen = set()
    for control in controls(frame):
        role, name, description, value = control.getRoleName(), control.name, control.description, value_of(control)
        rows.append((role, name, description, value))
        key = (role, name)
        if role == "label" and is_status_line(name):
            seen.add(("status", ""))  # the status line: the date and time to the minute
            continue
        if key not in expected:
            failures.append(f"unexpected control {role} {name!r}")
            continue
        seen.add(key)
        want_description, want_value = expected[key]
        if role == "progress bar" and not re.fullmatch(r"\d\d:\d\d / \d\d:\d\d", description):
            failures.append(f"the progress bar's text is {description!r}, not minutes and seconds of the length")
        if role == "progress bar" and not control.getState().contains(pyatspi.STATE_READ_ONLY):
            failures.append("the progress bar is not read-only")
        if want_description is not None and description != want_description:
            failures.append(f"{role} {name!r}: description {description!r}, not {want_description!r}")
        if want_value is not None and value != want_value:
            failures.append(f"{role} {name!r}: value {value!r}, not {want_value!r}")
        if role == "push button" and "Press" not in [control.queryAction().getName(i)
                                                    for i in range(control.queryAction().nActions)]:
            failures.append(f"{name!r} cannot be pressed")
        if role == "list" and [item.name for item in control] != [track]:
            failures.append(f"the list's entries are {[item.name for item in control]}")
    missing = set(expected) - seen
    if ("status", "") not in seen:
        failures.append("the status line is missing or is not to the minute")
    failures += [f"missing {role} {name!r}" for role, name in sorted(missing)]
    print("| role | name | description | value |")
    print("|---|---|---|---|")
    for row in [("frame", frame.name, "", "")] + rows:
        print("| " + " | ".join(row) + " |")
    if frame.getRoleName() != "frame" or frame.name != "Ezgilik":
        failures.append("the window is not a frame named Ezgilik")
    if failures:
        sys.exit("FAIL: " + "; ".join(failures))


def find(name, role):
    _, frame = player_frame()
    for control in controls(frame):
        if control.name == name and control.getRoleName() == role:
            return control
    sys.exit(f"FAIL: no {role} {name!r}")


def focused():
    _, frame = player_frame()
    for control in controls(frame):
        if control.getState().contains(pyatspi.STATE_FOCUSED):
            print(f"{control.getRoleName()} {control.name}")
            return
    print("none")


def all_focused():
    app, _ = player_frame()
    found = []

    def walk(node):
        for child in node:
            if child is None:
                continue
            if child.getState().contains(pyatspi.STATE_FOCUSED):
                found.append(f"{child.getRoleName()} {child.name}")
            walk(child)

    for window in app:
        if window is not None:
            walk(window)
    print(" | ".join(found) if found else "none")


def help_page(heading):
    app, _ = player_frame()
    for _ in range(50):
        windows = [w for w in app if w is not None and w.getRoleName() == "frame" and w.name == "Yardım"
                   and w.getState().contains(pyatspi.STATE_SHOWING)]
        if windows:
            break
        time.sleep(0.1)
    else:
        sys.exit("FAIL: no help window named Yardım")
    documents = [c for c in windows[0] if c is not None and c.getRoleName() == "document frame"]
    if not documents:
        sys.exit(f"FAIL: the help window holds no document: {[c.getRoleName() for c in windows[0] if c]}")
    document = documents[0]
    text = document.queryText()
    if text.characterCount < 1000 or heading not in text.getText(0, -1):
        sys.exit(f"FAIL: the page gives {text.characterCount} characters")
    headings = [c.name for c in document if c is not None and c.getRoleName() == "heading"]
    if not headings or headings[0] != heading:
        sys.exit(f"FAIL: the page's headings are {headings}")
    print(f"the help page: {text.characterCount} characters, {len(headings)} headings, the first {headings[0]!r}")


def about():
    app, _ = player_frame()
    for window in app:
        if window is not None and window.getRoleName() == "dialog" and window.name == "Hakkımızda":
            lines = window.description.splitlines()
            if len(lines) != 11 or not any(line.startswith("Sürüm : ") for line in lines):
                sys.exit(f"FAIL: the About box's description is {window.description!r}")
            print(f"the About box's description: {len(lines)} lines")
            return
    sys.exit("FAIL: the About box is not open")


def press_logo():
    logo = find("Hakkımızda", "push button")
    action = logo.queryAction()
    action.doAction([action.getName(i) for i in range(action.nActions)].index("Press"))
    app, _ = player_frame()
    for _ in range(50):
        if any(w is not None and w.getRoleName() == "dialog" and w.name == "Hakkımızda" for w in app):
            print("the About box is open")
            return
        time.sleep(0.1)
    sys.exit("FAIL: pressing the logo did not open the About box")


def quiet(seconds):
    from gi.repository import GLib
    renamed = []
    progress_told = []

    def on_event(event):
        source = event.source
        if event.host_application is None or event.host_application.name != "ezgilik":
            return
        if event.type.endswith("accessible-value"):
            if source.getRoleName() == "progress bar":
                progress_told.append(source.queryValue().currentValue)
            return
        # The status line is renamed once a minute, at its turn.
        if not (source.getRoleName() == "label" and is_status_line(source.name)):
            renamed.append(f"{source.getRoleName()} {source.name!r}")

    pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-name",
                                           "object:property-change:accessible-value")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    if renamed:
        sys.exit(f"FAIL: renamed in {seconds} s: {renamed}")
    # A progress bar's new value is told at most once in 10 s.
    if len(progress_told) > 1:
        sys.exit(f"FAIL: the progress bar told its value {len(progress_told)} times in {seconds} s: {progress_told}")
    print(f"no control renamed in {seconds} s; the progress bar's value told {len(progress_told)} times")


def main():
    command = sys.argv[1]
    if command == "table":
        table(sys.argv[2])
    elif command == "focused":
        focused()
    elif command == "all-focused":
        all_focused()
    elif command == "help":
        help_page(sys.argv[2])
    elif command == "about":
        about()
    elif command == "press-logo":
        press_logo()
    elif command == "quiet":
        quiet(float(sys.argv[2]))
    elif command == "value":
        print(value_of(find(sys.argv[2], "slider")).split()[0])
    elif command == "set":
        find(sys.argv[2], "slider").queryValue().currentValue = float(sys.argv[3])


main()
