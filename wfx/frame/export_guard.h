// The exports of the file-system plug-in use the guard both plug-ins share.
#pragma once
#include "shared/export_guard.h"
