#pragma once
// Velmora: the facts of the traditional Chinese calendar for a birth, as a
// library. Link with find_package(velmora) (target velmora::velmora) or
// pkg-config velmora. See query.h for the call, request.h for what a query
// asks and value.h for the facts it returns.

#include "velmora/almanac.h"
#include "velmora/query.h"
#include "velmora/request.h"
#include "velmora/value.h"
