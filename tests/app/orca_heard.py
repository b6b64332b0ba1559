"""What Orca says of the running player, step by step, read from Orca's
debug log: each step presses keys and waits for the words it must hear, or
checks what it must not hear.

  orca_heard.py LOG WINDOW_ID TRACK_FOLDER

Prints a table of what Orca said at each step.
"""
import datetime
import re
import subprocess
import sys
import time

log_path, window, folder = sys.argv[1:4]
table = []


def now():
    return datetime.datetime.now().strftime("%H:%M:%S.%f")


def said_since(since):
    """What Orca said since the time `since`, as texts, key echo left out."""
    with open(log_path, errors="replace") as log:
        text = log.read()
    words = []
    for m in re.finditer(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)' ?\{'established", text, re.M | re.S):
        spoken = m.group(2)
        if m.group(1) < since or re.fullmatch(r"[a-zA-Z0-9 ]{1,14} ", spoken):  # "tab ", "left alt "
            continue
        words.append(re.sub(r"\s*\n\s*", " ", spoken).replace(folder + "/", "").strip())
    return words


def fail(message):
    print_table()
    sys.exit(f"FAIL: {message}")


def focus_window():
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)


def step(what, keys, hear=(), quiet_for=0.0, not_hear=()):
    """Presses `keys` (or calls it); waits up to 10 s for every pattern of
    `hear`; then listens `quiet_for` seconds more, in which no pattern of
    `not_hear` may be heard."""
    since = now()
    if callable(keys):
        keys()
    else:
        # A pause between keys, as a listener's, so that each is read.
        subprocess.run(["xdotool", "key", "--delay", "200", *keys.split()], check=True)
    deadline = time.monotonic() + 10
    while True:
        heard = " / ".join(said_since(since))
        if all(re.search(pattern, heard) for pattern in hear):
            break
        if time.monotonic() > deadline:
            fail(f"{what}: Orca said {heard!r}, not all of {list(hear)}")
        time.sleep(0.1)
    time.sleep(quiet_for)
    heard = " / ".join(said_since(since))
    for pattern in not_hear:
        if re.search(pattern, heard):
            fail(f"{what}: Orca said {heard!r}, with {pattern!r}")
    table.append((what, heard))


def print_table():
    print("| step | Orca says |")
    print("|---|---|")
    for what, heard in table:
        print(f"| {what} | {heard} |")


step("the window", focus_window, hear=[r"Ezgilik frame", r"parca1\.wav"])
# Told as a progress bar, by its time, and not once a second.
step("Tab to the progress bar, 4 s", "Tab", hear=[r"Çalma konumu", r"\d+ percent", r"\d\d:\d\d / \d\d:\d\d"],
     quiet_for=4, not_hear=[r"/ \d+ /", r"percent\. / \d+ percent"])
step("Tab to the volume", "Tab", hear=[r"Ses düzeyi slider"])
# Each arrow key is one spoken step, told, and the sink follows it.
def sink_volume():
    out = subprocess.run(["pactl", "get-sink-volume", "@DEFAULT_SINK@"], capture_output=True, text=True).stdout
    return int(re.search(r"(\d+)%", out).group(1))
volume = sink_volume()
for key, change in (("Down", -1), ("Down", -1), ("Up", +1)):
    volume += change
    step(f"{key} on the volume", key, hear=[rf"(^|/ ){volume}$"])
    deadline = time.monotonic() + 5
    while sink_volume() != volume:
        if time.monotonic() > deadline:
            fail(f"{key} on the volume: the sink is at {sink_volume()} %, not {volume} %")
        time.sleep(0.1)
# The track changes: it is told by its name, once, and the list's entry
# claims no focus.
step("next track, focus on the volume", "alt+b", hear=[r"notification parca2\."], quiet_for=2,
     not_hear=[r"Müzik Listesi", r"parca2\.wav", r"parca2\..*parca2\."])
