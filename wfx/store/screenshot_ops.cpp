/*
 * Adds, files and deletes screenshots and trims the unpinned ones to the capture limits. The
 * collection is ordered newest first, which is what lets applyScreenshotLimits work from the back.
 * Image files and index follow a fixed order: a new image is written before the index lists it,
 * and an image is deleted only after the index without it has been saved.
 */
#include "wfx/store/screenshot_ops.h"

#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <algorithm>

std::vector<uint32_t> applyScreenshotLimits(std::vector<ScreenshotEntry>& shots, const ScreenshotLimits& limits) {
    uint64_t count = 0;
    uint64_t total = 0;
    // Only unpinned screenshots count towards the limits, the front one included. If an unpinned
    // front alone exceeds maxBytes, every unpinned one behind it is removed.
    for (const ScreenshotEntry& shot : shots) {
        if (!shot.category.empty()) continue;
        ++count;
        total += shot.size;
    }
    std::vector<uint32_t> removed;
    // Walking down from the back means an erase shifts only elements already visited. With
    // maxBytes 100 and unpinned sizes 60, 30, 20, 40 from the front, the total of 150 falls to 110
    // and then 90, so 40 and 20 go and the loop stops. The condition also ends the loop at once
    // for an empty or one-element list.
    for (size_t i = shots.size(); i-- > 1;) {  // the front entry is never touched
        if (count <= limits.maxCount && total <= limits.maxBytes) break;
        if (!shots[i].category.empty()) continue;
        removed.push_back(shots[i].id);
        --count;
        total -= shots[i].size;
        shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return removed;
}

StoreChange addScreenshot(EntryStore& s, ScreenshotEntry shot, const void* bytes, size_t byteCount,
                          const ScreenshotLimits* limits) {
    const bool newCategory = categoryIsNew(s, shot.category);
    if (StoreChange refused = checkFilingAccess(s, Collection::Screenshots, newCategory); !refused.done())
        return refused;
    const std::optional<uint32_t> id = allocateId(s);
    if (!id) return changeFailed(ChangeStatus::WriteFailed);
    shot.id = *id;
    const std::wstring path = screenshotPath(*id);
    if (!writeFileAtomic(path, bytes, byteCount)) return changeFailed(ChangeStatus::WriteFailed);
    UndoUnlessKept removeFile([&] { DeleteFileW(path.c_str()); });
    const std::wstring category = shot.category;
    if (!addCategory(s, category, newCategory)) return changeFailed(ChangeStatus::WriteFailed);
    UndoUnlessKept removeCategoryName([&] { withdrawCategory(s, category, newCategory); });

    // The limits may take records from anywhere behind the front: the
    // collection as it was comes back whole when the index cannot be saved.
    std::vector<ScreenshotEntry> before = s.screenshots;
    s.screenshots.insert(s.screenshots.begin(), std::move(shot));
    // Refers to before, which must therefore be declared ahead of it. As the last guard it runs
    // first on a failure: the records come back, then the category name is withdrawn, then the new
    // image is deleted.
    UndoUnlessKept restore([&] { s.screenshots.swap(before); });
    const std::vector<uint32_t> evicted = limits ? applyScreenshotLimits(s.screenshots, *limits) : std::vector<uint32_t>();
    if (!saveScreenshotIndex(s)) return changeFailed(ChangeStatus::WriteFailed);
    keepAll(restore, removeCategoryName, removeFile);
    // Only now are the evicted images deleted: had the save failed, the restored records would
    // still need them.
    for (uint32_t gone : evicted) deleteScreenshotFile(gone);
    return changeDone(*id);
}

StoreChange fileScreenshot(EntryStore& s, uint32_t id, const std::wstring& category) {
    ScreenshotEntry* shot = findScreenshotIn(s, L"", id);
    if (!shot) return changeFailed(ChangeStatus::NotFound);
    // The image path depends on the identifier alone, so filing leaves the image file where it is.
    return fileUnderCategory(s, Collection::Screenshots, shot->category, category, saveScreenshotIndex);
}

StoreChange deleteScreenshot(EntryStore& s, const std::wstring& category, uint32_t id) {
    ScreenshotEntry* shot = findScreenshotIn(s, category, id);
    if (!shot) return changeFailed(ChangeStatus::NotFound);
    if (StoreChange refused = checkAccess(s, {Collection::Screenshots}); !refused.done()) return refused;
    // Only an entry in exactly this category counts, not one in a subcategory. An unpinned
    // screenshot never shares, so it is always deleted outright.
    const bool sharesCategory =
        !category.empty() && std::any_of(s.sticky.begin(), s.sticky.end(),
                                         [&](const StickyEntry& e) { return e.category == category; });
    if (sharesCategory) {
        if (!assignSaved(s, shot->category, std::wstring(), saveScreenshotIndex))
            return changeFailed(ChangeStatus::WriteFailed);
        return changeDone();
    }
    // The index is saved before the image is deleted, so a failed save leaves the record and its
    // image together. shot must not be used after the erase.
    if (!eraseSaved(s, s.screenshots, static_cast<size_t>(shot - s.screenshots.data()), saveScreenshotIndex))
        return changeFailed(ChangeStatus::WriteFailed);
    deleteScreenshotFile(id);
    return changeDone();
}
