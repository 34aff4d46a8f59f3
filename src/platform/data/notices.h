// Short texts for the player about the game's own files (a save that could not be read, a data
// folder in use by another game), shown by the main menu.
#pragma once

#include <string>
#include <vector>

namespace platform
{
// Adds a notice once; the same text again is ignored.
void post_notice(const std::string& text);
const std::vector<std::string>& notices();
void clear_notices();
} // namespace platform
