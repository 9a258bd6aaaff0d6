"""The checks after a kill and a restart: the store files against themselves
(indexes parse, no temporary file, every record has its file and every file
its record) and against the model (every acknowledged entry is there with its
text). Only the one operation in flight at the kill may be half done.

Findings that stay on disk (an orphan file, a record without its file, a
temporary file) are judged once, when they first appear.
"""
from dataclasses import dataclass, field
from typing import List, Optional, Set

from model import COLLECTIONS, Item, Model, new_key


@dataclass
class Verdict:
    lost: List[str] = field(default_factory=list)
    inconsistent: List[str] = field(default_factory=list)
    excused: List[str] = field(default_factory=list)  # half-done work of the operation in flight
    model: Optional[Model] = None                       # the model rebuilt from the files


class Checker:
    def __init__(self):
        self.judged: Set[tuple] = set()  # findings already counted or excused

    def _new(self, finding):
        if finding in self.judged:
            return False
        self.judged.add(finding)
        return True

    def check(self, before: Model, after: Optional[Model], files, uncertain_texts, listed_history_ids,
              unacknowledged_texts=frozenset()):
        """`after` is the model with the operation in flight applied (None: none
        was); `uncertain_texts` are copies since the last check whose capture
        was not seen, which may have been captured since and pushed the oldest
        entries out; a history entry of any `unacknowledged_texts` is no
        surprise (Wine may hand a copy to the next stand-in)."""
        verdict = Verdict()
        after = after or before
        self._check_files(before, after, files, verdict)
        model = Model(cap=before.cap)
        for collection in COLLECTIONS:
            keys = self._compare(collection, before, after, files, uncertain_texts,
                                 uncertain_texts | unacknowledged_texts, verdict)
            model.collection(collection).extend(
                Item(keys.get(r.id, new_key()), r.id, r.attrs, r.text) for r in files.loaded(collection))
        self._check_categories(before, after, files, verdict)
        model.categories = list(files.categories)
        loaded_history = [r.id for r in files.loaded("history")]
        if listed_history_ids is not None and listed_history_ids != loaded_history:
            verdict.inconsistent.append("the restarted plug-in lists history %s, the files hold %s"
                                        % (listed_history_ids, loaded_history))
        verdict.model = model
        return verdict

    def check_parse(self, files):
        """Index files that do not parse right after the kill, before a
        restart could rewrite them."""
        return ["does not parse right after the kill: " + p for p in files.problems if self._new(("killed", p))]

    # ---- the files on their own ---------------------------------------------

    def _check_files(self, before, after, files, verdict):
        for problem in files.problems:
            if self._new(("parse", problem)):
                verdict.inconsistent.append("does not parse: " + problem)
        for path, stamp in files.temporary.items():
            if self._new(("tmp", path, stamp)):
                verdict.inconsistent.append("temporary file left after the restart: " + path)
        seen = {}
        for collection in COLLECTIONS:
            for record in files.loaded(collection):
                if record.id in seen and self._new(("duplicate", record.id)):
                    verdict.inconsistent.append("identifier %d in %s and %s" % (record.id, seen[record.id], collection))
                seen[record.id] = collection
        for collection in COLLECTIONS:
            # The operation in flight may have removed these records (with or
            # without their files yet), or written one new entry file whose
            # record it did not get to save.
            removable = {i.id for i in before.collection(collection)} - {i.id for i in after.collection(collection)}
            new_allowed = 1 if {i.key for i in after.collection(collection)} - {i.key for i in before.collection(collection)} else 0
            for record in files.records[collection]:
                if record.text is not None or not self._new(("missing", collection, record.id)):
                    continue
                if record.id in removable:
                    verdict.excused.append("%s record %d without its file" % (collection, record.id))
                else:
                    verdict.inconsistent.append("%s record %d without its file" % (collection, record.id))
            for _, entry_id, name in (o for o in files.orphans if o[0] == collection):
                if not self._new(("orphan", collection, entry_id, name)):
                    continue
                if entry_id in removable:
                    # A delete drops the record from the index before it
                    # deletes the files: killed in between, the files stay.
                    verdict.excused.append("%s file %s of a deleted record" % (collection, name))
                elif new_allowed:
                    new_allowed -= 1
                    verdict.excused.append("%s file %s without a record" % (collection, name))
                else:
                    verdict.inconsistent.append("%s file %s without a record" % (collection, name))

    # ---- the files against the model ------------------------------------------

    def _compare(self, collection, before, after, files, uncertain_texts, unsurprising, verdict):
        """Every entry of `before` that the operation in flight keeps must be on
        disk in its state before or after that operation. Returns the model's
        key of each record it could match (by identifier -> key)."""
        loaded = files.loaded(collection)
        by_id = {r.id: r for r in loaded}
        after_items = {i.key: i for i in after.collection(collection)}
        keys = {}
        claimed = set()
        known_ids = {i.id for i in before.collection(collection) if i.id is not None}
        optional_tail = len(uncertain_texts) if collection == "history" else 0
        items = before.collection(collection)
        ordered = [i for i in items if i.id is not None] + [i for i in items if i.id is None]
        for item in ordered:
            kept = after_items.get(item.key)
            allowed = {item.state()} | ({kept.state()} if kept else set())
            must = kept is not None and not (optional_tail and item in items[-optional_tail:])
            if item.id is not None:
                record = by_id.get(item.id)
                found = record if record and (record.attrs, record.text) in allowed else None
                if record:
                    claimed.add(record.id)  # that entry, changed or not
            else:
                found = next((r for r in loaded if r.id not in claimed and r.id not in known_ids
                              and (r.attrs, r.text) in allowed), None)
            if found:
                claimed.add(found.id)
                keys[found.id] = item.key
            elif must:
                record = by_id.get(item.id) if item.id is not None else None
                verdict.lost.append("%s entry %s %s: %s" % (collection, item.id if item.id is not None else "(new)",
                                                           _describe(item), "changed" if record else "missing"))
        new_items = [i for k, i in after_items.items() if k not in {b.key for b in items}]
        for record in loaded:
            if record.id in claimed:
                continue
            match = next((i for i in new_items if i.state() == (record.attrs, record.text)), None)
            if match:
                new_items.remove(match)
                keys[record.id] = match.key
            elif collection == "history" and record.text in unsurprising:
                pass  # a copy whose capture was not seen before the kill
            elif self._new(("unexpected", collection, record.id)):
                verdict.inconsistent.append("%s record %d %s that no operation made"
                                            % (collection, record.id, _describe(Item(0, record.id, record.attrs, record.text))))
        return keys

    def _check_categories(self, before, after, files, verdict):
        on_disk = set(files.categories)
        pinned = {r.attrs[0] for r in files.loaded("sticky")}
        for category in before.categories:
            if category in after.categories and category not in on_disk:
                verdict.inconsistent.append("category %r missing from the categories file" % category)
        for category in on_disk - set(before.categories) - set(after.categories) - pinned:
            if self._new(("category", category)):
                verdict.inconsistent.append("category %r back in the categories file" % category)


def _describe(item):
    text = item.text.replace("\r", "").replace("\n", " ")
    return "%s %r" % (item.attrs, text[:24] + ("..." if len(text) > 24 else ""))
