#pragma once
// The glass tokens are part of the theme (ChromatophoreTheme.h); this header
// is there for code that names only them.

#include "VornKit/Design/ChromatophoreTheme.h"
