"""What the store should hold after the operations the plug-in acknowledged.

The model keeps the four things the workload changes: the history (newest
first, capped like the plug-in's), the pinned entries, the text blocks (in
collection order) and the categories list. Every entry carries a key of the
model's own, so that the state before an operation and the state after it
can be compared entry by entry, and the plug-in's identifier once it is
known (a pinned entry made by a pin shows its identifier only in a later
listing or on disk).

Each operation is a pure function from one model to the next; a refused
operation returns an unchanged copy. The driver applies an operation when
the plug-in acknowledged it, and keeps the result of the one in flight at a
kill as the other allowed outcome.
"""
import copy
import itertools
from dataclasses import dataclass, field
from typing import List, Optional

DEFAULT_CATEGORY = "Unsortiert"
# Two blank lines' worth of line ends: the default of [textbaustein]
# separator_blank_lines (1) gives n + 1 CR LF pairs between fragments.
FRAGMENT_SEPARATOR = "\r\n\r\n"

_keys = itertools.count(1)


def new_key():
    return next(_keys)


@dataclass
class Item:
    """One entry: `attrs` is what identifies it besides its identifier
    (history: nothing; pinned: the category; text block: name and draft flag)."""
    key: int
    id: Optional[int]
    attrs: tuple
    text: str

    def state(self):
        return (self.attrs, self.text)


@dataclass
class Model:
    cap: int
    history: List[Item] = field(default_factory=list)
    sticky: List[Item] = field(default_factory=list)
    blocks: List[Item] = field(default_factory=list)
    categories: List[str] = field(default_factory=list)

    def collection(self, name):
        return getattr(self, name)

    def by_id(self, name, entry_id):
        for item in self.collection(name):
            if item.id == entry_id:
                return item
        return None


COLLECTIONS = ("history", "sticky", "blocks")


def _ensure_category(m, category):
    if category not in m.categories:
        m.categories.append(category)


def levels(category):
    return [part for part in category.split("/") if part]


def _under(category, prefix_levels):
    own = levels(category)
    return len(own) >= len(prefix_levels) and own[:len(prefix_levels)] == prefix_levels


# ---- Operations -------------------------------------------------------------

def capture(m, text):
    m = copy.deepcopy(m)
    if m.history and m.history[0].text == text:
        return m  # the newest entry already holds it
    m.history.insert(0, Item(new_key(), None, (), text))
    del m.history[m.cap:]
    return m


def delete_history(m, entry_id):
    m = copy.deepcopy(m)
    m.history = [h for h in m.history if h.id != entry_id]
    return m


def pin(m, history_id, category):
    """A history entry dropped into a category (copy and move alike)."""
    m = copy.deepcopy(m)
    source = m.by_id("history", history_id)
    if source is None:
        return m
    category = category or DEFAULT_CATEGORY
    m.sticky.append(Item(new_key(), None, (category,), source.text))
    _ensure_category(m, category)
    return m


def move_sticky(m, sticky_id, category, move):
    """A pinned entry moved (refiled) or copied into another category."""
    m = copy.deepcopy(m)
    source = m.by_id("sticky", sticky_id)
    category = category or DEFAULT_CATEGORY
    if source is None or source.attrs == (category,):
        return m
    if move:
        source.attrs = (category,)
    else:
        m.sticky.append(Item(new_key(), None, (category,), source.text))
    _ensure_category(m, category)
    return m


def put_pinned(m, category, text):
    m = copy.deepcopy(m)
    category = category or DEFAULT_CATEGORY
    m.sticky.append(Item(new_key(), None, (category,), text))
    _ensure_category(m, category)
    return m


def append_fragment(m, name, text):
    m = copy.deepcopy(m)
    for block in m.blocks:
        if block.attrs == (name, True):
            block.text = block.text + FRAGMENT_SEPARATOR + text
            return m
    m.blocks.append(Item(new_key(), None, (name, True), text))
    return m


def append_entry(m, collection, entry_id, name):
    """A history or pinned entry moved into the drafts: its text becomes a fragment."""
    source = m.by_id(collection, entry_id)
    if source is None:
        return copy.deepcopy(m)
    return append_fragment(m, name, source.text)


def rename_block(m, block_id, name, draft):
    m = copy.deepcopy(m)
    block = m.by_id("blocks", block_id)
    if block is None:
        return m
    if any(b is not block and b.attrs == (name, draft) for b in m.blocks):
        return m
    block.attrs = (name, draft)
    return m


def delete_sticky(m, sticky_id):
    m = copy.deepcopy(m)
    m.sticky = [s for s in m.sticky if s.id != sticky_id]
    return m


def delete_block(m, block_id):
    m = copy.deepcopy(m)
    m.blocks = [b for b in m.blocks if b.id != block_id]
    return m


def make_category(m, category):
    m = copy.deepcopy(m)
    _ensure_category(m, category)
    return m


def category_is_empty(m, category):
    own = levels(category)
    if any(_under(s.attrs[0], own) for s in m.sticky):
        return False
    return not any(c != category and len(levels(c)) > len(own) and _under(c, own) for c in m.categories)


def remove_category(m, category):
    m = copy.deepcopy(m)
    if category in m.categories and category_is_empty(m, category):
        m.categories.remove(category)
    return m
