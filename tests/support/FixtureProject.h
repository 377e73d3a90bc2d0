#pragma once

#include <functional>
#include <string>
#include <vector>

namespace proto::core
{
class ProjectMetaData;
class SceneManager;
} // namespace proto::core

namespace testsupport
{
// A catalogue object of the sample catalogue (its id, "door_01" say) at a
// point of the plan, in metres. A door or window gives the front view of its
// model (width and height, in metres): it is set in the wall under the
// point, as the program sets one dropped on a wall.
struct FixtureObject
{
    std::string id;
    float x = 0.0f;
    float y = 0.0f;
    float openingWidth = 0.0f;
    float openingHeight = 0.0f;
};

// A further closed room of four walls, the fixture's thickness and height,
// around (left, bottom)-(right, top) m.
struct FixtureRoom
{
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
};

// Writes a project the program opens at its next start in that home: the
// archive "<home>/Documents/Casabloc/projects/<name>.cblk" (the stored type
// marker, its metadata and its scene) holding one storey with a closed room
// of four walls, 0.2 m thick and 2.5 m high, around (0, 0)-(5, 4) m, and
// the further rooms and the objects asked for (openings set in their
// walls); and the settings file "settings.proto" beside the projects folder,
// which names the archive as the project to reopen. The archive's path, or
// an empty text when a file could not be written.
std::string writeFixtureProject(const std::string& home, const std::string& name,
                                const std::vector<FixtureObject>& objects = {},
                                const std::vector<FixtureRoom>& moreRooms = {});
// Rewrites the metadata stored in the archive as `change` leaves them;
// whether they were read and written.
bool changeStoredMetaData(const std::string& archive,
                          const std::function<void(proto::core::ProjectMetaData&)>& change);
// The walls' node lists of a saved scene, over every storey of its first site.
int savedNodeLists(const proto::core::SceneManager& scene);
} // namespace testsupport
