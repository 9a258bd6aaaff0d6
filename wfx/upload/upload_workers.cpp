#include "wfx/upload/upload_workers.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <limits>
#include <memory>
#include <vector>

#include "shared/win_handles.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/store/storage.h"
#include "wfx/upload/http_client.h"
#include "wfx/upload/upload_services.h"

namespace {

std::atomic<long> runningWorkers{0};

struct CheckRecord {
    HWND owner = nullptr;
    std::wstring host;
};

struct UploadRecord {
    HWND owner = nullptr;
    UploadJob job;
    std::wstring settingsPath;
    std::wstring screenshotFile;
};

// The whole file; false when it cannot be opened or read to its end, or is
// larger than the process can address.
bool readWholeFile(const std::wstring& path, std::vector<unsigned char>& bytes) {
    const UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return false;
    const unsigned long long length = size.QuadPart > 0 ? static_cast<unsigned long long>(size.QuadPart) : 0;
    if (length > std::numeric_limits<size_t>::max()) return false;
    bytes.resize(static_cast<size_t>(length));
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes.data() + done, piece, &read, nullptr) || read == 0) return false;
        done += read;
    }
    return true;
}

// The link or the error text of the upload.
bool runUpload(const UploadRecord& record, std::wstring& result) {
    std::wstring url, error;
    bool succeeded = false;
    try {
        if (record.job.isScreenshot) {
            std::vector<unsigned char> bytes;
            if (!readWholeFile(record.screenshotFile, bytes)) {
                result = L"could not read screenshot file: " + record.screenshotFile;
                return false;
            }
            succeeded = uploadImage(record.settingsPath, bytes.data(), bytes.size(), url, error);
        } else {
            succeeded = uploadPaste(record.settingsPath, record.job.text, record.job.title, url, error);
        }
    } catch (...) {
        // Only memory can run out here (a picture too large for the process).
        result = L"not enough memory for the upload";
        return false;
    }
    result = succeeded ? url : error;
    return succeeded;
}

// Hands the text to the owner window, or frees it when the window is gone
// or the post fails.
void deliverUploadResult(HWND owner, bool succeeded, const std::wstring& text) {
    const LPARAM posted = postedUploadText(text);
    if (IsWindow(owner) && PostMessageW(owner, uploadDoneMessage, succeeded ? 1 : 0, posted)) return;
    freePostedUploadText(posted);
}

// The check's thread: reachable or not, posted whether or not the window
// still exists.
DWORD WINAPI checkConnection(void* parameter) {
    std::unique_ptr<CheckRecord> record(static_cast<CheckRecord*>(parameter));
    bool reached = false;
    try {
        reached = httpHeadReachable(record->host);
    } catch (...) {
    }
    PostMessageW(record->owner, connectionCheckMessage, reached ? 1 : 0, 0);
    record.reset();
    --runningWorkers;
    return 0;
}

// The upload's thread: the link or the error, handed to the window or freed.
DWORD WINAPI uploadEntry(void* parameter) {
    std::unique_ptr<UploadRecord> record(static_cast<UploadRecord*>(parameter));
    try {
        std::wstring result;
        const bool succeeded = runUpload(*record, result);
        deliverUploadResult(record->owner, succeeded, result);
    } catch (...) {
        deliverUploadResult(record->owner, false, std::wstring());
    }
    record.reset();
    --runningWorkers;
    return 0;
}

// Starts the thread on the record; the thread owns it from then on.
// The module is pinned first: nobody waits for the thread, and the file
// manager may unload the plug-in while it still waits for a server.
template <typename Record>
bool startThread(LPTHREAD_START_ROUTINE body, std::unique_ptr<Record> record) {
    pinModuleForProcessLife();
    ++runningWorkers;
    const UniqueHandle thread(CreateThread(nullptr, 0, body, record.get(), 0, nullptr));
    if (!thread) {
        --runningWorkers;
        return false;
    }
    record.release();
    return true;
}

}  // namespace

bool startConnectionCheck(HWND owner, const std::wstring& host) {
    try {
        auto record = std::make_unique<CheckRecord>();
        record->owner = owner;
        record->host = host;
        return startThread(checkConnection, std::move(record));
    } catch (...) {
        return false;
    }
}

bool startUploadWorker(HWND owner, const UploadJob& job) {
    try {
        auto record = std::make_unique<UploadRecord>();
        record->owner = owner;
        record->job = job;
        record->settingsPath = settingsFilePath();
        if (job.isScreenshot) {
            record->screenshotFile = entryFilePath(existingStoreFolderPath(StoreFolder::Screenshots), job.screenshotId, L".bmp");
        }
        return startThread(uploadEntry, std::move(record));
    } catch (...) {
        return false;
    }
}

LPARAM postedUploadText(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (text.size() + 1) * sizeof(wchar_t)));
    if (copy) wmemcpy(copy, text.c_str(), text.size() + 1);
    return reinterpret_cast<LPARAM>(copy);
}

void freePostedUploadText(LPARAM text) {
    if (text) HeapFree(GetProcessHeap(), 0, reinterpret_cast<void*>(text));
}

std::wstring takePostedUploadText(LPARAM text) {
    const auto* posted = reinterpret_cast<const wchar_t*>(text);
    if (!posted) return std::wstring();
    std::wstring copy;
    try {
        copy = posted;
    } catch (...) {
        freePostedUploadText(text);
        throw;
    }
    freePostedUploadText(text);
    return copy;
}

long runningUploadWorkers() {
    return runningWorkers.load();
}
