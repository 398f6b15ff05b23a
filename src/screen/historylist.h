#pragma once

#include <QString>

namespace screen {

// The history in the command box's list, newest first, as the console and
// the save read it.
class HistoryList
{
public:
    virtual ~HistoryList() = default;
    virtual int historyCount() const = 0;
    virtual QString historyItem(int index) const = 0;
};

} // namespace screen
