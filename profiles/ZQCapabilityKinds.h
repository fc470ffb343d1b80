#pragma once

// Every kind of capability (42), for code that handles them all.

#include "profiles/ZQBasicCapabilities.h"
#include "profiles/ZQColorCapabilities.h"
#include "profiles/ZQCustomCapabilities.h"
#include "profiles/ZQGoboCapabilities.h"
#include "profiles/ZQPrismCapabilities.h"
