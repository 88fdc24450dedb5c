// The running program's file and command line, as the system reports them; the entry passes the
// layer neither.
#pragma once

#include <string>
#include <vector>

// The program file's path; the command line's first word when the system does not say.
std::string ProgramFilePath();
// ProgramFilePath() without its folder: "smoothing".
std::string ProgramFileName();
// The program's name and its arguments, as it was started.
std::vector<std::string> ProgramCommandLine();
