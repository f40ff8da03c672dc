#pragma once
// Helpers shared by the test suites: scratch folders and running fabrello-cli.
#include <filesystem>
#include <string>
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

// The staged program folder and the fixtures folder.
std::filesystem::path Stage_Dir();
std::filesystem::path Fixtures_Dir();

} // namespace fabrello::test
