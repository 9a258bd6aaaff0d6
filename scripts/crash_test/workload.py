"""The mixed workload: copies (through the stand-in's clipboard helper and
through xclip), pins, refiles, copies of pinned entries, files put into a
category, text-block appends (a local file put into the drafts, or an entry
moved there), finishing and reopening drafts, deletes, and category folders
made and removed. Each operation changes the model only when the plug-in
acknowledged it: a put, rename or move that returned 0, a delete, mkdir or
rmdir that returned true, a copy that the history listing showed.
"""
import os
import re
import subprocess

import model as m
from host import HostDied, wine_path

CATEGORIES = ["Work", "Home", "Misc", "Work/Old", "Home/Kids", "Ärger", "Ärger/Große Sachen"]
BLOCK_NAMES = ["Intro", "Notes", "Grüße", "Summary", "Todo"]
WORDS = ("alpha beta gamma delta copy paste clipboard history Tindral grün Straße naïve café €uro "
         "résumé 日本 текст line word kill crash store index entry").split()
ENTRY_NAME = re.compile(r"_(\d+)\.scrap$")

# Operation name -> weight.
MIX = {
    "copy": 18, "copy_xclip": 9, "pin": 12, "refile": 6, "copy_pinned": 3, "put_pinned": 6,
    "append_put": 9, "append_entry": 5, "rename_block": 4, "delete_history": 4, "delete_pinned": 5,
    "delete_block": 3, "mkdir": 4, "rmdir": 4, "look": 8,
}


def entry_file_stem(source, limit=20):
    """The plug-in's file name of an entry without "_<id>.scrap": the start of
    the text (or block name), white space collapsed, reserved characters
    replaced, trailing blanks and dots removed."""
    result = ""
    pending = False
    for ch in source:
        if len(result) >= limit:
            break
        if ch in "\t\n\r \xa0":
            pending = pending or bool(result)
            continue
        if pending:
            result += " "
            pending = False
            if len(result) >= limit:
                break
        result += "-" if ord(ch) < 32 or ch in '"*/:<>?\\|' else ch
    return result.rstrip(" .") or "scrap"


def category_path(category):
    return "\\! StickyScraps" + ("\\" + category.replace("/", "\\") if category else "")


def block_folder(draft):
    return "\\! Text blocks\\Draft" if draft else "\\! Text blocks"


def quoted(text):
    """A script argument; a final backslash would leave the quote open."""
    if text.endswith("\\"):
        text = text[:-1] + "{U+005C}"
    return '"%s"' % text