step("Tab to the list", "Tab", hear=[r"Müzik Listesi", r"parca2\.wav"])
# The progress bar tells its value only to a listener on it.
step("the list, 11 s", lambda: None, quiet_for=11, not_hear=[r"percent"])
step("F1: the help window", "F1", hear=[r"document frame", r"Ezgilik"])
step("Down in the help page", "Down", hear=[r"Ezgilik, bilgisayarınızdaki"])
# The page starts with a picture: the start of the page, and the characters
# beside it, are answered, and the page reads on (the window does not
# freeze); the picture is never read as an object.
step("Ctrl+Home", "ctrl+Home", quiet_for=0.5, not_hear=[r"OBJ"])
step("Down", "Down", hear=[r"Ezgilik, bilgisayarınızdaki"])
step("Up, Right, Left", "Up Right Left", quiet_for=0.5, not_hear=[r"OBJ"])
step("Down again", "Down", hear=[r"Ezgilik, bilgisayarınızdaki"])
# A link is told by its words; followed, the page reads on from its target.
step("Tab to the first link", "Tab", hear=[r"Başlarken link"])
step("Enter", "Return", hear=[r"document frame Başlarken"])
step("Down from the target", "Down", hear=[r"Program açılınca"])
# Say-all reads the page on, and the view follows it: each piece Orca
# asks to be scrolled into view is, and none fails.
def say_all():
    with open(log_path, errors="replace") as log:
        before = log.read().count("EVENT SYNTHESIZER: scrolled")
    subprocess.run(["xdotool", "key", "ctrl+Home", "KP_Add"], check=True)
    deadline = time.monotonic() + 10
    while True:
        with open(log_path, errors="replace") as log:
            text = log.read()
        scrolled = re.findall(r"EVENT SYNTHESIZER: scrolled .*: (True|False)", text)[before:]
        if len(scrolled) >= 20:
            break
        if time.monotonic() > deadline:
            fail(f"say-all: {len(scrolled)} pieces scrolled into view in 10 s")
        time.sleep(0.2)
    subprocess.run(["xdotool", "key", "Control_L"], check=True)
    if "False" in scrolled or "Exception scrolling" in text:
        fail("say-all: a piece was not scrolled into view")
    # Say-all's words are logged as its pieces.
    if "DEFAULT SAY ALL: [document frame | Ezgilik Yardım] 'Ezgilik, bilgisayarınızdaki" not in text:
        fail("say-all did not read the page's first paragraph")
step("say-all, the view following", say_all)
step("Escape", "Escape")
deadline = time.monotonic() + 10
while subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Yardım$"], capture_output=True).stdout:
    if time.monotonic() > deadline:
        fail("Escape did not close the help window")
    time.sleep(0.1)
step("back in the main window", focus_window, hear=[r"Ezgilik frame"])
# Insert is Orca's: Insert+T tells the time, and no add dialog comes.
step("Insert+T", "Insert+t", hear=[r"\d{1,2}:\d\d"], quiet_for=1, not_hear=[r"dialog", r"Aç"])
# Each dialog is closed once Orca has told it and the field in focus, as a
# listener would: a dialog closed before Orca has caught up with it may go
# untold.
for n in range(1, 6):
    step(f"add dialog {n}", "ctrl+e", hear=[r"dialog", r"File name"], quiet_for=0.5)
    step(f"Escape from add dialog {n}", "Escape", hear=[r"parca\d\.wav"], not_hear=[r"Could not find"])
# Closed by choosing: an entry added, a list saved, that list opened.
def choose(keys, text):
    def run():
        subprocess.run(["xdotool", "key", *keys.split()], check=True)
        deadline = time.monotonic() + 10
        while not re.search(r"File name", " / ".join(said_since(opened))):
            if time.monotonic() > deadline:
                fail(f"{keys}: no dialog told")
            time.sleep(0.1)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "Return"], check=True)
    opened = now()
    return run
step("add dialog, a file chosen", choose("ctrl+e", folder + "/parca3.wav"), hear=[r"Müzik Listesi", r"parca\d\.wav"],
     not_hear=[r"Could not find"])
step("save dialog, a name typed", choose("ctrl+s", folder + "/liste"), hear=[r"Müzik Listesi", r"parca\d\.wav"],
     not_hear=[r"Could not find"])
step("open dialog, the list chosen", choose("ctrl+o", folder + "/liste.ml"), hear=[r"Müzik Listesi", r"parca\d\.wav"],
     not_hear=[r"Could not find"])
# One key at a time, each once the one before is told, as a listener
# moves: sent together, under load a move could go untold.
step("End in the list", "End", hear=[r"parca3\.wav"])
step("Home in the list", "Home", hear=[r"parca1\.wav"])
step("Down in the list", "Down", hear=[r"parca2\.wav"])
# Pause and Stop are told in a word.
step("Pause", "alt+c", hear=[r"Duraklatıldı"])
step("Pause again", "alt+c", hear=[r"Sürdürüldü"])
step("Stop", "alt+v", hear=[r"Durduruldu"])
step("Ctrl+L folds the list", "ctrl+l", hear=[r"Çalma konumu"])
step("Ctrl+L unfolds it", "ctrl+l", hear=[r"Müzik Listesi"])
# Delete: the entry that takes the removed one's place is said.
step("Down", "Down", hear=[r"parca3\.wav"])
time.sleep(0.6)  # the next tick has seen the selection
step("Delete", "Delete", hear=[r"parca\d\.wav"], not_hear=[r"Could not find"])
focus_window()
step("Shift+F1: the About box", "shift+F1", hear=[r"Hakkımızda dialog", r"Sürüm : 1\.0\.0\.2", r"OK push button"])
print_table()
