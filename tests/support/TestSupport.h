#pragma once
// Helpers shared by the test suites: scratch folders and running fabrello-cli.
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include <sys/resource.h>

namespace fabrello::test {

// A fresh empty folder below the system temp folder, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::string Read_All(const std::filesystem::path& file);
void Write_All(const std::filesystem::path& file, const std::string& bytes);

// The state letter of process 'pid' as the kernel shows it (R, S, Z, ...), or
// 0 when there is no such process any more (it ended and was collected).
char Process_State(pid_t pid);
// Waits up to 'seconds' for process 'pid' to be gone; returns its last state
// (0 when it is gone, 'Z' when it ended but nobody collected it).
char Wait_Until_Gone(pid_t pid, int seconds = 5);

struct CliResult {
    int status = -1;  // exit status, -1 when the program did not exit by itself
    int signal = 0;   // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
};

// Runs the staged fabrello-cli with the arguments (no shell involved);
// 'env' ("NAME=VALUE") is added to this process's environment.
CliResult Run_Cli(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// Runs any program (argv[0] is its path) the same way.
CliResult Run_Program(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// The fault injector to load with LD_PRELOAD (tests/support/FaultShim.cpp
// says how to drive it), and the environment that loads it for a run.
std::filesystem::path Fault_Shim();
std::vector<std::string> Fault_Env(const std::vector<std::string>& settings);

// While it lives, no file of this process may grow beyond 'bytes': a write
// past that fails (EFBIG) for the superuser too, so a test of a failed write
// works however the suite is run. SIGXFSZ is ignored meanwhile, so the write
// fails instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A program started in the background with its output in files. It is ended
// (SIGTERM, then SIGKILL) by its pid when the object goes, so a failing test
// leaves nothing running.
class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& exe, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Waits until the standard output holds 'text'; false when the program
    // ended first or 'limit' passed.
    bool Wait_For_Output(const std::string& text, std::chrono::milliseconds limit);
    // Waits for the end within 'limit'; the exit status, or -1 when it had to be killed.
    int Wait(std::chrono::milliseconds limit);
    // Ends it now (SIGTERM, SIGKILL after a second); the exit status or -1.
    int Stop();
    bool Running();
    std::string Out() const { return Read_All(m_dir.path() / "out"); }
    std::string Err() const { return Read_All(m_dir.path() / "err"); }

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    int m_status = -1;
};

// Runs a staged program to its end, killed after 'limit' (status -1 then).
CliResult Run_Program(const std::string& name, const std::vector<std::string>& args,
                      std::chrono::milliseconds limit = std::chrono::seconds(60));

// The staged program folder and the fixtures folder.
std::filesystem::path Stage_Dir();
std::filesystem::path Fixtures_Dir();

} // namespace fabrello::test
