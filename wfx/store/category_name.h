// Category names as the host can address them. A name comes from the
// settings, the categories file or an index file, all of which a user can
// edit by hand; a level the host cannot name in a path would show its
// entries but never let them be opened, moved or deleted.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The name with a leading U+FEFF removed, split at '/' into levels, each
// level trimmed of surrounding blanks (space, tab, CR, LF), empty levels
// dropped, and in the rest every character a file name cannot hold
// (\ : * ? " < > |) and every control character replaced by '_'; the levels
// joined by '/' again. An unchanged name is returned as it is; a name of
// nothing but separators and blanks gives the empty string.
std::wstring normaliseCategoryName(std::wstring_view name);

// The names of a categories list, normalised, in order. Empty results are
// dropped, and so is a name that equals one before it when normalisation
// changed either of the two; two equal names normalisation left alone both
// stay. `changed` tells whether the result differs from the names given.
std::vector<std::wstring> normaliseCategoryList(const std::vector<std::wstring>& names, bool& changed);
