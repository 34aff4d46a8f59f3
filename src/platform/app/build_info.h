// What this build is: the project's version, and the commit it was built from (empty when the
// source was not a git checkout). The build writes the definitions.
#pragma once

namespace platform
{
const char* build_version();
const char* build_commit();
} // namespace platform
