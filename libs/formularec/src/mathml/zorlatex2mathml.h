#pragma once

// The writers are part of the library's interface.
#include "../../include/zorlatex2mathml.h"
