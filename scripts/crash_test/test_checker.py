"""The crash test's own checks on small store folders made by hand: each case
damages a consistent store in one way and names what the checker must say.
Run by scripts/crash-test before the kills (python3 -m unittest test_checker).
"""
import os
import shutil
import tempfile
import unittest

import model as m
from checker import Checker
from store_files import read_store

TIME = '"time":"2024-05-01T12:00:00"'


def index_text(objects):
    return '{\n"entries": [\n' + ",\n".join(objects) + "\n]\n}\n"


class Store:
    """A store folder with history entries 1 and 2, pinned entry 3 in 'Work'
    and draft 4 named 'Intro'."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="crash_checker_")
        self.history = {1: "first", 2: "second"}
        self.write_index("Tindral_history.json", ['{"id":%d,%s,"source":"","chars":5,"lines":1}' % (i, TIME)
                                                  for i in self.history])
        self.write_index("Tindral_sticky.json", ['{"id":3,"category":"Work",%s,"source":""}' % TIME])
        self.write_index("Tindral_textbaustein.json", ['{"id":4,"name":"Intro",%s,"fragments":1,"entwurf":1}' % TIME])
        self.write("Tindral_sticky_categories.txt", b"Work\r\n")
        for folder, entry_id, text in [("history", 1, "first"), ("history", 2, "second"),
                                       ("sticky", 3, "pinned"), ("textbaustein", 4, "draft")]:
            self.write(os.path.join(folder, "%d.scrap" % entry_id), b"\xff\xfe" + text.encode("utf-16-le"))

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def write_index(self, name, objects):
        self.write(name, index_text(objects).encode("utf-8"))

    def remove(self, name):
        os.remove(os.path.join(self.folder, name))


def acknowledged_model():
    model = m.Model(cap=40)
    model.history = [m.Item(m.new_key(), 1, (), "first"), m.Item(m.new_key(), 2, (), "second")]
    model.sticky = [m.Item(m.new_key(), 3, ("Work",), "pinned")]
    model.blocks = [m.Item(m.new_key(), 4, ("Intro", True), "draft")]
    model.categories = ["Work"]
    return model


class CheckerTest(unittest.TestCase):
    def verdict(self, damage, in_flight=None, model=None, listed=None):
        store = Store()
        try:
            damage(store)
            before = model or acknowledged_model()
            after = in_flight(before) if in_flight else None
            return Checker().check(before, after, read_store(store.folder), set(), listed)
        finally:
            shutil.rmtree(store.folder)

    def test_consistent_store_passes(self):
        verdict = self.verdict(lambda s: None, listed=[1, 2])
        self.assertEqual((verdict.lost, verdict.inconsistent), ([], []))

    def test_restarted_listing_must_match_the_files(self):
        verdict = self.verdict(lambda s: None, listed=[2, 1])
        self.assertEqual((len(verdict.lost), len(verdict.inconsistent)), (0, 1))

    def test_damage_is_reported(self):
        cases = [
            # (what, damage, lost, inconsistencies)
            ("acknowledged history file gone", lambda s: s.remove("history/2.scrap"), 1, 1),
            ("pinned text changed", lambda s: s.write("sticky/3.scrap", b"\xff\xfeX\x00"), 1, 0),
            # the pinned entry is lost and its file left without a record
            ("index cut short", lambda s: s.write("Tindral_sticky.json", b'{\n"entries": [\n{"id":3,'), 1, 2),
            ("temporary file left", lambda s: s.write("Tindral_history.json.tmp", b"{"), 0, 1),
            ("entry file without record", lambda s: s.write("history/9.scrap", b"\xff\xfeZ\x00"), 0, 1),
            ("category gone", lambda s: s.write("Tindral_sticky_categories.txt", b""), 0, 1),
            ("draft renamed by nobody", lambda s: s.write_index(
                "Tindral_textbaustein.json", ['{"id":4,"name":"Other",%s,"fragments":1,"entwurf":1}' % TIME]), 1, 0),
        ]
        for what, damage, lost, inconsistent in cases:
            with self.subTest(what):
                verdict = self.verdict(damage)
                self.assertEqual((len(verdict.lost), len(verdict.inconsistent)), (lost, inconsistent),
                                 (verdict.lost, verdict.inconsistent))

    def test_operation_in_flight_may_be_half_done(self):
        cases = [
            # a capture whose entry file was written but not its index
            ("capture", lambda s: s.write("history/5.scrap", b"\xff\xfeN\x00"), lambda b: m.capture(b, "N")),
            # a pinned entry deleted: its file is gone, the index not yet saved
            ("delete", lambda s: s.remove("sticky/3.scrap"), lambda b: m.delete_sticky(b, 3)),
            # a pinned entry deleted: the index saved without it, its file not yet gone
            ("delete, index first", lambda s: s.write_index("Tindral_sticky.json", []),
             lambda b: m.delete_sticky(b, 3)),
            # a fragment appended: the text file holds it, the index does not know
            ("append", lambda s: s.write("textbaustein/4.scrap", b"\xff\xfe" + "draft\r\n\r\nmore".encode("utf-16-le")),
             lambda b: m.append_fragment(b, "Intro", "more")),
        ]
        for what, damage, operation in cases:
            with self.subTest(what):
                verdict = self.verdict(damage, in_flight=operation)
                self.assertEqual((verdict.lost, verdict.inconsistent), ([], []))
                self.assertTrue(verdict.excused or what == "append")

    def test_index_cut_short_by_the_kill_is_reported_before_the_restart(self):
        store = Store()
        try:
            store.write("Tindral_sticky.json", b'{\n"entries": [\n{"id":3,"categ')
            checker = Checker()
            self.assertEqual(len(checker.check_parse(read_store(store.folder))), 1)
            self.assertEqual(checker.check_parse(read_store(store.folder)), [])  # judged once
        finally:
            shutil.rmtree(store.folder)

    def test_half_done_work_is_judged_once(self):
        store = Store()
        try:
            store.write("history/9.scrap", b"\xff\xfeZ\x00")
            checker = Checker()
            first = checker.check(acknowledged_model(), None, read_store(store.folder), set(), [1, 2])
            second = checker.check(first.model, None, read_store(store.folder), set(), [1, 2])
            self.assertEqual((len(first.inconsistent), len(second.inconsistent)), (1, 0))
        finally:
            shutil.rmtree(store.folder)


if __name__ == "__main__":
    unittest.main()
