#pragma once
// The GUI program: command line, start-up order, event loop.
namespace fabrello::ui {

// fabrello [--program-dir DIR] [--variant ZRB|ZRC|ZRD|ZRE] [--quit-when-ready] [--screenshots DIR]
//   --program-dir DIR   use DIR as the program folder instead of the executable's
//   --variant V         the family member whose steps and panels are shown (ZRC unless told)
//   --quit-when-ready   close the main window as soon as it is shown (start-up timing)
//   --screenshots DIR   save pictures of the main window and of each dialog into DIR, then end
int Run_Program(int argc, char** argv);

} // namespace fabrello::ui
