#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace runner {

// Has the interpreter read text, after %NAME% expansion, as it reads the
// arguments of a command: quotes and backslashes removed, $VAR, ~ and
// patterns expanded, split at blanks, a comment dropped. Nothing else of it
// runs, so text must hold no operator that joins, ends or redirects commands
// and no command substitution. nullopt when the interpreter could not read
// it (a quote left open, ${VAR?}) or could not be started.
std::optional<QStringList> ReadArguments(const QString &text);

} // namespace runner
