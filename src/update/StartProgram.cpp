#include "update/StartProgram.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fabrello::update {

StartResult Start_Program(const std::filesystem::path& program,
                          const std::vector<std::string>& parameters,
                          std::chrono::milliseconds limit,
                          const std::function<void()>& whileWaiting)
{
    using Clock = std::chrono::steady_clock;
    StartResult result;

    std::vector<std::string> args{program.string()};
    args.insert(args.end(), parameters.begin(), parameters.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The updater gets the standard streams only, not the program's sockets
    // and files (an echo socket, the window system's connection).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, reset;
    sigemptyset(&none);
    sigemptyset(&reset);
    sigaddset(&reset, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &reset);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.error = rc;
        return result;
    }
    result.started = true;
    result.pid = pid;

    const auto start = Clock::now();
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            result.exited = true;
            break;
        }
        if (Clock::now() - start >= limit) {
            // Stop waiting but let the program run on; when it ends, a thread
            // of ours collects it, so that no finished process is left behind
            // for as long as the configurator runs.
            std::thread([pid] {
                int ended = 0;
                while (::waitpid(pid, &ended, 0) < 0 && errno == EINTR) {
                }
            }).detach();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (whileWaiting)
            whileWaiting();
    }
    return result;
}

} // namespace fabrello::update