class Workload:
    def __init__(self, rng, local_folder, model, record):
        self.rng = rng
        self.local = local_folder
        self.model = model
        self.record = record          # record(kind, detail): tallies of the driver
        self.host = None
        self.in_flight = None         # (name, model after the operation) while one runs
        self.uncertain = set()        # copies since the last check whose capture was not seen
        self.unacknowledged = set()   # every copy whose capture was not seen (Wine may deliver
                                      # a copy after the kill, to the next stand-in)
        self.xclips = []
        self.serial = 0
        self.kill_delay = None        # seconds: arms the kill at the start of an operation
        self.kill_timer = None

    # ---- texts ------------------------------------------------------------------

    def _tag(self, letter):
        self.serial += 1
        return "%s%05d" % (letter, self.serial)

    def _text(self, tag, line_breaks, large=False):
        count = self.rng.randint(8000, 60000) if large else self.rng.choice([2, 5, 12, 40, 150, 500])
        words = [self.rng.choice(WORDS) for _ in range(count)]
        if line_breaks:
            for i in range(0, len(words), self.rng.randint(3, 12)):
                words[i] += "\r\n"
        return tag + " " + " ".join(words)

    # ---- running one operation ----------------------------------------------

    def step(self):
        ops = [name for name in MIX for _ in range(MIX[name])]
        while True:
            name = self.rng.choice(ops)
            if getattr(self, "op_" + name)() is not False:
                self.record("op", name)
                return

    def _arm_kill(self, copy):
        """Starts the kill timer if one is due. Copies take far longer than
        the other operations (clipboard helper, pumps), so most kills are
        kept for the others, whose file work is short."""
        if self.kill_delay is None or (copy and self.rng.random() < 0.7):
            return
        self.kill_timer = self.host.kill_later(self.kill_delay)
        self.kill_delay = None

    def _export(self, name, command, after, success):
        """One export call; the model takes `after` when the answer is `success`."""
        self._arm_kill(copy=False)
        self.in_flight = (name, after)
        try:
            lines = self.host.call(command)
        except HostDied as died:
            if success in died.args[0]:
                self.model = after
                self.in_flight = None
            raise
        self.in_flight = None
        if success in lines:
            self.model = after
            return True
        expected = after == self.model  # the model refuses it too
        self.record("refused" if expected else "failed", "%s %s: %s" % (name, command, " ".join(lines)))
        return False

    def _listing(self, path):
        """(name, attributes) of a complete listing; [] for an empty folder."""
        lines = self.host.call("list " + quoted(path))
        if lines and lines[-1].startswith("count "):
            return [tuple(line.split("\t")[:2]) for line in lines[:-1]]
        return []

    def _learn_ids(self, collection, path, in_folder):
        """Gives identifiers to the model's entries of that folder that have
        none, matching the listed names."""
        known = {i.id for i in self.model.collection(collection) if i.id is not None}
        listed = []
        for name, _ in self._listing(path):
            found = ENTRY_NAME.search(name)
            if found and int(found.group(1)) not in known:
                listed.append((name[:found.start()], int(found.group(1))))
        for item in self.model.collection(collection):
            if item.id is not None or not in_folder(item):
                continue
            stem = entry_file_stem(item.attrs[0] if collection == "blocks" else item.text)
            match = next((entry for entry in listed if entry[0] == stem), None)
            if match:
                listed.remove(match)
                item.id = match[1]

    def _pick(self, collection, where=lambda item: True):
        items = [i for i in self.model.collection(collection) if i.id is not None and where(i)]
        return self.rng.choice(items) if items else None

    def _category(self, avoid=None):
        choices = [c for c in CATEGORIES + self.model.categories if c != avoid]
        return self.rng.choice(choices + [""])  # "" is the pinned root: the default category

    # ---- copies -------------------------------------------------------------------

    def _start_copy(self, text):
        self._arm_kill(copy=True)
        self.in_flight = ("copy", m.capture(self.model, text))
        self.uncertain.add(text)
        self.unacknowledged.add(text)

    def _await_capture(self, tag, text):
        for _ in range(12):
            self.host.call("pump 60")
            listed = [(n, int(ENTRY_NAME.search(n).group(1))) for n, a in self._listing("\\")
                      if a == "81" and ENTRY_NAME.search(n)]
            stem = entry_file_stem(text)
            if any(n == "%s_%d.scrap" % (stem, i) for n, i in listed):
                self._take_history_listing(listed, stem, text)
                self.uncertain.discard(text)
                self.unacknowledged.discard(text)
                self.in_flight = None
                return
        self.in_flight = None
        self.record("unseen copy", "%s (%d characters)" % (tag, len(text)))

    def _take_history_listing(self, listed, stem, text):
        """The history as the plug-in holds it now, in its order."""
        by_id = {h.id: h for h in self.model.history}
        history = []
        for name, entry_id in listed:
            if entry_id in by_id:
                history.append(by_id[entry_id])
            elif name == "%s_%d.scrap" % (stem, entry_id):
                history.append(m.Item(m.new_key(), entry_id, (), text))
        self.model.history = history

    def op_copy(self):
        tag = self._tag("c")
        text = self._text(tag, line_breaks=self.rng.random() < 0.5)
        escaped = text.replace("\r\n", "{CRLF}")
        self._start_copy(text)
        self.host.call("clip-text " + quoted(escaped))
        self._await_capture(tag, text)

    def op_copy_xclip(self):
        tag = self._tag("x")
        text = self._text(tag, line_breaks=False, large=self.rng.random() < 0.3)
        self._start_copy(text)
        self.xclips = [p for p in self.xclips if p.poll() is None]
        xclip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xclip.stdin.write(text.encode("utf-8"))
        xclip.stdin.close()
        self.xclips.append(xclip)
        self._await_capture(tag, text)

    # ---- pinned entries -------------------------------------------------------------

    def _learn_pinned(self, category):
        category = category or m.DEFAULT_CATEGORY
        self._learn_ids("sticky", category_path(category), lambda i: i.attrs == (category,))

    def op_pin(self):
        source = self._pick("history")
        if not source:
            return False
        category = self._category()
        flag = self.rng.choice(["copy", "move"])
        command = "renmov %s %s %s" % (quoted("\\x_%d.scrap" % source.id),
                                       quoted(category_path(category) + "\\x_%d.scrap" % source.id), flag)
        if self._export("pin", command, m.pin(self.model, source.id, category), "result 0"):
            self._learn_pinned(category)

    def _move_pinned(self, name, move):
        source = self._pick("sticky")
        if not source:
            return False
        category = self._category(avoid=source.attrs[0])
        command = "renmov %s %s %s" % (quoted(category_path(source.attrs[0]) + "\\x_%d.scrap" % source.id),
                                       quoted(category_path(category) + "\\x_%d.scrap" % source.id),
                                       "move" if move else "copy")
        if self._export(name, command, m.move_sticky(self.model, source.id, category, move), "result 0"):
            self._learn_pinned(category)

    def op_refile(self):
        return self._move_pinned("refile", True)

    def op_copy_pinned(self):
        return self._move_pinned("copy_pinned", False)

    def _local_file(self, tag, text):
        path = os.path.join(self.local, tag + ".txt")
        with open(path, "wb") as f:
            f.write(text.encode("utf-8"))
        return wine_path(path)

    def op_put_pinned(self):
        tag = self._tag("p")
        text = self._text(tag, line_breaks=True, large=self.rng.random() < 0.1)
        category = self._category()
        local = self._local_file(tag, text)
        command = "put %s %s" % (quoted(local), quoted(category_path(category) + "\\%s.txt" % tag))
        if self._export("put_pinned", command, m.put_pinned(self.model, category, text), "result 0"):
            self._learn_pinned(category)

    # ---- text blocks ------------------------------------------------------------------

    def _learn_blocks(self):
        for draft in (True, False):
            self._learn_ids("blocks", block_folder(draft), lambda i, d=draft: i.attrs[1] == d)

    def op_append_put(self):
        tag = self._tag("f")
        text = self._text(tag, line_breaks=True)
        name = self.rng.choice(BLOCK_NAMES)
        local = self._local_file(tag, text)
        command = "put %s %s" % (quoted(local), quoted(block_folder(True) + "\\%s.txt" % name))
        if self._export("append_put", command, m.append_fragment(self.model, name, text), "result 0"):
            self._learn_blocks()

    def op_append_entry(self):
        collection = self.rng.choice(["history", "sticky"])
        source = self._pick(collection)
        if not source:
            return False
        name = self.rng.choice(BLOCK_NAMES)
        old = (category_path(source.attrs[0]) if collection == "sticky" else "") + "\\x_%d.scrap" % source.id
        command = "renmov %s %s move" % (quoted(old), quoted(block_folder(self.rng.random() < 0.7) + "\\%s.scrap" % name))
        if self._export("append_entry", command, m.append_entry(self.model, collection, source.id, name), "result 0"):
            self._learn_blocks()

    def op_rename_block(self):
        block = self._pick("blocks")
        if not block:
            return False
        draft = self.rng.random() < 0.3
        name = self.rng.choice(BLOCK_NAMES)
        command = "renmov %s %s move" % (quoted(block_folder(block.attrs[1]) + "\\x_%d.scrap" % block.id),
                                         quoted(block_folder(draft) + "\\%s.scrap" % name))
        self._export("rename_block", command, m.rename_block(self.model, block.id, name, draft), "result 0")

    # ---- deletes and folders ------------------------------------------------------------

    def _delete(self, name, collection, folder_of, effect):
        entry = self._pick(collection)
        if not entry:
            return False
        self._export(name, "delete " + quoted(folder_of(entry) + "\\x_%d.scrap" % entry.id),
                     effect(self.model, entry.id), "result true")

    def op_delete_history(self):
        return self._delete("delete_history", "history", lambda e: "", m.delete_history)

    def op_delete_pinned(self):
        return self._delete("delete_pinned", "sticky", lambda e: category_path(e.attrs[0]), m.delete_sticky)

    def op_delete_block(self):
        return self._delete("delete_block", "blocks", lambda e: block_folder(e.attrs[1]), m.delete_block)

    def op_mkdir(self):
        category = self.rng.choice(CATEGORIES + ["Neu %d" % self.rng.randint(1, 30)])
        self._export("mkdir", "mkdir " + quoted(category_path(category)), m.make_category(self.model, category),
                     "result true")

    def op_rmdir(self):
        empty = [c for c in self.model.categories if m.category_is_empty(self.model, c)]
        if not self.model.categories:
            return False
        category = self.rng.choice(empty if empty and self.rng.random() < 0.8 else self.model.categories)
        self._export("rmdir", "rmdir " + quoted(category_path(category)), m.remove_category(self.model, category),
                     "result true")

    def op_look(self):
        """Looks into a category and the text-block folders (learns identifiers)."""
        category = self.rng.choice(self.model.categories) if self.model.categories else ""
        self._learn_pinned(category)
        self._learn_blocks()

    def stop_xclips(self):
        for xclip in self.xclips:
            if xclip.poll() is None:
                xclip.kill()
                xclip.wait()
