#pragma once

// Runs the built command-line companion (TOLVAR2_TOOL) as a real process.

#include "CTempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// posix_spawn file actions, released however the run ends.
class CSpawnActions final {
public:
    CSpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~CSpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    CSpawnActions(const CSpawnActions&) = delete;
    CSpawnActions& operator=(const CSpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// Runs the tool with `arguments` in `workingDir`; its standard output and
// error go to files in `scratch`, so neither can fill a pipe and stall it.
inline ToolRun RunTool(const CTempDir& scratch, const std::vector<std::string>& arguments,
                const std::string& workingDir = {}, const std::string& inputPath = {}) {
    const std::string outPath = scratch.File("stdout.txt");
    const std::string errPath = scratch.File("stderr.txt");
    CSpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(actions.Get(), 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(actions.Get(), workingDir.c_str());
    if (!inputPath.empty())
        posix_spawn_file_actions_addopen(actions.Get(), 0, inputPath.c_str(), O_RDONLY, 0);

    std::vector<std::string> argumentTexts{TOLVAR2_TOOL};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argumentTexts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    ToolRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, TOLVAR2_TOOL, actions.Get(), nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << TOLVAR2_TOOL;
        return run;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = ReadWholeFile(outPath);
    run.err = ReadWholeFile(errPath);
    return run;
}

