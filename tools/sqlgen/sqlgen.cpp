// Build-time generator: runs SQL scripts (UTF-8 text sources) into a new
// SQLite file, with every text turned into the program's Windows-1250 bytes.
// Usage: sqlgen OUTPUT SCRIPT...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "storage/CppSQLite3.h"
#include "storage/TextCodec.h"

namespace {

// The script as Windows-1250 text; "" with a message when it cannot be had.
bool readScript(const char* path, std::string* script) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "sqlgen: cannot read " << path << "\n";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    *script = textcodec::utf8ToCp1250(ss.str());
    // A character outside Windows-1250 would reach the shipped file as "?".
    if (textcodec::cp1250ToUtf8(*script) != ss.str()) {
        std::cerr << "sqlgen: " << path << " holds text that Windows-1250 cannot carry\n";
        return false;
    }
    return true;
}

// Runs every script into a new file at path, in one transaction.
bool build(const std::string& path, int count, char** scripts) {
    try {
        CppSQLite3DB db;
        db.OpenFile(path.c_str());
        db.ExecuteStatement("begin transaction;");
        for (int i = 0; i < count; ++i) {
            std::string script;
            if (!readScript(scripts[i], &script)) return false;
            db.ExecuteStatement(script);
        }
        db.ExecuteStatement("commit transaction;");
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception& e) {
        std::cerr << "sqlgen: " << e.Message() << "\n";
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: sqlgen OUTPUT SCRIPT...\n";
        return 2;
    }
    std::string out = argv[1];
    std::string tmp = out + ".tmp";
    std::remove(tmp.c_str());
    if (!build(tmp, argc - 2, argv + 2)) {
        std::remove(tmp.c_str());
        return 1;
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::perror("sqlgen");
        return 1;
    }
    return 0;
}
