#pragma once

#include <cstdio>
#include <stop_token>

#include "tools/patrol/PatrolCommandLine.h"

namespace navoket {

// Runs navoket-patrol with its options until it is done: one check with
// --once, otherwise a check at once and then one every period until `stop`
// (or, with --stop-on-change, a change). Check lines go to `out`, problems
// to standard error. Gives the exit status: with --once or after a change
// with --stop-on-change the check's (PatrolExit.h); 3 for unusable settings
// at the start or a second instance on the same settings; 0 when stopped.
int runPatrolService(const PatrolOptions& options, std::stop_token stop, std::FILE* out);

}  // namespace navoket
