#pragma once
// Velmora: the facts of the traditional Chinese calendar for a birth, as a
// library. Link with find_package(velmora) (target velmora::velmora) or
// pkg-config velmora. See query.h for the call, request.h for what a query
// asks, value.h for the facts it returns, facts.h for them as typed structs,
// error.h for the codes of a call without a result and version.h for the
// version.

#include "velmora/almanac.h"
#include "velmora/error.h"
#include "velmora/facts.h"
#include "velmora/query.h"
#include "velmora/request.h"
#include "velmora/value.h"
#include "velmora/version.h"
