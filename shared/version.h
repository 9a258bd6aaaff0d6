// The product version, kept here alone: the overview dialog, the version
// resources of both plug-ins and the install files of the archives
// (scripts/package reads the two numbers below) all take it from here.
// Plain #defines, so that the resource compiler can read them too.
#pragma once

#define TINDRAL_VERSION_MAJOR 1
#define TINDRAL_VERSION_MINOR 9

#define TINDRAL_VERSION_STRINGIFY_(x) #x
#define TINDRAL_VERSION_STRINGIFY(x) TINDRAL_VERSION_STRINGIFY_(x)
// "1.9": the version as the user reads it.
#define TINDRAL_VERSION_TEXT \
    TINDRAL_VERSION_STRINGIFY(TINDRAL_VERSION_MAJOR) "." TINDRAL_VERSION_STRINGIFY(TINDRAL_VERSION_MINOR)
