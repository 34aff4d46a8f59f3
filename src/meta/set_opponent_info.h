// SetOpponentInfo: the panel that shows the last matched opponent, read back from the store.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace platform
{
class Text;
} // namespace platform

namespace game
{
class SetOpponentInfo final : public platform::Component
{
public:
    static inline platform::Ref<SetOpponentInfo> instance;
    platform::Ref<platform::Text> opponentNameTextInGame;
    platform::Ref<platform::Object> OpponentInfoPanelInGame;
    std::vector<platform::Ref<platform::Object>>
        AiFacesInGame; // in the order of the search's faces

    void ActiveOpponentInfo();
    // Shows face `index` of AiFacesInGame and hides the others; false when there is no such face.
    bool show_face(int index);

private:
    void awake() override;
};
} // namespace game
