#pragma once

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <string>

// How often this program's threads have gone to sleep and been woken: the
// sum of their voluntary context switches, read from /proc. Threads whose
// name starts with skippedPrefix (a simulated device's) are left out.
inline long long VoluntaryWakeUps(const char* skippedPrefix = nullptr)
{
    long long total = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return 0;
    while (const dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        const std::string folder = std::string("/proc/self/task/") + task->d_name;
        if (skippedPrefix != nullptr) {
            char name[64] = {};
            if (FILE* comm = std::fopen((folder + "/comm").c_str(), "r")) {
                if (std::fgets(name, sizeof name, comm) == nullptr)
                    name[0] = '\0';
                std::fclose(comm);
            }
            if (std::strncmp(name, skippedPrefix, std::strlen(skippedPrefix)) == 0)
                continue;
        }
        FILE* status = std::fopen((folder + "/status").c_str(), "r");
        if (status == nullptr)
            continue;
        char line[256];
        long long switches = 0;
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &switches) == 1)
                break;
        }
        std::fclose(status);
        total += switches;
    }
    ::closedir(tasks);
    return total;
}
