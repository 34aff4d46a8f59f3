// The game library's anchor while no gameplay folder has sources yet.
namespace game
{
}
