// Any bytes into the save-record reader: it must answer (a record or a message) without a crash,
// and a record it accepts must survive being written and read again.
#include "flow/data_holder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    game::DataHolder record;
    std::string error;
    if (!game::DataHolder::from_nrbf(std::string_view(reinterpret_cast<const char*>(data), size),
                                     record, error))
    {
        if (error.empty())
            std::abort(); // a rejection always says why
        return 0;
    }
    game::DataHolder again;
    if (!game::DataHolder::from_nrbf(record.to_nrbf("Fuzz"), again, error) || !(again == record))
        std::abort();
    return 0;
}
