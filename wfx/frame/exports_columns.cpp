// The exports the host calls while it paints a panel: the content columns,
// the icons and the thumbnails. Each translates the call and catches
// everything.
#include "wfx/frame/content_fields.h"
#include "wfx/frame/export_guard.h"
#include "wfx/frame/icons.h"
#include "wfx/frame/preview_bitmap.h"

TINDRAL_EXPORT int __stdcall FsContentGetSupportedField(int fieldIndex, char* fieldName, char* units, int maxlen) {
    return guarded(ftNoMoreFields, [&] { return supportedField(fieldIndex, fieldName, units, maxlen); });
}

TINDRAL_EXPORT int __stdcall FsContentGetValueW(WCHAR* fileName, int fieldIndex, int /*unitIndex*/, void* fieldValue,
                                                int maxlen, int /*flags*/) {
    return guarded(ftFileError,
                   [&] { return contentValue(store(), hostText(fileName), fieldIndex, fieldValue, maxlen); });
}

// The icon stays the plug-in's (FS_ICON_EXTRACTED): the host must not destroy it.
TINDRAL_EXPORT int __stdcall FsExtractCustomIconW(WCHAR* remoteName, int /*extractFlags*/, HICON* theIcon) {
    return guarded(fsIconUseDefault, [&] {
        if (!theIcon) return fsIconUseDefault;
        HICON icon = iconFor(iconPlanFor(store(), hostText(remoteName)));
        if (!icon) return fsIconUseDefault;
        *theIcon = icon;
        return fsIconExtracted;
    });
}

// The bitmap is new for every call and belongs to the host from here on.
TINDRAL_EXPORT int __stdcall FsGetPreviewBitmapW(WCHAR* remoteName, int width, int height, HBITMAP* returnedBitmap) {
    return guarded(fsBitmapNone, [&] {
        if (!returnedBitmap) return fsBitmapNone;
        UniqueBitmap bitmap = previewBitmap(store(), hostText(remoteName), width, height);
        if (!bitmap) return fsBitmapNone;
        *returnedBitmap = bitmap.release();
        return fsBitmapExtracted + fsBitmapCache;
    });
}
