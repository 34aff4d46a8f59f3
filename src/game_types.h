// Registration of the game's component and record types, one function per folder. Whoever builds
// a world of the game calls register_game_types() first; a test of one folder may call less.
#pragma once

namespace game
{
void register_flow_types();
void register_player_types();
void register_enemies_types();
void register_damage_types();
void register_progression_types();
void register_meta_types();
void register_bot_types();

// What each settings key may hold (called by register_flow_types()).
void declare_game_settings();

// The engine's types and every folder's.
void register_game_types();
} // namespace game
