// Identifiers of the dialog resources and their controls; read by the
// resource compiler too, so only #defines.
#pragma once

#define IDD_ENTRY_DIALOG 101
#define IDD_COMMENT_EDITOR 102

#define IDC_DIALOG_TEXT 1001
#define IDC_COMMENT_TEXT 1002
#define IDC_EDIT_COMMENT 1003
#define IDC_UPLOAD 1004
#define IDC_UPLOAD_STATUS 1005
