"""The store folder as files: the index files read strictly (the exact shape
the plug-in writes) and leniently (as its start-up load scans them), the
entry files, and what the start-up load makes of them.
"""
import os
import re
import zlib
from dataclasses import dataclass, field
from typing import Dict, List, Optional

INDEX_FILES = {
    "history": "Tindral_history.json",
    "sticky": "Tindral_sticky.json",
    "blocks": "Tindral_textbaustein.json",
}
ENTRY_FOLDERS = {"history": "history", "sticky": "sticky", "blocks": "textbaustein"}
CATEGORIES_FILE = "Tindral_sticky_categories.txt"
OBJECT_START = '{"id":'
ENTRY_FILE = re.compile(r"^(0|[1-9][0-9]{0,9})\.(scrap|comment)$", re.IGNORECASE)


@dataclass
class Record:
    id: int
    attrs: tuple
    text: Optional[str]  # None: the entry file is missing, unreadable or empty


@dataclass
class StoreFiles:
    records: Dict[str, List[Record]] = field(default_factory=dict)
    categories: List[str] = field(default_factory=list)
    problems: List[str] = field(default_factory=list)    # index or categories files that do not parse
    temporary: Dict[str, tuple] = field(default_factory=dict)  # path -> (size, mtime) of *.tmp files
    orphans: List[tuple] = field(default_factory=list)   # (collection, id, file name)

    def loaded(self, collection):
        """The records the start-up load keeps: those whose entry file has a text."""
        return [r for r in self.records[collection] if r.text]


def _number(obj, key):
    m = re.search('"%s":([0-9]+)' % re.escape(key), obj)
    return int(m.group(1)) if m else None


def _string(obj, key):
    start = obj.find('"%s":"' % key)
    if start < 0:
        return None
    start += len(key) + 4
    end = obj.find('"', start)
    return obj[start:end] if end >= 0 else None


def strict_problem(text):
    """Why an index text is not in the writer's exact shape, or None."""
    if not text.startswith('{\n"entries": [\n') or not text.endswith("\n]\n}\n"):
        return "framing"
    body = text[len('{\n"entries": [\n'):-len("\n]\n}\n")]
    if body == "":
        return None
    lines = body.split("\n")
    for i, line in enumerate(lines):
        if i < len(lines) - 1:
            if not line.endswith(","):
                return "line %d lacks its separator" % (i + 3)
            line = line[:-1]
        if not line.startswith(OBJECT_START) or not line.endswith("}") or line.count(OBJECT_START) != 1:
            return "line %d is not one object" % (i + 3)
        if _number(line, "id") is None or _string(line, "time") is None:
            return "line %d lacks id or time" % (i + 3)
    return None


def _objects(text):
    """The objects as the plug-in's scanner finds them."""
    position = text.find(OBJECT_START)
    while position >= 0:
        following = text.find(OBJECT_START, position + 1)
        yield text[position:following if following >= 0 else len(text)]
        position = following


def _attrs(collection, obj):
    if collection == "sticky":
        return (_string(obj, "category") or "",)
    if collection == "blocks":
        draft = _number(obj, "entwurf")
        return (_string(obj, "name"), True if draft is None else draft != 0)
    return ()


def read_entry_text(path):
    """A text entry file as the plug-in reads it; None when it gives no text."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if len(data) < 2:
        return None
    text = data[: len(data) // 2 * 2].decode("utf-16-le", errors="surrogatepass")
    if text.startswith("\ufeff"):
        text = text[1:]
    return text or None


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def read_store(folder):
    files = StoreFiles()
    for collection, name in INDEX_FILES.items():
        raw = _read(os.path.join(folder, name))
        files.records[collection] = []
        if raw is None:
            continue
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            files.problems.append("%s is not UTF-8" % name)
            text = raw.decode("utf-8", errors="replace")
        problem = strict_problem(text)
        if problem:
            # Size and checksum tell one broken state of the file from another.
            files.problems.append("%s (%d bytes, crc %08x): %s" % (name, len(raw), zlib.crc32(raw), problem))
        entry_folder = os.path.join(folder, ENTRY_FOLDERS[collection])
        for obj in _objects(text):
            entry_id = _number(obj, "id")
            if entry_id is None or _string(obj, "time") is None:
                continue
            if collection == "blocks" and _string(obj, "name") is None:
                continue
            text_path = os.path.join(entry_folder, "%d.scrap" % entry_id)
            files.records[collection].append(Record(entry_id, _attrs(collection, obj), read_entry_text(text_path)))
    raw = _read(os.path.join(folder, CATEGORIES_FILE))
    if raw:
        try:
            text = raw.decode("utf-8")
            if not text.endswith("\r\n") or "\n" in text.replace("\r\n", ""):
                files.problems.append("%s: line ends" % CATEGORIES_FILE)
            files.categories = [line for line in text.split("\r\n") if line]
        except UnicodeDecodeError:
            files.problems.append("%s is not UTF-8" % CATEGORIES_FILE)
    for collection, name in ENTRY_FOLDERS.items():
        known = {r.id for r in files.records[collection]}
        entry_folder = os.path.join(folder, name)
        for file_name in sorted(os.listdir(entry_folder)) if os.path.isdir(entry_folder) else []:
            m = ENTRY_FILE.match(file_name)
            if m and int(m.group(1)) not in known:
                files.orphans.append((collection, int(m.group(1)), file_name))
    files.temporary = {path: (size, mtime) for path, size, mtime in temporary_files(folder)}
    return files


def temporary_files(folder):
    """(path, size, modification time) of every *.tmp file below the folder."""
    found = set()
    for directory, _, names in os.walk(folder):
        for name in names:
            if name.lower().endswith(".tmp"):
                path = os.path.join(directory, name)
                stat = os.stat(path)
                found.add((os.path.relpath(path, folder), stat.st_size, stat.st_mtime_ns))
    return found
