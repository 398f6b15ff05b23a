#pragma once

#include <QString>

#include <optional>

namespace platform {

// Why a path is not safe for the user's private files, found on its way from
// the root to its end.
struct PathHazard
{
    enum Kind {
        OwnedByOther,  // another user than root owns it
        OpenToOthers,  // another user can write it (a folder without the sticky bit)
        PlantedLink,   // a symbolic link that another user than root owns
        LinkLoop,      // too many symbolic links on the way
        Unexamined,    // it cannot be looked at
    };
    Kind kind;
    QString component; // the path up to the component that fails
};

// Nothing when every component of path that exists (each folder on the way,
// each symbolic link and the file at its end) belongs to the effective user
// or to root, and no other user can write it: then no other user can change
// what path names, and the user alone decides what is there. A folder that
// others can write counts when it has the sticky bit (/tmp), since nobody
// can rename or remove what the user has in it; a folder open to its group
// counts when the group is the user's own, with no other member. Components
// that do not exist yet are the user's, who makes them. path is absolute.
std::optional<PathHazard> HazardOnPath(const QString &path);

// The same for the file at path alone, the folders on its way aside: nothing
// when each symbolic link that leads to it and the file itself belong to the
// effective user or to root, and no other user can write the file. A path
// that names nothing has none.
std::optional<PathHazard> HazardOfFile(const QString &path);

} // namespace platform
