#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace runner {

// Where a command's output goes, always valid UTF-8. A command that ends
// within the wait's short first part gets its whole output at once; one that
// runs on has it shown as it comes: begin, pieces of whole characters, end.
class OutputTarget
{
public:
    virtual ~OutputTarget() = default;

    virtual void setOutput(QByteArray utf8) = 0;

    virtual void beginOutput() = 0;
    virtual void appendOutput(QByteArrayView utf8) = 0;
    virtual void endOutput() = 0;
};

} // namespace runner
