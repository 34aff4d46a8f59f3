// What loading one data file needs while fields are read: where we are (file, object path,
// field path) for the messages, and the references to resolve once every object exists.
#pragma once

#include "platform/core/ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{
struct RefKind;
class Services;

class LoadContext
{
public:
    std::string file;
    std::string object_path;
    std::string field_path; // "PlayerWeaponController.GunResfs[2]"
    // The loading world's services (layers, clips, icons by name); null outside a world.
    Services* services = nullptr;

    void error(std::string_view message);
    bool failed() const { return !errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }
    void add_errors(const std::vector<std::string>& more);

    struct DeferredRef
    {
        RawRef* slot;
        std::string text;
        const RefKind* kind;
        std::string where; // the message prefix at the moment the field was read
        int scope;         // which id scope of the file it belongs to
    };
    std::vector<DeferredRef> deferred;
    int scope = 0;
    void defer_ref(RawRef* slot, std::string text, const RefKind& kind);
    std::string where() const;

private:
    std::vector<std::string> errors_;
};
} // namespace platform
