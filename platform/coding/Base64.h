#pragma once

// Base64 lives in platform/core; this header keeps coding's include path.
#include "platform/core/Base64.h"
