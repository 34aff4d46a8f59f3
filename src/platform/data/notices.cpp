/*
 * Keeps the notices in one process-wide list, in posting order and compared by exact text; after a
 * clear, the same text can be posted again.
 */
#include "platform/data/notices.h"

#include <algorithm>

namespace platform
{
namespace
{
std::vector<std::string>& list()
{
    static std::vector<std::string> texts;
    return texts;
}
} // namespace

void post_notice(const std::string& text)
{
    if (std::find(list().begin(), list().end(), text) == list().end())
        list().push_back(text);
}

const std::vector<std::string>& notices()
{
    return list();
}

void clear_notices()
{
    list().clear();
}
} // namespace platform
