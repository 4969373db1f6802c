// An X display of the test's own: an Xvfb server on a free display number, set as DISPLAY
// while the object lives. Tests that open windows or move the pointer use it, so they never
// reach the developer's screen, and two of them never share one.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace test_display {

class VirtualDisplay {
public:
    // Throws std::runtime_error when Xvfb cannot be started; see Available() to skip first.
    explicit VirtualDisplay(const std::string& screen = "1280x1024x24") {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
        const std::string fd = std::to_string(pipeFds[1]);
        const std::string geometry = screen;
        pid_ = fork();
        if (pid_ == 0) {
            close(pipeFds[0]);
            // The server's own chatter (font paths, keymaps) is not the test's output.
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            // -displayfd: the server takes the first free number and writes it to the pipe,
            // which no other test can take between our choice and its start.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        if (pid_ < 0) {
            close(pipeFds[0]);
            throw std::runtime_error("fork failed");
        }
        std::string number;
        char c = 0;
        // The read ends at the number's newline, or at EOF when the server failed to start.
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        if (number.empty()) {
            Stop();
            throw std::runtime_error("Xvfb did not start");
        }
        name_ = ":" + number;
        if (const char* previous = std::getenv("DISPLAY")) previousDisplay_ = previous;
        if (const char* previous = std::getenv("WAYLAND_DISPLAY")) previousWayland_ = previous;
        setenv("DISPLAY", name_.c_str(), 1);
        // SDL would take a Wayland session over X.
        unsetenv("WAYLAND_DISPLAY");
    }
    ~VirtualDisplay() {
        Restore("DISPLAY", previousDisplay_);
        Restore("WAYLAND_DISPLAY", previousWayland_);
        Stop();
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // True when the Xvfb program can be found on the PATH.
    static bool Available() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

    // The display's name, ":N".
    const std::string& Name() const { return name_; }

private:
    static void Restore(const char* variable, const std::optional<std::string>& value) {
        if (value)
            setenv(variable, value->c_str(), 1);
        else
            unsetenv(variable);
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // A server that ignores the request within two seconds is killed.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string name_;
    std::optional<std::string> previousDisplay_, previousWayland_;
};

}  // namespace test_display
