// An existing file that this process cannot read for a while, as when
// another program holds it or its permissions forbid reading.
#pragma once

#include "support/scoped_state.h"

#include <string>

class UnreadableFile {
public:
    explicit UnreadableFile(const std::string& path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

private:
    std::string path_;
#ifdef _WIN32
    void* handle_;
#else
    PermissionsScope permissions_;
#endif
};
