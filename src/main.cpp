/*
 * Ends with the status AnswerCommandLine returns, if there is one; otherwise runs the application.
 */
#include "app/application.h"
#include "app/commandline.h"

int main(int argc, char *argv[])
{
    if (const auto status = app::AnswerCommandLine(argc, argv))
        return *status;
    return app::Run(argc, argv);
}
