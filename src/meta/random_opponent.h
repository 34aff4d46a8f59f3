// RandomOpponent: the versus screen's search: a face and a name change every tenth of a second for
// two or three seconds, then the opponent is found, stored with a rank near the player's, and the
// in-game panel shows it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <string>
#include <vector>

namespace platform
{
class Text;
class Animation;
} // namespace platform

namespace game
{
class RandomOpponent final : public platform::Component
{
public:
    using Objects = std::vector<platform::Ref<platform::Object>>;

    Objects AIfaces; // faces 0 to 2 are male, the others female
    Objects playerFaces;
    Objects AiFacesInGame;
    platform::Ref<platform::Text> opponentNameText;
    platform::Ref<platform::Text> searchingText;
    std::vector<std::string> boyNames = {"Liam",   "Noah",  "Oliver",   "Ethan", "William",
                                         "Elijah", "James", "Benjamin", "Lucas", "Mason"};
    std::vector<std::string> girlNames = {"Olivia",    "Emma",   "Ava", "Sophia", "Isabella",
                                          "Charlotte", "Amelia", "Mia", "Harper", "Evelyn"};
    std::string opponentName;
    int randomFaceNumber = 0;
    platform::Ref<platform::Animation> VSPanelAnimation; // holds the clip "VSPanelOut"

    void GenerateAIRandomFace();
    std::string GenerateRandomBoyName();
    std::string GenerateRandomGirlName();
    void GeneratePlayerRandomFace();
    platform::RoutineHandle StartRandomTimer();
    void SetActiveopponetUI() {}

    // The whole-number range the opponent's rank is drawn from, [first, last + 1).
    static std::pair<int, int> opponent_rank_range(int player_rank);

private:
    void start() override;
    platform::Routine start_random_timer();
    int draw_face(Objects& faces, const char* field);
    std::string draw(const std::vector<std::string>& names);
};
} // namespace game
