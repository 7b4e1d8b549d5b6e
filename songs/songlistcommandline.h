#pragma once
// The song list from the command line, for scripts and big libraries:
//   gigwright --export-csv FILE   writes the working folder's song library to FILE
//   gigwright --import-csv FILE   adds every song of FILE to it (all rows or none)
// No window is made and no display is needed. Progress goes to standard error; the exit status
// is 0 when done and 1 after a message on any error.

namespace gw {

// Runs a song list switch when the arguments start with one; -1 when they do not (the program
// then starts as usual).
int songListCommandLine(int argc, char** argv);

// What both switches do first, for tools that work on the current folder's data without a
// window: the settings read (and a first start's defaults and folders made), the database opened
// with its structure. False after a line on standard error saying why.
bool openWorkingFolderWithoutWindows();

} // namespace gw
