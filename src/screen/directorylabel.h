#pragma once

#include <QString>

namespace screen {

// The directory label of the main window, shown to by the console, the
// restore and the folder browser alike.
class DirectoryLabel
{
public:
    virtual ~DirectoryLabel() = default;
    virtual void setDirectoryCaption(const QString &directory) = 0;
};

} // namespace screen
