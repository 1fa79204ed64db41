#pragma once

// Helpers shared by the fake converters. They are plain programs without Qt so that they
// start fast and behave like any foreign executable.

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

// The folder of the running executable: the fakes leave their records beside themselves,
// which is the test's temporary application folder.
inline std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    std::string folder(path);
    return folder.substr(0, folder.rfind('/'));
}

inline void writeRecord(const std::string &name, const std::string &content)
{
    const std::string path = ownFolder() + "/" + name;
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
}

inline void recordPid()
{
    writeRecord("pid.txt", std::to_string(::getpid()));
}
