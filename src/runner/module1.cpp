#include "runner/module1.h"

#include "platform/codepage.h"
#include "platform/launcher.h"
#include "platform/tempfile.h"
#include "runner/commandtext.h"

namespace Module1 {

QByteArray RunCapturedCommand(const QString &commandLine, platform::ProcessWait *wait)
{
    // The file exists, empty, before the interpreter starts: the redirection
    // appends to it, and so does the interpreter's own output.
    platform::TemporaryOutputFile output;
    platform::Run(BuildCommandText(commandLine, output.path()), output.appendDescriptor(), wait);
    QByteArray captured = output.readAll();
    output.remove();
    return platform::toValidUtf8(std::move(captured));
}

} // namespace Module1
