/*
 * Supplies test helpers built on the POSIX process API: scratch folders made by mkdtemp,
 * whole-file reads and writes, a process state letter read from /proc, a scoped lower file-size
 * limit, and programs started with posix_spawn. Every started program reads /dev/null and writes
 * its standard output and error into files in a TempDir, which Read_All reads back. Run_Program
 * with an argv blocks in waitpid and is the base of Run_Cli. ChildProcess instead polls with
 * non-blocking waitpid, so a test can watch the output and stop the program, and the name-based
 * Run_Program uses it to add a time limit.
 */
#include "TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <thread>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fabrello::test {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable.
    std::string tmpl = (std::filesystem::temp_directory_path() / "fabrello-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Gives the owner its rights back on the folder itself, so a folder that a test made
    // unreadable can still be emptied; the error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

char Process_State(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const auto close = line.rfind(')');
    // For "12 (a) b) S 1" the last ')' sits just before " S", so close + 2 points at 'S'; a
    // missing or cut line gives 0.
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

char Wait_Until_Gone(pid_t pid, int seconds)
{
    char state = Process_State(pid);
    // Polls every 10 ms, so 5 seconds makes at most 500 checks; a zombie keeps its /proc entry, so
    // the loop ends still at 'Z'.
    for (int i = 0; i < seconds * 100 && state != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state = Process_State(pid);
    }
    return state;
}

std::string Read_All(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Write_All(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // SIGXFSZ is ignored before the limit is lowered, so no write in between can kill the process;
    // only the soft limit changes and the hard one is kept.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limited = m_old;
    limited.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
        throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

std::filesystem::path Stage_Dir() { return FABRELLO_STAGE_DIR; }
std::filesystem::path Fixtures_Dir() { return FABRELLO_FIXTURES_DIR; }

CliResult Run_Program(const std::vector<std::string>& argvIn, const std::vector<std::string>& env)
{
    TempDir tmp;
    auto outFile = tmp / "out", errFile = tmp / "err";
    std::vector<std::string> all = argvIn;
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The added settings replace inherited ones of the same name.
    std::vector<std::string> envAll;
    // With env {"LANG=C"}, an inherited "LANG=en_US.UTF-8" matches on its first five characters
    // "LANG=" and is dropped, while "LANGUAGE=x" differs at the fifth character and stays.
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (const auto& add : env)
            replaced = replaced || s.compare(0, add.find('=') + 1, add, 0, add.find('=') + 1) == 0;
        if (!replaced)
            envAll.push_back(s);
    }
    envAll.insert(envAll.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envAll)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    CliResult r;
    // posix_spawnp searches PATH when argv[0] has no slash; the file actions are destroyed before
    // rc is checked, so they are freed whichever way the spawn goes.
    int rc = posix_spawnp(&pid, all[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + all[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = Read_All(outFile);
    r.err = Read_All(errFile);
    return r;
}

ChildProcess::ChildProcess(const std::filesystem::path& exe, const std::vector<std::string>& args)
{
    std::vector<std::string> all{exe.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // m_dir is built before the constructor body runs, so its folder already exists for the output
    // files.
    const auto out = m_dir / "out", err = m_dir / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&m_pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start " + all[0]);
    }
}

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Running()
{
    if (m_pid < 0)
        return false;
    int status = 0;
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0)
        return true;
    // Any reap ends tracking: m_pid becomes -1, so later calls return false without another
    // waitpid, and a signal death or a waitpid error records -1.
    m_status = (r == m_pid && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
    return false;
}

bool ChildProcess::Wait_For_Output(const std::string& text, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (Out().find(text) != std::string::npos)
            return true;
        if (!Running() || std::chrono::steady_clock::now() > end)
            return Out().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ChildProcess::Wait(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Running()) {
        if (std::chrono::steady_clock::now() > end) {
            Stop();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_status;
}

int ChildProcess::Stop()
{
    if (!Running())
        return m_status;
    ::kill(m_pid, SIGTERM);
    // About one second of 10 ms polls; if the program ends on SIGTERM, Running reaps it and clears
    // m_pid, so m_status comes from that reap.
    for (int i = 0; i < 100 && Running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_pid >= 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        m_status = -1;
    }
    return m_status;
}

CliResult Run_Program(const std::string& name, const std::vector<std::string>& args,
                      std::chrono::milliseconds limit)
{
    // The signal field stays 0 here, since ChildProcess records only an exit status.
    ChildProcess p(Stage_Dir() / name, args);
    CliResult r;
    r.status = p.Wait(limit);
    r.out = p.Out();
    r.err = p.Err();
    return r;
}

CliResult Run_Cli(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<std::string> all{(Stage_Dir() / "fabrello-cli").string()};
    all.insert(all.end(), args.begin(), args.end());
    return Run_Program(all, env);
}

std::filesystem::path Fault_Shim() { return FABRELLO_FAULT_SHIM; }

std::vector<std::string> Fault_Env(const std::vector<std::string>& settings)
{
    std::vector<std::string> env = settings;
    env.push_back("LD_PRELOAD=" + Fault_Shim().string());
    // In the sanitizer build the shim is loaded before the sanitizer's runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Keeps an existing ASAN_OPTIONS and appends to it, so "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0"; because Run_Program replaces inherited settings
    // of the same name, an inherited LD_PRELOAD is replaced rather than extended.
    env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "")
                  + "verify_asan_link_order=0");
    return env;
}

} // namespace fabrello::test
