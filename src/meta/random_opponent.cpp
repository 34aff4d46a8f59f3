/*
 * Draws a random opponent and publishes it. start() sets off two things: a repeating draw that
 * overwrites randomFaceNumber and opponentName, and a routine that ends the repetition after a
 * random wait. Whatever the last draw left in those two fields is the opponent. The routine copies
 * it to the in-game panel, stores it in the settings with a rank, and finally sets the game state
 * to Running.
 */
#include "meta/random_opponent.h"

#include "flow/game_manager.h"
#include "meta/set_opponent_info.h"
#include "platform/anim/animation.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/settings_store.h"
#include "platform/ui/graphic.h"

#include <algorithm>

namespace game
{
GW_COMPONENT(RandomOpponent)
{
    GW_FIELD(AIfaces).required();
    GW_FIELD(playerFaces);
    GW_FIELD(AiFacesInGame);
    GW_FIELD(opponentNameText);
    GW_FIELD(searchingText);
    GW_FIELD(boyNames).required();
    GW_FIELD(girlNames).required();
    GW_FIELD(opponentName);
    GW_FIELD(randomFaceNumber);
    GW_FIELD(VSPanelAnimation);
    GW_OP(GenerateAIRandomFace);
    GW_OP(GenerateRandomBoyName);
    GW_OP(GenerateRandomGirlName);
    GW_OP(GeneratePlayerRandomFace);
    GW_OP(StartRandomTimer);
    GW_OP(SetActiveopponetUI);
}

namespace
{
constexpr float kDrawEvery = 0.1f;    // scaled seconds between two faces during the search
constexpr int kShortestSearch = 2;    // whole scaled seconds, the longest is one more
constexpr float kFoundSeconds = 0.5f; // the found message stays this long before the panel goes
constexpr int kLastMaleFace = 2;
constexpr int kRanksBetter = 20; // the opponent's rank lies this many ranks better
constexpr int kRanksWorse = 19;  // to this many ranks worse than the player's
constexpr int kTopRank = 1;
constexpr int kUnrankedPlayer = 20000; // the ladder's starting rank, before it was ever opened
} // namespace

void RandomOpponent::start()
{
    invoke_repeating("GenerateAIRandomFace", 0, kDrawEvery);
    StartRandomTimer();
}

// Picks one index, shows that face and hides the others, skipping null entries. An empty list is
// reported and gives 0, so the caller still gets a number.
int RandomOpponent::draw_face(Objects& faces, const char* field)
{
    if (faces.empty())
    {
        platform::report_fault(*this, field, "has no faces to draw from");
        return 0;
    }
    int n = world().random().range(0, static_cast<int>(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i])
            faces[i]->set_active(static_cast<int>(i) == n);
    return n;
}

std::string RandomOpponent::draw(const std::vector<std::string>& names)
{
    // Checked first because an empty list leaves no index to draw; the name is then empty.
    if (names.empty())
        return {};
    return names[world().random().range(0, static_cast<int>(names.size()))];
}

void RandomOpponent::GenerateAIRandomFace()
{
    randomFaceNumber = draw_face(AIfaces, "AIfaces");
    // The name follows the face just drawn, so both change together: face 2 takes a boy's name,
    // face 3 a girl's.
    opponentName =
        randomFaceNumber <= kLastMaleFace ? GenerateRandomBoyName() : GenerateRandomGirlName();
    if (opponentNameText)
        opponentNameText->text = opponentName;
}

std::string RandomOpponent::GenerateRandomBoyName()
{
    return draw(boyNames);
}

std::string RandomOpponent::GenerateRandomGirlName()
{
    return draw(girlNames);
}

void RandomOpponent::GeneratePlayerRandomFace()
{
    randomFaceNumber = draw_face(playerFaces, "playerFaces");
}

// The second value is exclusive. Player rank 100 gives {80, 120}, so ranks 80 to 119; rank 5 gives
// {1, 25}, so 1 to 24.
std::pair<int, int> RandomOpponent::opponent_rank_range(int player_rank)
{
    // Near the top the range shrinks rather than reach ranks nobody can hold.
    return {std::max(kTopRank, player_rank - kRanksBetter),
            std::max(kTopRank, player_rank + kRanksWorse) + 1};
}

platform::RoutineHandle RandomOpponent::StartRandomTimer()
{
    return start_routine(start_random_timer());
}

platform::Routine RandomOpponent::start_random_timer()
{
    // The upper bound is exclusive: range(2, 4) yields 2 or 3 seconds.
    co_await platform::wait_seconds(
        static_cast<float>(world().random().range(kShortestSearch, kShortestSearch + 2)));

    if (searchingText)
        searchingText->text = "OPPONENT FOUND !";
    // Ends the repeating draw before the wait below; a further draw would swap the opponent after
    // it was announced as found.
    cancel_invoke();
    co_await platform::wait_seconds(kFoundSeconds);

    // Without a panel the fault is reported, but the opponent is still stored and the game still
    // set to Running.
    SetOpponentInfo* info = SetOpponentInfo::instance.get();
    if (info)
    {
        if (info->opponentNameTextInGame)
            info->opponentNameTextInGame->text = opponentName;
        info->show_face(randomFaceNumber);
    }
    else
        platform::report_fault(*this, "SetOpponentInfo", "no opponent panel in the scene");
    if (VSPanelAnimation)
        VSPanelAnimation->play("VSPanelOut");
    if (info && info->OpponentInfoPanelInGame)
        info->OpponentInfoPanelInGame->set_active(true);

    platform::SettingsStore& store = world().services().settings();
    store.set_int("AiFaceNumber", randomFaceNumber);
    store.set_string("AiName", opponentName);
    const int player_rank =
        store.has_key("PlayerRank") ? store.get_int("PlayerRank") : kUnrankedPlayer;
    auto [first, end] = opponent_rank_range(player_rank);
    store.set_int("OpponentRank", world().random().range(first, end));

    if (info)
        info->ActiveOpponentInfo();
    if (GameManager::instance)
        GameManager::instance->gameState = GameManager::GameState::Running;
}
} // namespace game
