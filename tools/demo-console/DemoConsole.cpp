// Plays a game server's console on standard input and output, as the demo server does under Java:
// the start-up log in the server's own format (offline-mode warnings when server.properties turns
// online mode off, then "Done"), answers to a few commands, and "stop" (or the end of input) saves
// and ends it with status 0. Started with "-version" it answers as a Java runtime does, so that it
// can stand in for `java` in the launch settings; every other argument is ignored.
//
// With VELK_DEMO_CONSOLE_REPLAY naming a log file, it plays a server that failed to start instead:
// that log on standard output, then status 1 (the tests of the failure analysis replay real
// server logs this way where no shell script can stand in for `java`).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

void line(const char* level, const std::string& message)
{
    const std::time_t now = std::time(nullptr);
    char clock[16] = "00:00:00";
    if (const std::tm* local = std::localtime(&now))
        std::strftime(clock, sizeof clock, "%H:%M:%S", local);
    std::printf("[%s %s]: %s\n", clock, level, message.c_str());
    std::fflush(stdout); // a pipe is block-buffered: every line goes out as it is written
}

void info(const std::string& message)
{
    line("INFO", message);
}

void warn(const std::string& message)
{
    line("WARN", message);
}

// The value of `key` in server.properties in the working folder, or `fallback`.
std::string property(const std::string& key, const std::string& fallback)
{
    std::ifstream file("server.properties");
    std::string text;
    while (std::getline(file, text)) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.rfind(key + "=", 0) == 0)
            return text.substr(key.size() + 1);
    }
    return fallback;
}

bool eulaAccepted()
{
    std::ifstream file("eula.txt");
    std::string text;
    while (std::getline(file, text))
        if (text.rfind("eula=true", 0) == 0)
            return true;
    return false;
}

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-version") {
            std::fprintf(stderr, "openjdk version \"17.0.15\" 2025-04-15\n"
                                 "OpenJDK Runtime Environment (build 17.0.15+6)\n"
                                 "OpenJDK 64-Bit Server VM (build 17.0.15+6, mixed mode, sharing)\n");
            return 0;
        }
    }
    if (const char* replay = std::getenv("VELK_DEMO_CONSOLE_REPLAY"); replay && *replay) {
        std::ifstream log(replay, std::ios::binary);
        if (!log) {
            std::fprintf(stderr, "demo-console: cannot read %s\n", replay);
            return 2;
        }
        std::cout << log.rdbuf() << std::flush;
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    if (!eulaAccepted()) {
        warn("You need to agree to the EULA in order to run the server. Go to eula.txt for more info.");
        return 1;
    }
    info("Starting minecraft server version 1.20.1");
    info("Loading properties");
    info("Default game type: SURVIVAL");
    info("Generating keypair");
    pause(30);
    info("Starting Minecraft server on *:" + property("server-port", "25565"));
    if (property("online-mode", "true") == "false") {
        warn("**** SERVER IS RUNNING IN OFFLINE/INSECURE MODE!");
        warn("The server will make no attempt to authenticate usernames. Beware.");
        warn("To change this, set \"online-mode\" to \"true\" in the server.properties file.");
    }
    info("Preparing level \"world\"");
    pause(40);
    info("Preparing start region for level 0");
    for (const int percent : {17, 48, 81}) {
        pause(40);
        info("Preparing spawn area: " + std::to_string(percent) + "%");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char done[96];
    std::snprintf(done, sizeof done, "Done (%.3fs)! For help, type \"help\" or \"?\"", seconds);
    info(done);

    std::string command;
    while (std::getline(std::cin, command)) {
        while (!command.empty() && (command.back() == '\r' || command.back() == ' '))
            command.pop_back();
        if (command.empty())
            continue;
        if (command == "stop") {
            info("Stopping the server");
            break;
        }
        if (command == "list")
            info("There are 0 of a max of 20 players online: ");
        else if (command.rfind("say ", 0) == 0)
            info("[Server] " + command.substr(4));
        else if (command == "save-all")
            info("Saved the game");
        else
            warn("Unknown command. Type \"/help\" for help.");
    }
    // Both "stop" and a closed input end the same clean way.
    info("Stopping server");
    info("Saving players");
    info("Saving worlds");
    return 0;
}
