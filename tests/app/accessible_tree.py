"""What a screen reader is told of the running player, read over AT-SPI.

  accessible_tree.py table TRACK       checks every control's role, name,
                                       description and value against the
                                       designed table, and prints the table
  accessible_tree.py focused           prints the focused control
  accessible_tree.py press-logo        presses the logo; the About box opens
  accessible_tree.py quiet SECONDS     no control is renamed meanwhile
  accessible_tree.py value NAME        prints a slider's value
  accessible_tree.py set NAME VALUE    sets a slider's value, as a screen
                                       reader's user does
"""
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
        ("Parça Ekle", "Ins"), ("Parça Çıkart", "Del"), ("Hepsini Temizle", "Ctrl+Del"),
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
        ("slider", "Çalma konumu"): ("Parçanın başından bu yana geçen saniye", None),
        ("slider", "Ses düzeyi"): ("Yüzde olarak", "100 of 0..100"),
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
        if description != want_description:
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

    def on_event(event):
        source = event.source
        # The status line is renamed once a minute, at its turn.
        minute = source.getRoleName() == "label" and is_status_line(source.name)
        if event.host_application is not None and event.host_application.name == "ezgilik" and not minute:
            renamed.append(f"{source.getRoleName()} {source.name!r}")

    pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-name")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    if renamed:
        sys.exit(f"FAIL: renamed in {seconds} s: {renamed}")
    print(f"no control renamed in {seconds} s")


def main():
    command = sys.argv[1]
    if command == "table":
        table(sys.argv[2])
    elif command == "focused":
        focused()
    elif command == "press-logo":
        press_logo()
    elif command == "quiet":
        quiet(float(sys.argv[2]))
    elif command == "value":
        print(value_of(find(sys.argv[2], "slider")).split()[0])
    elif command == "set":
        find(sys.argv[2], "slider").queryValue().currentValue = float(sys.argv[3])


main()
