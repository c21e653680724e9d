// Build-time generator: runs SQL scripts (UTF-8 text sources) into a new
// SQLite file, with every text turned into the program's Windows-1250 bytes.
// Usage: sqlgen OUTPUT SCRIPT...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "storage/CppSQLite3.h"
#include "storage/TextCodec.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: sqlgen OUTPUT SCRIPT...\n";
        return 2;
    }
    std::string out = argv[1];
    std::string tmp = out + ".tmp";
    std::remove(tmp.c_str());
    try {
        CppSQLite3DB db;
        db.OpenFile(tmp.c_str());
        db.ExecuteStatement("begin transaction;");
        for (int i = 2; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) {
                std::cerr << "sqlgen: cannot read " << argv[i] << "\n";
                return 1;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            db.ExecuteStatement(textcodec::utf8ToCp1250(ss.str()));
        }
        db.ExecuteStatement("commit transaction;");
        db.CloseFile();
    } catch (CppSQLite3Exception& e) {
        std::cerr << "sqlgen: " << e.Message() << "\n";
        std::remove(tmp.c_str());
        return 1;
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::perror("sqlgen");
        return 1;
    }
    return 0;
}
